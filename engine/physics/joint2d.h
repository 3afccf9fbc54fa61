#pragma once
// Joints between this object's body and a connected body.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/physics/physics_types.h"

class b2Body;
class b2Joint;

namespace tf {

class PhysicsWorld2D;
class Rigidbody2D;

class Joint2D : public Component {
public:
    static void Fields(FieldList<Joint2D>& f);

    ~Joint2D() override;
    void OnEnable() override;
    void OnDisable() override;

    Rigidbody2D* attachedRigidbody() const;
    Rigidbody2D* connectedBody() const { return _connectedBody.Get(); }
    void SetConnectedBody(Rigidbody2D* body);
    bool enableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool enable);
    // Anchor in this body's frame; connectedAnchor in the connected body's frame (in the world
    // when there is none). With autoConfigureConnectedAnchor the connected anchor is placed where
    // the anchor is when the joint is made.
    Vec2 anchor() const { return _anchor; }
    void SetAnchor(Vec2 a);
    Vec2 connectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(Vec2 a);
    bool autoConfigureConnectedAnchor() const { return _autoConfigure; }
    void SetAutoConfigureConnectedAnchor(bool a);

    // True while the joint acts in the world.
    bool IsConnected() const { return _joint != nullptr; }
    b2Joint* Handle() const { return _joint; }
    PhysicsWorld2D* World() const { return _world; }

protected:
    // The joint to the connected body (null means the world, if the kind allows it).
    virtual bool NeedsConnectedBody() const = 0;
    virtual b2Joint* Create(PhysicsWorld2D& world, b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) = 0;
    void Rebuild();

private:
    friend class PhysicsWorld2D;
    Ref<Rigidbody2D> _connectedBody;
    bool _enableCollision = false;
    Vec2 _anchor{0, 0};
    Vec2 _connectedAnchor{0, 0};
    bool _autoConfigure = true;
    PhysicsWorld2D* _world = nullptr;
    b2Joint* _joint = nullptr;
    b2Body* _builtA = nullptr;
    b2Body* _builtB = nullptr;
};

// Holds two bodies together in their current relative pose. Without a connected body it holds
// nothing.
class FixedJoint2D : public Joint2D {
public:
    static void Fields(FieldList<FixedJoint2D>& f);
    void Connect(Rigidbody2D* body) { SetConnectedBody(body); }
    void Disconnect() { SetConnectedBody(nullptr); }
    // Spring of the hold; 0 frequency is rigid.
    float frequency() const { return _frequency; }
    void SetFrequency(float hz);
    float dampingRatio() const { return _dampingRatio; }
    void SetDampingRatio(float r);

protected:
    bool NeedsConnectedBody() const override { return true; }
    b2Joint* Create(PhysicsWorld2D& world, b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) override;

private:
    float _frequency = 0;
    float _dampingRatio = 0;
};

struct JointTranslationLimits2D {
    float min = 0;
    float max = 0;
    static void Fields(FieldList<JointTranslationLimits2D>& f) {
        f.Add("min", &JointTranslationLimits2D::min);
        f.Add("max", &JointTranslationLimits2D::max);
    }
};

// Lets this body slide along one axis relative to the connected body (or the world).
class SliderJoint2D : public Joint2D {
public:
    static void Fields(FieldList<SliderJoint2D>& f);
    // Direction of the slide in degrees, in this body's frame when the joint is made.
    float angle() const { return _angle; }
    void SetAngle(float degrees);
    bool useLimits() const { return _useLimits; }
    void SetUseLimits(bool use);
    JointTranslationLimits2D limits() const { return _limits; }
    void SetLimits(JointTranslationLimits2D limits);
    bool useMotor() const { return _useMotor; }
    void SetUseMotor(bool use);
    float motorSpeed() const { return _motorSpeed; }
    float maxMotorForce() const { return _maxMotorForce; }
    void SetMotor(float speed, float maxForce);

    // Distance along the axis from where the joint was made.
    float jointTranslation() const;
    float jointSpeed() const;
    JointLimitState2D limitState() const;

protected:
    bool NeedsConnectedBody() const override { return false; }
    b2Joint* Create(PhysicsWorld2D& world, b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) override;

private:
    float _angle = 0;
    bool _useLimits = false;
    JointTranslationLimits2D _limits;
    bool _useMotor = false;
    float _motorSpeed = 0;
    float _maxMotorForce = 10000;
};

}  // namespace tf
