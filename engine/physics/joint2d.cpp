/*
 * Keeps the settings of the 2D joints and turns them into Box2D joints. OnEnable registers a joint
 * with the world, and Create builds the Box2D side from two bodies and their local anchors.
 * Settings that Box2D cannot change in place go through Rebuild, while the slider's limits and
 * motor are also passed to the live joint. Without a live joint the setters still store their
 * values, for the next Create to read.
 */
#include "engine/physics/joint2d.h"

#include <box2d/box2d.h>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/physics/b2_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace tf {

void Joint2D::Fields(FieldList<Joint2D>& f) {
    f.Add("connectedBody", &Joint2D::_connectedBody);
    f.Add("enableCollision", &Joint2D::_enableCollision);
    f.Add("anchor", &Joint2D::_anchor);
    f.Add("connectedAnchor", &Joint2D::_connectedAnchor);
    f.Add("autoConfigureConnectedAnchor", &Joint2D::_autoConfigure);
}

// A joint destroyed while registered must be taken out, or the world would keep a pointer to it.
Joint2D::~Joint2D() {
    if (_world) _world->RemoveJoint(this);
}
void Joint2D::OnEnable() {
    if (PhysicsWorld2D* w = PhysicsWorld2D::Of(gameObject())) w->AddJoint(this);
}
void Joint2D::OnDisable() {
    if (_world) _world->RemoveJoint(this);
}
// Does nothing outside a world; the setters rely on this and call it without checking.
void Joint2D::Rebuild() {
    if (_world) _world->RebuildJoint(this);
}

Rigidbody2D* Joint2D::attachedRigidbody() const { return GetComponent<Rigidbody2D>(); }

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
    // Null is allowed: a kind that needs a connected body then holds nothing, and the others act
    // against the world.
    _connectedBody = body;
    Rebuild();
}
void Joint2D::SetEnableCollision(bool enable) {
    _enableCollision = enable;
    Rebuild();
}
void Joint2D::SetAnchor(Vec2 a) {
    _anchor = a;
    Rebuild();
}
void Joint2D::SetConnectedAnchor(Vec2 a) {
    _connectedAnchor = a;
    // Automatic placement would replace the anchor just given when the joint is made, so setting
    // one by hand turns it off.
    _autoConfigure = false;
    Rebuild();
}
void Joint2D::SetAutoConfigureConnectedAnchor(bool a) {
    _autoConfigure = a;
    Rebuild();
}

// ---- fixed ----

void FixedJoint2D::Fields(FieldList<FixedJoint2D>& f) {
    f.Inherit<Joint2D>();
    f.Add("frequency", &FixedJoint2D::_frequency);
    f.Add("dampingRatio", &FixedJoint2D::_dampingRatio);
}
void FixedJoint2D::SetFrequency(float hz) {
    // Negative values become 0, the rigid hold.
    _frequency = hz < 0 ? 0 : hz;
    Rebuild();
}
void FixedJoint2D::SetDampingRatio(float r) {
    _dampingRatio = r < 0 ? 0 : r;
    Rebuild();
}

b2Joint* FixedJoint2D::Create(PhysicsWorld2D& world, b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) {
    b2WeldJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = ToB2(localA);
    def.localAnchorB = ToB2(localB);
    // The present angle between the bodies becomes the rest angle, so the joint keeps the pose
    // instead of snapping to equal angles. With a at 0.5 and b at 1.25 radians it holds 0.75.
    def.referenceAngle = b->GetAngle() - a->GetAngle();
    def.collideConnected = enableCollision();
    // Turns frequency and damping ratio into a spring fitted to the inertia of these two bodies.
    // At 0 the stiffness stays 0, which Box2D's weld joint takes as rigid. The spring softens the
    // turn; the anchor points are held firmly either way.
    if (_frequency > 0) b2AngularStiffness(def.stiffness, def.damping, _frequency, _dampingRatio, a, b);
    return world.Box2D().CreateJoint(&def);
}

// ---- slider ----

void SliderJoint2D::Fields(FieldList<SliderJoint2D>& f) {
    f.Inherit<Joint2D>();
    f.Add("angle", &SliderJoint2D::_angle);
    f.Add("useLimits", &SliderJoint2D::_useLimits);
    f.AddCustom("limits", [](SliderJoint2D& j, const Json& v, FieldContext& c) {
        JointTranslationLimits2D l;
        if (!FieldCodec<JointTranslationLimits2D>::Decode(l, v, c)) return false;
        // Loading refuses limits in the wrong order, where SetLimits swaps them. The old limits
        // stay on failure.
        if (l.min > l.max) {
            c.Error("expected min at most max");
            return false;
        }
        j._limits = l;
        return true;
    });
    f.Add("useMotor", &SliderJoint2D::_useMotor);
    f.Add("motorSpeed", &SliderJoint2D::_motorSpeed);
    f.Add("maxMotorForce", &SliderJoint2D::_maxMotorForce);
}

void SliderJoint2D::SetAngle(float degrees) {
    _angle = degrees;
    Rebuild();
}
void SliderJoint2D::SetUseLimits(bool use) {
    _useLimits = use;
    // Changed on the live joint because a rebuild would take the reference angle anew from the
    // current pose. The cast holds since Create makes nothing but prismatic joints, and a null
    // handle stays null.
    if (auto* p = static_cast<b2PrismaticJoint*>(Handle())) p->EnableLimit(use);
}
void SliderJoint2D::SetLimits(JointTranslationLimits2D limits) {
    // Box2D requires lower at most upper, so 3 and 1 are stored as 1 and 3.
    if (limits.min > limits.max) std::swap(limits.min, limits.max);
    _limits = limits;
    if (auto* p = static_cast<b2PrismaticJoint*>(Handle())) p->SetLimits(limits.min, limits.max);
}
void SliderJoint2D::SetUseMotor(bool use) {
    _useMotor = use;
    if (auto* p = static_cast<b2PrismaticJoint*>(Handle())) p->EnableMotor(use);
}
void SliderJoint2D::SetMotor(float speed, float maxForce) {
    _motorSpeed = speed;
    _maxMotorForce = maxForce;
    if (auto* p = static_cast<b2PrismaticJoint*>(Handle())) {
        p->SetMotorSpeed(speed);
        p->SetMaxMotorForce(maxForce);
    }
}

b2Joint* SliderJoint2D::Create(PhysicsWorld2D& world, b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) {
    // Box2D measures body B against body A, so the connected body (or the world) is its A.
    b2PrismaticJointDef def;
    // The anchors swap along with the bodies. Mixing the two orders would attach each anchor to
    // the wrong body.
    def.bodyA = b;
    def.bodyB = a;
    def.localAnchorA = ToB2(localB);
    def.localAnchorB = ToB2(localA);
    // The angle is in this body's frame, while Box2D wants the axis in the frame of its body A, so
    // it goes through world space. Angle 0 on a body turned by 90 degrees gives world (0,1), which
    // is also the local axis if the connected body is not turned.
    const b2Vec2 axis = a->GetWorldVector(b2Vec2(std::cos(_angle * kDeg2Rad), std::sin(_angle * kDeg2Rad)));
    def.localAxisA = b->GetLocalVector(axis);
    def.localAxisA.Normalize();
    // Box2D expects B minus A, which is this body minus the connected one after the swap.
    def.referenceAngle = a->GetAngle() - b->GetAngle();
    def.enableLimit = _useLimits;
    def.lowerTranslation = _limits.min;
    def.upperTranslation = _limits.max;
    def.enableMotor = _useMotor;
    def.motorSpeed = _motorSpeed;
    def.maxMotorForce = _maxMotorForce;
    def.collideConnected = enableCollision();
    return world.Box2D().CreateJoint(&def);
}

float SliderJoint2D::jointTranslation() const {
    // The handle is fetched after Sync, so it is the joint in place once the world has caught up.
    if (World()) World()->Sync();
    auto* p = static_cast<b2PrismaticJoint*>(Handle());
    return p ? p->GetJointTranslation() : 0.0f;
}
float SliderJoint2D::jointSpeed() const {
    auto* p = static_cast<b2PrismaticJoint*>(Handle());
    return p ? p->GetJointSpeed() : 0.0f;
}
JointLimitState2D SliderJoint2D::limitState() const {
    if (!_useLimits || !Handle()) return JointLimitState2D::Inactive;
    // Must precede the two tests below: when the limits are this close, a position between them
    // could match both, and the lower would always win.
    if (_limits.max - _limits.min < 2 * b2_linearSlop) return JointLimitState2D::EqualLimits;
    const float t = jointTranslation();
    // The slop counts a joint resting just short of its stop as being there. With limits 0 to 2
    // and a slop of 0.005, 1.998 is at the upper limit and 1 is at neither.
    if (t <= _limits.min + b2_linearSlop) return JointLimitState2D::LowerLimit;
    if (t >= _limits.max - b2_linearSlop) return JointLimitState2D::UpperLimit;
    return JointLimitState2D::Inactive;
}

TF_REGISTER_COMPONENT(FixedJoint2D);
TF_REGISTER_COMPONENT(SliderJoint2D);

}  // namespace tf
