#pragma once
// Gravity stones and what goes with them: loose stones that keep bodies away with short repulsion
// pulses, sockets that pull a stone in and lock it while pushing everything else out, satellites
// carried round a centre, and the colouring of gravity borders and of the screen overlay, both
// from one shared settings asset.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "game/camera/effect_power_controller.h"
#include "game/core/coroutine_manager.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/visual/gravity_particles.h"
#include "game/effects/visual/movers.h"
#include "game/fields/rigidbody_trigger_area.h"
#include "game/fields/unit_modifier_kinds.h"
#include "game/lander/rigidbody_extension.h"
#include "game/level/level_route.h"

namespace tf {

class Template;

// The colours and particle tuning every gravity visual reads. A power of −1 reads the start of a
// gradient, 0 its middle and 1 its end.
class GravityEffectSettings : public DataAsset {
public:
    static void Fields(FieldList<GravityEffectSettings>& f);

    // Raised when the asset is edited while playing.
    Event<GravityEffectSettings> Changed;
    void NotifyChanged() { Changed.Raise(); }

    Color GetBorderColor(float p) const { return BorderColorByGravity.Evaluate(At(p)); }
    Color GetUIOVerlayColor(float p) const { return UIColorByGravity.Evaluate(At(p)); }
    Color GetMinColor(float p) const { return MinColorByGravity.Evaluate(At(p)); }
    Color GetMaxColor(float p) const { return MaxColorByGravity.Evaluate(At(p)); }
    float GetLinearYMultiplier(float p) const;

    Gradient BorderColorByGravity;
    Gradient UIColorByGravity;
    Gradient MinColorByGravity;
    Gradient MaxColorByGravity;
    AnimationCurve LinearYCurve = AnimationCurve::Linear(-1, -1, 1, 1);
    float LinearYMultiplier = 1;
    float ChangeSpeed = 1;
    float ParticleSystemUpdateInterval = 0;
    float BorderUpdateInterval = 0;
    float UIOverlayUpdateInterval = 0;

    // The gradient point of a power (NaN reads the middle).
    static float At(float p);
};

struct RepulsionSettings {
    float TimeInterval = 0.2f;
    float Radius = 2;
    float Power = 10;
    static void Fields(FieldList<RepulsionSettings>& f) {
        f.Add("TimeInterval", &RepulsionSettings::TimeInterval);
        f.Add("Radius", &RepulsionSettings::Radius);
        f.Add("Power", &RepulsionSettings::Power);
    }
};

// Every TimeInterval, pushes the bodies within Radius away from this body and this body away from
// them (walls included), harder the closer they are.
class RigidbodyRepulsion : public Component {
public:
    static void Fields(FieldList<RigidbodyRepulsion>& f);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // One pulse now, whatever the timer says.
    void Pulse();

    RepulsionSettings AwakeSettings;
    RepulsionSettings SleepSettings;
    int HitsCount = 10;
    LayerMask CastMask = LayerMask::Everything();
    const Template* RepulsionEffectPrefab = nullptr;

    const RepulsionSettings& CurrentSettings() const { return *_currentSettings; }
    // Pulses that found something to push (tests and the benchmark read them).
    int PulseCount() const { return _pulseCount; }

private:
    void OnAsleep(bool asleep);
    void PlayEffect(Vec2 at);

    float _elapsedTime = 0;
    Vec3 _castDirection{0, 0, 1};
    LayerMask _castMask = LayerMask::Everything();
    std::vector<RaycastHit2D> _hits;
    Ref<Rigidbody2D> _rigidbody;
    Ref<RigidbodyExtension2D> _rigidbodyExtension;
    const RepulsionSettings* _currentSettings = &SleepSettings;
    bool _usable = false;
    int _pulseCount = 0;
};

// A loose stone. Its power only changes its look: the material and the size of its field.
class GravityStone : public Component {
public:
    static void Fields(FieldList<GravityStone>& f);

    void Awake() override;

    float Power() const { return _power; }
    void SetPower(float power);
    Rigidbody2D* Rigidbody() const { return _rigidbody2D.Get(); }
    void RepulsionEnable(bool value);

    Ref<Rigidbody2D> _rigidbody2D;
    Ref<RigidbodyRepulsion> _repulsion;
    Ref<MaterialPropertyTimeCurve> MaterialEffect;
    Ref<Transform> GravityFieldEffect;
    AnimationCurve ScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
    Vec3 ScaleMultiplier{1, 1, 1};
    float _power = 1;
};

// A socket: the first stone to drift into its area is pulled to the centre and locked there, which
// completes the holder; every other body in the area is pushed out while it stays. Open as a route
// gate once a stone is locked in.
class GravityStoneHolder : public Component, public RouteGate {
public:
    static void Fields(FieldList<GravityStoneHolder>& f);

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    float GateOpenFor() const override { return _heldGravityStone ? kOpenForGood : 0.0f; }

    GravityStone* PullingStone() const { return _pullGravityStone.Get(); }
    GravityStone* HeldStone() const { return _heldGravityStone.Get(); }
    size_t OthersCount() const { return _others.size(); }
    bool Pushing() const { return CoroutineManager::Has(_pushRoutineLink); }

    Ref<RigidbodyTriggerArea> TriggerArea;
    float PushPower = 20;
    float PullSpeed = 1;
    Ref<BaseShow> CompleteEffect;
    Ref<BaseShowHide> CompleteConstEffect;
    ObjectCalls Completed;

private:
    void BodyEnter(Rigidbody2D* body);
    void BodyExit(Rigidbody2D* body);
    void StoneEnter(GravityStone* stone, Rigidbody2D* body);
    void AddOther(Rigidbody2D* body);
    void Release();
    void OnPullCompleted();
    Vec2 Centre() const;
    Routine PushRoutine();
    Routine PullRoutine(Callback completed);

    CoroutineLink _pushRoutineLink;
    CoroutineLink _pullRoutineLink;
    std::vector<Ref<Rigidbody2D>> _others;
    Ref<GravityStone> _pullGravityStone;
    // The pulled stone's body as an identity: its exit may come when it is already gone.
    const Rigidbody2D* _pullBody = nullptr;
    Ref<GravityStone> _heldGravityStone;
    Ref<Transform> _triggerAreaTransform;
    // Where the pull wants the stone at the coming step. Move targets given after a step are
    // dropped when the world writes back, so the pull hands its target over to FixedUpdate.
    Vec2 _pullMoveTarget{0, 0};
    bool _pullMovePending = false;
};

struct SatelliteData {
    Ref<Transform> Satellite;
    Ref<Rigidbody2D> Rigidbody;
    float AngleSpeed = 30;
    float RotationSpeed = 0;
    static void Fields(FieldList<SatelliteData>& f) {
        f.Add("Satellite", &SatelliteData::Satellite);
        f.Add("Rigidbody", &SatelliteData::Rigidbody);
        f.Add("AngleSpeed", &SatelliteData::AngleSpeed);
        f.Add("RotationSpeed", &SatelliteData::RotationSpeed);
    }
};

// Carries bodies round its own position on circles, every physics step.
class GravitySatelliteSystem : public Component {
public:
    static void Fields(FieldList<GravitySatelliteSystem>& f) {
        f.Add("SatellitesData", &GravitySatelliteSystem::SatellitesData);
    }

    void Awake() override;
    void FixedUpdate() override;
    // Takes the satellites' offsets and bodies afresh (after an edit).
    void SetUp();

    std::vector<SatelliteData> SatellitesData;

private:
    Ref<Transform> _transform;
    std::vector<Vec3> _satellitesDirection;
};

// Colours a gravity area's border by the area's current gravity multiplier.
class GravityBorderController : public Component {
public:
    static void Fields(FieldList<GravityBorderController>& f);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    float DisplayedPower() const { return _power; }
    int RecolourCount() const { return _recolourCount; }

    Ref<GravityScaleUnitModifierSource> GravitySource;
    std::vector<Ref<ParticleSystem>> ParticleSystems;
    std::vector<Ref<SpriteRenderer>> SpriteRenderers;
    std::vector<Ref<MeshRenderer>> MeshRenderers;
    GravityEffectSettings* Settings = nullptr;

private:
    void ChooseStrategies();
    void EveryFrame();
    void OnInterval();
    void Recolour(float p);

    float _power = 0;
    float _elapsedTime = 0;
    void (GravityBorderController::*_updateColorStrategy)() = &GravityBorderController::EveryFrame;
    std::vector<ParticleSystem*> _mainModules;
    int _recolourCount = 0;
};

// The screen overlay shown while the tracked craft's gravity is changed; its colour follows the
// craft's gravity scale.
class GravityUIEffectController : public EffectPowerController {
public:
    static void Fields(FieldList<GravityUIEffectController>& f);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    float Power() const override { return _power; }
    void SetPower(float power) override { _power = power; }
    float DisplayedPower() const { return _workPower; }
    int RecolourCount() const { return _recolourCount; }

    std::vector<Ref<Image>> OverlayImages;
    GravityEffectSettings* Settings = nullptr;

private:
    void ChooseStrategy();
    void EveryFrame();
    void OnInterval();
    void Recolour(float p);

    float _workPower = 0;
    float _elapsedTime = 0;
    void (GravityUIEffectController::*_updateStrategy)() = &GravityUIEffectController::EveryFrame;
    float _power = 0;
    int _recolourCount = 0;
};

// The pooled effects the two gravity modifier kinds attach to a unit.
class GravityUnitEffect : public Component {
public:
    static void Fields(FieldList<GravityUnitEffect>& f) {
        f.Add("ShowHide", &GravityUnitEffect::ShowHide);
        f.Add("Controller", &GravityUnitEffect::Controller);
    }
    Ref<BaseShowHide> ShowHide;
    Ref<ParticleSystemGravityEffectController> Controller;
};

class GravityUIEffect : public Component {
public:
    static void Fields(FieldList<GravityUIEffect>& f) {
        f.Add("ShowHide", &GravityUIEffect::ShowHide);
        f.Add("Controller", &GravityUIEffect::Controller);
    }
    Ref<BaseShowHide> ShowHide;
    Ref<GravityUIEffectController> Controller;
};

}  // namespace tf
