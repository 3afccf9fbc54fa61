/*
 * Runs each query in the physics world of every loaded scene that has one and joins the results
 * into one list. The form that takes an out list does the work, the form that returns a vector
 * wraps it, and a single-result form takes the front of that vector. Joined lists are sorted
 * before they are returned, so the order of scenes doesn't decide the answer. One trigger flag is
 * shared by the queries of all worlds, while gravity lives in the worlds themselves.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"

namespace tf {

namespace {
// Kept outside the worlds, so it also holds for scenes loaded after it was set.
bool g_hitTriggers = true;

// Reads the flag at query time, so a change counts from the next query on.
QueryFilter2D Filter(LayerMask mask) { return {mask, g_hitTriggers}; }

// Scenes without a physics world are skipped, so with none loaded fn never runs and a query finds
// nothing.
template <class Fn>
void ForEachWorld(Fn fn) {
    for (Scene* s : Scene::Loaded())
        if (auto* w = s->GetSystem<PhysicsWorld2D>()) fn(*w);
}

// Equal distances fall back to the instance id, which keeps the order repeatable: hits at 2.0 with
// ids 9 and 4 come out as 4, 9. A tie reads both colliders, so neither may be null.
void SortHits(std::vector<RaycastHit2D>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.collider->InstanceId() < b.collider->InstanceId();
    });
}
// Overlaps carry no distance, so the id alone sets the order.
void SortColliders(std::vector<Collider2D*>& v) {
    std::sort(v.begin(), v.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->InstanceId() < b->InstanceId(); });
}

// Each world fills the scratch list, which is added to the caller's.
std::vector<RaycastHit2D>& HitScratch() {
    // Static, so its capacity outlives the call. The ray and circle casts share it, so two of them
    // must not run at once.
    static std::vector<RaycastHit2D> hits;
    return hits;
}
std::vector<Collider2D*>& ColliderScratch() {
    static std::vector<Collider2D*> found;
    return found;
}
}  // namespace

int Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& out,
                          LayerMask mask) {
    out.clear();
    ForEachWorld([&](PhysicsWorld2D& w) {
        std::vector<RaycastHit2D>& hits = HitScratch();
        w.RaycastAll(origin, direction, distance, hits, Filter(mask));
        out.insert(out.end(), hits.begin(), hits.end());
    });
    // Sorting has to wait for the last world: hits at 1 and 4 from one and at 2 from another must
    // end up as 1, 2, 4.
    SortHits(out);
    return static_cast<int>(out.size());
}
std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    std::vector<RaycastHit2D> out;
    RaycastAll(origin, direction, distance, out, mask);
    return out;
}
RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    auto hits = RaycastAll(origin, direction, distance, mask);
    // A miss gives a default-constructed hit.
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

int Physics2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                             std::vector<RaycastHit2D>& out, LayerMask mask) {
    out.clear();
    ForEachWorld([&](PhysicsWorld2D& w) {
        std::vector<RaycastHit2D>& hits = HitScratch();
        w.CircleCastAll(origin, radius, direction, distance, hits, Filter(mask));
        out.insert(out.end(), hits.begin(), hits.end());
    });
    SortHits(out);
    return static_cast<int>(out.size());
}
std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                   LayerMask mask) {
    std::vector<RaycastHit2D> out;
    CircleCastAll(origin, radius, direction, distance, out, mask);
    return out;
}
RaycastHit2D Physics2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, LayerMask mask) {
    auto hits = CircleCastAll(origin, radius, direction, distance, mask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

int Physics2D::OverlapCircleAll(Vec2 center, float radius, std::vector<Collider2D*>& out, LayerMask mask) {
    out.clear();
    ForEachWorld([&](PhysicsWorld2D& w) {
        std::vector<Collider2D*>& found = ColliderScratch();
        w.OverlapCircleAll(center, radius, found, Filter(mask));
        out.insert(out.end(), found.begin(), found.end());
    });
    SortColliders(out);
    return static_cast<int>(out.size());
}
std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, LayerMask mask) {
    std::vector<Collider2D*> out;
    OverlapCircleAll(center, radius, out, mask);
    return out;
}
// Returns the match with the lowest instance id, which need not be the one nearest the center.
Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, LayerMask mask) {
    auto all = OverlapCircleAll(center, radius, mask);
    return all.empty() ? nullptr : all.front();
}

int Physics2D::OverlapPointAll(Vec2 point, std::vector<Collider2D*>& out, LayerMask mask) {
    out.clear();
    ForEachWorld([&](PhysicsWorld2D& w) {
        std::vector<Collider2D*>& found = ColliderScratch();
        w.OverlapPointAll(point, found, Filter(mask));
        out.insert(out.end(), found.begin(), found.end());
    });
    SortColliders(out);
    return static_cast<int>(out.size());
}
std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, LayerMask mask) {
    std::vector<Collider2D*> out;
    OverlapPointAll(point, out, mask);
    return out;
}
Collider2D* Physics2D::OverlapPoint(Vec2 point, LayerMask mask) {
    auto all = OverlapPointAll(point, mask);
    // With several colliders under the point, the lowest instance id wins, so repeated calls
    // agree.
    return all.empty() ? nullptr : all.front();
}

int Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, std::vector<Collider2D*>& out,
                             LayerMask mask) {
    out.clear();
    ForEachWorld([&](PhysicsWorld2D& w) {
        std::vector<Collider2D*>& found = ColliderScratch();
        w.OverlapBoxAll(center, size, angleDegrees, found, Filter(mask));
        out.insert(out.end(), found.begin(), found.end());
    });
    SortColliders(out);
    return static_cast<int>(out.size());
}
std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, LayerMask mask) {
    std::vector<Collider2D*> out;
    OverlapBoxAll(center, size, angleDegrees, out, mask);
    return out;
}

bool Physics2D::queriesHitTriggers() { return g_hitTriggers; }
void Physics2D::SetQueriesHitTriggers(bool hit) { g_hitTriggers = hit; }

// The first loaded scene with a physics world answers, and the walk stops there. With no world at
// all the caller gets the default of 9.81 downwards.
Vec2 Physics2D::gravity() {
    for (Scene* s : Scene::Loaded())
        if (auto* w = s->GetSystem<PhysicsWorld2D>()) return w->gravity();
    return {0, -9.81f};
}
// Writes to each world loaded at the time of the call; no copy is kept here for later ones.
void Physics2D::SetGravity(Vec2 g) {
    ForEachWorld([&](PhysicsWorld2D& w) { w.SetGravity(g); });
}

DebugDraw2D Physics2D::DebugDraw() {
    DebugDraw2D out;
    ForEachWorld([&](PhysicsWorld2D& w) {
        DebugDraw2D d = w.DebugDraw();
        out.lines.insert(out.lines.end(), d.lines.begin(), d.lines.end());
        out.circles.insert(out.circles.end(), d.circles.begin(), d.circles.end());
    });
    return out;
}

}  // namespace tf
