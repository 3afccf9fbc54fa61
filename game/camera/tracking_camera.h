/*
 * Declares the tuning curves and the rig that uses them. The rig keeps one settings block per
 * tracking type, and switching type swaps the active block and the placement function together.
 * The distance between follow point and target drives everything: as a share of MaxDistance it is
 * the input of the speed, field of view and zoom curves.
 */
#pragma once
// The camera rig that keeps the lander in view: a follow point lags behind the craft, a look-ahead
// point mirrors it through the craft, and the rig is placed by the player's tracking choice.
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"
#include "game/data/game_settings.h"

namespace tf {

// The curves take distance divided by MaxDistance, so MaxDistance must not be 0.
struct TrackingCameraSettings {
    AnimationCurve SpeedCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // At the default 0 the follow point does not move by itself; it is only pulled along once the
    // lag exceeds MaxDistance.
    float SpeedMultiplier = 0;
    AnimationCurve FovCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float FovMultiplier = 2;
    float DefaultFov = 30;
    AnimationCurve ZoomCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float ZoomMultiplier = 0;
    float DefaultZoom = 0;
    // The longest lag allowed, in world units; a larger one is cut to this within the same step.
    float MaxDistance = 1;

    // The result is a distance per fixed step, not per second, so changing the fixed step rate
    // changes how fast the rig catches up.
    float Speed(float d) const { return SpeedMultiplier * SpeedCurve.Evaluate(d / MaxDistance); }
    // With the defaults, half of MaxDistance gives 30 + 2 * 0.5 = 31 and the full distance gives
    // 32.
    float Fov(float d) const { return DefaultFov + FovMultiplier * FovCurve.Evaluate(d / MaxDistance); }
    // The result is used directly as the camera's world z.
    float Zoom(float d) const { return DefaultZoom + ZoomMultiplier * ZoomCurve.Evaluate(d / MaxDistance); }

    static void Fields(FieldList<TrackingCameraSettings>& f) {
        f.Add("SpeedCurve", &TrackingCameraSettings::SpeedCurve);
        f.Add("SpeedMultiplier", &TrackingCameraSettings::SpeedMultiplier);
        f.Add("FovCurve", &TrackingCameraSettings::FovCurve);
        f.Add("FovMultiplier", &TrackingCameraSettings::FovMultiplier);
        f.Add("DefaultFov", &TrackingCameraSettings::DefaultFov);
        f.Add("ZoomCurve", &TrackingCameraSettings::ZoomCurve);
        f.Add("ZoomMultiplier", &TrackingCameraSettings::ZoomMultiplier);
        f.Add("DefaultZoom", &TrackingCameraSettings::DefaultZoom);
        f.Add("MaxDistance", &TrackingCameraSettings::MaxDistance);
    }
};

TF_ENUM_NAMES(TrackingCameraType, {"Outrun", TrackingCameraType::Outrun}, {"Look", TrackingCameraType::Look})

class TrackingCamera : public Component {
public:
    // May be assigned or changed after Start; the next fixed step looks up the new target's body.
    Ref<Transform> Target;
    Ref<Camera> CurrentCamera;
    TrackingCameraType TrackingType = TrackingCameraType::Outrun;
    TrackingCameraSettings OutrunSettings;
    TrackingCameraSettings LookSettings;

    static void Fields(FieldList<TrackingCamera>& f) {
        f.Add("Target", &TrackingCamera::Target);
        f.Add("CurrentCamera", &TrackingCamera::CurrentCamera);
        f.Add("TrackingType", &TrackingCamera::TrackingType);
        f.Add("OutrunSettings", &TrackingCamera::OutrunSettings);
        f.Add("LookSettings", &TrackingCamera::LookSettings);
    }

    // Takes effect at the next fixed step and keeps the current points, so the follow point does
    // not restart. A value outside the two cases changes nothing.
    void SetStrategy(TrackingCameraType type);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    const Vec3& FollowPosition() const { return _followPosition; }
    const Vec3& OutrunPosition() const { return _outrunPosition; }
    const Vec3& TargetPosition() const { return _targetPosition; }
    const TrackingCameraSettings& CurrentSettings() const { return *_settings; }

private:
    void CalcPositions();
    void OutrunPlacement();
    void LookPlacement();
    Vec3 TargetCenter() const;

    // Points into this same object and is never null; it must change together with the function
    // below, or one type's curves would drive the other's placement.
    TrackingCameraSettings* _settings = &OutrunSettings;
    void (TrackingCamera::*_trackingStrategyUpdate)() = &TrackingCamera::OutrunPlacement;
    Ref<Transform> _cameraTransform;
    Ref<Transform> _trackerTransform;
    Ref<Rigidbody2D> _targetRigidbody;
    // Used for comparison only and never dereferenced, so it may outlive the target.
    const Transform* _bodyOf = nullptr;  // the target whose body was looked up
    // Falls back to the component's own transform while Start has not yet stored one.
    Transform* Rig();
    Vec3 _targetPosition{0};
    Vec3 _followPosition{0};
    Vec3 _outrunPosition{0};
    Vec3 _cameraPosition{0};  // the camera's world position as the last positions step left it
    // False for a step that found no camera, which makes the look placement read the camera's
    // transform instead.
    bool _cameraPositionKnown = false;
};

}  // namespace tf
