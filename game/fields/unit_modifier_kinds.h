/*
 * Declares three modifier kinds that share one pattern: a value record, a modifier that folds such
 * records into a total, a type asset that ties the modifier to its sources, and the sources
 * themselves. RecordedUnitModifier carries the common part, holding the unit's properties from
 * start to stop, so a kind supplies only its Create, its folding rule and its write to the record.
 * Constant sources hand out fixed numbers, while distance sources keep a per-unit transform and
 * recompute from it. The distance sources pick their variant through member function pointers,
 * which Awake sets from the flags.
 */
#pragma once
// The property kinds of the unit modifier framework (gravity scale, drag, scale), their type
// assets, the constant and distance-driven sources that feed them, and the time controller that
// animates constant gravity sources.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/curve.h"
#include "game/fields/unit_modifiers.h"
#include "game/fields/unit_property_record.h"

namespace tf {

// ---- value records ----

struct GravityScaleUnitModifierValue {
    // Both default to 1, the neutral multiplier, so resetting a total with {} leaves the unit's
    // gravity factor at 1.
    float GravityScaleMultiplier = 1;
    float MasterGravityScaleMultiplier = 1;
    static void Fields(FieldList<GravityScaleUnitModifierValue>& f) {
        f.Add("GravityScaleMultiplier", &GravityScaleUnitModifierValue::GravityScaleMultiplier);
        f.Add("MasterGravityScaleMultiplier", &GravityScaleUnitModifierValue::MasterGravityScaleMultiplier);
    }
};

struct DragUnitModifierValue {
    float LinearDragMultiplier = 1;
    float AngularDragMultiplier = 1;
    static void Fields(FieldList<DragUnitModifierValue>& f) {
        f.Add("LinearDragMultiplier", &DragUnitModifierValue::LinearDragMultiplier);
        f.Add("AngularDragMultiplier", &DragUnitModifierValue::AngularDragMultiplier);
    }
};

struct ScaleUnitModifierValue {
    // Starts at the neutral 1, so a value that its source has not yet written does not change the
    // product.
    float ScaleMultiplier = 1;
    static void Fields(FieldList<ScaleUnitModifierValue>& f) {
        f.Add("ScaleMultiplier", &ScaleUnitModifierValue::ScaleMultiplier);
    }
};

// ---- kinds ----

// A kind that changes recorded properties of the unit through its shared record.
template <class TValue>
class RecordedUnitModifier : public BaseUnitModifierT<TValue> {
public:
    // Covers a modifier destroyed without a stop. After a normal stop the properties are released
    // a second time here, so Release has to accept a repeated call for the same holder.
    ~RecordedUnitModifier() override { ReleaseAll(); }

protected:
    // Passes this as the holder, the same key that OnExecute gives to SetFactor and ReleaseAll
    // gives back.
    void HoldAll() {
        if (UnitPropertyRecord* r = _record.Get())
            for (UnitProperty p : _properties) r->Hold(p, this);
    }
    // Does nothing once the record is gone, which can happen when the unit is destroyed before its
    // modifier.
    void ReleaseAll() {
        if (UnitPropertyRecord* r = _record.Get())
            for (UnitProperty p : _properties) r->Release(p, this);
    }
    void OnStart(Callback callback) override {
        // Hold comes before the callback because the callback moves the modifier to InWork; the
        // properties have to be held before the first factor is written.
        HoldAll();
        callback();
    }
    void OnStop(Callback callback) override {
        // By the time the callback marks the modifier as finished, its hold on the properties has
        // already ended. The callback runs at once, so stopping takes no extra frame.
        ReleaseAll();
        callback();
    }

    // Filled by each kind's Create. It is a Ref and not an owner, so each use fetches it again and
    // tests for null.
    Ref<UnitPropertyRecord> _record;
    // What this modifier holds and releases; set once in Create and not to be changed while held,
    // or the release would miss a property.
    std::vector<UnitProperty> _properties;
};

class GravityScaleUnitModifier : public RecordedUnitModifier<GravityScaleUnitModifierValue> {
public:
    static std::unique_ptr<GravityScaleUnitModifier> Create(const UnitModifierContext& context);
    // The gravity scale recorded at start (what leaving the last area restores).
    float StartGravityScale() const;

protected:
    void CalculateValue() override;
    void OnExecute() override;

    Ref<Rigidbody2D> _rigidbody;
};

// The strongest source wins here, unlike gravity, which averages, and scale, which multiplies.
class DragUnitModifier : public RecordedUnitModifier<DragUnitModifierValue> {
public:
    static std::unique_ptr<DragUnitModifier> Create(const UnitModifierContext& context);

protected:
    void CalculateValue() override;
    void OnExecute() override;

    Ref<Rigidbody2D> _rigidbody;
};

// Overlapping sources compound: two that each double the size make the unit four times as large.
class ScaleUnitModifier : public RecordedUnitModifier<ScaleUnitModifierValue> {
public:
    static std::unique_ptr<ScaleUnitModifier> Create(const UnitModifierContext& context);

protected:
    void CalculateValue() override;
    void OnExecute() override;

    Ref<Transform> _unitTransform;
};

// ---- type assets ----

class GravityScaleUnitModifierType : public BaseUnitModifierTypeT<GravityScaleUnitModifier> {
public:
    static void Fields(FieldList<GravityScaleUnitModifierType>& f) { f.Inherit<BaseUnitModifierTypeT<GravityScaleUnitModifier>>(); }
};
// The manager looks modifiers up by the address of the type asset. Two assets of the same class
// therefore give a unit two modifiers, each writing its own factor, and the folding rule does not
// apply between them.
class DragUnitModifierType : public BaseUnitModifierTypeT<DragUnitModifier> {
public:
    static void Fields(FieldList<DragUnitModifierType>& f) { f.Inherit<BaseUnitModifierTypeT<DragUnitModifier>>(); }
};
class ScaleUnitModifierType : public BaseUnitModifierTypeT<ScaleUnitModifier> {
public:
    static void Fields(FieldList<ScaleUnitModifierType>& f) { f.Inherit<BaseUnitModifierTypeT<ScaleUnitModifier>>(); }
};

// ---- sources ----

class GravityScaleUnitModifierSource : public BaseUnitModifierConstanteSource<GravityScaleUnitModifierType> {
public:
    static void Fields(FieldList<GravityScaleUnitModifierSource>& f);

    std::shared_ptr<GravityScaleUnitModifierValue> GetModifierValue() const override;

    float GravityScaleMultiplier() const { return _gravityScaleMultiplier; }
    // Use this and not the public field to change a source at run time; it also updates the values
    // in _modifierValues.
    void SetGravityScaleMultiplier(float value);
    float MasterGravityScaleMultiplier() const { return _masterGravityScaleMultiplier; }
    void SetMasterGravityScaleMultiplier(float value);

    // Read when a value is made, so a direct write shows only in values created afterwards.
    float _gravityScaleMultiplier = 1;
    float _masterGravityScaleMultiplier = 1;
};

// Gives the same drag anywhere in reach of the source; the numbers are copied when a value is
// made.
class DragUnitModifierSource : public BaseUnitModifierConstanteSource<DragUnitModifierType> {
public:
    static void Fields(FieldList<DragUnitModifierSource>& f);
    std::shared_ptr<DragUnitModifierValue> GetModifierValue() const override;

    float LinearDragMultiplier = 1;
    float AngularDragMultiplier = 1;
};

// What the distance sources share: an epicentre, a reach and a checked curve.
struct DistanceRule {
    // d / distance, with a reach of zero or less reading as "at the centre" and never dividing.
    static float Ratio(float d, float distance);
    // False, with a log line naming the component and field, when the curve cannot be used.
    static bool CheckCurve(const Component& owner, const char* field, const AnimationCurve& curve);
};

// Sets either the ordinary or the master multiplier by distance, never both; use two sources when
// both should vary.
class GravityScaleUnitModifierDistanceSource
    : public BaseUnitModifierCachedSource<GravityScaleUnitModifierType, Ref<Transform>> {
public:
    static void Fields(FieldList<GravityScaleUnitModifierDistanceSource>& f);
    void Awake() override;

    Ref<Transform> Epicenter;
    // The distance at which the curve is read at 1. Units farther away are not cut off; they read
    // the curve beyond 1.
    float Distance = 1;
    AnimationCurve GravityScaleMultiplierByDistance = AnimationCurve::Linear(0, 0, 1, 1);
    float GravityScaleMultiplier = 1;
    // Takes effect in Awake, where it selects the update method.
    bool Master = false;

protected:
    bool TryGetParameter(const UnitModifierContext& context, Ref<Transform>& parameter) const override;
    void UpdateValue(const Ref<Transform>& parameter, GravityScaleUnitModifierValue& value) const override;
    void BeginUpdate() override;

private:
    void UpdateOrdinary(const Ref<Transform>& parameter, GravityScaleUnitModifierValue& value) const;
    void UpdateMaster(const Ref<Transform>& parameter, GravityScaleUnitModifierValue& value) const;
    float Multiplier(const Ref<Transform>& parameter, bool* ok) const;

    // Has a valid default because calling through a null member pointer is undefined, and
    // UpdateValue calls it without a test.
    void (GravityScaleUnitModifierDistanceSource::*_updateStrategy)(const Ref<Transform>&,
                                                                     GravityScaleUnitModifierValue&) const =
        &GravityScaleUnitModifierDistanceSource::UpdateOrdinary;
    // False until Awake has checked the epicentre and curve, so an update before that changes
    // nothing.
    bool _usable = false;
    Vec3 _centre{0};
};

// Writes one multiplier to linear and angular drag alike, from the unit's distance in the x-y
// plane.
class DragUnitModifierDistanceSource : public BaseUnitModifierCachedSource<DragUnitModifierType, Ref<Transform>> {
public:
    static void Fields(FieldList<DragUnitModifierDistanceSource>& f);
    void Awake() override;

    Ref<Transform> Epicenter;
    float Distance = 1;
    AnimationCurve PowerByDistance = AnimationCurve::Linear(0, 1, 1, 0);
    // Scales the curve's result, not the distance: a curve value of 0.5 with a multiplier of 4
    // gives a drag factor of 2.
    float PowerMultiplier = 1;

protected:
    bool TryGetParameter(const UnitModifierContext& context, Ref<Transform>& parameter) const override;
    void UpdateValue(const Ref<Transform>& parameter, DragUnitModifierValue& value) const override;
    void BeginUpdate() override;

private:
    bool _usable = false;
    Vec3 _centre{0};
};

// Measures from the unit's centre slot, and its reach can grow with the source's own scale.
class ScaleUnitModifierDistanceSource : public BaseUnitModifierCachedSource<ScaleUnitModifierType, Ref<Transform>> {
public:
    static void Fields(FieldList<ScaleUnitModifierDistanceSource>& f);
    void Awake() override;
    // Chooses how the reach is read (after DistanceWithScale was changed).
    void ChooseStrategy();

    Ref<Transform> Epicenter;
    float Distance = 1;
    // A change at run time needs a call to ChooseStrategy, since the flag itself is not read
    // during updates.
    bool DistanceWithScale = false;
    AnimationCurve ScalePowerByDistance = AnimationCurve::Linear(0, 1, 1, 0);
    float ScalePowerMultiplier = 1;

protected:
    bool TryGetParameter(const UnitModifierContext& context, Ref<Transform>& parameter) const override;
    void UpdateValue(const Ref<Transform>& parameter, ScaleUnitModifierValue& value) const override;
    void BeginUpdate() override;

private:
    float PlainReach() const { return Distance; }
    float ScaledReach() const;

    Ref<Transform> _transform;
    float (ScaleUnitModifierDistanceSource::*_updateValueStrategy)() const = &ScaleUnitModifierDistanceSource::PlainReach;
    bool _usable = false;
    Vec3 _centre{0};
    // Recomputed in BeginUpdate. The initial 0 would make each distance read as the centre, so
    // UpdateValue must not run before it.
    float _reach = 0;
};

// Animates the gravity multipliers of constant sources along curves over a repeating interval.
class GravityScaleUnitModfierTimeController : public Component {
public:
    static void Fields(FieldList<GravityScaleUnitModfierTimeController>& f);
    void FixedUpdate() override;

    // Constant sources only. Those listed have their own multipliers overwritten while the
    // matching flag below is on.
    std::vector<Ref<GravityScaleUnitModifierSource>> Sources;
    AnimationCurve GravityScaleMultiplierCurveByTime = AnimationCurve::Constant(0, 1, 1);
    float GravityScaleMultiplier = 1;
    AnimationCurve MasterGravityScaleMultiplierCurveByTime = AnimationCurve::Constant(0, 1, 1);
    float MasterGravityScaleMultiplier = 1;
    // Length of one cycle in the time units of Time::DeltaTime. At zero or less the clock stands
    // still and the curves are read at 0.
    float TimeInterval = 1;
    // This flag and the next choose which multiplier is driven; one that is off leaves that number
    // on the sources untouched.
    bool GravityScale = true;
    bool MainGravityScale = false;

    float ElapsedTime() const { return _elapsedTime; }

private:
    float _elapsedTime = 0;
};

}  // namespace tf
