#pragma once
// Areas that push the bodies inside them every physics step: around a centre (a vortex) or along
// a direction (a current). Both sit beside a RigidbodyTriggerArea that tells them who is inside.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/fields/rigidbody_trigger_area.h"

namespace tf {

class RigidbodyForceArea : public Component {
public:
    static void Fields(FieldList<RigidbodyForceArea>& f) { f.Add("Power", &RigidbodyForceArea::Power); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    // Takes what the area needs from its object; false (with a log line) when it cannot work.
    virtual bool Initialize() = 0;
    // Adds this step's push to the body.
    virtual void GetForce(Rigidbody2D* rb, Transform* t) = 0;
    // The push per unit of Power × multiplier at a world point, before the step time.
    virtual Vec2 ForceAt(Vec2 worldPoint) const = 0;
    // Once per step before the pushes: what every body's push reads (the area's placement).
    virtual void PrepareStep() {}

    size_t TrackedCount() const { return _rigidbodys.size(); }
    bool Working() const { return _working; }

    float Power = 1;

protected:
    // Adds f × Power × multiplier × step time, unless it is nothing (a zero push would keep a
    // resting body awake) or not a number.
    void Push(Rigidbody2D* rb, Vec2 f, float multiplier) const;
    void Refuse(const std::string& why) const;

private:
    void BodyEnter(Rigidbody2D* body);
    void BodyExit(Rigidbody2D* body);

    struct Tracked {
        Ref<Rigidbody2D> body;
        Rigidbody2D* key = nullptr;
        Ref<Transform> transform;
    };
    Ref<RigidbodyTriggerArea> _triggerArea;
    std::vector<Tracked> _rigidbodys;
    bool _working = false;
};

// A vortex: pushes round the circle collider's centre, counter-clockwise as the area is drawn.
class RigidbodyCircleMoveArea : public RigidbodyForceArea {
public:
    static void Fields(FieldList<RigidbodyCircleMoveArea>& f) {
        f.Inherit<RigidbodyForceArea>();
        f.Add("ForceByRadius", &RigidbodyCircleMoveArea::ForceByRadius);
        f.Add("ForceMultiplier", &RigidbodyCircleMoveArea::ForceMultiplier);
        f.Add("MinRadius", &RigidbodyCircleMoveArea::MinRadius);
        f.Add("MaxRadius", &RigidbodyCircleMoveArea::MaxRadius);
    }

    bool Initialize() override;
    void GetForce(Rigidbody2D* rb, Transform* t) override;
    Vec2 ForceAt(Vec2 worldPoint) const override;
    void PrepareStep() override;

    AnimationCurve ForceByRadius = AnimationCurve::Linear(0, 1, 1, 0);
    float ForceMultiplier = 1;
    float MinRadius = 0;
    float MaxRadius = 1;

private:
    Ref<CircleCollider2D> _collider;
    Ref<Transform> _colliderTransform;
    Vec3 _forward{0, 0, -1};
    float _maxDistance = 0, _minDistance = 0, _difDistance = 0;
    Mat4 _toLocal{1.0f}, _toWorld{1.0f};
};

// A current: pushes along one direction, strongest at its epicentre and fading to nothing half
// the box's width to each side and the box's full length away.
class RigidbodyDirectoryMoveArea : public RigidbodyForceArea {
public:
    static void Fields(FieldList<RigidbodyDirectoryMoveArea>& f) {
        f.Inherit<RigidbodyForceArea>();
        f.Add("EpicenterLocalPosition", &RigidbodyDirectoryMoveArea::EpicenterLocalPosition);
        f.Add("ForceByLength", &RigidbodyDirectoryMoveArea::ForceByLength);
        f.Add("ForceByWidth", &RigidbodyDirectoryMoveArea::ForceByWidth);
        f.Add("ForceDirection", &RigidbodyDirectoryMoveArea::ForceDirection);
        f.Add("ForceMultiplier", &RigidbodyDirectoryMoveArea::ForceMultiplier);
    }

    bool Initialize() override;
    void GetForce(Rigidbody2D* rb, Transform* t) override;
    Vec2 ForceAt(Vec2 worldPoint) const override;
    void PrepareStep() override;

    Vec3 EpicenterLocalPosition{0, 0, 0};
    AnimationCurve ForceByLength = AnimationCurve::Linear(0, 1, 1, 0);
    AnimationCurve ForceByWidth = AnimationCurve::Linear(0, 1, 1, 0);
    Vec3 ForceDirection{0, 1, 0};
    float ForceMultiplier = 1;

private:
    Ref<BoxCollider2D> _collider;
    Vec2 _colliderSize{0, 0};
    Ref<Transform> _colliderTransform;
    Vec3 _colliderEpicenterPosition{0, 0, 0};
    Vec3 _forceDirection{0, 0, 0};
    Mat4 _toLocal{1.0f};
};

}  // namespace tf
