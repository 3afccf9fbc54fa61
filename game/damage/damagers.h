#pragma once
// The damage sources of level objects: a hard contact, presence in an area, a thruster's blast.
#include <map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "game/core/coroutine_manager.h"
#include "game/damage/damageable.h"
#include "game/fields/rigidbody_trigger_area.h"
#include "game/lander/thruster_reacting.h"

namespace tf {

class Rigidbody2D;
class LanderThruster;

// Hurts what strikes it, once per contact episode, by impact speed or by a fixed amount.
class CollisionDamager : public Component {
public:
    static void Fields(FieldList<CollisionDamager>& f) {
        f.Add("DamageType", &CollisionDamager::DamageType);
        f.Add("DamagePower", &CollisionDamager::DamagePower);
    }

    void Awake() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnCollisionExit2D(const Collision2D& collision) override;
    void OnDestroy() override;

    float VelocityDamageFunc(const Collision2D& collision) const;
    float FixedDamageFunc(const Collision2D& collision) const;

    tf::DamageType DamageType = tf::DamageType::Default;
    float DamagePower = 1;

private:
    void OnDamageableDeath(Damageable* damageable);

    float (CollisionDamager::*_damageFuncStrategy)(const Collision2D&) const = &CollisionDamager::VelocityDamageFunc;
    DamageStrategy _damageStrategy = DamageCommands::DefaultDamage;
    // Damaged in this contact episode, with the number of its colliders still touching (a few at
    // a time: a flat list that keeps its room, so a hit costs no allocation once warm).
    std::vector<std::pair<Damageable*, int>> _damageables;
    // Damageables whose deaths this damager hears: each is subscribed once, the first time it is
    // hit (pooled shells come back again and again).
    std::vector<Ref<Damageable>> _heard;
};

// Hurts every body with a damageable inside its trigger, every physics step. Who is inside comes
// from the RigidbodyTriggerArea on the same object (one is added when the object has none).
class TriggerDamager : public Component {
public:
    static void Fields(FieldList<TriggerDamager>& f) {
        f.Add("DamagePerSecond", &TriggerDamager::DamagePerSecond);
        f.Add("IgnoreDefence", &TriggerDamager::IgnoreDefence);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    void BodyEnter(Rigidbody2D* body);
    void BodyExit(Rigidbody2D* body);
    size_t TrackedCount() const { return _rigidbodys.size(); }

    float DamagePerSecond = 1;
    bool IgnoreDefence = true;

private:
    struct Tracked {
        Rigidbody2D* body;  // identity only
        Ref<Damageable> damageable;
    };
    Ref<RigidbodyTriggerArea> _area;
    std::vector<Tracked> _rigidbodys;
    std::vector<Ref<Damageable>> _targets;  // this step's, reused
    DamageStrategy _damageStrategy = DamageCommands::IgnoreDefenceDamage;
};

// Burns a damageable while thrusters blast at it, harder the farther the nozzle.
class DamageableReacting : public ReactingToThruster {
public:
    static void Fields(FieldList<DamageableReacting>& f) {
        f.Add("_damageable", &DamageableReacting::_damageable);
        f.Add("DamageablePower", &DamageableReacting::DamageablePower);
    }

    void OnDisable() override;
    void StartReacting(LanderThruster* thruster) override;
    void Reacting(LanderThruster* thruster, Vec2 point, Vec2 normal, float distance) override;
    void StopReacting(LanderThruster* thruster) override;

    // The damage of one step of dt seconds from the thrusters blasting now.
    float StepDamage(float dt) const;
    bool Burning() const { return CoroutineManager::Has(_damageRoutineLink); }

    Ref<Damageable> _damageable;
    float DamageablePower = 1;

private:
    Routine DamageRoutine();

    std::map<LanderThruster*, float> _thrusters;
    CoroutineLink _damageRoutineLink;
};

}  // namespace tf
