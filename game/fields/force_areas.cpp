/*
 * Pushes the bodies that a RigidbodyTriggerArea on the same object reports as inside, once per
 * physics step. The base class keeps their list through the enter and exit events, while the
 * vortex and the current supply Initialize, PrepareStep, ForceAt and GetForce. FixedUpdate calls
 * PrepareStep once and then GetForce for each body, which evaluates ForceAt at the body's position
 * and hands the result to Push. ForceAt relies on matrices stored by PrepareStep, so that order
 * must hold. When Initialize fails, _working is false and no body is pushed.
 */
#include "game/fields/force_areas.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace tf {

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

void RigidbodyForceArea::Awake() {
    _triggerArea = GetComponent<RigidbodyTriggerArea>();
    if (!_triggerArea) {
        Refuse("it needs a RigidbodyTriggerArea on the same object");
        return;
    }
    // The handlers stay attached while this component is disabled, until OnDestroy; the check in
    // BodyEnter keeps the list empty meanwhile.
    _triggerArea->BodyEnter.Add(this, &RigidbodyForceArea::BodyEnter);
    _triggerArea->BodyExit.Add(this, &RigidbodyForceArea::BodyExit);
    _working = Initialize();
}

void RigidbodyForceArea::OnEnable() {
    // Bodies that came in while this area was off are pushed from now on.
    if (RigidbodyTriggerArea* area = _triggerArea.Get())
        for (Rigidbody2D* body : area->Bodies()) BodyEnter(body);
}

// The trigger area keeps its own list, from which OnEnable fills this one again.
void RigidbodyForceArea::OnDisable() { _rigidbodys.clear(); }

void RigidbodyForceArea::OnDestroy() {
    if (RigidbodyTriggerArea* area = _triggerArea.Get()) {
        area->BodyEnter.Remove(this, &RigidbodyForceArea::BodyEnter);
        area->BodyExit.Remove(this, &RigidbodyForceArea::BodyExit);
    }
}

void RigidbodyForceArea::BodyEnter(Rigidbody2D* body) {
    if (!IsActiveAndEnabled()) return;
    // A body can come both from the event and from the loop in OnEnable; a second entry would push
    // it twice per step.
    for (auto& t : _rigidbodys)
        if (t.key == body) return;
    _rigidbodys.push_back({body, body, body->transform()});
}

void RigidbodyForceArea::BodyExit(Rigidbody2D* body) {
    // Compares the stored raw pointer, so an entry can be found even when its Ref no longer
    // resolves.
    std::erase_if(_rigidbodys, [body](const Tracked& t) { return t.key == body; });
}

void RigidbodyForceArea::FixedUpdate() {
    if (!_working || _rigidbodys.empty()) return;
    PrepareStep();
    for (size_t i = 0; i < _rigidbodys.size();) {
        Rigidbody2D* rb = _rigidbodys[i].body.Get();
        Transform* t = _rigidbodys[i].transform.Get();
        if (!rb || !t) {
            // Erasing moves the next entry into slot i, so i advances only after a push.
            _rigidbodys.erase(_rigidbodys.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        GetForce(rb, t);
        ++i;
    }
}

void RigidbodyForceArea::Push(Rigidbody2D* rb, Vec2 f, float multiplier) const {
    // With f (10, 0), Power 2, multiplier 1 and a step of 0.02, the force passed on is (0.4, 0).
    const Vec2 force = f * (Power * multiplier * Time::FixedDeltaTime());
    // A NaN or infinite result is dropped here, before it can reach the body's motion.
    if (!Finite(force) || (force.x == 0 && force.y == 0)) return;
    rb->AddForce(force);
}

void RigidbodyForceArea::Refuse(const std::string& why) const {
    Log::Warning(std::string(Type() ? Type()->name : "force area") + " on " + gameObject()->name() +
                 " does nothing: " + why);
}

// ---- vortex ----

bool RigidbodyCircleMoveArea::Initialize() {
    _collider = GetComponent<CircleCollider2D>();
    if (!_collider) {
        Refuse("it needs a circle collider on the same object");
        return false;
    }
    _colliderTransform = _collider->transform();
    const float radius = _collider->radius();
    _maxDistance = radius * MaxRadius;
    _minDistance = radius * MinRadius;
    _difDistance = std::abs(_maxDistance - _minDistance);
    // Written as !(radius > 0) so that a NaN radius is refused too; radius <= 0 would let it
    // through.
    if (!(radius > 0) || !std::isfinite(_maxDistance) || !std::isfinite(_minDistance)) {
        Refuse("its circle has no usable radius");
        return false;
    }
    if (ForceByRadius.length() == 0) {
        Refuse("ForceByRadius has no keys");
        return false;
    }
    return true;
}

void RigidbodyCircleMoveArea::PrepareStep() {
    if (Transform* t = _colliderTransform.Get()) {
        _toWorld = t->localToWorldMatrix();
        _toLocal = glm::inverse(_toWorld);
    }
}

Vec2 RigidbodyCircleMoveArea::ForceAt(Vec2 worldPoint) const {
    // Measured in the collider's local units, as the two distances are, so the object's scale is
    // already accounted for. Subtracting the offset makes the circle's centre the origin.
    const Vec3 p = Vec3(_toLocal * Vec4(worldPoint, 0, 1)) - Vec3(_collider ? _collider->offset() : Vec2(0), 0);
    const float m = glm::length(p);
    // The negated range test also rejects NaN, and m <= 0 is shut out because p is divided by m
    // next.
    if (!(m >= _minDistance && m <= _maxDistance) || m <= 0) return {0, 0};
    const Vec3 n = p / m;
    const Vec3 along = glm::cross(n, _forward);
    // The turn is worked out where the area is drawn and carried into the world with its
    // placement, so a rotated or mirrored vortex turns the way it looks.
    const Vec3 worldAlong = Vec3(_toWorld * Vec4(along, 0));
    const float l = glm::length(Vec2(worldAlong));
    if (!(l > 0)) return {0, 0};
    // With radius 5, MinRadius 0.2 and MaxRadius 1 the ring runs from 1 to 5, so a body at
    // distance 3 reads the curve at (3 - 1) / 4 = 0.5. A ring of no width reads it at 0.
    const float t = _difDistance > 0 ? (m - _minDistance) / _difDistance : 0.0f;
    // Dividing by l keeps only the direction, so the strength comes from the curve and not from
    // the object's scale.
    return Vec2(worldAlong) / l * ForceByRadius.Evaluate(t);
}

void RigidbodyCircleMoveArea::GetForce(Rigidbody2D* rb, Transform* t) {
    const Vec3 p = t->position();
    Push(rb, ForceAt(Vec2(p.x, p.y)), ForceMultiplier);
}

// ---- current ----

bool RigidbodyDirectoryMoveArea::Initialize() {
    _collider = GetComponent<BoxCollider2D>();
    if (!_collider) {
        Refuse("it needs a box collider on the same object");
        return false;
    }
    _colliderTransform = _collider->transform();
    const Vec2 size = _collider->size();
    // Half the width but the full length: a 4 by 10 box gives (2, 10). With the epicentre at (0,
    // -5), the local point (1, 0) then reads both curves at 0.5.
    _colliderSize = {size.x * 0.5f, size.y * 1.0f};
    if (!(_colliderSize.x > 0) || !(_colliderSize.y > 0)) {
        Refuse("its box has no width or no length");
        return false;
    }
    if (ForceByLength.length() == 0 || ForceByWidth.length() == 0) {
        Refuse("ForceByLength or ForceByWidth has no keys");
        return false;
    }
    // The collider sits on this object, so the area's own space is the collider's.
    _colliderEpicenterPosition = EpicenterLocalPosition;
    const float l = glm::length(ForceDirection);
    if (!(l > 0) || !std::isfinite(l)) {
        Refuse("ForceDirection is zero");
        return false;
    }
    const Vec3 world = transform()->TransformDirection(ForceDirection / l);
    // A direction that comes out as zero stays zero, since normalizing it would give NaN.
    _forceDirection = glm::length(world) > 0 ? glm::normalize(world) : Vec3(0);
    return true;
}

void RigidbodyDirectoryMoveArea::PrepareStep() {
    if (Transform* t = _colliderTransform.Get()) _toLocal = t->worldToLocalMatrix();
}

Vec2 RigidbodyDirectoryMoveArea::ForceAt(Vec2 worldPoint) const {
    const Vec3 local = Vec3(_toLocal * Vec4(worldPoint, 0, 1));
    // The absolute value makes the falloff the same on both sides of the epicentre.
    const float along = std::abs(local.y - _colliderEpicenterPosition.y) / _colliderSize.y;
    const float across = std::abs(local.x - _colliderEpicenterPosition.x) / _colliderSize.x;
    return Vec2(_forceDirection) * (ForceByLength.Evaluate(along) * ForceByWidth.Evaluate(across));
}

void RigidbodyDirectoryMoveArea::GetForce(Rigidbody2D* rb, Transform* t) {
    const Vec3 p = t->position();
    Push(rb, ForceAt(Vec2(p.x, p.y)), ForceMultiplier);
}

TF_REGISTER_COMPONENT(RigidbodyCircleMoveArea);
TF_REGISTER_COMPONENT(RigidbodyDirectoryMoveArea);

}  // namespace tf
