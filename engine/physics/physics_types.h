#pragma once
// Plain records the physics layer hands to game code: contact data, query hits, debug shapes.
#include <cstdint>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace tf {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
TF_ENUM_NAMES(RigidbodyType2D, {"Dynamic", RigidbodyType2D::Dynamic}, {"Kinematic", RigidbodyType2D::Kinematic},
              {"Static", RigidbodyType2D::Static})

// Force: a continuous force over the step (mass × acceleration). Impulse: an instant change of
// momentum.
enum class ForceMode2D { Force, Impulse };

enum class JointLimitState2D { Inactive, LowerLimit, UpperLimit, EqualLimits };

struct ContactPoint2D {
    Vec2 point{0, 0};
    // Points away from the other collider, towards the collider that receives the record.
    Vec2 normal{0, 0};
    float separation = 0;
};

// Handed to collision hooks. The pointers are valid for the duration of the hook call; keep a
// Ref<> to hold on to any of them.
struct Collision2D {
    Collider2D* collider = nullptr;        // the other collider
    Rigidbody2D* rigidbody = nullptr;      // its body, null for a collider without one
    GameObject* gameObject = nullptr;      // the other body's object, or the other collider's object
    Transform* transform = nullptr;        // transform of gameObject
    Collider2D* otherCollider = nullptr;   // the receiving side's own collider
    Rigidbody2D* otherRigidbody = nullptr; // and its body
    // Linear velocity of the other body relative to the receiving one (other − own), taken
    // before the solver resolved the impact.
    Vec2 relativeVelocity{0, 0};
    std::vector<ContactPoint2D> contacts;  // empty on exit
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Transform* transform = nullptr;
    Vec2 point{0, 0};
    Vec2 normal{0, 0};
    // For circle casts: the centre of the circle when it touches.
    Vec2 centroid{0, 0};
    float distance = 0;
    float fraction = 0;
    explicit operator bool() const { return collider != nullptr; }
};

struct Bounds2D {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

// What the debug overlay draws: world-space lines and circles with colours.
struct DebugLine2D {
    Vec2 a{0, 0}, b{0, 0};
    Color color;
};
struct DebugCircle2D {
    Vec2 center{0, 0};
    float radius = 0;
    Color color;
};
struct DebugDraw2D {
    std::vector<DebugLine2D> lines;
    std::vector<DebugCircle2D> circles;
};

}  // namespace tf
