/*
 * Places the camera rig once per fixed step, in two stages. The first finds the target's centre,
 * drags the follow point after it, mirrors that point through the target and sets the camera's
 * field of view and depth; the second, chosen by the tracking type, moves the rig. The order
 * matters because placement reads the points and the camera position the first stage leaves
 * behind.
 */
#include "game/camera/tracking_camera.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"

namespace tf {

void TrackingCamera::Awake() {
    GameSettings::TrackingChanged.Add(this, &TrackingCamera::SetStrategy);
    // The player's setting replaces whatever type the component was loaded with.
    TrackingType = GameSettings::TrackingType();
    SetStrategy(TrackingType);
}

void TrackingCamera::OnDestroy() { GameSettings::TrackingChanged.Remove(this, &TrackingCamera::SetStrategy); }

void TrackingCamera::SetStrategy(TrackingCameraType type) {
    switch (type) {
        case TrackingCameraType::Outrun:
            TrackingType = type;
            _settings = &OutrunSettings;
            _trackingStrategyUpdate = &TrackingCamera::OutrunPlacement;
            break;
        case TrackingCameraType::Look:
            TrackingType = type;
            _settings = &LookSettings;
            _trackingStrategyUpdate = &TrackingCamera::LookPlacement;
            break;
    }
}

// Prefers the body's centre of mass, then the target's position flattened to z 0; with neither,
// the last known centre stays, so the view holds still.
Vec3 TrackingCamera::TargetCenter() const {
    if (Rigidbody2D* rb = _targetRigidbody.Get()) return Vec3(rb->worldCenterOfMass(), 0);
    if (Transform* t = Target.Get()) return Vec3(Vec2(t->position()), 0);
    return _targetPosition;
}

void TrackingCamera::Start() {
    if (Camera* cam = CurrentCamera.Get()) _cameraTransform = cam->transform();
    if (Transform* t = Target.Get()) _targetRigidbody = t->gameObject()->GetComponentInParent<Rigidbody2D>();
    _trackerTransform = transform();
    _targetPosition = TargetCenter();
    // All points start on the target, so the first step has no lag to catch up.
    transform()->SetPosition(_targetPosition);
    _followPosition = _targetPosition;
    _outrunPosition = _targetPosition;
}

void TrackingCamera::FixedUpdate() {
    // The target may be handed over after Start (the level spawns the lander): pick its body up.
    if (Target.Raw() != _bodyOf || !_targetRigidbody) {
        // Remembering the target limits the lookup to a changed target or a missing body.
        _bodyOf = Target.Raw();
        if (Transform* t = Target.Get()) _targetRigidbody = t->gameObject()->GetComponentInParent<Rigidbody2D>();
    }
    CalcPositions();
    (this->*_trackingStrategyUpdate)();
}

void TrackingCamera::CalcPositions() {
    const TrackingCameraSettings& s = *_settings;
    _cameraPositionKnown = false;
    _targetPosition = TargetCenter();
    const Vec3 delta = _targetPosition - _followPosition;
    const float d = glm::length(delta);
    const Vec3 dir = d > 0 ? delta / d : Vec3(0);
    const float speed = s.Speed(d);
    float r = d - speed;
    // With MaxDistance 1, a gap of 3 and a step of 0.5 leave 2.5, so the follow point is put 1
    // behind the target. A gap of 0.8 and a step of 0.3 leave 0.5 and move it normally.
    if (r > s.MaxDistance) {
        _followPosition = _targetPosition - dir * s.MaxDistance;
        r = s.MaxDistance;
    } else {
        _followPosition = _followPosition + dir * speed;
    }
    // A target at x 10 with the follow point at 8 gives 12.
    _outrunPosition = 2.0f * _targetPosition - _followPosition;
    if (Camera* cam = CurrentCamera.Get()) {
        cam->fieldOfView = s.Fov(r);
        Transform* ct = _cameraTransform.Get();
        if (!ct) ct = cam->transform();
        const Vec3 p = ct->position();
        const float z = s.Zoom(r);
        if (p.z != z) ct->SetPosition({p.x, p.y, z});
        _cameraPosition = {p.x, p.y, z};
        _cameraPositionKnown = true;
    }
}

Transform* TrackingCamera::Rig() {
    Transform* t = _trackerTransform.Get();
    return t ? t : transform();
}

void TrackingCamera::OutrunPlacement() { Rig()->SetPosition(_outrunPosition); }

void TrackingCamera::LookPlacement() {
    Transform* ct = _cameraTransform.Get();
    // Where the positions step just put the camera, unless it had none to put.
    const Vec3 camera = _cameraPositionKnown ? _cameraPosition : ct ? ct->position() : Vec3(0);
    // Taken before the rig moves, because that move would also shift a camera parented under it.
    const Vec3 aim = ct ? _outrunPosition - camera : Vec3(0, 0, 1);
    Rig()->SetPosition(_followPosition);
    // A zero-length aim cannot be normalized, so the camera then keeps its rotation.
    if (ct && glm::length(aim) > 1e-6f) ct->SetRotation(glm::quatLookAtLH(glm::normalize(aim), Vec3(0, 1, 0)));
}

TF_REGISTER_COMPONENT(TrackingCamera);

}  // namespace tf
