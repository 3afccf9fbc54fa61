// Ray casts, circle casts and overlaps. Every form with a caller's list fills it instead of
// making a new one, so a component querying every step keeps one list.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/b2_convert.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace tf {

using namespace physics_detail;

namespace {
// Answers ray, circle-cast and overlap queries against the Box2D world. Each query first calls
// Sync, so moves made by code since the last step count, then gathers hits and drops colliders
// that Passes refuses. The overlaps and the circle cast take their candidates from the broad phase
// through the shared _candidates list and test exact shapes afterwards. Results hold a collider
// once, with casts sorted by fraction and overlaps by instance id. The forms that return a list
// wrap those that fill one.
bool ById(const Collider2D* a, const Collider2D* b) { return a->InstanceId() < b->InstanceId(); }

struct CollectFixtures : b2QueryCallback {
    std::vector<Collider2D*>* out;
    // Returning true keeps the query going; false would end it at the first fixture.
    bool ReportFixture(b2Fixture* f) override {
        if (Collider2D* c = ColliderOf(f)) out->push_back(c);
        return true;
    }
};
}  // namespace

// The layer tested is the one recorded at the last sync, not the object's live layer. The two can
// differ when a query runs during a step, because Sync then returns at once.
bool PhysicsWorld2D::Passes(const Collider2D* c, const QueryFilter2D& f) const {
    if (!c || !c->IsAlive() || c->_world != this) return false;
    if (c->_isTrigger && !f.hitTriggers) return false;
    return f.mask.Contains(c->_builtLayer);
}

std::vector<RaycastHit2D> PhysicsWorld2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                     QueryFilter2D filter) {
    std::vector<RaycastHit2D> hits;
    RaycastAll(origin, direction, distance, hits, filter);
    return hits;
}

// Finds the nearest hit per collider along the ray and returns how many there are. Direction needs
// no unit length: (3, 4) with distance 10 becomes (0.6, 0.8) and ends at origin + (6, 8). Box2D
// reports no hit for a circle or polygon that already contains the origin.
int PhysicsWorld2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& hits,
                               QueryFilter2D filter) {
    Sync();
    hits.clear();
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails them too. The list is already cleared, so a
    // refused ray leaves no old hits behind.
    if (!(len > 0) || !(distance > 0) || !Finite(origin)) return 0;
    distance = std::min(distance, 1e6f);
    const Vec2 dir = direction / len;
    struct Cb : b2RayCastCallback {
        const PhysicsWorld2D* w;
        QueryFilter2D f;
        std::vector<RaycastHit2D>* out;
        float distance;
        float ReportFixture(b2Fixture* fx, const b2Vec2& p, const b2Vec2& n, float fraction) override {
            Collider2D* c = ColliderOf(fx);
            // For Box2D, -1 means ignore this fixture and go on, while 1 means go on with the ray
            // at full length. Returning the fraction instead would clip the ray and lose colliders
            // farther away.
            if (!w->Passes(c, f)) return -1;
            // A collider can be reported several times, by several fixtures or chain segments and
            // in no set order, so a later report replaces the stored hit when it is nearer.
            for (RaycastHit2D& h : *out)
                if (h.collider == c) {
                    if (fraction < h.fraction) {
                        h.fraction = fraction;
                        h.point = ToVec(p);
                        h.normal = ToVec(n);
                    }
                    return 1;
                }
            RaycastHit2D h;
            h.collider = c;
            h.fraction = fraction;
            h.point = ToVec(p);
            h.normal = ToVec(n);
            out->push_back(h);
            return 1;
        }
    } cb;
    cb.w = this;
    cb.f = filter;
    cb.out = &hits;
    cb.distance = distance;
    _world->RayCast(&cb, ToB2(origin), ToB2(origin + dir * distance));
    for (RaycastHit2D& h : hits) {
        // The fraction is relative to the capped distance: 0.25 of a 10 unit ray gives 2.5.
        h.distance = h.fraction * distance;
        h.rigidbody = h.collider->attachedRigidbody();
        h.transform = h.collider->transform();
        h.centroid = h.point;
    }
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        // Equal fractions fall back to the instance id, so the order doesn't depend on how Box2D
        // walks its tree.
        return a.fraction != b.fraction ? a.fraction < b.fraction : ById(a.collider, b.collider);
    });
    return static_cast<int>(hits.size());
}

RaycastHit2D PhysicsWorld2D::Raycast(Vec2 origin, Vec2 direction, float distance, QueryFilter2D filter) {
    auto hits = RaycastAll(origin, direction, distance, filter);
    // The hits are sorted, so the front one is the nearest. A miss gives a default hit, which
    // tests false.
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

// Fills _candidates with the colliders whose broad-phase boxes meet the given box. Those boxes are
// larger than the shapes, so callers must still test exactly. The list is reused by the next query
// and must not be kept.
void PhysicsWorld2D::Candidates(const b2AABB& box) {
    _candidates.clear();
    CollectFixtures cb;
    cb.out = &_candidates;
    _world->QueryAABB(&cb, box);
    // Sorting puts repeats of a collider with several fixtures side by side, which std::unique
    // needs to remove them. It also gives overlap results their order.
    std::sort(_candidates.begin(), _candidates.end(), ById);
    _candidates.erase(std::unique(_candidates.begin(), _candidates.end()), _candidates.end());
}

namespace {

// Tests the query shape against each child of each fixture, since a chain has one child per
// segment. A chain is only its line: a shape lying wholly inside a closed outline does not overlap
// it.
bool ShapeOverlaps(const b2Shape& shape, const b2Transform& xf, const Collider2D* c) {
    for (b2Fixture* f : c->Fixtures())
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
            if (b2TestOverlap(&shape, 0, f->GetShape(), i, xf, f->GetBody()->GetTransform())) return true;
    return false;
}
}  // namespace

std::vector<Collider2D*> PhysicsWorld2D::OverlapCircleAll(Vec2 center, float radius, QueryFilter2D filter) {
    std::vector<Collider2D*> out;
    OverlapCircleAll(center, radius, out, filter);
    return out;
}

int PhysicsWorld2D::OverlapCircleAll(Vec2 center, float radius, std::vector<Collider2D*>& out, QueryFilter2D filter) {
    Sync();
    out.clear();
    if (!Finite(center) || std::isinf(radius)) return 0;
    // A zero, negative or NaN radius is treated as a point test.
    if (!(radius > 0)) return OverlapPointAll(center, out, filter);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf(ToB2(center), b2Rot(0));
    b2AABB box;
    box.lowerBound = ToB2(center - Vec2(radius));
    box.upperBound = ToB2(center + Vec2(radius));
    Candidates(box);
    for (Collider2D* c : _candidates)
        if (Passes(c, filter) && ShapeOverlaps(circle, xf, c)) out.push_back(c);
    return static_cast<int>(out.size());
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapPointAll(Vec2 point, QueryFilter2D filter) {
    std::vector<Collider2D*> out;
    OverlapPointAll(point, out, filter);
    return out;
}

int PhysicsWorld2D::OverlapPointAll(Vec2 point, std::vector<Collider2D*>& out, QueryFilter2D filter) {
    Sync();
    out.clear();
    if (!Finite(point)) return 0;
    b2AABB box;
    // The tiny box merely gives the broad phase something to search; TestPoint below decides.
    // Box2D's chain shapes contain no points, so a collider made of chains is not found here.
    box.lowerBound = ToB2(point - Vec2(1e-4f));
    box.upperBound = ToB2(point + Vec2(1e-4f));
    Candidates(box);
    for (Collider2D* c : _candidates) {
        if (!Passes(c, filter)) continue;
        for (b2Fixture* f : c->_fixtures)
            if (f->TestPoint(ToB2(point))) {
                out.push_back(c);
                // One containing fixture is enough; without the break a collider could be listed
                // twice.
                break;
            }
    }
    return static_cast<int>(out.size());
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees,
                                                       QueryFilter2D filter) {
    std::vector<Collider2D*> out;
    OverlapBoxAll(center, size, angleDegrees, out, filter);
    return out;
}

int PhysicsWorld2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, std::vector<Collider2D*>& out,
                                  QueryFilter2D filter) {
    Sync();
    out.clear();
    if (!(size.x > 0) || !(size.y > 0) || !Finite(center) || !Finite(size) || !std::isfinite(angleDegrees)) return 0;
    b2PolygonShape box;
    // SetAsBox takes half extents: a size of (4, 2) becomes 2 and 1.
    box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    b2Transform xf(ToB2(center), b2Rot(angleDegrees * kDeg2Rad));
    b2AABB aabb;
    // The upright box around the rotated one, so the broad phase misses no corner.
    box.ComputeAABB(&aabb, xf, 0);
    Candidates(aabb);
    for (Collider2D* c : _candidates)
        if (Passes(c, filter) && ShapeOverlaps(box, xf, c)) out.push_back(c);
    return static_cast<int>(out.size());
}

std::vector<RaycastHit2D> PhysicsWorld2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                        QueryFilter2D filter) {
    std::vector<RaycastHit2D> hits;
    CircleCastAll(origin, radius, direction, distance, hits, filter);
    return hits;
}

// Sweeps a circle along the direction and keeps the earliest touch per collider. Shapes touched at
// the start are found by a distance test, the others by Box2D's shape cast, which reports no hit
// for an initial overlap. With no direction or no positive distance, only the start position is
// tested.
int PhysicsWorld2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                  std::vector<RaycastHit2D>& hits, QueryFilter2D filter) {
    Sync();
    hits.clear();
    if (!Finite(origin) || !Finite(direction) || std::isinf(radius)) return 0;
    if (!(radius > 0)) return RaycastAll(origin, direction, distance, hits, filter);
    const float len = glm::length(direction);
    const Vec2 dir = len > 0 ? direction / len : Vec2(0);
    const float travel = len > 0 && distance > 0 ? std::min(distance, 1e6f) : 0.0f;
    const Vec2 end = origin + dir * travel;
    b2AABB box;
    // Covers the whole sweep: the box around both end positions, grown by the radius.
    box.lowerBound = ToB2(glm::min(origin, end) - Vec2(radius));
    box.upperBound = ToB2(glm::max(origin, end) + Vec2(radius));
    b2CircleShape circle;
    circle.m_radius = radius;
    const b2Transform start(ToB2(origin), b2Rot(0));
    Candidates(box);
    for (Collider2D* c : _candidates) {
        if (!Passes(c, filter)) continue;
        RaycastHit2D best;
        // Real fractions lie between 0 and 1, so 2 stands for no hit yet and loses to the first
        // one found.
        best.fraction = 2;
        for (b2Fixture* f : c->_fixtures) {
            const b2Transform& bx = f->GetBody()->GetTransform();
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
                b2DistanceInput di;
                di.proxyA.Set(f->GetShape(), i);
                di.proxyB.Set(&circle, 0);
                di.transformA = bx;
                di.transformB = start;
                // Distances are measured between the bare cores, a circle's core being its centre,
                // and the radii are added by hand below. That keeps pointA and pointB apart for
                // shapes that touch, so a normal can still be taken from them.
                di.useRadii = false;
                b2SimplexCache cache;
                // Box2D reads the cache as a starting guess, so it must be empty on the first
                // call.
                cache.count = 0;
                b2DistanceOutput dout;
                b2Distance(&dout, &cache, &di);
                const float rA = f->GetShape()->m_type == b2Shape::e_polygon ? b2_polygonRadius
                                 : f->GetShape()->m_type == b2Shape::e_circle ? f->GetShape()->m_radius
                                                                               : 0.0f;
                // Against a circle collider of radius 1, a cast radius of 0.5 touches up to a core
                // distance of 1.5. The normal points from the collider to the cast circle, and the
                // hit point is moved out by rA to the surface. At distance 0 there is no such
                // direction, so the reversed cast direction and the origin are used.
                if (dout.distance <= radius + rA) {
                    // Touching where it starts.
                    Vec2 n = dout.distance > 0 ? ToVec(dout.pointB - dout.pointA) / dout.distance : -dir;
                    best.fraction = 0;
                    best.point = dout.distance > 0 ? ToVec(dout.pointA) + n * rA : origin;
                    best.normal = n;
                    continue;
                }
                if (travel <= 0) continue;
                b2ShapeCastInput in;
                in.proxyA.Set(f->GetShape(), i);
                in.proxyB.Set(&circle, 0);
                in.transformA = bx;
                in.transformB = start;
                in.translationB = ToB2(dir * travel);
                b2ShapeCastOutput out;
                // Lambda is the share of the translation covered before contact, so the smallest
                // one over all fixtures and children is the first touch.
                if (b2ShapeCast(&out, &in) && out.lambda < best.fraction) {
                    best.fraction = out.lambda;
                    best.point = ToVec(out.point);
                    best.normal = ToVec(out.normal);
                }
            }
        }
        if (best.fraction > 1) continue;
        best.collider = c;
        best.rigidbody = c->attachedRigidbody();
        best.transform = c->transform();
        best.distance = best.fraction * travel;
        // The circle's centre at contact: with a travel of 10 and a fraction of 0.3 it lies 3
        // units along the direction.
        best.centroid = origin + dir * best.distance;
        hits.push_back(best);
    }
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : ById(a.collider, b.collider);
    });
    return static_cast<int>(hits.size());
}

}  // namespace tf
