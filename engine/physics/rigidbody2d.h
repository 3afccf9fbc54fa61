#pragma once
// A rigid body in its scene's physics world. Colliders on this object and on children without a
// body of their own attach to it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/physics/physics_types.h"

class b2Body;

namespace tf {

class PhysicsWorld2D;

class Rigidbody2D : public Component {
public:
    static void Fields(FieldList<Rigidbody2D>& f);

    ~Rigidbody2D() override;
    void OnEnable() override;
    void OnDisable() override;

    // Body settings.
    RigidbodyType2D bodyType() const { return _bodyType; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return _bodyType == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool k) { SetBodyType(k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }
    // A body out of the simulation keeps its state but neither moves nor touches anything.
    bool simulated() const { return _simulated; }
    void SetSimulated(bool simulated);
    // With useAutoMass off (the default) the mass is exactly `mass` whatever the shapes are;
    // with it on, the mass follows the colliders' area × density.
    float mass() const;
    void SetMass(float mass);
    bool useAutoMass() const { return _useAutoMass; }
    void SetUseAutoMass(bool automatic);
    float inertia() const;
    float drag() const { return _drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    float gravityScale() const { return _gravityScale; }
    void SetGravityScale(float scale);
    bool freezeRotation() const { return _freezeRotation; }
    void SetFreezeRotation(bool freeze);

    // State.
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    // Degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    Vec2 position() const;
    void SetPosition(Vec2 p);
    // Accumulated angle in degrees: turning twice round reads 720.
    float rotation() const;
    void SetRotation(float degrees);
    Vec2 worldCenterOfMass() const;
    Vec2 centerOfMass() const;  // in the body's own frame

    // Kinematic bodies are never reported asleep.
    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void WakeUp();
    void Sleep();

    // Forces. World frame unless "Relative" (the body's own frame).
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddRelativeForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    Vec2 GetPoint(Vec2 worldPoint) const;          // world → body frame
    Vec2 GetRelativePoint(Vec2 localPoint) const;  // body frame → world
    Vec2 GetRelativeVector(Vec2 localVector) const;
    Vec2 GetPointVelocity(Vec2 worldPoint) const;

    // Moves reached over the next physics step (kinematic bodies get the velocity for it).
    void MovePosition(Vec2 p);
    void MoveRotation(float degrees);

    std::vector<Collider2D*> GetAttachedColliders() const;
    int attachedColliderCount() const { return static_cast<int>(GetAttachedColliders().size()); }

    // Internal.
    b2Body* Body() const { return _body; }
    PhysicsWorld2D* World() const { return _world; }

private:
    friend class PhysicsWorld2D;
    void Apply();      // pushes settings to the body
    void ApplyMass();  // keeps an explicit mass after shape changes
    void Touched() { _sleepTimer = 0; }
    // A number that is not finite never reaches Box2D: the call is refused with one warning.
    bool Refuse(const char* what);

    // What every step reads first (one cache line), the settings after.
    b2Body* _body = nullptr;
    PhysicsWorld2D* _world = nullptr;
    RigidbodyType2D _bodyType = RigidbodyType2D::Dynamic;
    float _sleepTimer = 0;
    bool _hasMoveTarget = false, _hasMoveRotation = false;
    bool _sleepMark = false;  // scratch for the sleep pass
    bool _moved = false;      // listed with the world as moved by code
    bool _nested = false;     // sits under another body (simulates on its own all the same)
    bool _warnedBadValue = false;
    bool _simulated = true;
    float _mass = 1;
    bool _useAutoMass = false;
    float _drag = 0;
    float _angularDrag = 0.05f;
    float _gravityScale = 1;
    bool _freezeRotation = false;
    Vec2 _initialVelocity{0, 0};
    float _initialAngularVelocity = 0;
    Vec2 _moveTarget{0, 0};
    float _moveRotation = 0;
    Vec2 _velocityBeforeMove{0, 0};
    float _angularBeforeMove = 0;
};

}  // namespace tf
