/*
 * Launches pooled shells and runs drills. Shoot plays the muzzle effect and either calls Emit at
 * once or queues a due time that Update works off; a shell's Destroyed event leads back to
 * OnShellDestroyed, which returns it to the pool. Drill watches its slider joint after each
 * physics step, turns progress into drag and raises Completed at the lower limit, which
 * DrillingRig passes on to its indicator, target and echo. DrillRotation is separate: a progress
 * ramp sets a speed, and Update turns the object by it.
 */
#include "game/hazards/shooter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/camera/effect_manager.h"
#include "game/core/prefab_pool.h"
#include "game/damage/destruction.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/hazards/hazard_lists.h"
#include "game/level/level_types.h"

namespace tf {

TF_REGISTER_COMPONENT(Shooter);
TF_REGISTER_COMPONENT(ShooterActivator);
TF_REGISTER_COMPONENT(Drill);
TF_REGISTER_COMPONENT(DrillRotation);
TF_REGISTER_COMPONENT(DrillingRig);

namespace {

// Shoot takes no arguments and is registered by pointer; the DrillRotation calls need lambdas to
// fill in their default callback.
const bool g_calls [[maybe_unused]] = [] {
    ObjectCall::RegisterMethod<Shooter>("Shooter", "Shoot", &Shooter::Shoot);
    auto isRotation = [](Component& c) { return dynamic_cast<DrillRotation*>(&c) != nullptr; };
    ObjectCall::RegisterMethod("DrillRotation", "Activate", isRotation,
                               [](Component& c) { static_cast<DrillRotation&>(c).Activate(); });
    ObjectCall::RegisterMethod("DrillRotation", "Deactivate", isRotation,
                               [](Component& c) { static_cast<DrillRotation&>(c).Deactivate(); });
    return true;
}();

std::string Who(const Component& c, const char* fallback) {
    return std::string(c.Type() ? c.Type()->name.c_str() : fallback) + " " + c.gameObject()->name();
}

// A uniform draw from a designer range given either way round.
float Between(float a, float b) { return Random::Range(std::min(a, b), std::max(a, b)); }

}  // namespace

// ---- Shooter ----

void Shooter::Awake() {
    _transform = transform();
    // Missing templates are dropped here once, so Emit can draw an index from the list without
    // meeting a null.
    std::vector<const Template*> kept;
    for (size_t i = 0; i < ShellsPrefabs.size(); ++i) {
        if (ShellsPrefabs[i]) kept.push_back(ShellsPrefabs[i]);
        else Log::Warning(Who(*this, "Shooter") + ": ShellsPrefabs[" + std::to_string(i) + "] is missing; skipped");
    }
    ShellsPrefabs.swap(kept);
    if (ShellsPrefabs.empty()) Log::Warning(Who(*this, "Shooter") + ": ShellsPrefabs is empty; it fires nothing");
    _inFlight.reserve(16);
    _heard.reserve(16);
}

// Only launches still waiting are dropped. Shells already in the air stay listed and still come
// back through OnShellDestroyed.
void Shooter::OnDisable() { _delayQueue.clear(); }

void Shooter::OnDestroy() {
    // A shell can outlive this shooter, so the handlers are removed before the event could call
    // into a destroyed object.
    for (const Ref<ShellDestroyable>& s : _heard)
        if (ShellDestroyable* shell = s.Get()) shell->Destroyed.Remove(this, &Shooter::OnShellDestroyed);
    _heard.clear();
}

void Shooter::Update() {
    _clock += Time::DeltaTime();
    // One long frame may release several shots. Looking only at the front relies on due times
    // being in order, which holds while ShootDelay stays the same: shots at clock 10 and 10.2 with
    // a delay of 0.5 are due at 10.5 and 10.7.
    while (!_delayQueue.empty() && _delayQueue.front() <= _clock) {
        _delayQueue.pop_front();
        Emit();
    }
}

void Shooter::Shoot() {
    Transform* t = _transform.Get();
    if (!t) return;
    if (ShootEffectPrefab)
        PlayPooledEffect(ShootEffectPrefab, EffectManager::EffectRoot(), t->TransformPoint(EffectSpawnLocalPosition),
                         t->rotation(), t->lossyScale());
    // An infinite delay would never come due and would hold the gate shut, so it fires at once, as
    // do NaN, 0 and negative delays.
    if (ShootDelay > 0 && std::isfinite(ShootDelay)) {
        _delayQueue.push_back(_clock + ShootDelay);
    } else {
        Emit();
    }
}

ShellDestroyable* Shooter::Emit() {
    Transform* t = _transform.Get();
    if (!t || ShellsPrefabs.empty()) return nullptr;
    const Vec3 position = t->TransformPoint(ShellSpawnLocalPosition);
    const float turn = Between(-DeviationAngle, DeviationAngle);
    // Multiplied on the right, so the random turn is about the shooter's own z axis. With
    // DeviationAngle 10 it lies between -10 and 10 degrees, and a negative setting gives the same
    // range.
    const Quat rotation = t->rotation() * Transform::EulerToQuat(Vec3(0, 0, turn));
    float scale = Between(MinScale, MaxScale);
    if (!std::isfinite(scale) || scale <= 0) scale = 1;  // a shell of no size has no collider
    const Vec2 force(0, Between(MinForce, MaxForce));
    const float torque = Between(MinTorque, MaxTorque);
    // This needs the integer Range to leave out its upper bound, as an index equal to the size
    // would be out of range. The empty list was turned away above.
    const Template* prefab = ShellsPrefabs[static_cast<size_t>(Random::Range(0, static_cast<int>(ShellsPrefabs.size())))];

    GameObject* go = PrefabPoolManager::GetObject(prefab, EffectManager::EffectRoot(), position, rotation);
    if (!go) return nullptr;
    go->transform()->SetLocalScale(Vec3(scale, scale, scale));
    ShellDestroyable* shell = go->GetComponent<ShellDestroyable>();
    if (!shell) {
        Log::Warning(Who(*this, "Shooter") + ": a shell template has no ShellDestroyable; nothing fired");
        // The object came from the pool and is not yet listed anywhere here, so it has to be
        // handed back at once.
        PrefabPoolManager::RemoveObject(go);
        return nullptr;
    }
    go->SetActive(true);
    // The address alone is not enough: a new shell may lie where a dead one was. Requiring a live
    // reference keeps the dead entry from passing as a subscription the new shell never had.
    const bool heard = std::any_of(_heard.begin(), _heard.end(),
                                   [shell](const Ref<ShellDestroyable>& r) { return r.Raw() == shell && r; });
    if (!heard) {
        // Dead entries are cleared out whenever a new shell joins, which keeps the list from
        // growing without end.
        std::erase_if(_heard, [](const Ref<ShellDestroyable>& r) { return !r; });
        _heard.emplace_back(shell);
        shell->Destroyed.Add(this, &Shooter::OnShellDestroyed);
    }
    // Listed before the push, so OnShellDestroyed finds the shell however soon it breaks.
    _inFlight.emplace_back(shell);
    shell->AddForce(force, torque);
    ++_shots;
    if (AudioSource* sound = Sound.Get()) sound->Play();
    return shell;
}

void Shooter::OnShellDestroyed(ShellDestroyable* shell) {
    // A pooled shell may fly for another shooter later; only this shooter's shots come back here.
    auto it = std::find_if(_inFlight.begin(), _inFlight.end(),
                           [shell](const Ref<ShellDestroyable>& r) { return r.Raw() == shell; });
    if (it == _inFlight.end()) return;
    *it = std::move(_inFlight.back());
    // The last entry has filled the gap, so removal shifts nothing but the list does not keep
    // launch order.
    _inFlight.pop_back();
    PrefabPoolManager::RemoveObject(shell);
}

float Shooter::GateOpenFor() const {
    // A queued shot shuts the gate before its shell exists. After that only shells that are alive
    // and active in the hierarchy count, so the answer is either 0 or open for good, with no time
    // in between.
    if (!_delayQueue.empty()) return 0.0f;
    for (const Ref<ShellDestroyable>& s : _inFlight)
        if (s && s->gameObject()->activeInHierarchy()) return 0.0f;
    return kOpenForGood;
}

std::vector<const Template*> Shooter::PooledTemplates() const {
    // Copies the list as it stands; missing entries are gone from it only once Awake has run.
    std::vector<const Template*> out = ShellsPrefabs;
    if (ShootEffectPrefab) out.push_back(ShootEffectPrefab);
    return out;
}

// ---- ShooterActivator ----

void ShooterActivator::Awake() { DropMissing(_shooters, *this, "_shooters", "ShooterActivator"); }

void ShooterActivator::OnActivate() {
    // Each shooter applies its own ShootDelay, so shells need not leave together. The null check
    // covers shooters destroyed since Awake.
    for (const Ref<Shooter>& s : _shooters)
        if (Shooter* shooter = s.Get()) shooter->Shoot();
}

// ---- Drill ----

float Drill::ProgressOf(float translation, float lower, float upper) {
    const float length = upper - lower;
    // Written as a negated comparison so that a NaN length fails too. With limits -2 and 0, a
    // translation of -0.5 gives 1.5 / 2 = 0.75.
    if (!(length > 0) || !std::isfinite(length) || !std::isfinite(translation)) return 0.0f;
    return std::clamp((translation - lower) / length, 0.0f, 1.0f);
}

void Drill::Awake() {
    SliderJoint2D* joint = DrillSliderJoint.Get();
    if (!DrillRigidbody) Log::Warning(Who(*this, "Drill") + ": DrillRigidbody is missing; it never drills");
    if (!joint) {
        Log::Warning(Who(*this, "Drill") + ": DrillSliderJoint is missing; it never drills");
    } else if (!joint->useLimits() || !(joint->limits().max - joint->limits().min > 0.01f)) {
        Log::Warning(Who(*this, "Drill") + ": DrillSliderJoint has no slide between its limits; it never drills");
    }
    // Decided once: without a body, a joint, limits in use and more than 0.01 of slide between
    // them, Start launches no watch and Check does nothing.
    _usable = DrillRigidbody && joint && joint->useLimits() && joint->limits().max - joint->limits().min > 0.01f;
}

void Drill::Start() {
    if (!_usable || _complete) return;
    CoroutineManager::Stop(_checkProgressLink);
    _checkProgressLink = CoroutineManager::Start(Watch());
}

void Drill::OnDisable() {
    CoroutineManager::Stop(_checkProgressLink);
    _checkProgressLink.clear();
}

Routine Drill::Watch() {
    for (;;) {
        // The first look comes before any wait, so a bit already at its lower limit completes
        // straight away.
        Check();
        if (_complete) co_return;
        co_await NextFixedStep{};
    }
}

void Drill::Check() {
    if (_complete || !_usable) return;
    SliderJoint2D* joint = DrillSliderJoint.Get();
    if (!joint || !DrillRigidbody) return;
    // The end is taken from the joint's limit state, not from progress reaching 0. Progress and
    // drag keep their last values on completion.
    if (joint->limitState() == JointLimitState2D::LowerLimit) {
        Complete();
        return;
    }
    const JointTranslationLimits2D limits = joint->limits();
    SetDrillProgress(ProgressOf(joint->jointTranslation(), limits.min, limits.max));
}

void Drill::SetDrillProgress(float progress) {
    // std::clamp would let NaN through, so non-finite values are caught first; infinity therefore
    // becomes 0, not 1.
    _drillProgress = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    // With the default fields the curve falls from 1 to 0, so progress 1 gives drag 1, progress
    // 0.25 gives 1.75 and progress 0 gives 2.
    const float drag = StartDrag + DragMultiplier * DragByProgressCurve.Evaluate(_drillProgress);
    if (Rigidbody2D* rb = DrillRigidbody.Get(); rb && std::isfinite(drag)) rb->SetDrag(drag);
}

void Drill::Complete() {
    // Set before the event is raised, so a listener that calls Check cannot complete the drill a
    // second time.
    _complete = true;  // the watch ends itself once it sees the flag
    if (Rigidbody2D* rb = DrillRigidbody.Get()) rb->SetBodyType(RigidbodyType2D::Static);
    Completed.Raise();
}

// ---- DrillRotation ----

DrillRotation::DrillRotation() = default;
DrillRotation::~DrillRotation() = default;

void DrillRotation::Awake() {
    _transform = transform();
    EnsureProgress();
}

// Called from Awake, Activate and Deactivate, so the ramp exists even if a call comes before
// Awake. The durations are read once, here; the curve and multiplier are read again at each
// progress change.
void DrillRotation::EnsureProgress() {
    if (_rotationSpeedProgress) return;
    _rotationSpeedProgress = std::make_unique<MinMaxProgress>(
        0.0f, 1.0f, std::max(0.0f, FrontDuration), std::max(0.0f, BackDuration), [this](float p) {
            const float speed = RotationSpeedMultiplier * RotationSpeedCurve.Evaluate(p);
            _rotationSpeed = std::isfinite(speed) ? speed : 0.0f;
        });
}

float DrillRotation::SpeedProgress() const { return _rotationSpeedProgress ? _rotationSpeedProgress->Value() : 0.0f; }

void DrillRotation::Activate(Callback callback) {
    EnsureProgress();
    // Update does the turning, and an earlier Deactivate may have left the component switched off.
    SetEnabled(true);
    _rotationSpeedProgress->Front(BindWeak(this, [cb = std::move(callback)] {
        if (cb) cb();
    }));
}

void DrillRotation::Deactivate(Callback callback) {
    EnsureProgress();
    _rotationSpeedProgress->Back(BindWeak(this, [this, cb = std::move(callback)] {
        // Only switched off when the ramp is down, so the head keeps turning while it slows. This
        // comes before the callback, so a callback that activates again is not undone.
        SetEnabled(false);
        if (cb) cb();
    }));
}

void DrillRotation::Update() {
    Transform* t = _transform.Get();
    if (!t || _rotationSpeed == 0) return;
    // A speed of 2 means 120 degrees a second: 2 degrees in a frame of 1/60 second, 4 in one of
    // 1/30.
    const float degrees = _rotationSpeed * kFramesPerSecond * Time::DeltaTime();
    if (degrees == 0 || !std::isfinite(degrees)) return;
    const float l = glm::length(RotationLocalAxis);
    // The axis must have length 1 for angleAxis, and dividing by a length near zero would spoil
    // the rotation, so such an axis turns nothing.
    if (!(l > 1e-6f) || !std::isfinite(l)) return;
    const Quat turn = glm::angleAxis(glm::radians(degrees), RotationLocalAxis / l);
    t->SetLocalRotation(t->localRotation() * turn);
}

// ---- DrillingRig ----

void DrillingRig::Awake() {
    if (BaseShowHide* i = Indicator.Get()) i->SetHidden();
    // The tf:: prefix is needed because the member named Drill hides the type inside this class.
    if (tf::Drill* d = Drill.Get()) d->Completed.Add(this, &DrillingRig::OnDrillCompleted);
    else Log::Warning(Who(*this, "DrillingRig") + ": Drill is missing; it never completes");
}

void DrillingRig::OnDestroy() {
    // The drill may outlive the rig, so its event must not keep a handler into it.
    if (tf::Drill* d = Drill.Get()) d->Completed.Remove(this, &DrillingRig::OnDrillCompleted);
}

void DrillingRig::OnDrillCompleted() {
    // Set first, so anything the following calls set off already finds the gate open.
    _done = true;
    if (BaseShowHide* i = Indicator.Get()) i->SetShown();
    if (LevelTarget* target = Target.Get()) target->SetCompleted();
    if (BaseShow* echo = EchoEffect.Get()) echo->ShowHide();
    Completed.Invoke();
}

}  // namespace tf
