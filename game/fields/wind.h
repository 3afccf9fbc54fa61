#pragma once
// Wind: areas that push along a direction with a power from 0 to 1 and show and sound it
// (streaks grow longer, faster and change colour; the wind sound changes volume and pitch). The
// power comes from a curve played over and over, or from a switch that ramps it up and down and
// plays gust curves of its own while on or off.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/routine.h"
#include "engine/render/components.h"
#include "game/audio/audio_source_controller.h"
#include "game/core/callback.h"
#include "game/core/coroutine_manager.h"
#include "game/core/min_max_progress.h"
#include "game/fields/force_areas.h"
#include "game/hazards/interactable.h"
#include "game/level/level_route.h"

namespace tf {

// The power of a cycle `elapsed` seconds in: a cycle without a positive length holds its
// first value.
float CyclePower(const AnimationCurve& curve, float elapsed, float duration);

class WindParticleData : public DataAsset {
public:
    static void Fields(FieldList<WindParticleData>& f) {
        f.Add("MinSpeed", &WindParticleData::MinSpeed);
        f.Add("MaxSpeed", &WindParticleData::MaxSpeed);
        f.Add("MinSize", &WindParticleData::MinSize);
        f.Add("MaxSize", &WindParticleData::MaxSize);
        f.Add("MinLifetime", &WindParticleData::MinLifetime);
        f.Add("MaxLifetime", &WindParticleData::MaxLifetime);
        f.Add("ColorGradient", &WindParticleData::ColorGradient);
        f.Add("MinScaleLength", &WindParticleData::MinScaleLength);
        f.Add("MaxScaleLength", &WindParticleData::MaxScaleLength);
    }
    float MinSpeed = 0, MaxSpeed = 1;
    float MinSize = 0.05f, MaxSize = 0.1f;
    float MinLifetime = 0.5f, MaxLifetime = 1;
    Gradient ColorGradient;
    float MinScaleLength = 1, MaxScaleLength = 4;

    // Readings at a power, clamped to [0, 1].
    float Speed(float t) const;
    float Size(float t) const;
    float StartLifetime(float t) const;
    float ScaleLegth(float t) const;
    Color StartColor(float t) const;
};

// Streaks on a particle system: their look follows the power, their number the area's size.
class WindParticlesController : public Component {
public:
    static void Fields(FieldList<WindParticlesController>& f) { f.Add("Settings", &WindParticlesController::Settings); }
    WindParticleData* Settings = nullptr;

    void Awake() override;
    void OnEnable() override;
    void SetPower(float power);
    float Power() const { return _power; }
    // The emission for a world scale: the authored rate times the area, mirrored or not.
    static float EmissionFor(float startEmission, Vec3 worldScale);

private:
    float _power = 0;
    float _startEmission = 0;
    Ref<ParticleSystem> _windParticles;
};

class WindAudioController : public Component {
public:
    static void Fields(FieldList<WindAudioController>& f) {
        f.Add("_sound", &WindAudioController::_sound);
        f.Add("_pitchCurve", &WindAudioController::_pitchCurve);
        f.Add("_volumeCurve", &WindAudioController::_volumeCurve);
    }
    std::vector<Ref<AudioSourceController>> _sound;
    AnimationCurve _pitchCurve = AnimationCurve::Linear(0, 1, 1, 1);
    AnimationCurve _volumeCurve = AnimationCurve::Linear(0, 1, 1, 1);

    void SetPower(float power);
};

class WindPowerSource;

// As a route gate a wind area is open while its power stays below GatePower.
class WindArea : public Component, public RouteGate {
public:
    static void Fields(FieldList<WindArea>& f) {
        f.Add("_power", &WindArea::_power);
        f.Add("MoveArea", &WindArea::MoveArea);
        f.Add("WindParticles", &WindArea::WindParticles);
        f.Add("WindAudio", &WindArea::WindAudio);
        f.Add("UpdateInterval", &WindArea::UpdateInterval);
        f.Add("GatePower", &WindArea::GatePower);
    }
    Ref<RigidbodyForceArea> MoveArea;
    std::vector<Ref<WindParticlesController>> WindParticles;
    Ref<WindAudioController> WindAudio;
    float UpdateInterval = 0.1f;
    float GatePower = 0.2f;

    float Power() const { return _power; }
    // Stored only; the push, streaks and sound follow at the next propagation.
    void SetPower(float power) { _power = power; }

    void Awake() override;
    void Start() override;
    void Update() override;
    // What drives this area answers for it; an undriven area keeps the power it has.
    void SetSource(Component* source) { _source = source; }
    float GateOpenFor() const override;

private:
    void Propagate();

    Ref<Component> _source;  // a WindPowerSource
    bool _propagated = false;
    float _propagatedPower = 0;

    float _elapsedTime = 0;
    float _power = 0;
};

// What drives a wind's power, asked how long it stays below a threshold from now on.
class WindPowerSource {
public:
    virtual ~WindPowerSource() = default;
    // Seconds from now the power stays below `threshold`: 0 when it is not below now,
    // RouteGate::kOpenForGood when it never comes back up.
    virtual float BelowFor(float threshold) const = 0;
};

// Seconds, from `elapsed` seconds into a cycle of `curve` over `duration`, before the power
// reaches `threshold` (0 when it is there already; kOpenForGood when the cycle never does).
float CycleBelowFor(const AnimationCurve& curve, float elapsed, float duration, float threshold);

// Drives its areas with one curve over and over.
class WindAreaSelfController : public Component, public WindPowerSource {
public:
    static void Fields(FieldList<WindAreaSelfController>& f) {
        f.Add("_windAreas", &WindAreaSelfController::_windAreas);
        f.Add("PowerCurve", &WindAreaSelfController::PowerCurve);
        f.Add("Duration", &WindAreaSelfController::Duration);
    }
    std::vector<Ref<WindArea>> _windAreas;
    AnimationCurve PowerCurve = AnimationCurve::Linear(0, 1, 1, 1);
    float Duration = 10;

    void Awake() override;
    void Update() override;
    float BelowFor(float threshold) const override;

private:
    float _elapsedTime = 0;
};

// A wind switched on and off: switching ramps along the change curve, and while on or off a
// gust curve of its own keeps playing. As a route gate it is open while the wind is calm.
class WindAreaInteractableController : public Interactable, public WindPowerSource {
public:
    static void Fields(FieldList<WindAreaInteractableController>& f) {
        f.Inherit<Interactable>();
        f.Add("_windAreas", &WindAreaInteractableController::_windAreas);
        f.Add("ChangePowerCurve", &WindAreaInteractableController::ChangePowerCurve);
        f.Add("ChangeDuration", &WindAreaInteractableController::ChangeDuration);
        f.Add("DeactivePowerCurve", &WindAreaInteractableController::DeactivePowerCurve);
        f.Add("DeactiveDuration", &WindAreaInteractableController::DeactiveDuration);
        f.Add("ActivePowerCurve", &WindAreaInteractableController::ActivePowerCurve);
        f.Add("ActiveDuration", &WindAreaInteractableController::ActiveDuration);
        f.Add("GatePower", &WindAreaInteractableController::GatePower);
    }
    std::vector<Ref<WindArea>> _windAreas;
    AnimationCurve ChangePowerCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float ChangeDuration = 1;
    AnimationCurve DeactivePowerCurve = AnimationCurve::Linear(0, 0, 1, 0);
    float DeactiveDuration = 10;
    AnimationCurve ActivePowerCurve = AnimationCurve::Linear(0, 1, 1, 1);
    float ActiveDuration = 10;
    // Below this power the way through counts as open.
    float GatePower = 0.2f;

    WindAreaInteractableController();
    ~WindAreaInteractableController() override;
    void Awake() override;
    void OnDisable() override;

    float CurrentPower() const { return _power; }
    float BelowFor(float threshold) const override;
    float GateOpenFor() const override { return BelowFor(GatePower); }

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override;

private:
    void ChangeStep(float t);
    void SetAll(float power);
    void StartCycle(float duration, const AnimationCurve* curve);
    Routine Cycle(float duration, const AnimationCurve* curve);

    float _power = 0;
    std::unique_ptr<MinMaxProgress> _changeProgress;
    CoroutineLink _idleLink;
    // The cycle that plays now, and how far into it: what the gate reads.
    const AnimationCurve* _cycleCurve = nullptr;
    float _cycleDuration = 0;
    float _cycleElapsed = 0;
};

}  // namespace tf
