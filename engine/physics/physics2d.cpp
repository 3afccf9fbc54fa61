#include "engine/physics/physics2d.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"

namespace tf {

namespace {
bool g_hitTriggers = true;

QueryFilter2D Filter(LayerMask mask) { return {mask, g_hitTriggers}; }

template <class Fn>
void ForEachWorld(Fn fn) {
    for (Scene* s : Scene::Loaded())
        if (auto* w = s->GetSystem<PhysicsWorld2D>()) fn(*w);
}

void SortHits(std::vector<RaycastHit2D>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.collider->InstanceId() < b.collider->InstanceId();
    });
}
void SortColliders(std::vector<Collider2D*>& v) {
    std::sort(v.begin(), v.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->InstanceId() < b->InstanceId(); });
}
}  // namespace

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    std::vector<RaycastHit2D> out;
    ForEachWorld([&](PhysicsWorld2D& w) {
        auto hits = w.RaycastAll(origin, direction, distance, Filter(mask));
        out.insert(out.end(), hits.begin(), hits.end());
    });
    SortHits(out);
    return out;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    auto hits = RaycastAll(origin, direction, distance, mask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                   LayerMask mask) {
    std::vector<RaycastHit2D> out;
    ForEachWorld([&](PhysicsWorld2D& w) {
        auto hits = w.CircleCastAll(origin, radius, direction, distance, Filter(mask));
        out.insert(out.end(), hits.begin(), hits.end());
    });
    SortHits(out);
    return out;
}

RaycastHit2D Physics2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, LayerMask mask) {
    auto hits = CircleCastAll(origin, radius, direction, distance, mask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, LayerMask mask) {
    std::vector<Collider2D*> out;
    ForEachWorld([&](PhysicsWorld2D& w) {
        auto found = w.OverlapCircleAll(center, radius, Filter(mask));
        out.insert(out.end(), found.begin(), found.end());
    });
    SortColliders(out);
    return out;
}
Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, LayerMask mask) {
    auto all = OverlapCircleAll(center, radius, mask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, LayerMask mask) {
    std::vector<Collider2D*> out;
    ForEachWorld([&](PhysicsWorld2D& w) {
        auto found = w.OverlapPointAll(point, Filter(mask));
        out.insert(out.end(), found.begin(), found.end());
    });
    SortColliders(out);
    return out;
}
Collider2D* Physics2D::OverlapPoint(Vec2 point, LayerMask mask) {
    auto all = OverlapPointAll(point, mask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, LayerMask mask) {
    std::vector<Collider2D*> out;
    ForEachWorld([&](PhysicsWorld2D& w) {
        auto found = w.OverlapBoxAll(center, size, angleDegrees, Filter(mask));
        out.insert(out.end(), found.begin(), found.end());
    });
    SortColliders(out);
    return out;
}

bool Physics2D::queriesHitTriggers() { return g_hitTriggers; }
void Physics2D::SetQueriesHitTriggers(bool hit) { g_hitTriggers = hit; }

Vec2 Physics2D::gravity() {
    for (Scene* s : Scene::Loaded())
        if (auto* w = s->GetSystem<PhysicsWorld2D>()) return w->gravity();
    return {0, -9.81f};
}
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
