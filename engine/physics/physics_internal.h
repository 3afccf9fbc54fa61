/*
 * Links Box2D objects back to engine components through their user data, and gives the physics
 * sources a few numeric and list helpers. It also declares the listener through which Box2D
 * reports contacts, asks about filtering and announces destroyed joints.
 */
#pragma once
// Small helpers shared by the physics world's sources (not for game code).
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace tf {

class Collider2D;
class Rigidbody2D;

namespace physics_detail {

// Gives null for a fixture whose user data was never set, so callers check the result. The
// const_cast is there to reach Box2D's non-const accessor.
inline Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
inline Rigidbody2D* RigidbodyOf(const b2Body* b) {
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(b)->GetUserData().pointer);
}

template <class T>
void EraseValue(std::vector<T>& v, const T& x) {
    // Removes the first match and keeps the order of the rest; a value that is absent changes
    // nothing.
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

// Brings an angle into -pi up to but not including pi: 3pi/2 becomes 5pi/2, then pi/2 after fmod,
// and ends as -pi/2. fmod keeps the sign of its input, hence the correction for negative values.
inline float WrapPi(float a) {
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    return a - kPi;
}

inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace physics_detail

// Box2D's callbacks only record; the world dispatches after the step.
struct PhysicsWorld2D::Listener : b2ContactListener, b2ContactFilter, b2DestructionListener {
    explicit Listener(PhysicsWorld2D* w) : world(w) {}
    PhysicsWorld2D* world;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void SayGoodbye(b2Joint* joint) override;
    // Empty, but required: the base declares it pure virtual.
    void SayGoodbye(b2Fixture*) override {}
};

}  // namespace tf
