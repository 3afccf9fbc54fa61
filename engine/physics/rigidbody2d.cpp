/*
 * Carries a component's settings, motion and force calls over to a Box2D body. OnEnable hands the
 * component to its scene's PhysicsWorld2D, and OnDisable or the destructor takes it out again; the
 * methods here read _world and _body but never assign them. Setters for settings store the value
 * first, so it holds without a body, and push it on when one exists. Motion getters read the live
 * body and otherwise fall back to the initial values or the transform. Angles are degrees at this
 * interface and radians inside Box2D.
 */
#include "engine/physics/rigidbody2d.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/b2_convert.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"

namespace tf {

namespace {
b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool NonNegative(float& out, const Json& v, FieldContext& c) {
    if (!FieldCodec<float>::Decode(out, v, c)) return false;
    if (out < 0) {
        c.Error("expected a number of at least 0");
        return false;
    }
    return true;
}
}  // namespace

void Rigidbody2D::Fields(FieldList<Rigidbody2D>& f) {
    f.Add("bodyType", &Rigidbody2D::_bodyType);
    f.Add("simulated", &Rigidbody2D::_simulated);
    // Decodes into a local first, so a refused mass leaves the previous one in place.
    f.AddCustom("mass", [](Rigidbody2D& rb, const Json& v, FieldContext& c) {
        float m = 0;
        if (!FieldCodec<float>::Decode(m, v, c)) return false;
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused along with zero and negatives.
        if (!(m > 0)) {
            c.Error("expected a mass above 0");
            return false;
        }
        rb._mass = m;
        return true;
    });
    f.Add("useAutoMass", &Rigidbody2D::_useAutoMass);
    f.AddCustom("drag", [](Rigidbody2D& rb, const Json& v, FieldContext& c) { return NonNegative(rb._drag, v, c); });
    f.AddCustom("angularDrag",
                [](Rigidbody2D& rb, const Json& v, FieldContext& c) { return NonNegative(rb._angularDrag, v, c); });
    f.Add("gravityScale", &Rigidbody2D::_gravityScale);
    f.Add("freezeRotation", &Rigidbody2D::_freezeRotation);
    // Fills the value velocity() reports while there is no body; it does not touch a running one.
    f.Add("velocity", &Rigidbody2D::_initialVelocity);
    f.Add("angularVelocity", &Rigidbody2D::_initialAngularVelocity);
}

Rigidbody2D::~Rigidbody2D() {
    if (_world) _world->RemoveBody(this);
}

// One flag covers every kind of bad value: after a refused velocity, a later refused force on the
// same component is silent. `what` carries its own article, as in "a velocity", because it starts
// the message's clause. The result is always true.
bool Rigidbody2D::Refuse(const char* what) {
    if (!_warnedBadValue) {
        _warnedBadValue = true;
        Log::Warning("Rigidbody2D on \"" + (gameObject() ? gameObject()->name() : std::string("?")) + "\": " + what +
                     " that is not a finite number was refused");
    }
    return true;
}

void Rigidbody2D::OnEnable() {
    if (PhysicsWorld2D* w = PhysicsWorld2D::Of(gameObject())) w->AddBody(this);
}

void Rigidbody2D::OnDisable() {
    if (_world) _world->RemoveBody(this);
}

// Pushes every stored setting to the body. The type goes first because ApplyMass works only on a
// body Box2D already holds as dynamic. ApplyMass comes after SetFixedRotation because changing
// that flag makes Box2D recompute the mass from the shapes, which would overwrite an explicit one.
void Rigidbody2D::Apply() {
    if (!_body) return;
    _world->ChangeBodyType(this, ToB2(_bodyType));
    _body->SetEnabled(_simulated);
    _body->SetLinearDamping(_drag + _world->airDrag());
    _body->SetAngularDamping(_angularDrag);
    _body->SetGravityScale(_gravityScale);
    _body->SetFixedRotation(_freezeRotation);
    ApplyMass();
    _world->NoteCodeChange();
}

void Rigidbody2D::ApplyMass() {
    if (!_body || _body->GetType() != b2_dynamicBody) return;
    if (_useAutoMass) {
        _body->ResetMassData();
        return;
    }
    // Drops any mass set earlier, so the figures read next come from the shapes alone and repeated
    // calls do not scale an already scaled inertia.
    _body->ResetMassData();
    b2MassData md;
    _body->GetMassData(&md);
    b2MassData out;
    out.mass = _mass;
    if (md.mass > 0) {
        out.center = md.center;
        // Box2D gives inertia about the body's origin, but only the part about the centre of mass
        // scales with the mass ratio. With shape mass 2, centre (1, 0) and I = 3, the central part
        // is 3 - 2 = 1; for _mass = 4 the result is 1 * 2 + 4 * 1 = 6.
        const float aboutCenter = md.I - md.mass * b2Dot(md.center, md.center);
        out.I = aboutCenter * (_mass / md.mass) + _mass * b2Dot(md.center, md.center);
    } else {
        // No shape with area: treat it as a unit square at the origin.
        out.center.SetZero();
        // A square of side 1 has inertia m * (1 + 1) / 12, so a mass of 3 gives 0.5.
        out.I = _mass / 6.0f;
    }
    _body->SetMassData(&out);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (_bodyType == type) return;
    _bodyType = type;
    if (_body) {
        _world->ChangeBodyType(this, ToB2(type));
        // Must follow the type change: it returns at once unless the body is already dynamic.
        ApplyMass();
        _sleepTimer = 0;
    }
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (_simulated == simulated) return;
    _simulated = simulated;
    if (_body) {
        _world->NoteCodeChange();
        _body->SetEnabled(simulated);
        _sleepTimer = 0;
    }
}

// Box2D gives static and kinematic bodies no mass, so for those the stored setting is returned. A
// dynamic body answers with its live mass, which under useAutoMass can differ from _mass.
float Rigidbody2D::mass() const {
    if (_body && _body->GetType() == b2_dynamicBody) return _body->GetMass();
    return _mass;
}

void Rigidbody2D::SetMass(float mass) {
    if (!std::isfinite(mass)) {
        Refuse("a mass");
        return;
    }
    // Zero and negative masses are ignored without a warning. With useAutoMass on, an accepted
    // mass is only stored, and takes effect once automatic mass is switched off.
    if (!(mass > 0) || mass == _mass) return;
    _mass = mass;
    ApplyMass();
}

void Rigidbody2D::SetUseAutoMass(bool automatic) {
    if (automatic == _useAutoMass) return;
    _useAutoMass = automatic;
    ApplyMass();
}

// Moves Box2D's inertia from the body's origin to the centre of mass; without a body it is 0.
float Rigidbody2D::inertia() const {
    if (!_body) return 0;
    b2MassData md;
    _body->GetMassData(&md);
    return md.I - md.mass * b2Dot(md.center, md.center);
}

// Areas write these every step: the same value again changes nothing and wakes nobody.
void Rigidbody2D::SetDrag(float drag) {
    if (std::isnan(drag)) {
        Refuse("a drag");
        return;
    }
    drag = drag < 0 ? 0 : drag;
    if (drag == _drag) return;
    _drag = drag;
    // Box2D holds the sum while _drag keeps only the body's own share: drag 0.5 in air of 0.1
    // damps at 0.6, and drag() still reads 0.5.
    if (_body) _body->SetLinearDamping(_drag + _world->airDrag());
}
void Rigidbody2D::SetAngularDrag(float drag) {
    if (std::isnan(drag)) {
        Refuse("an angular drag");
        return;
    }
    drag = drag < 0 ? 0 : drag;
    if (drag == _angularDrag) return;
    _angularDrag = drag;
    if (_body) _body->SetAngularDamping(_angularDrag);
}
void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        Refuse("a gravity scale");
        return;
    }
    if (scale == _gravityScale) return;
    _gravityScale = scale;
    if (_body) {
        _body->SetGravityScale(scale);
        // Box2D does not integrate sleeping bodies, so a resting one would ignore its new gravity
        // until something else woke it.
        if (_body->GetType() == b2_dynamicBody) _body->SetAwake(true);
    }
}
void Rigidbody2D::SetFreezeRotation(bool freeze) {
    if (freeze == _freezeRotation) return;
    _freezeRotation = freeze;
    if (_body) _body->SetFixedRotation(freeze);
}

Vec2 Rigidbody2D::velocity() const { return _body ? ToVec(_body->GetLinearVelocity()) : _initialVelocity; }
void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!Finite(v)) {
        Refuse("a velocity");
        return;
    }
    if (!_body) {
        _initialVelocity = v;
        return;
    }
    Touched();
    // Box2D wakes the body for a non-zero velocity only, so setting zero leaves a sleeper asleep.
    _body->SetLinearVelocity(ToB2(v));
}
float Rigidbody2D::angularVelocity() const {
    return _body ? _body->GetAngularVelocity() * kRad2Deg : _initialAngularVelocity;
}
void Rigidbody2D::SetAngularVelocity(float dps) {
    if (!std::isfinite(dps)) {
        Refuse("an angular velocity");
        return;
    }
    if (!_body) {
        _initialAngularVelocity = dps;
        return;
    }
    Touched();
    _body->SetAngularVelocity(dps * kDeg2Rad);
}

Vec2 Rigidbody2D::position() const {
    return _body ? ToVec(_body->GetPosition()) : Vec2(transform()->position());
}
// With a body, only the body is moved here and its angle is kept; without one, the transform is
// moved and keeps its z.
void Rigidbody2D::SetPosition(Vec2 p) {
    if (!Finite(p)) {
        Refuse("a position");
        return;
    }
    if (!_body) {
        transform()->SetPosition(Vec3(p, transform()->position().z));
        return;
    }
    Touched();
    _world->NoteCodeChange();
    _body->SetTransform(ToB2(p), _body->GetAngle());
    // SetTransform does not wake a body by itself, so one moved into empty air would otherwise
    // hang there asleep.
    if (_body->GetType() != b2_staticBody) _body->SetAwake(true);
}
float Rigidbody2D::rotation() const { return _body ? _body->GetAngle() * kRad2Deg : Angle2D(transform()) * kRad2Deg; }
void Rigidbody2D::SetRotation(float degrees) {
    if (!std::isfinite(degrees)) {
        Refuse("a rotation");
        return;
    }
    if (!_body) {
        transform()->SetRotation(glm::angleAxis(degrees * kDeg2Rad, Vec3(0, 0, 1)));
        return;
    }
    Touched();
    _world->NoteCodeChange();
    _body->SetTransform(_body->GetPosition(), degrees * kDeg2Rad);
    if (_body->GetType() != b2_staticBody) _body->SetAwake(true);
}
Vec2 Rigidbody2D::worldCenterOfMass() const { return _body ? ToVec(_body->GetWorldCenter()) : position(); }
Vec2 Rigidbody2D::centerOfMass() const { return _body ? ToVec(_body->GetLocalCenter()) : Vec2(0); }

// False without a body too, so IsAwake() is true for a component that is not in a world.
bool Rigidbody2D::IsSleeping() const {
    if (!_body || _body->GetType() == b2_kinematicBody) return false;
    return !_body->IsAwake();
}
void Rigidbody2D::WakeUp() {
    if (!_body || _body->GetType() == b2_kinematicBody) return;
    Touched();
    _body->SetAwake(true);
}
// Box2D clears velocities and pending forces when a body is put to sleep, so velocity() reads zero
// afterwards.
void Rigidbody2D::Sleep() {
    if (!_body || _body->GetType() == b2_kinematicBody) return;
    _body->SetAwake(false);
}

// A zero force changes nothing: it neither wakes the body nor keeps it awake.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!Finite(force)) {
        Refuse("a force");
        return;
    }
    if (!_body || _body->GetType() != b2_dynamicBody || (force.x == 0 && force.y == 0)) return;
    Touched();
    // A force acts over the next step, an impulse at once. On a mass of 2, a force of 10 over a
    // 0.02 s step adds 0.1 to the speed; an impulse of 10 adds 5.
    if (mode == ForceMode2D::Force) {
        _body->ApplyForceToCenter(ToB2(force), true);
    } else {
        _body->ApplyLinearImpulseToCenter(ToB2(force), true);
    }
}
// Only turns the vector into world axes and leaves the rest to AddForce: on a body turned 90
// degrees, (1, 0) pushes along (0, 1).
void Rigidbody2D::AddRelativeForce(Vec2 force, ForceMode2D mode) {
    if (!Finite(force)) {
        Refuse("a force");
        return;
    }
    AddForce(GetRelativeVector(force), mode);
}
// A push off the centre of mass also turns the body: (0, 10) applied 2 units to the right of it
// adds a torque of 20. The point is checked as well because it enters that product.
void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 point, ForceMode2D mode) {
    if (!Finite(force) || !Finite(point)) {
        Refuse("a force");
        return;
    }
    if (!_body || _body->GetType() != b2_dynamicBody || (force.x == 0 && force.y == 0)) return;
    Touched();
    if (mode == ForceMode2D::Force) {
        _body->ApplyForce(ToB2(force), ToB2(point), true);
    } else {
        _body->ApplyLinearImpulse(ToB2(force), ToB2(point), true);
    }
}
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!std::isfinite(torque)) {
        Refuse("a torque");
        return;
    }
    if (!_body || _body->GetType() != b2_dynamicBody || torque == 0) return;
    Touched();
    if (mode == ForceMode2D::Force) {
        _body->ApplyTorque(torque, true);
    } else {
        _body->ApplyAngularImpulse(torque, true);
    }
}

// With a body, the conversion uses just its position and angle, since a Box2D transform has no
// scale.
Vec2 Rigidbody2D::GetPoint(Vec2 p) const {
    if (_body) return ToVec(_body->GetLocalPoint(ToB2(p)));
    return Vec2(transform()->InverseTransformPoint(Vec3(p, 0)));
}
Vec2 Rigidbody2D::GetRelativePoint(Vec2 p) const {
    if (_body) return ToVec(_body->GetWorldPoint(ToB2(p)));
    return Vec2(transform()->TransformPoint(Vec3(p, 0)));
}
Vec2 Rigidbody2D::GetRelativeVector(Vec2 v) const {
    if (_body) return ToVec(_body->GetWorldVector(ToB2(v)));
    return Vec2(transform()->TransformDirection(Vec3(v, 0)));
}
// Adds the spin's share to the linear velocity: a body turning in place at 2 radians per second
// moves a point 3 units right of its centre of mass at (0, 6). Without a body it is zero, whatever
// initial velocity is stored.
Vec2 Rigidbody2D::GetPointVelocity(Vec2 p) const {
    return _body ? ToVec(_body->GetLinearVelocityFromWorldPoint(ToB2(p))) : Vec2(0);
}

// Records the target without moving anything, and works without a body. A second call before the
// target is used replaces the first. The separate flag is needed because every finite point, the
// origin included, is a valid target.
void Rigidbody2D::MovePosition(Vec2 p) {
    if (!Finite(p)) {
        Refuse("a move target");
        return;
    }
    _hasMoveTarget = true;
    _moveTarget = p;
    Touched();
}
void Rigidbody2D::MoveRotation(float degrees) {
    if (!std::isfinite(degrees)) {
        Refuse("a move rotation");
        return;
    }
    _hasMoveRotation = true;
    _moveRotation = degrees;
    Touched();
}

std::vector<Collider2D*> Rigidbody2D::GetAttachedColliders() const {
    std::vector<Collider2D*> out;
    if (!_world) return out;
    // The search also reaches children whose colliders belong to a nearer body, hence the check on
    // attachedRigidbody(). The list is built anew on each call, and attachedColliderCount() pays
    // for it too.
    for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>())
        if (c->attachedRigidbody() == this) out.push_back(c);
    return out;
}

TF_REGISTER_COMPONENT(Rigidbody2D);

}  // namespace tf
