#pragma once
// Ice: a piece with its own body whose size, mass and drag follow its health, that can be joined to
// another body (a craft's hull) and weighs it down; and an area that grows such a piece on every
// craft inside it and melts it off outside.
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
class RigidbodyTriggerArea;
class Template;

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

// Grows an ice piece (IcePrefab, pooled) on each body with a Damageable that comes in, joined to it
// at AttachLocalPosition in the body's frame: GrowthPerSecond of health while inside, MeltPerSecond
// off outside. A piece melted away or broken goes back to its pool. The pieces live under the
// area's top object, in the level's physics world, held to the craft by their joint alone.
class IceCrustArea : public Component {
public:
    static void Fields(FieldList<IceCrustArea>& f) {
        f.Add("IcePrefab", &IceCrustArea::IcePrefab);
        f.Add("GrowthPerSecond", &IceCrustArea::GrowthPerSecond);
        f.Add("MeltPerSecond", &IceCrustArea::MeltPerSecond);
        f.Add("AttachLocalPosition", &IceCrustArea::AttachLocalPosition);
        f.Add("Tag", &IceCrustArea::Tag);
    }

    const Template* IcePrefab = nullptr;
    float GrowthPerSecond = 1;
    float MeltPerSecond = 1;
    Vec2 AttachLocalPosition{0, 0};
    std::string Tag = "Player";  // only bodies of this tag freeze; empty: any with a Damageable

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    size_t Pieces() const { return _crusts.size(); }
    Ice* PieceOn(const Rigidbody2D* body) const;

private:
    struct Crust {
        Ref<Rigidbody2D> body;
        Ref<Ice> ice;
    };
    void BodyEnter(Rigidbody2D* body);
    void OnIceDestroyed(Ice* ice);

    Ref<RigidbodyTriggerArea> _area;
    std::vector<Crust> _crusts;
    std::vector<Crust> _step;  // this step's, reused
    bool _harmless = false;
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
