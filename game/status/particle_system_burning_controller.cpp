/*
 * Scales particle systems and a light by a single power value. Init records each effect's own
 * settings once, and SetPower writes those settings multiplied by what the curves give for the
 * power. Init therefore has to run before SetPower, while the effects still hold their unscaled
 * values.
 */
#include "game/status/particle_system_burning_controller.h"

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace tf {

void ParticleSystemBurningController::Init() {
    // A second pass would record scaled values as the originals: a size of 2 shown at half power
    // would be taken as 1.
    if (_init) return;
    _init = true;
    for (const Ref<ParticleSystem>& ref : ParticleSystems) {
        ParticleSystem* ps = ref.Get();
        if (!ps) continue;
        _systems.push_back(
            {ref, ps->main.startSizeMultiplier, ps->emission.rateOverTimeMultiplier,
             ps->velocityOverLifetime.speedModifierMultiplier});
    }
    if (_systems.empty())
        Log::Warning("ParticleSystemBurningController on " + gameObject()->name() +
                     " has no particle systems; its power shows nothing");
}

void ParticleSystemBurningController::SetPower(float power) {
    _power = power;
    const float size = SizeMultiplierCurve.Evaluate(power);
    const float emission = EmissionMultiplierCurve.Evaluate(power);
    const float speed = SpeedModifierMultiplierCurve.Evaluate(power);
    for (const Cached& c : _systems) {
        ParticleSystem* ps = c.system.Get();
        if (!ps) continue;
        // Multiplies the recorded value, not the current one, so repeated calls do not compound:
        // size 2 at factor 0.5 gives 1 every time.
        ps->main.startSizeMultiplier = c.startSize * size;
        ps->emission.rateOverTimeMultiplier = c.emissionRate * emission;
        ps->velocityOverLifetime.speedModifierMultiplier = c.speedModifier * speed;
    }
}

void LightBurningController::Init() {
    if (_init) return;
    _init = true;
    if (Light2D* l = Light.Get()) {
        _intensity = l->intensity;
    } else {
        Log::Warning("LightBurningController on " + gameObject()->name() + " has no Light; its power shows nothing");
    }
}

void LightBurningController::SetPower(float power) {
    _power = power;
    // The light is looked up on each call, so one that has gone is skipped while _power is still
    // updated.
    if (Light2D* l = Light.Get()) l->intensity = _intensity * IntensityCurve.Evaluate(power);
}

TF_REGISTER_COMPONENT(ParticleSystemBurningController);
TF_REGISTER_COMPONENT(LightBurningController);

}  // namespace tf
