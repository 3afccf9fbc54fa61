/*
 * Declares two controllers that write a power into particle systems, each with its own timing. The
 * first only stores a requested power and approaches it frame by frame, so what is shown can lag
 * behind what was asked. The second applies a new power inside SetPower and takes the object's
 * scale into account when enabled.
 */
#pragma once
// Particles that show gravity: the colours and vertical drift of a unit's gravity particles
// follow its gravity scale, and a field's streaks speed up and stretch with its power.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/render/components.h"
#include "game/camera/effect_power_controller.h"

namespace tf {

class GravityEffectSettings;

// ParticleSystems is read in Awake alone, so later changes to that list don't reach the running
// controller.
class ParticleSystemGravityEffectController : public EffectPowerController {
public:
    static void Fields(FieldList<ParticleSystemGravityEffectController>& f) {
        f.Add("ParticleSystems", &ParticleSystemGravityEffectController::ParticleSystems);
        f.Add("Settings", &ParticleSystemGravityEffectController::Settings);
        f.Add("_power", &ParticleSystemGravityEffectController::_power);
    }

    void Awake() override;
    // Subscribed only while enabled, so a change made after a disable and enable is still heard.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    float Power() const override { return _power; }
    void SetPower(float power) override { _power = power; }
    // The eased value the particles are driven with, as opposed to the requested one from Power.
    float DisplayedPower() const { return _workPower; }
    // Counts passes over the systems, not frames; with an interval set it grows more slowly than
    // the frame count.
    int UpdateCount() const { return _updateCount; }

    std::vector<Ref<ParticleSystem>> ParticleSystems;
    // Must point to the same object from OnEnable to OnDisable, because the handler is removed
    // from whatever it points to at that time.
    GravityEffectSettings* Settings = nullptr;

private:
    void ChooseStrategy();
    void EveryFrame();
    void OnInterval();
    void UpdateSystems(float p);

    int _count = 0;
    int _velocityModulesCount = 0;
    std::vector<ParticleSystem*> _mainModules;
    // A subset of _mainModules: the systems whose velocity module was enabled during Awake.
    std::vector<ParticleSystem*> _velocityOverLifetimeModules;
    // Time gathered towards the next interval update; it starts at 0, so the first one waits for a
    // full interval.
    float _elapsedTime = 0;
    void (ParticleSystemGravityEffectController::*_updateStrategy)() = &ParticleSystemGravityEffectController::EveryFrame;
    // Starts at 0, so a _power loaded from the fields is approached gradually after start.
    float _workPower = 0;
    float _power = 0;
    int _updateCount = 0;
};

// Awake has to run before OnEnable, which scales the emission rate stored there.
class GravitationParticlesController : public Component {
public:
    static void Fields(FieldList<GravitationParticlesController>& f) {
        f.Add("SpeedModifierCurve", &GravitationParticlesController::SpeedModifierCurve);
        f.Add("SpeedModifierMultiplier", &GravitationParticlesController::SpeedModifierMultiplier);
        f.Add("LengthScaleCurve", &GravitationParticlesController::LengthScaleCurve);
        f.Add("LengthScaleMultiplier", &GravitationParticlesController::LengthScaleMultiplier);
        f.Add("LengthScaleStartValue", &GravitationParticlesController::LengthScaleStartValue);
        f.Add("_power", &GravitationParticlesController::_power);
    }

    void Awake() override;
    void OnEnable() override;

    void SetPower(float power);
    float Power() const { return _power; }

    AnimationCurve SpeedModifierCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float SpeedModifierMultiplier = 1;
    AnimationCurve LengthScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float LengthScaleMultiplier = 1;
    // The length used where the curve gives 0; the multiplied curve value is added to it.
    float LengthScaleStartValue = 1;

private:
    void UpdateSystem();

    float _startEmission = 0;
    float _power = 0;
    Ref<ParticleSystem> _particleSystem;
};

}  // namespace tf
