/*
 * Combines the multipliers that sources give a unit into one factor per property, and works out
 * the multipliers of distance-driven and timed sources. For each kind, CalculateValue folds the
 * entries of _sourceValues into TotalValue, and OnExecute passes the result to the unit's shared
 * UnitPropertyRecord with the modifier itself as the key. The distance sources decide in Awake
 * whether they are usable, read the epicentre in BeginUpdate and turn a unit's distance into a
 * multiplier in UpdateValue, so BeginUpdate has to come first. The time controller drives constant
 * gravity sources through their setters.
 */
#include "game/fields/unit_modifier_kinds.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace tf {

// ---- kinds ----

std::unique_ptr<GravityScaleUnitModifier> GravityScaleUnitModifier::Create(const UnitModifierContext& context) {
    // Returns null for a unit without a rigidbody; the manager's GetModifier treats an empty
    // result as "no modifier" and stores nothing.
    Rigidbody2D* rb = context.MainRigidbody.Get();
    if (!rb) return nullptr;
    auto m = std::make_unique<GravityScaleUnitModifier>();
    m->_rigidbody = rb;
    m->_record = UnitPropertyRecord::For(rb->gameObject());
    // Has to name the same properties that OnExecute writes, because HoldAll and ReleaseAll work
    // from this list alone.
    m->_properties = {UnitProperty::GravityScale};
    return m;
}

float GravityScaleUnitModifier::StartGravityScale() const {
    UnitPropertyRecord* r = _record.Get();
    // Gravity scale is a single number and sits in x. Once the record is gone the answer is the
    // neutral 1.
    return r ? r->Recorded(UnitProperty::GravityScale).x : 1.0f;
}

void GravityScaleUnitModifier::CalculateValue() {
    // Without sources the total returns to 1 and 1. Leaving here also keeps front() and the
    // division by size() away from an empty list.
    if (_sourceValues.empty()) {
        TotalValue = {};
        return;
    }
    // The master starts from the first source and not from 1, so masters that all lie above 1
    // still count: 2 and 3 give 2.
    float sum = 0, master = _sourceValues.front().second->MasterGravityScaleMultiplier;
    for (auto& [s, v] : _sourceValues) {
        sum += v->GravityScaleMultiplier;
        master = std::min(master, v->MasterGravityScaleMultiplier);
    }
    // Ordinary multipliers are averaged while the lowest master wins. Sources of 0.5 and 2 with
    // masters 1 and 0.5 give 1.25 and 0.5, which OnExecute multiplies to 0.625.
    TotalValue.GravityScaleMultiplier = sum / static_cast<float>(_sourceValues.size());
    TotalValue.MasterGravityScaleMultiplier = master;
}

// Both multipliers leave as one product, so a single source with a master of 0 brings the factor
// down to 0 whatever the average is, as long as no master is negative.
void GravityScaleUnitModifier::OnExecute() {
    if (UnitPropertyRecord* r = _record.Get())
        r->SetFactor(UnitProperty::GravityScale, this,
                     TotalValue.GravityScaleMultiplier * TotalValue.MasterGravityScaleMultiplier);
}

std::unique_ptr<DragUnitModifier> DragUnitModifier::Create(const UnitModifierContext& context) {
    Rigidbody2D* rb = context.MainRigidbody.Get();
    if (!rb) return nullptr;
    auto m = std::make_unique<DragUnitModifier>();
    m->_rigidbody = rb;
    m->_record = UnitPropertyRecord::For(rb->gameObject());
    // Two properties are claimed, so both are held at start and released at stop together.
    m->_properties = {UnitProperty::LinearDrag, UnitProperty::AngularDrag};
    return m;
}

void DragUnitModifier::CalculateValue() {
    if (_sourceValues.empty()) {
        TotalValue = {};
        return;
    }
    // Starts from the first value instead of the default 1, so that the largest wins even when all
    // are below 1: 0.5 and 0.2 give 0.5, where a start from 1 would give 1. Linear and angular
    // drag are compared apart and may come from different sources.
    TotalValue = *_sourceValues.front().second;
    for (auto& [s, v] : _sourceValues) {
        TotalValue.LinearDragMultiplier = std::max(TotalValue.LinearDragMultiplier, v->LinearDragMultiplier);
        TotalValue.AngularDragMultiplier = std::max(TotalValue.AngularDragMultiplier, v->AngularDragMultiplier);
    }
}

void DragUnitModifier::OnExecute() {
    if (UnitPropertyRecord* r = _record.Get()) {
        r->SetFactor(UnitProperty::LinearDrag, this, TotalValue.LinearDragMultiplier);
        r->SetFactor(UnitProperty::AngularDrag, this, TotalValue.AngularDragMultiplier);
    }
}

std::unique_ptr<ScaleUnitModifier> ScaleUnitModifier::Create(const UnitModifierContext& context) {
    Transform* t = context.MainTransform.Get();
    // Only a transform is required, so this kind also works on a unit without a rigidbody.
    if (!t) return nullptr;
    auto m = std::make_unique<ScaleUnitModifier>();
    m->_unitTransform = t;
    m->_record = UnitPropertyRecord::For(t->gameObject());
    m->_properties = {UnitProperty::Scale};
    return m;
}

void ScaleUnitModifier::CalculateValue() {
    // Scales multiply, so 2 and 0.5 cancel out to 1. An empty list leaves the product at 1 and
    // needs no case of its own.
    float product = 1;
    for (auto& [s, v] : _sourceValues) product *= v->ScaleMultiplier;
    TotalValue.ScaleMultiplier = product;
}

void ScaleUnitModifier::OnExecute() {
    if (UnitPropertyRecord* r = _record.Get()) r->SetFactor(UnitProperty::Scale, this, TotalValue.ScaleMultiplier);
}

// ---- constant sources ----

void GravityScaleUnitModifierSource::Fields(FieldList<GravityScaleUnitModifierSource>& f) {
    f.Inherit<BaseUnitModifierSourceT<GravityScaleUnitModifierType>>();
    f.Add("_gravityScaleMultiplier", &GravityScaleUnitModifierSource::_gravityScaleMultiplier);
    f.Add("_masterGravityScaleMultiplier", &GravityScaleUnitModifierSource::_masterGravityScaleMultiplier);
}

// Makes a new value on each call, filled with the multipliers as they are now. Later changes reach
// it only if it is among _modifierValues and a setter is used.
std::shared_ptr<GravityScaleUnitModifierValue> GravityScaleUnitModifierSource::GetModifierValue() const {
    auto v = std::make_shared<GravityScaleUnitModifierValue>();
    v->GravityScaleMultiplier = _gravityScaleMultiplier;
    v->MasterGravityScaleMultiplier = _masterGravityScaleMultiplier;
    return v;
}

// Keeps the number for values made later and also writes it into those in _modifierValues.
// Assigning the field directly would skip the second part, and the time controller depends on it
// to animate units that are already affected.
void GravityScaleUnitModifierSource::SetGravityScaleMultiplier(float value) {
    _gravityScaleMultiplier = value;
    for (auto& [m, v] : _modifierValues) v->GravityScaleMultiplier = value;
}

// Same double write as above, but it leaves the ordinary multiplier alone so the two can be
// animated separately.
void GravityScaleUnitModifierSource::SetMasterGravityScaleMultiplier(float value) {
    _masterGravityScaleMultiplier = value;
    for (auto& [m, v] : _modifierValues) v->MasterGravityScaleMultiplier = value;
}

void DragUnitModifierSource::Fields(FieldList<DragUnitModifierSource>& f) {
    f.Inherit<BaseUnitModifierSourceT<DragUnitModifierType>>();
    f.Add("LinearDragMultiplier", &DragUnitModifierSource::LinearDragMultiplier);
    f.Add("AngularDragMultiplier", &DragUnitModifierSource::AngularDragMultiplier);
}

// Copies the fields as they stand. This class has no setter that pushes a later change into values
// already made, unlike the gravity source.
std::shared_ptr<DragUnitModifierValue> DragUnitModifierSource::GetModifierValue() const {
    auto v = std::make_shared<DragUnitModifierValue>();
    v->LinearDragMultiplier = LinearDragMultiplier;
    v->AngularDragMultiplier = AngularDragMultiplier;
    return v;
}

// ---- distance sources ----

float DistanceRule::Ratio(float d, float distance) {
    // The negated test also catches a NaN distance, which a plain "distance <= 0" would let
    // through.
    if (!(distance > 0) || !std::isfinite(d)) return 0;
    const float r = d / distance;
    // The ratio is not clamped: 3 of 6 gives 0.5 and 9 of 6 gives 1.5, so the curve decides what
    // happens past the reach. A tiny reach can still overflow, as 1e30 over 1e-20 does in a float,
    // and such a result reads as 0.
    return std::isfinite(r) ? r : 0.0f;
}

// Called from Awake, with the answer kept in _usable, so an empty curve is logged there and not on
// each update.
bool DistanceRule::CheckCurve(const Component& owner, const char* field, const AnimationCurve& curve) {
    if (curve.length() > 0) return true;
    Log::Warning(std::string(owner.Type() ? owner.Type()->name : "source") + " on " + owner.gameObject()->name() +
                 " does nothing: " + field + " has no keys");
    return false;
}

namespace {

// Catches an epicentre that is missing at Awake. One destroyed later is noticed by the tests in
// the update methods, which then do nothing without logging.
bool UsableEpicenter(const Component& owner, const Ref<Transform>& epicenter) {
    if (epicenter) return true;
    Log::Warning(std::string(owner.Type() ? owner.Type()->name : "source") + " on " + owner.gameObject()->name() +
                 " does nothing: it has no Epicenter");
    return false;
}

// Compares x and y only, so a difference in depth does not weaken drag or scale.
float Planar(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.y - b.y)); }

}  // namespace

void GravityScaleUnitModifierDistanceSource::Fields(FieldList<GravityScaleUnitModifierDistanceSource>& f) {
    f.Inherit<BaseUnitModifierSourceT<GravityScaleUnitModifierType>>();
    f.Add("Epicenter", &GravityScaleUnitModifierDistanceSource::Epicenter);
    f.Add("Distance", &GravityScaleUnitModifierDistanceSource::Distance);
    f.Add("GravityScaleMultiplierByDistance", &GravityScaleUnitModifierDistanceSource::GravityScaleMultiplierByDistance);
    f.Add("GravityScaleMultiplier", &GravityScaleUnitModifierDistanceSource::GravityScaleMultiplier);
    f.Add("Master", &GravityScaleUnitModifierDistanceSource::Master);
}

void GravityScaleUnitModifierDistanceSource::Awake() {
    // The second check is skipped when the first fails, so a source lacking both an epicentre and
    // curve keys logs only the epicentre.
    _usable = UsableEpicenter(*this, Epicenter) &&
              DistanceRule::CheckCurve(*this, "GravityScaleMultiplierByDistance", GravityScaleMultiplierByDistance);
    // Master is read here and nowhere else; changing it afterwards has no effect until Awake runs
    // again.
    _updateStrategy = Master ? &GravityScaleUnitModifierDistanceSource::UpdateMaster
                             : &GravityScaleUnitModifierDistanceSource::UpdateOrdinary;
}

bool GravityScaleUnitModifierDistanceSource::TryGetParameter(const UnitModifierContext& context,
                                                             Ref<Transform>& parameter) const {
    // This transform is the point the unit's distance is measured from. A context without one is
    // turned down by returning false.
    parameter = context.MainTransform;
    return static_cast<bool>(parameter);
}

void GravityScaleUnitModifierDistanceSource::BeginUpdate() {
    // One read serves the units updated after it. If the epicentre is destroyed the old position
    // stays in _centre, but it is not used, because Multiplier tests Epicenter itself.
    if (Transform* c = Epicenter.Get()) _centre = c->position();
}

float GravityScaleUnitModifierDistanceSource::Multiplier(const Ref<Transform>& parameter, bool* ok) const {
    Transform* unit = parameter.Get();
    *ok = _usable && unit && Epicenter;
    // The 1 is only a filler: with ok false both callers ignore the returned number.
    if (!*ok) return 1;
    // Measures in three dimensions, unlike Planar in the drag and scale sources. An offset of (3,
    // 4, 12) counts as 13 here and as 5 there.
    const float d = glm::length(unit->position() - _centre);
    // With Distance 10, a unit 5 away reads the curve at 0.5; if the curve gives 0.8 there and
    // GravityScaleMultiplier is 2, the result is 1.6.
    const float v = GravityScaleMultiplier * GravityScaleMultiplierByDistance.Evaluate(DistanceRule::Ratio(d, Distance));
    *ok = std::isfinite(v);
    return v;
}

void GravityScaleUnitModifierDistanceSource::UpdateOrdinary(const Ref<Transform>& parameter,
                                                            GravityScaleUnitModifierValue& value) const {
    bool ok = false;
    const float v = Multiplier(parameter, &ok);
    // When the multiplier cannot be worked out, the value keeps what it last held instead of
    // jumping back to 1.
    if (ok) value.GravityScaleMultiplier = v;
}

void GravityScaleUnitModifierDistanceSource::UpdateMaster(const Ref<Transform>& parameter,
                                                          GravityScaleUnitModifierValue& value) const {
    bool ok = false;
    const float v = Multiplier(parameter, &ok);
    // Only the master is written. The value's ordinary multiplier stays as it was and still takes
    // part in the average in CalculateValue.
    if (ok) value.MasterGravityScaleMultiplier = v;
}

void GravityScaleUnitModifierDistanceSource::UpdateValue(const Ref<Transform>& parameter,
                                                         GravityScaleUnitModifierValue& value) const {
    (this->*_updateStrategy)(parameter, value);
}

void DragUnitModifierDistanceSource::Fields(FieldList<DragUnitModifierDistanceSource>& f) {
    f.Inherit<BaseUnitModifierSourceT<DragUnitModifierType>>();
    f.Add("Epicenter", &DragUnitModifierDistanceSource::Epicenter);
    f.Add("Distance", &DragUnitModifierDistanceSource::Distance);
    f.Add("PowerByDistance", &DragUnitModifierDistanceSource::PowerByDistance);
    f.Add("PowerMultiplier", &DragUnitModifierDistanceSource::PowerMultiplier);
}

void DragUnitModifierDistanceSource::Awake() {
    _usable = UsableEpicenter(*this, Epicenter) && DistanceRule::CheckCurve(*this, "PowerByDistance", PowerByDistance);
}

bool DragUnitModifierDistanceSource::TryGetParameter(const UnitModifierContext& context, Ref<Transform>& parameter) const {
    parameter = context.MainTransform;
    return static_cast<bool>(parameter);
}

void DragUnitModifierDistanceSource::BeginUpdate() {
    if (Transform* c = Epicenter.Get()) _centre = c->position();
}

void DragUnitModifierDistanceSource::UpdateValue(const Ref<Transform>& parameter, DragUnitModifierValue& value) const {
    Transform* unit = parameter.Get();
    // _usable covers what Awake found wrong; the other two tests cover a unit or epicentre
    // destroyed since. In each case the last multipliers remain.
    if (!_usable || !unit || !Epicenter) return;
    const float d = Planar(unit->position(), _centre);
    const float v = PowerMultiplier * PowerByDistance.Evaluate(DistanceRule::Ratio(d, Distance));
    if (!std::isfinite(v)) return;
    // One curve drives both kinds of drag, so this source cannot set them apart.
    value.LinearDragMultiplier = value.AngularDragMultiplier = v;
}

void ScaleUnitModifierDistanceSource::Fields(FieldList<ScaleUnitModifierDistanceSource>& f) {
    f.Inherit<BaseUnitModifierSourceT<ScaleUnitModifierType>>();
    f.Add("Epicenter", &ScaleUnitModifierDistanceSource::Epicenter);
    f.Add("Distance", &ScaleUnitModifierDistanceSource::Distance);
    f.Add("DistanceWithScale", &ScaleUnitModifierDistanceSource::DistanceWithScale);
    f.Add("ScalePowerByDistance", &ScaleUnitModifierDistanceSource::ScalePowerByDistance);
    f.Add("ScalePowerMultiplier", &ScaleUnitModifierDistanceSource::ScalePowerMultiplier);
}

void ScaleUnitModifierDistanceSource::Awake() {
    // Only ScaledReach needs this; without it the reach would ignore the scale and fall back to
    // plain Distance.
    _transform = transform();
    _usable = UsableEpicenter(*this, Epicenter) &&
              DistanceRule::CheckCurve(*this, "ScalePowerByDistance", ScalePowerByDistance);
    ChooseStrategy();
}

void ScaleUnitModifierDistanceSource::ChooseStrategy() {
    _updateValueStrategy = DistanceWithScale ? &ScaleUnitModifierDistanceSource::ScaledReach
                                             : &ScaleUnitModifierDistanceSource::PlainReach;
}

float ScaleUnitModifierDistanceSource::ScaledReach() const {
    Transform* t = _transform.Get();
    // Only the x scale counts, so a non-uniform scale has no effect through y or z. Distance 4 at
    // a scale of 1.5 reaches 6.
    return Distance * (t ? t->lossyScale().x : 1.0f);
}

bool ScaleUnitModifierDistanceSource::TryGetParameter(const UnitModifierContext& context, Ref<Transform>& parameter) const {
    // Distance runs from the unit's CenterSlot and not from MainTransform, so a unit without that
    // slot is turned down even if it has a transform.
    parameter = context.CenterSlot;
    return static_cast<bool>(parameter);
}

void ScaleUnitModifierDistanceSource::BeginUpdate() {
    if (Transform* c = Epicenter.Get()) _centre = c->position();
    // The reach is fixed together with the centre, so units updated after this are judged by the
    // same circle even if the source's scale changes meanwhile.
    _reach = (this->*_updateValueStrategy)();
}

void ScaleUnitModifierDistanceSource::UpdateValue(const Ref<Transform>& parameter, ScaleUnitModifierValue& value) const {
    Transform* unit = parameter.Get();
    if (!_usable || !unit || !Epicenter) return;
    const float d = Planar(unit->position(), _centre);
    // Uses the stored _reach, not Distance. With a reach of 6, a unit 3 away reads the curve at
    // 0.5.
    const float v = ScalePowerMultiplier * ScalePowerByDistance.Evaluate(DistanceRule::Ratio(d, _reach));
    if (std::isfinite(v)) value.ScaleMultiplier = v;
}

// ---- time controller ----

void GravityScaleUnitModfierTimeController::Fields(FieldList<GravityScaleUnitModfierTimeController>& f) {
    f.Add("Sources", &GravityScaleUnitModfierTimeController::Sources);
    f.Add("GravityScaleMultiplierCurveByTime", &GravityScaleUnitModfierTimeController::GravityScaleMultiplierCurveByTime);
    f.Add("GravityScaleMultiplier", &GravityScaleUnitModfierTimeController::GravityScaleMultiplier);
    f.Add("MasterGravityScaleMultiplierCurveByTime",
          &GravityScaleUnitModfierTimeController::MasterGravityScaleMultiplierCurveByTime);
    f.Add("MasterGravityScaleMultiplier", &GravityScaleUnitModfierTimeController::MasterGravityScaleMultiplier);
    f.Add("TimeInterval", &GravityScaleUnitModfierTimeController::TimeInterval);
    f.Add("GravityScale", &GravityScaleUnitModfierTimeController::GravityScale);
    f.Add("MainGravityScale", &GravityScaleUnitModfierTimeController::MainGravityScale);
}

void GravityScaleUnitModfierTimeController::FixedUpdate() {
    // Without a usable interval the curves hold their start: nothing divides by it.
    float point = 0;
    if (TimeInterval > 0) {
        // Time past the end is carried over. With an interval of 1, 0.99 plus a step of 0.02 gives
        // 1.01, so the curves are read just beyond 1 once, and the next call brings the time back
        // to 0.01.
        if (_elapsedTime < TimeInterval) {
            _elapsedTime += Time::DeltaTime();
        } else {
            _elapsedTime -= TimeInterval;
        }
        point = _elapsedTime / TimeInterval;
    }
    // Both curves are read once per step, before the loop, so the listed sources stay in step with
    // each other.
    const float g = GravityScaleMultiplier * GravityScaleMultiplierCurveByTime.Evaluate(point);
    const float m = MasterGravityScaleMultiplier * MasterGravityScaleMultiplierCurveByTime.Evaluate(point);
    for (auto& s : Sources) {
        GravityScaleUnitModifierSource* source = s.Get();
        // A source destroyed while listed is passed over and the rest are still driven.
        if (!source) continue;
        // The number replaces the source's own multiplier; it is not multiplied with it. A
        // non-finite result is dropped and the source keeps its previous number.
        if (GravityScale && std::isfinite(g)) source->SetGravityScaleMultiplier(g);
        if (MainGravityScale && std::isfinite(m)) source->SetMasterGravityScaleMultiplier(m);
    }
}

// A further kind needs its type registered as an asset and its sources as components. The modifier
// classes are absent because their Create functions build them.
TF_REGISTER_ASSET(GravityScaleUnitModifierType);
TF_REGISTER_ASSET(DragUnitModifierType);
TF_REGISTER_ASSET(ScaleUnitModifierType);
TF_REGISTER_COMPONENT(GravityScaleUnitModifierSource);
TF_REGISTER_COMPONENT(DragUnitModifierSource);
TF_REGISTER_COMPONENT(GravityScaleUnitModifierDistanceSource);
TF_REGISTER_COMPONENT(DragUnitModifierDistanceSource);
TF_REGISTER_COMPONENT(ScaleUnitModifierDistanceSource);
TF_REGISTER_COMPONENT(GravityScaleUnitModfierTimeController);

}  // namespace tf
