/*
 * Carries a power value from a curve to the push, the streaks and the sound. A controller, either
 * the self-driven cycle or the switch, samples its curve and stores the result in its areas with
 * SetPower; an area hands the stored value on at its own interval through Propagate. In Awake a
 * controller also names itself as the source of its areas, and an area passes gate questions back
 * to it, which it answers by looking ahead along the curve. The switch moves between a ramp and a
 * repeating cycle, and stops the cycle before it starts a ramp.
 */
#include "game/fields/wind.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "game/audio/audio_source_controller.h"
#include "game/fields/force_areas.h"

namespace tf {

namespace {
// Readings take any power: out of range is clamped, not a number reads as none.
float Unit(float t) { return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f; }
// Between(0.5, 1, 2) gives 1, because t is clamped before it is used.
float Between(float a, float b, float t) { return a + (b - a) * Unit(t); }
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// A content slip that leaves the component harmless: said once, naming object and field.
void Slip(const Component& c, const char* field, const char* why) {
    Log::Warning(std::string(c.Type() ? c.Type()->name : "wind") + " on " + c.gameObject()->name() + ": " + field + " " +
                 why);
}
template <class T>
bool AnyLive(const std::vector<Ref<T>>& list) {
    // A list that holds nothing but unset references counts as empty too.
    for (const Ref<T>& r : list)
        if (r) return true;
    return false;
}
}  // namespace

float CyclePower(const AnimationCurve& curve, float elapsed, float duration) {
    // The negated test also catches a duration that is not a number. Otherwise the curve is read
    // by fraction: 2.5 s into a 10 s cycle reads it at 0.25.
    if (!(duration > 0) || !std::isfinite(elapsed)) return Finite(curve.Evaluate(0));
    return Finite(curve.Evaluate(elapsed / duration));
}

// ---- particle data ----

float WindParticleData::Speed(float t) const { return Between(MinSpeed, MaxSpeed, t); }
float WindParticleData::Size(float t) const { return Between(MinSize, MaxSize, t); }
float WindParticleData::StartLifetime(float t) const { return Between(MinLifetime, MaxLifetime, t); }
float WindParticleData::ScaleLegth(float t) const { return Between(MinScaleLength, MaxScaleLength, t); }
Color WindParticleData::StartColor(float t) const { return ColorGradient.Evaluate(Unit(t)); }

// ---- streaks ----

float WindParticlesController::EmissionFor(float startEmission, Vec3 s) {
    // A mirrored area (the plain way to turn a wind round) must still show its streaks.
    const float area = std::abs(s.x * s.y * s.z);
    // Scale (-2, 3, 1) with an authored rate of 10 gives 60. A zero on one axis gives no streaks.
    return std::isfinite(area) ? startEmission * area : 0.0f;
}

void WindParticlesController::Awake() {
    _windParticles = GetComponent<ParticleSystem>();
    // The authored rate is kept here because OnEnable overwrites it on the particle system;
    // scaling from this copy keeps repeated enabling from multiplying the rate again.
    if (ParticleSystem* ps = _windParticles.Get()) _startEmission = ps->emission.rateOverTimeMultiplier;
}

void WindParticlesController::OnEnable() {
    SetPower(_power);
    if (ParticleSystem* ps = _windParticles.Get())
        ps->emission.rateOverTimeMultiplier = EmissionFor(_startEmission, transform()->lossyScale());
}

void WindParticlesController::SetPower(float power) {
    // Stored before the checks below, so a power that arrives without a particle system or
    // settings is still there for OnEnable to apply.
    _power = Finite(power);
    ParticleSystem* ps = _windParticles.Get();
    if (!ps || !Settings) return;
    ps->main.startSize = Settings->Size(_power);
    ps->main.startLifetime = Settings->StartLifetime(_power);
    ps->main.startColor = Settings->StartColor(_power);
    ps->renderer.lengthScale = Settings->ScaleLegth(_power);
    ps->velocityOverLifetime.speedModifier = Settings->Speed(_power);
}

// ---- sound ----

void WindAudioController::SetPower(float power) {
    const float p = Finite(power);
    for (const Ref<AudioSourceController>& s : _sound)
        if (AudioSourceController* source = s.Get()) {
            // The curves may dip below zero or give no number; both end as 0 here.
            source->SetVolume(std::max(0.0f, Finite(_volumeCurve.Evaluate(p))));
            source->SetPitch(std::max(0.0f, Finite(_pitchCurve.Evaluate(p))));
        }
}

// ---- area ----

void WindArea::Awake() {
    if (!MoveArea) Slip(*this, "MoveArea", "is missing: the wind pushes nothing");
}

// Hands on the starting power at once; the timer in Update starts at zero and would hold it back
// for an interval.
void WindArea::Start() { Propagate(); }

void WindArea::Update() {
    if (!(UpdateInterval > 0)) {
        Propagate();
        _elapsedTime = 0;
        return;
    }
    if (_elapsedTime > UpdateInterval) {
        Propagate();
        // Subtracting keeps the remainder, so the average rate holds: at an interval of 0.1, a
        // timer at 0.13 goes on from 0.03. After a long frame the backlog is worked off one
        // propagation per frame.
        _elapsedTime -= UpdateInterval;
    }
    _elapsedTime += Time::DeltaTime();
}

void WindArea::Propagate() {
    const float p = Finite(_power);
    // Written before the early return below, so the push gets the power at each propagation, even
    // an unchanged one.
    if (RigidbodyForceArea* area = MoveArea.Get()) area->Power = p;
    // A steady wind tells its streaks and sound nothing new.
    if (_propagated && p == _propagatedPower) return;
    // Without this flag a first power of 0 would equal the initial _propagatedPower and never
    // reach the streaks and sound.
    _propagated = true;
    _propagatedPower = p;
    for (const Ref<WindParticlesController>& c : WindParticles)
        if (WindParticlesController* particles = c.Get()) particles->SetPower(p);
    if (WindAudioController* audio = WindAudio.Get()) audio->SetPower(p);
}

float WindArea::GateOpenFor() const {
    // The source is held as a Component, so the cast finds its power interface. With no source the
    // result is null and the stored power decides, which nothing is expected to change.
    if (const auto* source = dynamic_cast<const WindPowerSource*>(_source.Get())) return source->BelowFor(GatePower);
    return Finite(_power) < GatePower ? kOpenForGood : 0.0f;
}

// ---- cycles ----

float CycleBelowFor(const AnimationCurve& curve, float elapsed, float duration, float threshold) {
    if (!(CyclePower(curve, elapsed, duration) < threshold)) return 0.0f;
    if (!(duration > 0)) return RouteGate::kOpenForGood;  // it holds its first value
    // Looked at in small steps over one whole cycle: a gust is seconds long, not milliseconds.
    constexpr int kSteps = 200;
    const float step = duration / kSteps;
    for (int i = 1; i <= kSteps; ++i) {
        const float ahead = step * static_cast<float>(i);
        // The look ahead wraps round the end: 9 s into a 10 s cycle, 2 s ahead reads the curve at
        // 1 s. The answer is a whole number of steps, here of 0.05 s; a straight rise from 0 to 1
        // reaches 0.2 after about 2 s.
        if (!(CyclePower(curve, std::fmod(elapsed + ahead, duration), duration) < threshold)) return ahead;
    }
    // One whole cycle stayed below the threshold, and the cycles that follow repeat it.
    return RouteGate::kOpenForGood;
}

// ---- self-driven ----

void WindAreaSelfController::Awake() {
    if (!AnyLive(_windAreas)) Slip(*this, "_windAreas", "is empty: the cycle drives nothing");
    if (!(Duration > 0)) Slip(*this, "Duration", "is not above zero: the power holds the curve's first value");
    for (const Ref<WindArea>& a : _windAreas)
        if (WindArea* area = a.Get()) area->SetSource(this);
}

void WindAreaSelfController::Update() {
    // Sampled before the time moves on, so the first frame plays the start of the curve.
    const float p = CyclePower(PowerCurve, _elapsedTime, Duration);
    for (const Ref<WindArea>& a : _windAreas)
        if (WindArea* area = a.Get()) area->SetPower(p);
    if (!(Duration > 0)) return;
    _elapsedTime += Time::DeltaTime();
    // The overshoot is carried over: 10.03 s of 10 becomes 0.03, so the cycle does not drift.
    if (_elapsedTime >= Duration) _elapsedTime = std::fmod(_elapsedTime, Duration);
}

float WindAreaSelfController::BelowFor(float threshold) const {
    if (!IsActiveAndEnabled()) return RouteGate::kOpenForGood;  // nothing drives the power up
    return CycleBelowFor(PowerCurve, _elapsedTime, Duration, threshold);
}

// ---- switched ----

WindAreaInteractableController::WindAreaInteractableController() = default;
WindAreaInteractableController::~WindAreaInteractableController() = default;

void WindAreaInteractableController::Awake() {
    // A negative duration becomes 0. The same length serves both directions of the ramp.
    const float change = std::max(0.0f, ChangeDuration);
    // The ramp belongs to this component and stops with it.
    _changeProgress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, change, change, [this](float t) { ChangeStep(t); });
    if (!AnyLive(_windAreas)) Slip(*this, "_windAreas", "is empty: the switch drives nothing");
    if (!(ActiveDuration > 0)) Slip(*this, "ActiveDuration", "is not above zero: the gust holds its first value");
    if (!(DeactiveDuration > 0)) Slip(*this, "DeactiveDuration", "is not above zero: the lull holds its first value");
    for (const Ref<WindArea>& a : _windAreas)
        if (WindArea* area = a.Get()) area->SetSource(this);
}

void WindAreaInteractableController::OnDisable() {
    Interactable::OnDisable();
    // The cycle runs under CoroutineManager, not in an Update of this component, so it is stopped
    // by its link.
    CoroutineManager::Stop(_idleLink);
}

float WindAreaInteractableController::BelowFor(float threshold) const {
    // While it switches, the power is on its way somewhere: shut until it settles.
    if (State() == InteractableState::Activating || State() == InteractableState::Deactivating) return 0.0f;
    // No cycle has been started since the last ramp began, so the power is taken as holding.
    if (!_cycleCurve) return _power < threshold ? RouteGate::kOpenForGood : 0.0f;
    return CycleBelowFor(*_cycleCurve, _cycleElapsed, _cycleDuration, threshold);
}

void WindAreaInteractableController::OnActivate(Callback onComplete) {
    // The cycle sets the power every frame and would fight the ramp, so it goes first. Clearing
    // the curve keeps BelowFor from reading a cycle that no longer plays.
    CoroutineManager::Stop(_idleLink);
    _cycleCurve = nullptr;
    if (!_changeProgress) return;
    _changeProgress->Front(BindWeak(this, [this, cb = std::move(onComplete)] {
        // The gust starts before the caller is told, so onComplete already finds the new cycle in
        // place.
        StartCycle(ActiveDuration, &ActivePowerCurve);
        if (cb) cb();
    }));
}

void WindAreaInteractableController::OnDeactivate(Callback onComplete) {
    CoroutineManager::Stop(_idleLink);
    _cycleCurve = nullptr;
    if (!_changeProgress) return;
    _changeProgress->Back(BindWeak(this, [this, cb = std::move(onComplete)] {
        StartCycle(DeactiveDuration, &DeactivePowerCurve);
        if (cb) cb();
    }));
}

void WindAreaInteractableController::OnSetActive() {
    // Switches on without playing the ramp: its position is put at the on end, and the gust starts
    // at once.
    if (_changeProgress) _changeProgress->SetValue(1);
    StartCycle(ActiveDuration, &ActivePowerCurve);
}

void WindAreaInteractableController::OnSetDeactive() {
    if (_changeProgress) _changeProgress->SetValue(0);
    StartCycle(DeactiveDuration, &DeactivePowerCurve);
}

void WindAreaInteractableController::OnStop() {
    // The ramp and the cycle are the two things that set the power here, so both are stopped.
    if (_changeProgress) _changeProgress->Stop();
    CoroutineManager::Stop(_idleLink);
}

void WindAreaInteractableController::ChangeStep(float t) {
    _power = Finite(ChangePowerCurve.Evaluate(t));
    SetAll(_power);
}

void WindAreaInteractableController::SetAll(float power) {
    for (const Ref<WindArea>& a : _windAreas)
        if (WindArea* area = a.Get()) area->SetPower(power);
}

void WindAreaInteractableController::StartCycle(float duration, const AnimationCurve* curve) {
    // The instance id keeps the links of different switches apart; the name is built once, on
    // first use.
    if (_idleLink.empty()) _idleLink = "WindCycle_" + std::to_string(InstanceId());
    // The curve is one of this component's own fields, held by pointer, so it must not outlive the
    // component. The duration is copied, so a changed field counts from the next start.
    _cycleCurve = curve;
    _cycleDuration = duration;
    _cycleElapsed = 0;
    CoroutineManager::Set(_idleLink, Cycle(duration, curve));
}

Routine WindAreaInteractableController::Cycle(float duration, const AnimationCurve* curve) {
    float elapsed = 0;
    while (true) {
        // A cycle without a positive length holds its first value rather than looping for ever.
        if (duration > 0 && elapsed >= duration) elapsed = std::fmod(elapsed, duration);
        // Published before the power is set, so the gate looks ahead from the same moment the
        // areas are given.
        _cycleElapsed = elapsed;
        _power = CyclePower(*curve, elapsed, duration);
        SetAll(_power);
        elapsed += Time::DeltaTime();
        // The loop has no end of its own; it runs until its link is stopped.
        co_await NextFrame{};
    }
}

TF_REGISTER_ASSET(WindParticleData);
TF_REGISTER_COMPONENT(WindParticlesController);
TF_REGISTER_COMPONENT(WindAudioController);
TF_REGISTER_COMPONENT(WindArea);
TF_REGISTER_COMPONENT(WindAreaSelfController);
TF_REGISTER_COMPONENT(WindAreaInteractableController);

}  // namespace tf
