#pragma once
// The fire's looks scaled by its strength: particle systems grow, thicken and speed up with the
// power, and a light glows brighter. What each system had when first seen is its full look.
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/components.h"
#include "game/camera/effect_power_controller.h"

namespace tf {

class ParticleSystemBurningController : public EffectPowerController {
public:
    std::vector<Ref<ParticleSystem>> ParticleSystems;
    AnimationCurve SizeMultiplierCurve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve EmissionMultiplierCurve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve SpeedModifierMultiplierCurve = AnimationCurve::Linear(0, 0, 1, 1);

    static void Fields(FieldList<ParticleSystemBurningController>& f) {
        f.Add("ParticleSystems", &ParticleSystemBurningController::ParticleSystems);
        f.Add("SizeMultiplierCurve", &ParticleSystemBurningController::SizeMultiplierCurve);
        f.Add("EmissionMultiplierCurve", &ParticleSystemBurningController::EmissionMultiplierCurve);
        f.Add("SpeedModifierMultiplierCurve", &ParticleSystemBurningController::SpeedModifierMultiplierCurve);
    }

    void Awake() override { Init(); }
    // Records each system's multipliers; only the first call counts.
    void Init() override;
    float Power() const override { return _power; }
    void SetPower(float power) override;

private:
    struct Cached {
        Ref<ParticleSystem> system;
        float startSize = 1;
        float emissionRate = 1;
        float speedModifier = 1;
    };
    std::vector<Cached> _systems;
    bool _init = false;
    float _power = 0;
};

// A light whose intensity follows the power (the glow of a fire).
class LightBurningController : public EffectPowerController {
public:
    Ref<Light2D> Light;
    AnimationCurve IntensityCurve = AnimationCurve::Linear(0, 0, 1, 1);

    static void Fields(FieldList<LightBurningController>& f) {
        f.Add("Light", &LightBurningController::Light);
        f.Add("IntensityCurve", &LightBurningController::IntensityCurve);
    }

    void Awake() override { Init(); }
    void Init() override;
    float Power() const override { return _power; }
    void SetPower(float power) override;

private:
    float _intensity = 1;
    bool _init = false;
    float _power = 0;
};

}  // namespace tf
