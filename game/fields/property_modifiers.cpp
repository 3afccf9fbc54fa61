/*
 * Turns per-source multipliers into one factor per property and writes it to the body's property
 * record. Data moves through shared value objects: a source fills its value when a body is
 * attached or in FixedUpdate, and ModifierManager::Update later folds the values of each modifier
 * and calls SetFactor. Each kind folds in its own way: gravity averages under a master minimum,
 * drag takes the largest, scale averages. Curve-driven sources test a result for finiteness before
 * storing it, so a bad number leaves the previous one in place. ModifyArea decides when a body is
 * attached and detached.
 */
#include "game/fields/property_modifiers.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/vector_helper.h"
#include "game/fields/unit_modifier_kinds.h"

namespace tf {

// ---- kinds ----

std::unique_ptr<GravityScalePropertyModifier> GravityScalePropertyModifier::Create(GameObject* mainObj) {
    // Gravity scale belongs to the rigidbody, so an object without one gets no modifier; the null
    // makes TryCreateModifier fail and the manager stores nothing.
    if (!mainObj || !mainObj->GetComponent<Rigidbody2D>()) return nullptr;
    auto m = std::make_unique<GravityScalePropertyModifier>();
    m->_record = UnitPropertyRecord::For(mainObj);
    // Start holds and Release gives back just the properties listed here, so a property that
    // OnExecute writes has to be in this list.
    m->_properties = {UnitProperty::GravityScale};
    return m;
}

// Averages the plain multipliers and takes the smallest master, floored at zero so that it can cut
// gravity to nothing but not reverse it. Sources (2, 1) and (0.5, 0.4) give an average of 1.25 and
// a master of 0.4, so OnExecute sends 0.5. A negative plain multiplier is kept and can turn the
// average negative.
void GravityScalePropertyModifier::OnCalculateValue() {
    // front() and the division by size() below need at least one source, so the empty case leaves
    // early with the default copied from the type.
    if (_sourceValues.empty()) {
        _totalValue = _defaultValue;
        return;
    }
    float sum = 0, master = _sourceValues.front().second->MasterGravityScaleMultiplier;
    for (auto& [s, v] : _sourceValues) {
        sum += v->GravityScaleMultiplier;
        master = std::min(master, v->MasterGravityScaleMultiplier);
    }
    _totalValue.GravityScaleMultiplier = sum / static_cast<float>(_sourceValues.size());
    _totalValue.MasterGravityScaleMultiplier = std::max(0.0f, master);
}

// The two multipliers reach the record as one product, with this modifier as the key that Start
// used for Hold. If the record has gone, nothing is written.
void GravityScalePropertyModifier::OnExecute() {
    if (UnitPropertyRecord* r = _record.Get())
        r->SetFactor(UnitProperty::GravityScale, this,
                     _totalValue.GravityScaleMultiplier * _totalValue.MasterGravityScaleMultiplier);
}

std::unique_ptr<DragPropertyModifier> DragPropertyModifier::Create(GameObject* mainObj) {
    if (!mainObj || !mainObj->GetComponent<Rigidbody2D>()) return nullptr;
    auto m = std::make_unique<DragPropertyModifier>();
    m->_record = UnitPropertyRecord::For(mainObj);
    m->_properties = {UnitProperty::AngularDrag, UnitProperty::LinearDrag};
    return m;
}

// Takes the larger value for each drag separately, so the linear result may come from one source
// and the angular result from another. Overlapping areas therefore do not add up: 3 and 2 give 3.
void DragPropertyModifier::OnCalculateValue() {
    if (_sourceValues.empty()) {
        _totalValue = _defaultValue;
        return;
    }
    // Starting from a real source instead of the neutral 1 lets drag fall below normal: 0.2 and
    // 0.5 give 0.5, where a start at 1 would give 1.
    _totalValue = *_sourceValues.front().second;
    for (auto& [s, v] : _sourceValues) {
        _totalValue.LinearDragMutiplier = std::max(_totalValue.LinearDragMutiplier, v->LinearDragMutiplier);
        _totalValue.AngularDragMultiplier = std::max(_totalValue.AngularDragMultiplier, v->AngularDragMultiplier);
    }
}

void DragPropertyModifier::OnExecute() {
    if (UnitPropertyRecord* r = _record.Get()) {
        r->SetFactor(UnitProperty::AngularDrag, this, _totalValue.AngularDragMultiplier);
        r->SetFactor(UnitProperty::LinearDrag, this, _totalValue.LinearDragMutiplier);
    }
}

std::unique_ptr<ScalePropertyModifier> ScalePropertyModifier::Create(GameObject* mainObj) {
    // Scale needs no rigidbody, so a main object is the only condition here, unlike for gravity
    // and drag.
    if (!mainObj) return nullptr;
    auto m = std::make_unique<ScalePropertyModifier>();
    m->_record = UnitPropertyRecord::For(mainObj);
    m->_properties = {UnitProperty::Scale};
    return m;
}

// Averages each axis over the sources, so the result does not depend on the order of attachment
// and stays within the range of the inputs: 2 and 0.5 on an axis give 1.25, not their product 1.
void ScalePropertyModifier::OnCalculateValue() {
    if (_sourceValues.empty()) {
        _totalValue = _defaultValue;
        return;
    }
    Vec3 sum(0);
    for (auto& [s, v] : _sourceValues) sum += v->ScaleMultiplier;
    _totalValue.ScaleMultiplier = sum / static_cast<float>(_sourceValues.size());
}

void ScalePropertyModifier::OnExecute() {
    if (UnitPropertyRecord* r = _record.Get()) r->SetFactor(UnitProperty::Scale, this, _totalValue.ScaleMultiplier);
}

// ---- types ----

bool GravityScalePropertyModifierType::TryCreateModifier(GameObject* mainObj, std::unique_ptr<PropertyModifier>& modifier) {
    auto m = GravityScalePropertyModifier::Create(mainObj);
    // On failure the out parameter is left as it was, and the caller relies on the false result.
    if (!m) return false;
    // The default is copied into the modifier, so a later change to the asset does not reach
    // modifiers that already exist.
    m->_defaultValue = DefaultGravityScaleMultiplier;
    modifier = std::move(m);
    return true;
}

bool DragPropertyModifierType::TryCreateModifier(GameObject* mainObj, std::unique_ptr<PropertyModifier>& modifier) {
    auto m = DragPropertyModifier::Create(mainObj);
    if (!m) return false;
    m->_defaultValue = DefaultDragModifierValue;
    modifier = std::move(m);
    return true;
}

bool ScalePropertyModifierType::TryCreateModifier(GameObject* mainObj, std::unique_ptr<PropertyModifier>& modifier) {
    auto m = ScalePropertyModifier::Create(mainObj);
    if (!m) return false;
    m->_defaultValue = DefaultScaleMultiplier;
    modifier = std::move(m);
    return true;
}

// ---- manager ----

PropertyModifier* ModifierManager::GetModifier(PropertyModifierType* type, bool create) {
    // Finds the modifier of this type, or makes, stores and starts one when create is set. The
    // result is null for a null type, for a miss without create, and when the type refuses the
    // main object.
    if (!type) return nullptr;
    // Types are compared by address, so two assets of the same class give two modifiers on one
    // body, each with its own entry in the record.
    for (auto& [t, m] : _modifiers)
        if (t == type) return m.get();
    if (!create) return nullptr;
    std::unique_ptr<PropertyModifier> made;
    // A refusal is not remembered: the next call with create set tries again, so a body that gains
    // its rigidbody later can still get a modifier.
    if (!type->TryCreateModifier(MainObject.Get(), made) || !made) return nullptr;
    // The raw pointer is taken before the move; it stays good because only the owner changes, not
    // the object.
    PropertyModifier* m = made.get();
    _modifiers.emplace_back(type, std::move(made));
    m->Start();  // records before any source value is added
    return m;
}

// Goes through AddSource, which gives the source a neutral value and leaves an existing one alone.
// Sources derived from PropertyModifierSourceT use AddSourceValue instead, to keep a handle on the
// value.
void ModifierManager::AddModifierSource(PropertyModifierType* type, const PropertyModifierSource* source) {
    if (PropertyModifier* m = GetModifier(type, true)) m->AddSource(source);
}

// Passes false so that removing from a body without this modifier does not create one just to
// empty it. The modifier itself stays until the next Update.
void ModifierManager::RemoveModifierSource(PropertyModifierType* type, const PropertyModifierSource* source) {
    if (PropertyModifier* m = GetModifier(type, false)) m->RemoveSource(source);
}

// Executes each modifier that has sources and drops the others. Since the check happens here and
// not at removal, a source that leaves and comes back between two updates keeps the same modifier
// and its hold on the property.
void ModifierManager::Update() {
    for (auto& [type, m] : _modifiers) {
        if (m->NoSource()) {
            // Only noted for now, because erasing from _modifiers would invalidate the loop
            // running over it.
            _emptyModifiers.push_back(type);
        } else {
            m->Execute();
        }
    }
    for (PropertyModifierType* type : _emptyModifiers) {
        for (size_t i = 0; i < _modifiers.size(); ++i) {
            if (_modifiers[i].first != type) continue;
            // Stop comes before the erase so that the property is given back while the modifier,
            // the key of the hold, still exists.
            _modifiers[i].second->Stop();
            _modifiers.erase(_modifiers.begin() + static_cast<std::ptrdiff_t>(i));
            // Each type is stored once, so the search can end here; going on would also skip the
            // element that the erase moved into slot i.
            break;
        }
    }
    // The list is a member that lives on between frames, so leftovers would drop a modifier that
    // has gained sources since.
    _emptyModifiers.clear();
}

// ---- sources ----

void ConstantGravityScalePropertyModifierSource::Fields(FieldList<ConstantGravityScalePropertyModifierSource>& f) {
    f.Inherit<PropertyModifierSourceT<GravityScalePropertyModifierType>>();
    f.Add("GravityScaleMultiplier", &ConstantGravityScalePropertyModifierSource::GravityScaleMultiplier);
    f.Add("MasterGravityScaleMultiplier", &ConstantGravityScalePropertyModifierSource::MasterGravityScaleMultiplier);
}

// Copies the numbers once, at attachment. Changing the fields later does not affect bodies already
// inside; they get the new numbers when they are attached again.
void ConstantGravityScalePropertyModifierSource::OnAddModifier(ModifierManager*,
                                                               const std::shared_ptr<GravityScalePropertyModifierValue>& v) {
    v->GravityScaleMultiplier = GravityScaleMultiplier;
    v->MasterGravityScaleMultiplier = MasterGravityScaleMultiplier;
}

void ControlledGravityScalePropertyModifierSource::Fields(FieldList<ControlledGravityScalePropertyModifierSource>& f) {
    f.Inherit<PropertyModifierSourceT<GravityScalePropertyModifierType>>();
    f.Add("_gravityScaleMultiplier", &ControlledGravityScalePropertyModifierSource::_gravityScaleMultiplier);
    f.Add("_masterGravityScaleMultiplier", &ControlledGravityScalePropertyModifierSource::_masterGravityScaleMultiplier);
}

// Starts a new body from the current numbers, so one that enters after a setter call matches those
// already attached.
void ControlledGravityScalePropertyModifierSource::OnAddModifier(ModifierManager*,
                                                               const std::shared_ptr<GravityScalePropertyModifierValue>& v) {
    v->GravityScaleMultiplier = _gravityScaleMultiplier;
    v->MasterGravityScaleMultiplier = _masterGravityScaleMultiplier;
}

// Stores the number for bodies still to come and writes it into the values already handed out. The
// modifiers share those objects, so they pick it up at their next calculation without being told.
// The setter itself does not test for finite input.
void ControlledGravityScalePropertyModifierSource::SetGravityScaleMultiplier(float value) {
    _gravityScaleMultiplier = value;
    for (auto& [m, v] : _modifierValues) v->GravityScaleMultiplier = value;
}

void ControlledGravityScalePropertyModifierSource::SetMasterGravityScaleMultiplier(float value) {
    _masterGravityScaleMultiplier = value;
    for (auto& [m, v] : _modifierValues) v->MasterGravityScaleMultiplier = value;
}

void TimeGravityScalePropertyModifierSource::Fields(FieldList<TimeGravityScalePropertyModifierSource>& f) {
    f.Inherit<PropertyModifierSourceT<GravityScalePropertyModifierType>>();
    f.Add("GravityScaleMultiplierCurveByTime", &TimeGravityScalePropertyModifierSource::GravityScaleMultiplierCurveByTime);
    f.Add("GravityScaleMultiplier", &TimeGravityScalePropertyModifierSource::GravityScaleMultiplier);
    f.Add("Duration", &TimeGravityScalePropertyModifierSource::Duration);
}

// Plays the curve in a loop on one clock for the whole source, so a body entering halfway joins at
// the current point. Until the first step after its entry its value is the neutral 1. The master
// multiplier is not touched.
void TimeGravityScalePropertyModifierSource::FixedUpdate() {
    if (!(Duration > 0)) return;  // nothing to animate over: the bodies keep the neutral value
    if (_elapsedTime < Duration) {
        // The elapsed time is below Duration here, so the curve is read at a point from 0 up to,
        // but not including, 1.
        const float v = GravityScaleMultiplier * GravityScaleMultiplierCurveByTime.Evaluate(_elapsedTime / Duration);
        if (std::isfinite(v))
            for (auto& [m, value] : _modifierValues) value->GravityScaleMultiplier = v;
        _elapsedTime += Time::DeltaTime();
    } else {
        // Subtracting keeps the overshoot, so the loop does not drift: 1.25 with a Duration of 1
        // goes on at 0.25. This step writes nothing and the bodies keep the last number.
        _elapsedTime -= Duration;
    }
}

// Caches the transform to measure from together with the value that AddModifier has just placed in
// the modifier. The manager's own transform is the fallback for when MainObject resolves to null
// although the modifier already exists.
template <class TType>
void AreaPropertyModifierSource<TType>::OnAddModifier(ModifierManager* manager, const std::shared_ptr<Value>& value) {
    GameObject* main = manager->MainObject.Get();
    Transform* t = main ? main->transform() : manager->transform();
    // A body attached again gets a new value object, so its old entry has to go or it would keep
    // feeding a value nobody reads. Entries of managers that have gone are cleared in the same
    // pass, as PruneBodies does not touch this list.
    std::erase_if(_cached, [manager](auto& e) { return e.manager.Raw() == manager || !e.manager; });
    _cached.push_back({manager, t, value});
    // Writing at once spares the body an update at the neutral value before the first FixedUpdate.
    if (_usable && WriteAtAttach()) UpdateValue(*t, *value);
}

template <class TType>
float AreaPropertyModifierSource<TType>::Ratio(const Transform& t) const {
    Transform* centre = Epicenter.Get();
    // An epicentre lost after Awake counts as distance zero, so the curve is read at its start and
    // the source goes on working.
    if (!centre) return 0;
    return DistanceRule::Ratio(glm::length(t.position() - centre->position()), Distance);
}

// Decides once, from Awake, whether the source works at all. Both the write at attachment and
// FixedUpdate test the stored flag, so an Epicenter assigned after Awake does not switch the
// source on unless this is called again.
template <class TType>
bool AreaPropertyModifierSource<TType>::CheckUsable(const AnimationCurve& curve, const char* field) {
    if (!Epicenter) {
        Log::Warning(std::string(this->Type() ? this->Type()->name : "source") + " on " + this->gameObject()->name() +
                     " does nothing: it has no Epicenter");
        return _usable = false;
    }
    return _usable = DistanceRule::CheckCurve(*this, field, curve);
}

// The member templates above are defined in a source file, so other files can link only against
// the instantiations listed here. A new property type with area sources needs its own line.
template class AreaPropertyModifierSource<GravityScalePropertyModifierType>;
template class AreaPropertyModifierSource<DragPropertyModifierType>;
template class AreaPropertyModifierSource<ScalePropertyModifierType>;

void AreaGravityScalePropertyModifierSource::Fields(FieldList<AreaGravityScalePropertyModifierSource>& f) {
    f.Inherit<PropertyModifierSourceT<GravityScalePropertyModifierType>>();
    f.Add("Epicenter", &AreaGravityScalePropertyModifierSource::Epicenter);
    f.Add("Distance", &AreaGravityScalePropertyModifierSource::Distance);
    f.Add("GravityScaleMultiplierByDistance", &AreaGravityScalePropertyModifierSource::GravityScaleMultiplierByDistance);
    f.Add("GravityScaleMultiplier", &AreaGravityScalePropertyModifierSource::GravityScaleMultiplier);
    f.Add("Master", &AreaGravityScalePropertyModifierSource::Master);
}

// The curve is checked here and not in the base because each derived source has its own curve
// field and name to report.
void AreaGravityScalePropertyModifierSource::Awake() {
    CheckUsable(GravityScaleMultiplierByDistance, "GravityScaleMultiplierByDistance");
}

// Scales the curve's reading: with a multiplier of 2 and a reading of 0.25 the body gets 0.5. Only
// the chosen field is written. The other stays at 1 and still takes part in the fold: a Master
// source adds a 1 to the average, and a plain source caps the master minimum at 1.
void AreaGravityScalePropertyModifierSource::UpdateValue(const Transform& t, GravityScalePropertyModifierValue& value) const {
    const float v = GravityScaleMultiplier * GravityScaleMultiplierByDistance.Evaluate(Ratio(t));
    if (!std::isfinite(v)) return;
    (Master ? value.MasterGravityScaleMultiplier : value.GravityScaleMultiplier) = v;
}

void AreaConstantDragPropertyModifierSource::Fields(FieldList<AreaConstantDragPropertyModifierSource>& f) {
    f.Inherit<PropertyModifierSourceT<DragPropertyModifierType>>();
    f.Add("LinearDragMultiplier", &AreaConstantDragPropertyModifierSource::LinearDragMultiplier);
    f.Add("AngularDragMultiplier", &AreaConstantDragPropertyModifierSource::AngularDragMultiplier);
}

// Works without distance, so one write at attachment is enough and no per-step work follows.
void AreaConstantDragPropertyModifierSource::OnAddModifier(ModifierManager*,
                                                           const std::shared_ptr<DragPropertyModifierValue>& v) {
    v->LinearDragMutiplier = LinearDragMultiplier;
    v->AngularDragMultiplier = AngularDragMultiplier;
}

void AreaDragPropertyModifierSource::Fields(FieldList<AreaDragPropertyModifierSource>& f) {
    f.Inherit<PropertyModifierSourceT<DragPropertyModifierType>>();
    f.Add("Epicenter", &AreaDragPropertyModifierSource::Epicenter);
    f.Add("Distance", &AreaDragPropertyModifierSource::Distance);
    f.Add("DragMultiplierByDistance", &AreaDragPropertyModifierSource::DragMultiplierByDistance);
    f.Add("DragMultipier", &AreaDragPropertyModifierSource::DragMultipier);
}

void AreaDragPropertyModifierSource::Awake() { CheckUsable(DragMultiplierByDistance, "DragMultiplierByDistance"); }

void AreaDragPropertyModifierSource::UpdateValue(const Transform& t, DragPropertyModifierValue& value) const {
    const float v = DragMultipier * DragMultiplierByDistance.Evaluate(Ratio(t));
    if (!std::isfinite(v)) return;
    // One curve drives both drags; different linear and angular numbers need the constant source.
    value.LinearDragMutiplier = value.AngularDragMultiplier = v;
}

void AreaScalePropertyModifierSource::Fields(FieldList<AreaScalePropertyModifierSource>& f) {
    f.Inherit<PropertyModifierSourceT<ScalePropertyModifierType>>();
    f.Add("Epicenter", &AreaScalePropertyModifierSource::Epicenter);
    f.Add("Distance", &AreaScalePropertyModifierSource::Distance);
    f.Add("ScalePowerByDistance", &AreaScalePropertyModifierSource::ScalePowerByDistance);
    f.Add("ScalePowerMultiplier", &AreaScalePropertyModifierSource::ScalePowerMultiplier);
}

void AreaScalePropertyModifierSource::Awake() { CheckUsable(ScalePowerByDistance, "ScalePowerByDistance"); }

// The number is used directly as a uniform scale on three axes, so a reading of 0.5 with a
// multiplier of 1 halves the body.
void AreaScalePropertyModifierSource::UpdateValue(const Transform& t, ScalePropertyModifierValue& value) const {
    const float v = ScalePowerMultiplier * ScalePowerByDistance.Evaluate(Ratio(t));
    if (std::isfinite(v)) value.ScaleMultiplier = Vec3(v);
}

// ---- noise ----

Scaler::Scaler(Ref<Transform> item, std::shared_ptr<ScalePropertyModifierValue> value)
    : ItemTransform(std::move(item)), _itemValue(std::move(value)) {
    // The first blend starts at its middle, so at attachment the noise is already between the
    // initial vector and the first random target.
    _elapsedTime = _noiseInterval * 0.5f;
    NewTarget();
}

// Moves the blend on by one target. The old target becomes the new start before it is overwritten,
// which keeps the noise continuous across the change. The sign of the range flips on each call,
// starting with the negative side, so targets alternate between shrinking and growing.
void Scaler::NewTarget() {
    _lastNoiseScalePower = _nextNoiseScalePower;
    _nextNoiseScalePower = _noiseDirection ? VectorHelper::RandomVector(Vec3(0), _noiseScalePower)
                                           : VectorHelper::RandomVector(-_noiseScalePower, Vec3(0));
    _noiseDirection = !_noiseDirection;
}

// Writes s * (1 + noise * n) for each axis: s = 0.8, noise = -0.5 and n = 0.4 give 0.8 * 0.8 =
// 0.64. With n at 0 the result is plain s. The value is written before the clock moves, so a step
// of 0 still refreshes the scale.
void Scaler::Update(float step, Vec3 s, float n) {
    // A finished interval spends this call on choosing a target: the scale keeps its last number
    // and the step is not added. After a very long step the surplus is worked off one interval per
    // call.
    if (_elapsedTime >= _noiseInterval) {
        _elapsedTime -= _noiseInterval;
        NewTarget();
        return;
    }
    const Vec3 noise = VectorHelper::LinearInterpolation(_lastNoiseScalePower, _nextNoiseScalePower,
                                                         _elapsedTime / _noiseInterval);
    const Vec3 v = s * (Vec3(1) + noise * n);
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) _itemValue->ScaleMultiplier = v;
    _elapsedTime += step;
}

void AreaScaleNoisePropertyModifierSource::Fields(FieldList<AreaScaleNoisePropertyModifierSource>& f) {
    f.Inherit<PropertyModifierSourceT<ScalePropertyModifierType>>();
    f.Add("Epicenter", &AreaScaleNoisePropertyModifierSource::Epicenter);
    f.Add("Distance", &AreaScaleNoisePropertyModifierSource::Distance);
    f.Add("ScalePowerByDistance", &AreaScaleNoisePropertyModifierSource::ScalePowerByDistance);
    f.Add("ScalePowerMultiplier", &AreaScaleNoisePropertyModifierSource::ScalePowerMultiplier);
    f.Add("NoiseTimeMultiplierByDistance", &AreaScaleNoisePropertyModifierSource::NoiseTimeMultiplierByDistance);
    f.Add("NoiseTimeMultiplier", &AreaScaleNoisePropertyModifierSource::NoiseTimeMultiplier);
    f.Add("NoiseScalePowerByDistance", &AreaScaleNoisePropertyModifierSource::NoiseScalePowerByDistance);
    f.Add("NoiseScalePowerMultiplier", &AreaScaleNoisePropertyModifierSource::NoiseScalePowerMultiplier);
}

void AreaScaleNoisePropertyModifierSource::Awake() {
    // The conditions stop at the first failure, so the curves are not checked without an
    // Epicenter, and a later curve is not checked after a bad one.
    _usable = static_cast<bool>(Epicenter) && DistanceRule::CheckCurve(*this, "ScalePowerByDistance", ScalePowerByDistance) &&
              DistanceRule::CheckCurve(*this, "NoiseTimeMultiplierByDistance", NoiseTimeMultiplierByDistance) &&
              DistanceRule::CheckCurve(*this, "NoiseScalePowerByDistance", NoiseScalePowerByDistance);
    if (!Epicenter)
        Log::Warning("AreaScaleNoisePropertyModifierSource on " + gameObject()->name() + " does nothing: it has no Epicenter");
}

float AreaScaleNoisePropertyModifierSource::Ratio(const Transform& t) const {
    Transform* centre = Epicenter.Get();
    if (!centre) return 0;
    return DistanceRule::Ratio(glm::length(t.position() - centre->position()), Distance);
}

// Reads the scale and noise strength for the body's present distance and lets its Scaler combine
// them. Const applies to the source only; the scaler passed in does change.
void AreaScaleNoisePropertyModifierSource::Step(Scaler& scaler, float step) const {
    Transform* t = scaler.ItemTransform.Get();
    if (!t) return;
    const float r = Ratio(*t);
    const Vec3 s = Vec3(1) * (ScalePowerMultiplier * ScalePowerByDistance.Evaluate(r));
    const float n = NoiseScalePowerMultiplier * NoiseScalePowerByDistance.Evaluate(r);
    scaler.Update(step, s, n);
}

void AreaScaleNoisePropertyModifierSource::OnAddModifier(ModifierManager* manager,
                                                         const std::shared_ptr<ScalePropertyModifierValue>& value) {
    GameObject* main = manager->MainObject.Get();
    Transform* t = main ? main->transform() : manager->transform();
    std::erase_if(_cached, [manager](auto& e) { return e.manager.Raw() == manager || !e.manager; });
    // A new Scaler is made on each attachment, so a body that leaves and returns starts its noise
    // afresh.
    _cached.push_back({manager, Scaler(t, value)});
    // Step 0 sets the first scale without moving the noise clock.
    if (_usable) Step(_cached.back().scaler, 0);
}

void AreaScaleNoisePropertyModifierSource::OnRemoveModifier(ModifierManager* manager) {
    std::erase_if(_cached, [manager](auto& e) { return e.manager.Raw() == manager || !e.manager; });
}

void AreaScaleNoisePropertyModifierSource::FixedUpdate() {
    if (!_usable) return;
    for (auto& e : _cached) {
        Transform* t = e.scaler.ItemTransform.Get();
        if (!t) continue;
        // The noise clock runs at normal speed plus a share that depends on distance: a multiplier
        // of 2 and a reading of 0.5 double it, so 0.02 becomes 0.04. The + 1 keeps it running
        // where the curve reads 0.
        const float step = Time::DeltaTime() * (NoiseTimeMultiplier * NoiseTimeMultiplierByDistance.Evaluate(Ratio(*t)) + 1);
        // A step that is not finite would stay in the scaler's elapsed time for good and block
        // later writes, so it counts as 0: the noise pauses while the scale still follows
        // distance.
        Step(e.scaler, std::isfinite(step) ? step : 0.0f);
    }
}

// ---- time controller ----

void GravityScaleTimeController::Fields(FieldList<GravityScaleTimeController>& f) {
    f.Add("Source", &GravityScaleTimeController::Source);
    f.Add("GravityScaleMultiplierCurveByTime", &GravityScaleTimeController::GravityScaleMultiplierCurveByTime);
    f.Add("GravityScaleMultiplier", &GravityScaleTimeController::GravityScaleMultiplier);
    f.Add("MasterGravityScaleMultiplierCurveByTime", &GravityScaleTimeController::MasterGravityScaleMultiplierCurveByTime);
    f.Add("MasterGravityScaleMultiplier", &GravityScaleTimeController::MasterGravityScaleMultiplier);
    f.Add("TimeInterval", &GravityScaleTimeController::TimeInterval);
    f.Add("GravityScale", &GravityScaleTimeController::GravityScale);
    f.Add("MainGravityScale", &GravityScaleTimeController::MainGravityScale);
}

// Plays two curves in a loop and pushes the results through the setters of the source, which reach
// bodies inside and those still to come. The clock stands still while the source is missing or the
// interval is not positive.
void GravityScaleTimeController::FixedUpdate() {
    ControlledGravityScalePropertyModifierSource* source = Source.Get();
    if (!source || !(TimeInterval > 0)) return;
    if (_elapsedTime < TimeInterval) {
        const float point = _elapsedTime / TimeInterval;
        const float g = GravityScaleMultiplier * GravityScaleMultiplierCurveByTime.Evaluate(point);
        const float m = MasterGravityScaleMultiplier * MasterGravityScaleMultiplierCurveByTime.Evaluate(point);
        // Each flag gates its own setter, so a number whose flag is off stays under the control of
        // whoever else sets it.
        if (GravityScale && std::isfinite(g)) source->SetGravityScaleMultiplier(g);
        if (MainGravityScale && std::isfinite(m)) source->SetMasterGravityScaleMultiplier(m);
        _elapsedTime += Time::DeltaTime();
    } else {
        _elapsedTime -= TimeInterval;
    }
}

// ---- area ----

void ModifyArea::Awake() {
    _collider = GetComponent<Collider2D>();
    if (!_collider || !_collider->isTrigger())
        Log::Warning("ModifyArea on " + gameObject()->name() + " does nothing: it needs a trigger collider");
    // A list filled in content is kept as it is; only an empty one is filled from this object,
    // which allows an area to use sources placed elsewhere.
    if (ModifierSource.empty())
        for (PropertyModifierSource* s : gameObject()->GetComponents<PropertyModifierSource>()) ModifierSource.emplace_back(s);
}

void ModifyArea::OnEnable() {
    // Colliders already touching go through the ordinary enter path, so they are counted like the
    // others and their later exit finds a matching entry.
    EnterTouching(*gameObject(), [this](Collider2D& other) { OnTriggerEnter2D(other); });
}

void ModifyArea::OnDisable() {
    _bodies.Clear([this](ModifierManager* m, bool alive) { Detach(m, alive); });
}

ModifierManager* ModifyArea::ManagerOf(const Collider2D& c) { return UnitOf<ModifierManager>(c); }

void ModifyArea::OnTriggerEnter2D(Collider2D& other) {
    ModifierManager* manager = ManagerOf(other);
    // Enter tells whether this collider makes the body new to the area; further colliders of the
    // same body are counted without attaching again.
    if (manager && _bodies.Enter(other, manager)) Attach(manager);
}

void ModifyArea::OnTriggerExit2D(Collider2D& other) {
    bool alive = false;
    // The manager may already be gone when it comes back from Exit, so alive travels with the
    // pointer and Detach decides what may be done with it.
    if (ModifierManager* manager = _bodies.Exit(other, &alive)) Detach(manager, alive);
}

void ModifyArea::FixedUpdate() {
    // Catches bodies that disappeared without an exit call.
    _bodies.Prune([this](ModifierManager* m, bool alive) { Detach(m, alive); });
}

void ModifyArea::Attach(ModifierManager* manager) {
    for (auto& s : ModifierSource)
        if (PropertyModifierSource* source = s.Get()) source->AddModifier(manager);
}

// Undoes Attach. RemoveModifier reads the manager, which is only possible while it is alive; for a
// dead one each source just drops the entries whose reference has expired.
void ModifyArea::Detach(ModifierManager* manager, bool alive) {
    for (auto& s : ModifierSource)
        if (PropertyModifierSource* source = s.Get()) {
            if (alive) {
                source->RemoveModifier(manager);
            } else {
                source->PruneBodies();
            }
        }
}

// Concrete assets and components are listed one by one; abstract bases and templates are not. A
// new kind or source needs its own line here.
TF_REGISTER_ASSET(GravityScalePropertyModifierType);
TF_REGISTER_ASSET(DragPropertyModifierType);
TF_REGISTER_ASSET(ScalePropertyModifierType);
TF_REGISTER_COMPONENT(ModifierManager);
TF_REGISTER_COMPONENT(ConstantGravityScalePropertyModifierSource);
TF_REGISTER_COMPONENT(ControlledGravityScalePropertyModifierSource);
TF_REGISTER_COMPONENT(TimeGravityScalePropertyModifierSource);
TF_REGISTER_COMPONENT(AreaGravityScalePropertyModifierSource);
TF_REGISTER_COMPONENT(AreaConstantDragPropertyModifierSource);
TF_REGISTER_COMPONENT(AreaDragPropertyModifierSource);
TF_REGISTER_COMPONENT(AreaScalePropertyModifierSource);
TF_REGISTER_COMPONENT(AreaScaleNoisePropertyModifierSource);
TF_REGISTER_COMPONENT(GravityScaleTimeController);
TF_REGISTER_COMPONENT(ModifyArea);

}  // namespace tf
