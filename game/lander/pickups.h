#pragma once
// What the craft finds and takes in a level: filling stations that fill its tank while it rests
// upright on them, artifacts that unlock an achievement when touched, beacons and radar boxes that
// switch on as it passes, the sweeping radar dish, and the craft's own radar that points at the
// nearest beacon not yet found.
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/callback.h"
#include "game/hazards/interactable.h"

namespace tf {

class AchievementData;
class BaseShow;
class BaseShowHide;
class FloatVariable;
class ItemData;
class Lander;
class LandingPlace;
class MeshGlowEffect;
class Rigidbody2D;
class RigidbodyTriggerArea;
class Transform;

class FillingStation : public Component {
public:
    Ref<LandingPlace> Place;
    tf::ItemData* ItemData = nullptr;
    float FillDuration = 5;
    Ref<BaseShowHide> FillingEffect;

    static void Fields(FieldList<FillingStation>& f);

    void Awake() override;
    void OnDestroy() override;

    bool Filling(const Lander* lander) const;
    size_t FillingCount() const { return _fillingLinks.size(); }
    // The dot of the two up axes a landing must exceed to count (a tilt under about 25.8°).
    static bool Upright(const Vec3& landerUp, const Vec3& stationUp);

private:
    void OnLanderLanded(Lander* lander);
    void OnLanderFlyUp(Lander* lander);
    Routine Fill(FloatVariable* tank, const Lander* lander);
    void Filled(const Lander* lander);

    Transform* _transform = nullptr;
    float _fillSpeed = 0;
    bool _subscribed = false;
    std::map<const Lander*, RoutineHandle> _fillingLinks;
};

class Artifact : public Component {
public:
    Ref<BaseShowHide> ActivatedEffect;
    Ref<BaseShow> ActivateEffect;
    Ref<MeshGlowEffect> GlowEffect;
    Ref<RigidbodyTriggerArea> TriggerArea;
    AchievementData* Achievement = nullptr;

    static void Fields(FieldList<Artifact>& f);

    void Start() override;
    void OnDestroy() override;
    // Unlocks the achievement and plays the found look, once.
    void Activate();
    bool Found() const { return _activated; }

private:
    void OnBodyEnter(Rigidbody2D* body);
    void Unsubscribe();

    bool _activated = false;
    bool _subscribed = false;
};

// An interactable switched on when the craft passes through its trigger area (when one is set).
// Its activation never completes by itself: it stays activating until it is switched off.
class Beacon : public Interactable {
public:
    Ref<BaseShowHide> LightEffect;
    Ref<BaseShow> ActivatedEffect;
    Ref<RigidbodyTriggerArea> TriggerArea;
    Event<Beacon> Activated;

    static void Fields(FieldList<Beacon>& f);

    void OnEnable() override;
    void OnDisable() override;

    // Switched on at least once: the radar looks for the others.
    bool Found() const { return _found; }

    // The enabled beacons of the running scene, for radars.
    static const std::vector<Beacon*>& All();

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override {}

private:
    void OnBodyEnter(Rigidbody2D* body);
    bool _found = false;
};

// An interactable whose activation completes once its light is on.
class RadarBox : public Interactable {
public:
    Ref<BaseShowHide> LightEffect;
    Ref<BaseShowHide> AnimationEffect;
    Ref<BaseShow> AudioEffect;
    Ref<RigidbodyTriggerArea> TriggerArea;

    static void Fields(FieldList<RadarBox>& f);

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override {}

private:
    void OnBodyEnter(Rigidbody2D* body);
};

// A dish that sweeps back and forth.
class Radar : public Component {
public:
    Ref<Transform> Horizontal;
    AnimationCurve RotationCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float Duration = 2;
    Vec3 MinRotation{0, 0, 0};
    Vec3 MaxRotation{0, 0, 0};

    static void Fields(FieldList<Radar>& f);

    void Start() override;
    void Update() override;

private:
    Vec3 _startEuler{0, 0, 0};
    float _elapsedTime = 0;
};

// The craft's radar: the direction and distance to the nearest beacon within range that is not
// switched on yet. A pointer (optional) turns to it and hides when there is none.
class BeaconRadar : public Component {
public:
    float Range = 40;
    Ref<Transform> Pointer;
    Ref<BaseShowHide> PointerEffect;
    float PointerRadius = 1.4f;

    static void Fields(FieldList<BeaconRadar>& f);

    void LateUpdate() override;
    // Looks again now (also done every frame).
    void Scan();

    bool HasTarget() const { return _target.Get() != nullptr; }
    Beacon* Target() const { return _target.Get(); }
    Vec2 Direction() const { return _direction; }
    float Distance() const { return _distance; }

private:
    Ref<Beacon> _target;
    Vec2 _direction{0, 0};
    float _distance = 0;
};

}  // namespace tf
