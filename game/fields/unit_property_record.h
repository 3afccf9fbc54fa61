#pragma once
// One record of a unit's own gravity scale, drags and scale, shared by every modifier that
// changes them (both modifier frameworks). The first modifier of a property records it, the last
// one to let go restores it; in between the property is the recorded value times the factors of
// all modifiers holding it. Without this, two modifiers of one property each record what the
// other had already changed, and leaving in the order of entering leaves it changed for good.
//
// Writes happen only when the value changes: a rewritten but equal value would keep a resting
// body awake, so it could never land inside an area.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/rigidbody2d.h"

namespace tf {

enum class UnitProperty { GravityScale = 0, LinearDrag = 1, AngularDrag = 2, Scale = 3 };

class UnitPropertyRecord : public Component {
public:
    // The record on the object of a body (gravity, drags) or of a transform (scale), made on
    // first use.
    static UnitPropertyRecord* For(GameObject* unit);

    // Starts holding p for holder: records the unit's value when holder is the first.
    void Hold(UnitProperty p, const void* holder);
    // holder's factor (x only for the scalar properties); the property becomes recorded × the
    // product of every holder's factor.
    void SetFactor(UnitProperty p, const void* holder, Vec3 factor);
    void SetFactor(UnitProperty p, const void* holder, float factor) { SetFactor(p, holder, Vec3(factor)); }
    // holder lets go; the last one puts the recorded value back.
    void Release(UnitProperty p, const void* holder);

    bool Held(UnitProperty p) const { return !_slots[static_cast<int>(p)].holders.empty(); }
    Vec3 Recorded(UnitProperty p) const { return _slots[static_cast<int>(p)].recorded; }

private:
    struct Holder {
        const void* who;
        Vec3 factor;
    };
    struct Slot {
        Vec3 recorded{1};
        std::vector<Holder> holders;
    };
    Rigidbody2D* Body();
    Vec3 Read(UnitProperty p);
    void Write(UnitProperty p, Vec3 value);
    void Apply(UnitProperty p);

    Slot _slots[4];
    Ref<Rigidbody2D> _rigidbody;  // found once: the writes run every frame
    bool _lookedUp = false;
};

}  // namespace tf
