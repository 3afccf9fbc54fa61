/*
 * Carries a gravity, drag or scale change from a trigger area to a body. ModifyArea passes a
 * body's ModifierManager to its sources, each source puts a value object into the manager's
 * modifier for its type, and Execute folds those values into one result for the record. Source and
 * modifier share the value object, so a source that changes over time just rewrites it.
 * PropertyModifierType assets serve both as the key under which a manager files a modifier and as
 * the factory that makes it.
 */
#pragma once
// The property modifiers: a second, simpler framework for gravity scale, drag and scale, keyed
// by a body's main object. A modifier records its property when it is made, combines its
// sources every frame and restores the property when the first frame finds it without sources.
// It shares the unit's property record with the unit framework, so the two never fight.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "game/fields/collider_counter.h"
#include "game/fields/unit_property_record.h"

namespace tf {

class PropertyModifier;
class PropertyModifierSource;
class ModifierManager;

// One asset stands for one modifier per body: sources that point to the same asset are folded
// together, while sources with different assets work side by side.
class PropertyModifierType : public DataAsset {
public:
    // Returns true only after setting modifier. Implementations refuse an object they cannot act
    // on, and the manager treats a true result with an empty pointer as a refusal too.
    virtual bool TryCreateModifier(GameObject* mainObj, std::unique_ptr<PropertyModifier>& modifier) = 0;
};

// The face the manager works with, free of the value type, so that modifiers of different kinds
// fit in one list. The manager calls Start once after storing a modifier, Execute on updates with
// sources, and Stop before dropping it.
class PropertyModifier {
public:
    virtual ~PropertyModifier() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void AddSource(const PropertyModifierSource* source) = 0;
    virtual void RemoveSource(const PropertyModifierSource* source) = 0;
    virtual void OnExecute() = 0;
    virtual void OnCalculateValue() = 0;
    virtual bool NoSource() const = 0;
    // The order matters: OnExecute sends the total that OnCalculateValue has just stored, and
    // swapped calls would send the previous one.
    void Execute() {
        OnCalculateValue();
        OnExecute();
    }
};

template <class TValue>
class PropertyModifierT : public PropertyModifier {
public:
    using Value = TValue;

    // Gives the property back even when the manager is destroyed without calling Stop. After a
    // Stop the record therefore gets a second Release for the same property and holder.
    ~PropertyModifierT() override { Release(); }

    // Has to run before the first SetFactor, as the hold is taken in the name of this object and
    // later factors use the same key.
    void Start() override {
        if (UnitPropertyRecord* r = _record.Get())
            for (UnitProperty p : _properties) r->Hold(p, this);
    }
    void Stop() override { Release(); }
    // Does nothing for a known source, so a value already placed by AddSourceValue is not reset to
    // neutral.
    void AddSource(const PropertyModifierSource* source) override {
        for (auto& [s, v] : _sourceValues)
            if (s == source) return;
        _sourceValues.emplace_back(source, std::make_shared<TValue>());
    }
    void RemoveSource(const PropertyModifierSource* source) override { RemoveSourceValue(source); }
    bool NoSource() const override { return _sourceValues.empty(); }

    // Replaces the value of a known source instead of adding a second entry, which would count
    // twice in an average.
    void AddSourceValue(const PropertyModifierSource* source, std::shared_ptr<TValue> value) {
        for (auto& [s, v] : _sourceValues)
            if (s == source) {
                v = std::move(value);
                return;
            }
        _sourceValues.emplace_back(source, std::move(value));
    }
    // An unknown source is ignored. The value object may outlive its entry, as the source can
    // still hold a share, but it no longer affects the total.
    void RemoveSourceValue(const PropertyModifierSource* source) {
        std::erase_if(_sourceValues, [source](auto& e) { return e.first == source; });
    }
    // Hands out a copy, so changing it does not affect the modifier. On a miss the argument stays
    // as it was.
    bool TryGetPropertyModifierValue(const PropertyModifierSource* source, TValue& value) const {
        for (auto& [s, v] : _sourceValues)
            if (s == source) {
                value = *v;
                return true;
            }
        return false;
    }
    // Folds the values now without writing to the record; useful for reading a result between
    // updates.
    const TValue& CalculateValue() {
        OnCalculateValue();
        return _totalValue;
    }
    // The result of the last calculation, which may lag behind the sources. Before the first one
    // it holds the neutral value.
    const TValue& TotalValue() const { return _totalValue; }

    // Public because the type fills it in after Create. It becomes the total when a calculation
    // finds no sources.
    TValue _defaultValue;

protected:
    // Not virtual, so the destructor can call it. A missing record means there is nothing left to
    // restore.
    void Release() {
        if (UnitPropertyRecord* r = _record.Get())
            for (UnitProperty p : _properties) r->Release(p, this);
    }

    // At most one entry for each source, in order of attachment. The source pointers serve only as
    // keys and are not followed, while the values are shared with the sources that write them.
    std::vector<std::pair<const PropertyModifierSource*, std::shared_ptr<TValue>>> _sourceValues;
    TValue _totalValue;
    // A reference that can turn up empty, so each use asks for the record again and skips the work
    // on null.
    Ref<UnitPropertyRecord> _record;
    // Filled by Create and read by Start and Release, so it must not change in between or holds
    // and releases would not match.
    std::vector<UnitProperty> _properties;
};

// ---- values ----

struct GravityScalePropertyModifierValue {
    // 1 is neutral here and in the other value types: a value that its source has not written yet
    // leaves the property unchanged when it is alone, but it still counts in an average.
    float GravityScaleMultiplier = 1;
    // Folded by minimum, not by average, so one source with 0 switches gravity off whatever the
    // others ask for.
    float MasterGravityScaleMultiplier = 1;
    static void Fields(FieldList<GravityScalePropertyModifierValue>& f) {
        f.Add("GravityScaleMultiplier", &GravityScalePropertyModifierValue::GravityScaleMultiplier);
        f.Add("MasterGravityScaleMultiplier", &GravityScalePropertyModifierValue::MasterGravityScaleMultiplier);
    }
};
struct DragPropertyModifierValue {
    // The two drags are folded independently by maximum, so an unwritten 1 hides a smaller number
    // from another source.
    float LinearDragMutiplier = 1;
    float AngularDragMultiplier = 1;
    static void Fields(FieldList<DragPropertyModifierValue>& f) {
        f.Add("LinearDragMutiplier", &DragPropertyModifierValue::LinearDragMutiplier);
        f.Add("AngularDragMultiplier", &DragPropertyModifierValue::AngularDragMultiplier);
    }
};
struct ScalePropertyModifierValue {
    // Kept per axis because the noise source stretches the axes differently; the plain area source
    // writes the same number to all three.
    Vec3 ScaleMultiplier{1, 1, 1};
    static void Fields(FieldList<ScalePropertyModifierValue>& f) {
        f.Add("ScaleMultiplier", &ScalePropertyModifierValue::ScaleMultiplier);
    }
};

// ---- kinds ----

class GravityScalePropertyModifier : public PropertyModifierT<GravityScalePropertyModifierValue> {
public:
    // Returns null for a null object or one without a rigidbody. The result has its record and
    // property list but no hold yet; that comes with Start.
    static std::unique_ptr<GravityScalePropertyModifier> Create(GameObject* mainObj);
    void OnCalculateValue() override;
    void OnExecute() override;
};
class DragPropertyModifier : public PropertyModifierT<DragPropertyModifierValue> {
public:
    static std::unique_ptr<DragPropertyModifier> Create(GameObject* mainObj);
    void OnCalculateValue() override;
    void OnExecute() override;
};
// The only kind here that works on an object without a rigidbody.
class ScalePropertyModifier : public PropertyModifierT<ScalePropertyModifierValue> {
public:
    static std::unique_ptr<ScalePropertyModifier> Create(GameObject* mainObj);
    void OnCalculateValue() override;
    void OnExecute() override;
};

// ---- types ----

class GravityScalePropertyModifierType : public PropertyModifierType {
public:
    using Modifier = GravityScalePropertyModifier;
    static void Fields(FieldList<GravityScalePropertyModifierType>& f) {
        f.Add("DefaultGravityScaleMultiplier", &GravityScalePropertyModifierType::DefaultGravityScaleMultiplier);
    }
    bool TryCreateModifier(GameObject* mainObj, std::unique_ptr<PropertyModifier>& modifier) override;
    // Copied into each new modifier, not referred to.
    GravityScalePropertyModifierValue DefaultGravityScaleMultiplier;
};
class DragPropertyModifierType : public PropertyModifierType {
public:
    using Modifier = DragPropertyModifier;
    static void Fields(FieldList<DragPropertyModifierType>& f) {
        f.Add("DefaultDragModifierValue", &DragPropertyModifierType::DefaultDragModifierValue);
    }
    bool TryCreateModifier(GameObject* mainObj, std::unique_ptr<PropertyModifier>& modifier) override;
    DragPropertyModifierValue DefaultDragModifierValue;
};
class ScalePropertyModifierType : public PropertyModifierType {
public:
    using Modifier = ScalePropertyModifier;
    static void Fields(FieldList<ScalePropertyModifierType>& f) {
        f.Add("DefaultScaleMultiplier", &ScalePropertyModifierType::DefaultScaleMultiplier);
    }
    bool TryCreateModifier(GameObject* mainObj, std::unique_ptr<PropertyModifier>& modifier) override;
    ScalePropertyModifierValue DefaultScaleMultiplier;
};

// ---- manager ----

class ModifierManager : public Component {
public:
    // MainObject alone is set in content; modifiers come and go at run time.
    static void Fields(FieldList<ModifierManager>& f) { f.Add("MainObject", &ModifierManager::MainObject); }

    void Update() override;

    // Returns the existing modifier if there is one, so repeated calls do not stack. Without a
    // source it lasts only until the next Update.
    PropertyModifier* AddModifier(PropertyModifierType* type) { return GetModifier(type, true); }
    // The returned pointer belongs to the manager and dies in the Update that finds the modifier
    // empty, so do not keep it across frames.
    PropertyModifier* GetModifier(PropertyModifierType* type, bool create = false);
    void AddModifierSource(PropertyModifierType* type, const PropertyModifierSource* source);
    void RemoveModifierSource(PropertyModifierType* type, const PropertyModifierSource* source);
    size_t ModifierCount() const { return _modifiers.size(); }

    // The object whose properties are changed and whose position area sources measure. It is read
    // when a modifier is made, so changing it later does not move existing modifiers.
    Ref<GameObject> MainObject;

private:
    // Working list of Update, empty between calls; as a member it keeps its memory from frame to
    // frame.
    std::vector<PropertyModifierType*> _emptyModifiers;
    // Owns the modifiers but not the types. The separate allocation keeps a modifier's address
    // fixed when the vector grows, which matters because the record knows it by that address.
    std::vector<std::pair<PropertyModifierType*, std::unique_ptr<PropertyModifier>>> _modifiers;
};

// ---- sources ----

class PropertyModifierSource : public Component {
public:
    // Attaching the same manager again refreshes it instead of adding a second entry.
    virtual void AddModifier(ModifierManager* manager) = 0;
    virtual void RemoveModifier(ModifierManager* manager) = 0;
    // For managers that are already destroyed and so cannot be passed to RemoveModifier.
    virtual void PruneBodies() = 0;
};

template <class TType>
class PropertyModifierSourceT : public PropertyModifierSource {
public:
    using Modifier = typename TType::Modifier;
    using Value = typename Modifier::Value;

    // Derived sources pull this in through Inherit, so a Fields function without that call would
    // lose ModifierType.
    static void Fields(FieldList<PropertyModifierSourceT>& f) { f.Add("ModifierType", &PropertyModifierSourceT::ModifierType); }

    // Places one new value object in both the modifier and _modifierValues, then lets the derived
    // class fill it. Nothing is recorded if the body refuses the modifier.
    void AddModifier(ModifierManager* manager) override {
        if (!manager || !ModifierType) return;
        // The cast relies on the key: the manager files under this TType the modifier that the
        // type itself made, which is a TType::Modifier.
        auto* modifier = static_cast<Modifier*>(manager->AddModifier(ModifierType));
        if (!modifier) return;
        auto value = std::make_shared<Value>();
        modifier->AddSourceValue(this, value);
        bool known = false;
        // The reference has to be replaced along with the modifier's value; a setter writing to
        // the old object would have no effect on the body.
        for (auto& [m, v] : _modifierValues)
            if (m.Raw() == manager) {
                v = value;
                known = true;
            }
        if (!known) _modifierValues.emplace_back(manager, value);
        // Comes last, so the hook finds the value already in both lists.
        OnAddModifier(manager, value);
    }
    // Looks the modifier up without creating it. The hook runs only if there is one, while the
    // source's own entry is removed either way.
    void RemoveModifier(ModifierManager* manager) override {
        if (!manager || !ModifierType) return;
        if (auto* modifier = static_cast<Modifier*>(manager->GetModifier(ModifierType, false))) {
            modifier->RemoveSourceValue(this);
            OnRemoveModifier(manager);
        }
        std::erase_if(_modifierValues, [manager](auto& e) { return e.first.Raw() == manager; });
    }
    // Drops entries whose manager has gone. Their modifiers went with it, so only this side needs
    // clearing.
    void PruneBodies() override {
        std::erase_if(_modifierValues, [](auto& e) { return !e.first; });
    }
    size_t BodyCount() const { return _modifierValues.size(); }

    // Not owned. While it is null the source attaches to nothing.
    TType* ModifierType = nullptr;

protected:
    // Called with the value still neutral; a source that does not override this leaves it so until
    // it writes by itself.
    virtual void OnAddModifier(ModifierManager*, const std::shared_ptr<Value>&) {}
    virtual void OnRemoveModifier(ModifierManager*) {}

    // The bodies this source acts on, with the very objects their modifiers read.
    std::vector<std::pair<Ref<ModifierManager>, std::shared_ptr<Value>>> _modifierValues;
};

class ConstantGravityScalePropertyModifierSource : public PropertyModifierSourceT<GravityScalePropertyModifierType> {
public:
    static void Fields(FieldList<ConstantGravityScalePropertyModifierSource>& f);
    float GravityScaleMultiplier = 1;
    float MasterGravityScaleMultiplier = 1;

protected:
    void OnAddModifier(ModifierManager* manager, const std::shared_ptr<GravityScalePropertyModifierValue>& value) override;
};

class ControlledGravityScalePropertyModifierSource : public PropertyModifierSourceT<GravityScalePropertyModifierType> {
public:
    static void Fields(FieldList<ControlledGravityScalePropertyModifierSource>& f);
    float GravityScaleMultiplier() const { return _gravityScaleMultiplier; }
    void SetGravityScaleMultiplier(float value);
    float MasterGravityScaleMultiplier() const { return _masterGravityScaleMultiplier; }
    void SetMasterGravityScaleMultiplier(float value);

    // Writing to these fields directly affects only bodies attached later; the setters also reach
    // those already attached.
    float _gravityScaleMultiplier = 1;
    float _masterGravityScaleMultiplier = 1;

protected:
    void OnAddModifier(ModifierManager* manager, const std::shared_ptr<GravityScalePropertyModifierValue>& value) override;
};

class TimeGravityScalePropertyModifierSource : public PropertyModifierSourceT<GravityScalePropertyModifierType> {
public:
    static void Fields(FieldList<TimeGravityScalePropertyModifierSource>& f);
    void FixedUpdate() override;

    AnimationCurve GravityScaleMultiplierCurveByTime = AnimationCurve::Constant(0, 1, 1);
    float GravityScaleMultiplier = 1;
    float Duration = 1;

private:
    // One clock for all bodies of the source. It runs on even while none is attached.
    float _elapsedTime = 0;
};

// Distance-driven sources keep the body's transform with its value.
template <class TType>
class AreaPropertyModifierSource : public PropertyModifierSourceT<TType> {
public:
    using typename PropertyModifierSourceT<TType>::Value;

    Ref<Transform> Epicenter;
    float Distance = 1;

    // Recomputes every cached body from its present position, so the effect follows movement.
    void FixedUpdate() override {
        if (!_usable) return;
        for (auto& e : _cached)
            if (Transform* t = e.transform.Get()) UpdateValue(*t, *e.value);
    }

protected:
    void OnAddModifier(ModifierManager* manager, const std::shared_ptr<Value>& value) override;
    // Stops the writing for this body; without it the cache would keep the detached value alive
    // and go on updating it.
    void OnRemoveModifier(ModifierManager* manager) override {
        std::erase_if(_cached, [manager](auto& e) { return e.manager.Raw() == manager || !e.manager; });
    }
    // r = three-dimensional distance to the epicentre over Distance, never dividing by zero.
    float Ratio(const Transform& t) const;
    // Should leave the value alone when the result is not finite, as the overrides here do,
    // because the folds do not check again.
    virtual void UpdateValue(const Transform& t, Value& value) const = 0;
    // Returning false keeps a new body at the neutral value until FixedUpdate writes it.
    virtual bool WriteAtAttach() const { return true; }
    // Derived classes must call this from Awake, as _usable starts out false and nothing else sets
    // it.
    bool CheckUsable(const AnimationCurve& curve, const char* field);

    struct Cached {
        Ref<ModifierManager> manager;
        Ref<Transform> transform;
        // Shared with the modifier, so writing here is all it takes to change the body.
        std::shared_ptr<Value> value;
    };
    std::vector<Cached> _cached;
    bool _usable = false;
};

class AreaGravityScalePropertyModifierSource : public AreaPropertyModifierSource<GravityScalePropertyModifierType> {
public:
    static void Fields(FieldList<AreaGravityScalePropertyModifierSource>& f);
    void Awake() override;

    AnimationCurve GravityScaleMultiplierByDistance = AnimationCurve::Linear(0, 0, 1, 1);
    float GravityScaleMultiplier = 1;
    // Selects which field the curve drives: the master minimum when true, the average when false.
    bool Master = false;

protected:
    void UpdateValue(const Transform& t, GravityScalePropertyModifierValue& value) const override;
    bool WriteAtAttach() const override { return false; }  // neutral until the next step
};

// Has no epicentre or distance: a body gets the same drag wherever it stands in the area.
class AreaConstantDragPropertyModifierSource : public PropertyModifierSourceT<DragPropertyModifierType> {
public:
    static void Fields(FieldList<AreaConstantDragPropertyModifierSource>& f);
    float LinearDragMultiplier = 1;
    float AngularDragMultiplier = 1;

protected:
    void OnAddModifier(ModifierManager* manager, const std::shared_ptr<DragPropertyModifierValue>& value) override;
};

class AreaDragPropertyModifierSource : public AreaPropertyModifierSource<DragPropertyModifierType> {
public:
    static void Fields(FieldList<AreaDragPropertyModifierSource>& f);
    void Awake() override;
    AnimationCurve DragMultiplierByDistance = AnimationCurve::Linear(0, 0, 1, 1);
    float DragMultipier = 1;

protected:
    void UpdateValue(const Transform& t, DragPropertyModifierValue& value) const override;
};

class AreaScalePropertyModifierSource : public AreaPropertyModifierSource<ScalePropertyModifierType> {
public:
    static void Fields(FieldList<AreaScalePropertyModifierSource>& f);
    void Awake() override;
    AnimationCurve ScalePowerByDistance = AnimationCurve::Linear(0, 1, 1, 0);
    float ScalePowerMultiplier = 1;

protected:
    void UpdateValue(const Transform& t, ScalePropertyModifierValue& value) const override;
};

// The noise state of one body in a noise scale area.
class Scaler {
public:
    // Shares the value with the modifier and draws the first target at once, so Update can be
    // called straight away.
    Scaler(Ref<Transform> item, std::shared_ptr<ScalePropertyModifierValue> value);
    // step moves the noise clock, s is the scale without noise and n the strength of the noise
    // around it.
    void Update(float step, Vec3 s, float n);

    // Read by the owning source to find the distance; the noise itself does not use it.
    Ref<Transform> ItemTransform;

private:
    void NewTarget();

    std::shared_ptr<ScalePropertyModifierValue> _itemValue;
    // The length of one blend, measured in steps already sped up by the source, so a faster clock
    // changes targets sooner.
    float _noiseInterval = 1;
    float _elapsedTime = 0.5f;
    // Side of the next target: false draws between minus the power and zero, true between zero and
    // the power.
    bool _noiseDirection = false;
    // The largest noise per axis before the strength n is applied.
    Vec3 _noiseScalePower{1, 1, 1};
    Vec3 _lastNoiseScalePower{1, 1, 1};
    // This initial vector becomes the start of the first blend, because the constructor calls
    // NewTarget.
    Vec3 _nextNoiseScalePower{1, 1, 1};
};

// Follows the same distance rules as AreaPropertyModifierSource but keeps a Scaler per body
// instead of a bare value, so it has its own Ratio, cache and usable flag. A change to those rules
// has to be made in both places.
class AreaScaleNoisePropertyModifierSource : public PropertyModifierSourceT<ScalePropertyModifierType> {
public:
    static void Fields(FieldList<AreaScaleNoisePropertyModifierSource>& f);
    void Awake() override;
    void FixedUpdate() override;

    Ref<Transform> Epicenter;
    float Distance = 1;
    AnimationCurve ScalePowerByDistance = AnimationCurve::Linear(0, 1, 1, 0);
    float ScalePowerMultiplier = 1;
    AnimationCurve NoiseTimeMultiplierByDistance = AnimationCurve::Linear(0, 0, 1, 1);
    float NoiseTimeMultiplier = 1;
    AnimationCurve NoiseScalePowerByDistance = AnimationCurve::Linear(0, 1, 1, 0);
    // At 0 the noise strength is 0, so the source acts like the plain scale area until this is
    // set.
    float NoiseScalePowerMultiplier = 0;

protected:
    void OnAddModifier(ModifierManager* manager, const std::shared_ptr<ScalePropertyModifierValue>& value) override;
    void OnRemoveModifier(ModifierManager* manager) override;

private:
    float Ratio(const Transform& t) const;
    void Step(Scaler& scaler, float step) const;

    struct Cached {
        Ref<ModifierManager> manager;
        Scaler scaler;
    };
    std::vector<Cached> _cached;
    // Set by Awake. Bodies attached before that are cached but not written until FixedUpdate finds
    // the flag set.
    bool _usable = false;
};

// Drives a controlled source from outside, so the timing can live on another object than the
// source.
class GravityScaleTimeController : public Component {
public:
    static void Fields(FieldList<GravityScaleTimeController>& f);
    void FixedUpdate() override;

    Ref<ControlledGravityScalePropertyModifierSource> Source;
    AnimationCurve GravityScaleMultiplierCurveByTime = AnimationCurve::Constant(0, 1, 1);
    float GravityScaleMultiplier = 1;
    AnimationCurve MasterGravityScaleMultiplierCurveByTime = AnimationCurve::Constant(0, 1, 1);
    float MasterGravityScaleMultiplier = 1;
    float TimeInterval = 1;
    // Decides whether the plain multiplier is pushed to the source; its partner below does the
    // same for the master.
    bool GravityScale = true;
    bool MainGravityScale = false;

private:
    float _elapsedTime = 0;
};

// The trigger area of the property modifiers; as the unit area, a body counts from its first
// collider in to its last out, and switching the area off detaches every body.
class ModifyArea : public Component {
public:
    static void Fields(FieldList<ModifyArea>& f) { f.Add("ModifierSource", &ModifyArea::ModifierSource); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Only clears away bodies that have gone; the values themselves are updated by the sources.
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    static ModifierManager* ManagerOf(const Collider2D& c);
    // Counts bodies, not colliders.
    size_t BodyCount() const { return _bodies.Count(); }

    // Empty in content: every source on this object.
    std::vector<Ref<PropertyModifierSource>> ModifierSource;

private:
    void Attach(ModifierManager* manager);
    // alive is false when the manager must not be read any more.
    void Detach(ModifierManager* manager, bool alive);

    Ref<Collider2D> _collider;
    // Counts colliders per manager, which lets a body with two colliders lose one and remain
    // attached.
    ColliderCounter<ModifierManager> _bodies;
};

}  // namespace tf
