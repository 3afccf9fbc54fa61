/*
 * Turns a power into particle settings. The first controller eases a working power towards the
 * requested one in Update, then calls a strategy that writes colours and vertical speed either
 * each frame or at an interval. That strategy is a member function pointer, chosen again in Awake,
 * in OnEnable and whenever the settings raise Changed. The second controller has no per-frame
 * step: it writes when enabled and when its power is set, and leaves a particle value alone when
 * the new one isn't finite.
 */
#include "game/effects/visual/gravity_particles.h"

#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/fields/gravity_stones.h"

namespace tf {

void ParticleSystemGravityEffectController::Awake() {
    // Emptied first, so that a repeated Awake doesn't list a system twice.
    _mainModules.clear();
    _velocityOverLifetimeModules.clear();
    for (const Ref<ParticleSystem>& ps : ParticleSystems) {
        ParticleSystem* p = ps.Get();
        if (!p) continue;
        _mainModules.push_back(p);
        // Decided once: a system whose velocity module is switched on later gets the colours but
        // no vertical multiplier.
        if (p->velocityOverLifetime.enabled) _velocityOverLifetimeModules.push_back(p);
    }
    _count = static_cast<int>(_mainModules.size());
    _velocityModulesCount = static_cast<int>(_velocityOverLifetimeModules.size());
    if (!Settings)
        Log::Warning("ParticleSystemGravityEffectController on " + gameObject()->name() +
                     " has no Settings; its particles keep their colours");
    ChooseStrategy();
}

void ParticleSystemGravityEffectController::OnEnable() {
    // Changes raised while disabled went unheard, so the interval is looked at again here.
    ChooseStrategy();
    if (Settings) Settings->Changed.Add(this, &ParticleSystemGravityEffectController::ChooseStrategy);
}

void ParticleSystemGravityEffectController::OnDisable() {
    if (Settings) Settings->Changed.Remove(this, &ParticleSystemGravityEffectController::ChooseStrategy);
}

void ParticleSystemGravityEffectController::ChooseStrategy() {
    _updateStrategy = Settings && Settings->ParticleSystemUpdateInterval > 0
                          ? &ParticleSystemGravityEffectController::OnInterval
                          : &ParticleSystemGravityEffectController::EveryFrame;
}

void ParticleSystemGravityEffectController::Update() {
    // The strategies use Settings without a check of their own and rely on this return.
    if (!Settings) return;
    // With a ChangeSpeed of 2 and a frame of 0.1 seconds, the step is at most 0.2, so going from 0
    // to 1 takes five frames. A NaN let in here would stick, as each step starts from the last
    // result.
    if (std::isfinite(_power)) _workPower = MoveTowards(_workPower, _power, Settings->ChangeSpeed * Time::DeltaTime());
    (this->*_updateStrategy)();
}

void ParticleSystemGravityEffectController::EveryFrame() { UpdateSystems(_workPower); }

void ParticleSystemGravityEffectController::OnInterval() {
    if (_elapsedTime > Settings->ParticleSystemUpdateInterval) {
        UpdateSystems(_workPower);
        // Subtracting keeps the remainder: at an interval of 0.1, an elapsed 0.13 leaves 0.03, so
        // late frames don't slow the average rate. At most one update runs per frame.
        _elapsedTime -= Settings->ParticleSystemUpdateInterval;
    }
    _elapsedTime += Time::DeltaTime();
}

void ParticleSystemGravityEffectController::UpdateSystems(float p) {
    ++_updateCount;
    const MinMaxGradient colour(Settings->GetMinColor(p), Settings->GetMaxColor(p));
    for (int i = 0; i < _count; ++i) _mainModules[static_cast<size_t>(i)]->main.startColor = colour;
    const float y = Settings->GetLinearYMultiplier(p);
    for (int i = 0; i < _velocityModulesCount; ++i)
        _velocityOverLifetimeModules[static_cast<size_t>(i)]->velocityOverLifetime.yMultiplier = y;
}

void GravitationParticlesController::Awake() {
    _particleSystem = GetComponent<ParticleSystem>();
    if (ParticleSystem* ps = _particleSystem.Get())
        _startEmission = ps->emission.rateOverTimeMultiplier;
    else
        Log::Warning("GravitationParticlesController on " + gameObject()->name() + " has no particle system");
}

void GravitationParticlesController::OnEnable() {
    UpdateSystem();
    ParticleSystem* ps = _particleSystem.Get();
    if (!ps) return;
    const Vec3 s = transform()->lossyScale();
    // A mirrored field emits as much as an upright one.
    const float rate = _startEmission * std::abs(s.x * s.y * s.z);
    if (std::isfinite(rate)) ps->emission.rateOverTimeMultiplier = rate;
}

void GravitationParticlesController::SetPower(float power) {
    _power = power;
    UpdateSystem();
}

void GravitationParticlesController::UpdateSystem() {
    ParticleSystem* ps = _particleSystem.Get();
    if (!ps) return;
    const float speed = SpeedModifierMultiplier * SpeedModifierCurve.Evaluate(_power);
    // The curve adds to a starting length but scales the speed from zero: with a start of 1, a
    // multiplier of 3 and a curve value of 0.5, the length is 2.5.
    const float length = LengthScaleStartValue + LengthScaleMultiplier * LengthScaleCurve.Evaluate(_power);
    if (std::isfinite(speed)) ps->velocityOverLifetime.speedModifierMultiplier = speed;
    if (std::isfinite(length)) ps->renderer.lengthScale = length;
}

TF_REGISTER_COMPONENT(ParticleSystemGravityEffectController);
TF_REGISTER_COMPONENT(GravitationParticlesController);

}  // namespace tf
