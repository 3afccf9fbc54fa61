#pragma once
// Ice: a piece with its own body whose size, mass and drag follow its health, that can be joined to
// another body (a craft's hull) and weighs it down (the freezing status grows such pieces); and ice
// that closes in on a cave wall by itself.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "game/damage/destruction.h"

namespace tf {

class Joint2D;
class PhysicBodyPowerController;
class Rigidbody2D;

class Ice : public DestroyableBase<Ice> {
public:
    static void Fields(FieldList<Ice>& f) {
        f.Add("DragByPower", &Ice::DragByPower);
        f.Add("DestroyEffect", &Ice::DestroyEffect);
        f.Add("BreakMinPower", &Ice::BreakMinPower);
    }

    // Linear drag of the piece's body at full power (it scales with the power like the mass).
    float DragByPower = 0;
    // Shards of a piece that breaks off with at least BreakMinPower of its size left (one that
    // melted away to nothing just goes).
    DestroyEffectData* DestroyEffect = nullptr;
    float BreakMinPower = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void AttachTo(Rigidbody2D* body);
    void Dettach();
    bool Attached() const;
    // Health over maximum health, 0 … 1 (0 when the maximum is not above zero).
    float Power() const { return _power; }
    Rigidbody2D* Body() const { return _body.Get(); }

protected:
    void OnDied() override;

private:
    void OnHealthChanged(tf::Damageable* damageable);
    void Apply();

    Ref<PhysicBodyPowerController> _bodyModifier;
    Ref<Joint2D> _joint;
    Ref<Rigidbody2D> _body;
    float _power = 0;
    float _powerBefore = 0;  // before the last health change
};

// Grows its ice piece from nothing to full over GrowDuration seconds once enabled (ice closing in
// on a cave wall). A piece broken on the way stops growing.
class IceGrowth : public Component {
public:
    static void Fields(FieldList<IceGrowth>& f) {
        f.Add("GrowDuration", &IceGrowth::GrowDuration);
        f.Add("StartDelay", &IceGrowth::StartDelay);
    }

    float GrowDuration = 4;
    float StartDelay = 0;

    void OnEnable() override;
    void FixedUpdate() override;

private:
    double _startAt = 0;
    bool _done = false;
};

}  // namespace tf
