#pragma once
// Scene queries and world settings in the game's terms, over every loaded scene's world.
#include <limits>
#include <vector>

#include "engine/core/fields.h"
#include "engine/physics/physics_types.h"

namespace tf {

class Scene;

class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                LayerMask mask = LayerMask::Everything());
    // Every collider along the ray once (its nearest hit), nearest first.
    static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                                LayerMask mask = LayerMask::Everything());
    // A zero direction or distance tests the circle where it stands.
    static RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance = kInfinity,
                                   LayerMask mask = LayerMask::Everything());
    static std::vector<RaycastHit2D> CircleCastAll(Vec2 origin, float radius, Vec2 direction,
                                                   float distance = kInfinity,
                                                   LayerMask mask = LayerMask::Everything());
    static Collider2D* OverlapCircle(Vec2 center, float radius, LayerMask mask = LayerMask::Everything());
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                                     LayerMask mask = LayerMask::Everything());
    static Collider2D* OverlapPoint(Vec2 point, LayerMask mask = LayerMask::Everything());
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point, LayerMask mask = LayerMask::Everything());
    static std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees,
                                                  LayerMask mask = LayerMask::Everything());

    // The same queries into the caller's list (cleared first, its room kept); they return how many
    // they found. A component that queries every step keeps one list and allocates nothing.
    static int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& results,
                          LayerMask mask = LayerMask::Everything());
    static int CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                             std::vector<RaycastHit2D>& results, LayerMask mask = LayerMask::Everything());
    static int OverlapCircleAll(Vec2 center, float radius, std::vector<Collider2D*>& results,
                                LayerMask mask = LayerMask::Everything());
    static int OverlapPointAll(Vec2 point, std::vector<Collider2D*>& results, LayerMask mask = LayerMask::Everything());
    static int OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, std::vector<Collider2D*>& results,
                             LayerMask mask = LayerMask::Everything());

    // Whether queries report trigger colliders (on by default).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The active scene's gravity.
    static Vec2 gravity();
    static void SetGravity(Vec2 g);

    // Colliders, triggers and sleep state of every loaded world, for the debug overlay.
    static DebugDraw2D DebugDraw();
};

}  // namespace tf
