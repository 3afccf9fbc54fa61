#pragma once
// Guns and drills. A shooter flashes its muzzle and sends off one pooled shell with a random turn,
// size, push and spin; the shell goes back to its pool once it has broken. A drill bit pushed down
// its slide completes a drilling rig's target; a drill rotation spins a head up to speed and down.
#include <deque>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/callback.h"
#include "game/core/coroutine_manager.h"
#include "game/core/min_max_progress.h"
#include "game/core/pool_prepare.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/hazards/activatable.h"
#include "game/hazards/shot_source.h"
#include "game/level/level_route.h"
#include "game/level/level_types.h"

namespace tf {

class ShellDestroyable;
class Template;

// As a route gate a shooter is open while no shot is due and no shell of its own is in the air. A
// volcano throws its fireballs through one (as its shot source).
class Shooter : public Component, public RouteGate, public IPooledEffectSource, public ShotSource {
public:
    static void Fields(FieldList<Shooter>& f) {
        f.Add("ShootEffectPrefab", &Shooter::ShootEffectPrefab);
        f.Add("ShellsPrefabs", &Shooter::ShellsPrefabs);
        f.Add("DeviationAngle", &Shooter::DeviationAngle);
        f.Add("MinScale", &Shooter::MinScale);
        f.Add("MaxScale", &Shooter::MaxScale);
        f.Add("MinForce", &Shooter::MinForce);
        f.Add("MaxForce", &Shooter::MaxForce);
        f.Add("MinTorque", &Shooter::MinTorque);
        f.Add("MaxTorque", &Shooter::MaxTorque);
        f.Add("EffectSpawnLocalPosition", &Shooter::EffectSpawnLocalPosition);
        f.Add("ShellSpawnLocalPosition", &Shooter::ShellSpawnLocalPosition);
        f.Add("ShootDelay", &Shooter::ShootDelay);
        f.Add("Sound", &Shooter::Sound);
    }

    const Template* ShootEffectPrefab = nullptr;
    std::vector<const Template*> ShellsPrefabs;
    float DeviationAngle = 0;
    float MinScale = 1, MaxScale = 1;
    float MinForce = 0, MaxForce = 0;
    float MinTorque = 0, MaxTorque = 0;
    Vec3 EffectSpawnLocalPosition{0, 0, 0};
    Vec3 ShellSpawnLocalPosition{0, 0, 0};
    float ShootDelay = 0;
    Ref<AudioSource> Sound;  // played with each shell that leaves

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Muzzle flash now; the shell now, or ShootDelay seconds of scaled time later.
    void Shoot() override;
    // One shell on its way; null without a usable template.
    ShellDestroyable* Emit();

    size_t PendingLaunches() const { return _delayQueue.size(); }
    // Launched and not yet handed back (flying, or breaking).
    size_t ShellsInFlight() const { return _inFlight.size(); }
    const std::vector<Ref<ShellDestroyable>>& Shells() const { return _inFlight; }
    // Shells launched since it was made.
    int Shots() const { return _shots; }
    float GateOpenFor() const override;
    std::vector<const Template*> PooledTemplates() const override;

private:
    void OnShellDestroyed(ShellDestroyable* shell);

    // Due times of the pending launches on this shooter's own scaled clock: a switched-off or
    // destroyed shooter launches nothing more, and a shot costs no scheduler entry.
    std::deque<double> _delayQueue;
    double _clock = 0;
    int _shots = 0;
    Ref<Transform> _transform;
    std::vector<Ref<ShellDestroyable>> _inFlight;
    // Shells this shooter listens to; a pooled shell is subscribed once, the first time it flies.
    std::vector<Ref<ShellDestroyable>> _heard;
};

// Fires every listed shooter once, in order.
class ShooterActivator : public Activatable {
public:
    static void Fields(FieldList<ShooterActivator>& f) {
        f.Inherit<Activatable>();
        f.Add("_shooters", &ShooterActivator::_shooters);
    }
    void Awake() override;

protected:
    void OnActivate() override;

private:
    std::vector<Ref<Shooter>> _shooters;
};

// A drill bit on a slide: the lower it is pushed the heavier it drags, and at the lower end of the
// slide it locks and reports completion.
class Drill : public Component {
public:
    static void Fields(FieldList<Drill>& f) {
        f.Add("DrillRigidbody", &Drill::DrillRigidbody);
        f.Add("DrillSliderJoint", &Drill::DrillSliderJoint);
        f.Add("StartDrag", &Drill::StartDrag);
        f.Add("DragByProgressCurve", &Drill::DragByProgressCurve);
        f.Add("DragMultiplier", &Drill::DragMultiplier);
    }

    Ref<Rigidbody2D> DrillRigidbody;
    Ref<SliderJoint2D> DrillSliderJoint;
    float StartDrag = 1;
    AnimationCurve DragByProgressCurve = AnimationCurve::Linear(0, 1, 1, 0);
    float DragMultiplier = 1;

    Event<Drill> Completed;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    float DrillProgress() const { return _drillProgress; }
    // Sets the bit's drag for that progress (out of range and NaN are held to 0 … 1).
    void SetDrillProgress(float progress);
    bool IsComplete() const { return _complete; }
    bool Watching() const { return CoroutineManager::Has(_checkProgressLink); }
    // Where the bit stands on its slide: 0 at the lower limit, 1 at the upper; 0 for a slide
    // without a usable length.
    static float ProgressOf(float translation, float lower, float upper);
    // One look at the slide (the watch makes it after every physics step).
    void Check();

private:
    Routine Watch();
    void Complete();

    CoroutineLink _checkProgressLink;
    float _drillProgress = 0;
    bool _complete = false;
    bool _usable = false;
};

// Spins its object about a local axis, ramping the speed up and down. The designer's speed is in
// degrees per frame at 60 frames a second; the turn follows scaled time, so it is the same at any
// frame rate and stands still while the game is paused.
class DrillRotation : public Component {
public:
    static void Fields(FieldList<DrillRotation>& f) {
        f.Add("RotationLocalAxis", &DrillRotation::RotationLocalAxis);
        f.Add("FrontDuration", &DrillRotation::FrontDuration);
        f.Add("BackDuration", &DrillRotation::BackDuration);
        f.Add("RotationSpeedCurve", &DrillRotation::RotationSpeedCurve);
        f.Add("RotationSpeedMultiplier", &DrillRotation::RotationSpeedMultiplier);
    }

    Vec3 RotationLocalAxis{0, 0, 1};
    float FrontDuration = 0;
    float BackDuration = 0;
    AnimationCurve RotationSpeedCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float RotationSpeedMultiplier = 1;

    static constexpr float kFramesPerSecond = 60;

    DrillRotation();
    ~DrillRotation() override;
    void Awake() override;
    void Update() override;

    // Switches on and spins up; callback once at full speed.
    void Activate(Callback callback = {});
    // Spins down from where it stands; switches off, then callback.
    void Deactivate(Callback callback = {});
    // Degrees per frame at 60 frames a second.
    float RotationSpeed() const { return _rotationSpeed; }
    float SpeedProgress() const;

private:
    void EnsureProgress();

    std::unique_ptr<MinMaxProgress> _rotationSpeedProgress;
    Ref<Transform> _transform;
    float _rotationSpeed = 0;
};

// The rig around a drill: its lamp lights, its target completes and its echo plays when the bit
// bottoms out. As a route gate it is open once the drill is through.
class DrillingRig : public Component, public RouteGate {
public:
    static void Fields(FieldList<DrillingRig>& f) {
        f.Add("Drill", &DrillingRig::Drill);
        f.Add("Indicator", &DrillingRig::Indicator);
        f.Add("Target", &DrillingRig::Target);
        f.Add("EchoEffect", &DrillingRig::EchoEffect);
        f.Add("Completed", &DrillingRig::Completed);
    }

    Ref<tf::Drill> Drill;
    Ref<BaseShowHide> Indicator;
    Ref<LevelTarget> Target;
    Ref<BaseShow> EchoEffect;
    ObjectCalls Completed;

    void Awake() override;
    void OnDestroy() override;
    float GateOpenFor() const override { return _done ? kOpenForGood : 0.0f; }

private:
    void OnDrillCompleted();

    bool _done = false;
};

}  // namespace tf
