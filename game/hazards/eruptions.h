#pragma once
// Lava hazards: a volcano that rumbles, erupts and throws a volley of fireballs through its shot
// source (a Shooter with fireball shells); a fire jet that is switched like any interactable, winds
// up before its flames and burns and pushes only after a short delay; and a passage that runs a row
// of jets one after another for ever.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "game/core/coroutine_manager.h"
#include "game/damage/damagers.h"
#include "game/damage/destruction.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/fields/force_areas.h"
#include "game/hazards/activatable.h"
#include "game/hazards/interactable.h"
#include "game/hazards/shot_source.h"

namespace tf {

class Template;
class Transform;

// Once set off: rumbles for PrepareDuration, then shows its flames for Duration and throws
// ShootCount fireballs (at least one), ShootDelay apart. Set off again while erupting (a multiple
// activatable), it keeps one volley and pushes the end of its flames back.
class Volcano : public Activatable {
public:
    static void Fields(FieldList<Volcano>& f) {
        f.Inherit<Activatable>();
        f.Add("PrepareDuration", &Volcano::PrepareDuration);
        f.Add("PrepareEffect", &Volcano::PrepareEffect);
        f.Add("ShootCount", &Volcano::ShootCount);
        f.Add("ShootDelay", &Volcano::ShootDelay);
        f.Add("Duration", &Volcano::Duration);
        f.Add("FireballShooter", &Volcano::FireballShooter);
        f.Add("FireEffect", &Volcano::FireEffect);
    }

    float PrepareDuration = 1;
    Ref<BaseShowHide> PrepareEffect;
    int ShootCount = 1;
    float ShootDelay = 0.5f;
    float Duration = 1;
    ShotSourceRef FireballShooter;
    Ref<BaseShowHide> FireEffect;

    void Awake() override;
    void OnDisable() override;

    bool Rumbling() const { return CoroutineManager::Has(_prepareLink); }
    bool Erupting() const { return CoroutineManager::Has(_waitLink); }
    bool Throwing() const { return CoroutineManager::Has(_shootLink); }

protected:
    void OnActivate() override;

private:
    void Erupt();
    void FireEnd();
    Routine Volley();

    CoroutineLink _prepareLink, _shootLink, _waitLink;
};

// A fire jet. On: wind-up (PrepareEffect) for PrepareDuration, then the flames; the jet is on once
// they are fully shown. DamageDelay after the flames appear its damage zone and push start. Off: the
// flames go out and the zone and push stop at once. As a route gate it is open from the moment it is
// switched off (its flames may still be dying down) until its passage switches it on again (for
// good without a passage).
class FireFlowInteractable : public Interactable {
public:
    static void Fields(FieldList<FireFlowInteractable>& f) {
        f.Inherit<Interactable>();
        f.Add("PrepareDuration", &FireFlowInteractable::PrepareDuration);
        f.Add("PrepareEffect", &FireFlowInteractable::PrepareEffect);
        f.Add("FireEffect", &FireFlowInteractable::FireEffect);
        f.Add("DamageDelay", &FireFlowInteractable::DamageDelay);
        f.Add("Damager", &FireFlowInteractable::Damager);
        f.Add("ForceArea", &FireFlowInteractable::ForceArea);
    }

    float PrepareDuration = 0.5f;
    Ref<BaseShowHide> PrepareEffect;
    Ref<BaseShowHide> FireEffect;
    float DamageDelay = 0;
    Ref<TriggerDamager> Damager;
    Ref<RigidbodyForceArea> ForceArea;

    void Awake() override;
    void OnDisable() override;
    float GateOpenFor() const override;

    bool WindingUp() const { return CoroutineManager::Has(_prepareLink); }
    // The damage zone and the push are working.
    bool Burning() const;
    // Scaled time of the next switch-on its passage has planned (negative: none planned).
    void PlanNextActivation(double at) { _nextOnAt = at; }

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override;

private:
    void Flames(Callback onComplete);
    void SetBurning(bool on);

    CoroutineLink _prepareLink, _delayLink;
    double _nextOnAt = -1;
};

// Runs its jets as a travelling wave: jet i starts i × Delay seconds after the passage is enabled,
// then is switched on for Duration (wind-up included) and off for Interval, for ever. Disabled, every
// jet goes out at once and nothing it had planned happens later.
class FireflowPassage : public InteractableTrigger {
public:
    static void Fields(FieldList<FireflowPassage>& f) {
        f.Inherit<InteractableTrigger>();
        f.Add("Delay", &FireflowPassage::Delay);
        f.Add("Duration", &FireflowPassage::Duration);
        f.Add("Interval", &FireflowPassage::Interval);
    }

    float Delay = 1;
    float Duration = 2;
    float Interval = 2;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    size_t Running() const;

private:
    Routine JetLoop(size_t index);

    std::vector<CoroutineLink> _links;
    bool _harmless = false;  // refused at load: it never switches anything
};

// Kills its own damageable on the first contact with anything solid, or Lifetime seconds after it
// was enabled (a shell that lands in a pit does not simulate for ever).
class ImpactFuse : public Component {
public:
    static void Fields(FieldList<ImpactFuse>& f) { f.Add("Lifetime", &ImpactFuse::Lifetime); }

    float Lifetime = 6;

    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

private:
    void Blow();

    CoroutineLink _lifeLink;
};

}  // namespace tf
