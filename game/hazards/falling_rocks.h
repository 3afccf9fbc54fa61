#pragma once
// The hazards of cave levels, all set off by triggers: stalactites that drop, a quake that shakes
// the camera with a rumble, rows of spikes that rise one after another, and stone bombs that
// wobble ever faster while the craft lingers and then burst into shrapnel. With them the blinking
// warning mark and the spike probe that completes a level target once it stands upright at rest.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "game/camera/shake_parameters.h"
#include "game/core/coroutine_manager.h"
#include "game/core/loop_routine.h"
#include "game/core/pool_prepare.h"
#include "game/damage/damageable.h"
#include "game/damage/destruction.h"
#include "game/damage/shrapnel.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/hazards/activatable.h"
#include "game/hazards/shooter.h"
#include "game/lander/rigidbody_extension.h"
#include "game/level/level_types.h"

namespace tf {

class Template;

// Hangs still (a static body) until set off, then drops. As a route gate it is shut until it has
// fallen and come to rest.
class Stalactite : public Activatable, public IPooledEffectSource {
public:
    static void Fields(FieldList<Stalactite>& f) {
        f.Inherit<Activatable>();
        f.Add("_damageable", &Stalactite::_damageable);
        f.Add("Force", &Stalactite::Force);
        f.Add("ForceDirection", &Stalactite::ForceDirection);
        f.Add("IdleEffectPrefab", &Stalactite::IdleEffectPrefab);
        f.Add("CrackEffectPrefab", &Stalactite::CrackEffectPrefab);
        f.Add("DestroyEffectPrefab", &Stalactite::DestroyEffectPrefab);
        f.Add("DestroyEffectSlot", &Stalactite::DestroyEffectSlot);
    }

    float Force = 1;
    Vec3 ForceDirection{0, -1, 0};
    const Template* IdleEffectPrefab = nullptr;
    const Template* CrackEffectPrefab = nullptr;
    const Template* DestroyEffectPrefab = nullptr;
    Ref<Transform> DestroyEffectSlot;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    float GateOpenFor() const override;
    std::vector<const Template*> PooledTemplates() const override;
    BaseShowHide* IdleEffect() const { return _idleEffect.Get(); }
    bool Falling() const { return _isActivate; }
    // The drop's impulse: the direction made unit length, none for a direction without length.
    static Vec2 Impulse(Vec3 direction, float force);

protected:
    void OnActivate() override;

private:
    void OnDeath(Damageable* d);
    void TakeIdleEffect();
    void ReturnIdleEffect();

    Ref<Rigidbody2D> _rigidbody2D;
    Ref<BaseShowHide> _idleEffect;
    Ref<Damageable> _damageable;
    bool _started = false;
    bool _dead = false;
};

// Shakes the camera and rumbles for AudioDuration seconds; a second quake during the rumble makes
// it last from then.
class Earthquake : public Activatable {
public:
    static void Fields(FieldList<Earthquake>& f) {
        f.Inherit<Activatable>();
        f.Add("Shake", &Earthquake::Shake);
        f.Add("AudioDuration", &Earthquake::AudioDuration);
        f.Add("Audio", &Earthquake::Audio);
    }

    ShakeParameters Shake;
    float AudioDuration = 1;
    Ref<BaseShowHide> Audio;

    void Awake() override;
    void OnDisable() override;
    bool Rumbling() const { return CoroutineManager::Has(_waitLink); }

protected:
    void OnActivate() override;

private:
    CoroutineLink _waitLink;
};

// A row of spikes that rise one by one after random delays.
class Earthspikes : public Activatable {
public:
    static void Fields(FieldList<Earthspikes>& f) {
        f.Inherit<Activatable>();
        f.Add("Spikes", &Earthspikes::Spikes);
        f.Add("RandomDelay", &Earthspikes::RandomDelay);
        f.Add("SmallSpikes", &Earthspikes::SmallSpikes);
        f.Add("Particles", &Earthspikes::Particles);
        f.Add("Audio", &Earthspikes::Audio);
    }

    std::vector<Ref<BaseShowHide>> Spikes;
    float RandomDelay = 0.5f;
    Ref<BaseShowHide> SmallSpikes;
    Ref<BaseShow> Particles;
    Ref<BaseShowHide> Audio;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    size_t PendingSpikes() const;

protected:
    void OnActivate() override;

private:
    std::vector<CoroutineLink> _links;
};

// Wobbles in rotation and scale while warming up, faster as the warm-up rises; bursts when set off.
class StoneBomb : public ActivatablePrepare {
public:
    static void Fields(FieldList<StoneBomb>& f) {
        f.Inherit<ActivatablePrepare>();
        f.Add("PrepareTransform", &StoneBomb::PrepareTransform);
        f.Add("RotationDuration", &StoneBomb::RotationDuration);
        f.Add("RotationPowerCurve", &StoneBomb::RotationPowerCurve);
        f.Add("RotationPower", &StoneBomb::RotationPower);
        f.Add("ScaleDuration", &StoneBomb::ScaleDuration);
        f.Add("ScalePowerCurve", &StoneBomb::ScalePowerCurve);
        f.Add("ScalePower", &StoneBomb::ScalePower);
        f.Add("DurationNoise", &StoneBomb::DurationNoise);
        f.Add("TimeMultiplierCurve", &StoneBomb::TimeMultiplierCurve);
        f.Add("TimeMultiplier", &StoneBomb::TimeMultiplier);
        f.Add("DestroyEffect", &StoneBomb::DestroyEffect);
        f.Add("ShellShrapnel", &StoneBomb::ShellShrapnel);
        f.Add("Body", &StoneBomb::Body);
    }

    Ref<Transform> PrepareTransform;
    float RotationDuration = 0;
    AnimationCurve RotationPowerCurve = AnimationCurve::Linear(0, 0, 1, 1);
    Vec3 RotationPower{0, 0, 0};
    float ScaleDuration = 0;
    AnimationCurve ScalePowerCurve = AnimationCurve::Linear(0, 0, 1, 1);
    Vec3 ScalePower{1, 1, 1};
    float DurationNoise = 0.125f;
    AnimationCurve TimeMultiplierCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float TimeMultiplier = 1;
    DestroyEffectData* DestroyEffect = nullptr;
    Ref<tf::Shrapnel> ShellShrapnel;
    Ref<GameObject> Body;

    StoneBomb();
    ~StoneBomb() override;
    void Awake() override;
    void OnDisable() override;

    void BeginPrepare() override;
    void EndPrepare() override;
    void SetPrepareProgress(float t) override;

    bool Wobbling() const;
    float PrepareProgress() const { return _prepareProgress; }
    Vec3 StartScale() const { return _startScale; }
    Vec3 StartEuler() const { return _startEuler; }

protected:
    void OnActivate() override;

private:
    void OnScale(float p);
    void OnRotation(float p);

    Ref<Transform> _transform;
    Vec3 _startScale{1, 1, 1};
    Vec3 _startEuler{0, 0, 0};
    std::unique_ptr<LoopRoutine> _rotationLoopRoutine;
    std::unique_ptr<LoopRoutine> _scaleLoopRoutine;
    float _prepareProgress = 0;
};

// A warning mark that cycles through its colours once per Duration seconds of scaled time. On a
// UI image as designed; on a world sign it colours the sprite beside it.
class Exclamation : public Component {
public:
    static void Fields(FieldList<Exclamation>& f) {
        f.Add("ColorGradient", &Exclamation::ColorGradient);
        f.Add("Duration", &Exclamation::Duration);
    }

    Gradient ColorGradient;
    float Duration = 1;

    void Awake() override;
    void Update() override;
    float ElapsedTime() const { return _elapsedTime; }
    // One frame of dt seconds.
    void Advance(float dt);

private:
    void SetColor(const Color& c);

    float _elapsedTime = 0;
    Ref<Graphic> _image;
    Ref<SpriteRenderer> _sprite;
};

// A probe the player sets down upright: once it has come to rest standing, it plants itself,
// completes its target and drills into the ground for DrillDuration seconds.
class SpikeWarnTarget : public Component {
public:
    static void Fields(FieldList<SpikeWarnTarget>& f) {
        f.Add("Target", &SpikeWarnTarget::Target);
        f.Add("Lamp", &SpikeWarnTarget::Lamp);
        f.Add("DrillDuration", &SpikeWarnTarget::DrillDuration);
        f.Add("DrillEffect", &SpikeWarnTarget::DrillEffect);
        f.Add("DrillRotationEffect", &SpikeWarnTarget::DrillRotationEffect);
        f.Add("GroundParticles", &SpikeWarnTarget::GroundParticles);
        f.Add("EchoEffect", &SpikeWarnTarget::EchoEffect);
        f.Add("Completed", &SpikeWarnTarget::Completed);
    }

    Ref<LevelTarget> Target;
    Ref<BaseShowHide> Lamp;
    float DrillDuration = 2;
    Ref<BaseShowHide> DrillEffect;
    Ref<DrillRotation> DrillRotationEffect;
    Ref<BaseShowHide> GroundParticles;
    Ref<BaseShow> EchoEffect;
    ObjectCalls Completed;

    void Awake() override;
    void OnDestroy() override;

    bool Planted() const { return _planted; }
    bool Drilling() const { return CoroutineManager::Has(_waitLink); }
    // Within about 25.8 degrees of vertical.
    static bool Upright(Vec3 up);

private:
    void OnSleepChanged(bool asleep);
    void Plant();
    void StopDrilling();

    CoroutineLink _waitLink, _echoLink;
    Ref<Transform> _transform;
    Ref<Rigidbody2D> _rigidbody;
    Ref<RigidbodyExtension2D> _rigidbodyExtension;
    bool _planted = false;
};

}  // namespace tf
