#pragma once
// The camera shaker and the level's single access point to camera effects.
#include "engine/core/component.h"
#include "game/camera/tracking_camera.h"
#include "engine/core/fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/camera/shake_parameters.h"
#include "game/core/coroutine_manager.h"

namespace tf {

// Shakes its own object around the local position it had when created.
class Shaker : public Component {
public:
    Vec3 ShakeBound{1, 1, 1};

    static void Fields(FieldList<Shaker>& f) { f.Add("ShakeBound", &Shaker::ShakeBound); }

    // Replaces any running shake; shakes never add up.
    void Shake(const ShakeParameters& data);
    bool IsShaking() const { return CoroutineManager::Has(_shakeLink); }
    const Vec3& RestPosition() const { return _startPosition; }

    // An even number of legs, so a shake can end near rest; no legs when below one offset.
    struct Legs {
        int count = 0;
        float legTime = 0;
    };
    static Legs Plan(const ShakeParameters& data);

    void Awake() override;

private:
    Routine ShakeRoutine(ShakeParameters p);

    CoroutineLink _shakeLink;
    Vec3 _startPosition{0, 0, 0};
    Ref<Transform> _shakeItem;
};

class CameraEffectManager : public Component {
public:
    Ref<Shaker> CameraShaker;
    Ref<GameObject> CanvasEffects;
    // The tracking camera: others read its Target to know what the camera follows.
    Ref<TrackingCamera> Tracker;

    static void Fields(FieldList<CameraEffectManager>& f) {
        f.Add("CameraShaker", &CameraEffectManager::CameraShaker);
        f.Add("CanvasEffects", &CameraEffectManager::CanvasEffects);
        f.Add("Tracker", &CameraEffectManager::Tracker);
    }

    // The registered manager, or null.
    static CameraEffectManager* Instance() { return _instance.Get(); }
    // Ignored without a registered manager.
    static void Shake(const ShakeParameters& parameters);
    // The shake of a destruction at a world point: none from range on, weaker with distance.
    static void ShakeFromDestruction(const DestroyShakeParameters& sp, const Vec3& position);

    void Awake() override;
    void OnDestroy() override;

private:
    static inline Ref<CameraEffectManager> _instance;
};

}  // namespace tf
