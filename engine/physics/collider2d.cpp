/*
 * Checks collider outlines, splits polygons into convex pieces, and carries collider settings to
 * the Box2D fixtures built from them. A setter that changes the outline, offset, trigger flag or
 * density stores the value and then goes through ShapeChanged, which asks the world for a rebuild;
 * friction and bounciness are written straight to the live fixtures. LocalShapes is how each kind
 * describes itself, in the object's local space with the offset added. OnEnable, OnDisable and the
 * destructor handle joining and leaving the world, and the queries read fixtures, contacts and
 * trigger lists as they stand at the call.
 */
#include "engine/physics/collider2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/physics/b2_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/trigger_tracker.h"

namespace tf {

// ---- outline checks ----

namespace physics2d {
namespace {
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. The unit
// square taken counter-clockwise from (0,0) adds 0 + 1 + 1 + 0 and halves that to 1.
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += Cross(p[i], p[(i + 1) % p.size()]);
    return a * 0.5f;
}
// Side of the line a-b on which c lies: 1 left, -1 right, 0 for (nearly) on it. The cross product
// grows with the square of the lengths, so the tolerance does too; a fixed one would judge small
// and large outlines differently.
int Orient(Vec2 a, Vec2 b, Vec2 c) {
    const float v = Cross(b - a, c - a);
    const float scale = std::max({glm::length(b - a), glm::length(c - a), 1e-6f});
    if (std::fabs(v) <= 1e-7f * scale * scale) return 0;
    return v > 0 ? 1 : -1;
}
// Tests the bounding box of a-b only, so the answer means something just for a p already known to
// be in line with a and b, as when Orient gave 0.
bool OnSegment(Vec2 a, Vec2 b, Vec2 p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}
// A plain crossing has the ends of each segment on different sides of the other. (0,0)-(2,0)
// against (1,-1)-(1,1) gives sides -1, 1 and 1, -1, so they meet. The zero cases after it catch
// segments in one line that overlap or touch.
bool SegmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const int o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (o1 != o2 && o3 != o4) return true;
    if (o1 == 0 && OnSegment(a, b, c)) return true;
    if (o2 == 0 && OnSegment(a, b, d)) return true;
    if (o3 == 0 && OnSegment(c, d, a)) return true;
    if (o4 == 0 && OnSegment(c, d, b)) return true;
    return false;
}
bool Finite(const std::vector<Vec2>& p) {
    for (Vec2 v : p)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    return true;
}
// Whether any two segments that do not share a point cross or touch.
bool SelfIntersects(const std::vector<Vec2>& p, bool closed) {
    const size_t n = p.size();
    // An open strip has one segment fewer than points. The list must not be empty, or n - 1 wraps
    // around; both validators check the size first.
    const size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i)
        for (size_t k = i + 1; k < segs; ++k) {
            // Neighbours share an end point and would count as touching. In a closed outline the
            // first and last segments are neighbours too.
            const bool adjacent = k == i + 1 || (closed && i == 0 && k == segs - 1);
            if (adjacent) continue;
            if (SegmentsMeet(p[i], p[(i + 1) % n], p[k], p[(k + 1) % n])) return true;
        }
    return false;
}
bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}
}  // namespace

bool ValidatePolygon(const std::vector<Vec2>& p, std::string* why) {
    if (p.size() < 3) return Fail(why, "a polygon needs at least 3 points");
    // Must come before the distance and area tests: comparisons with NaN are false, so a NaN point
    // would slip through them.
    if (!Finite(p)) return Fail(why, "a polygon point is not a finite number");
    // Compares every pair and not just neighbours, so an outline that returns to an earlier point
    // is refused as well.
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t k = i + 1; k < p.size(); ++k)
            if (glm::length(p[i] - p[k]) <= b2_linearSlop) return Fail(why, "two polygon points are (nearly) the same");
    if (SelfIntersects(p, true)) return Fail(why, "the polygon outline crosses itself");
    // In a triangle all segments are neighbours, which SelfIntersects skips, so this is the test
    // that refuses three points in one line.
    if (std::fabs(SignedArea(p)) <= 1e-5f) return Fail(why, "the polygon has no area");
    return true;
}

bool ValidateChain(const std::vector<Vec2>& p, bool closed, std::string* why) {
    if (p.size() < (closed ? 3u : 2u))
        return Fail(why, closed ? "a closed outline needs at least 3 points" : "an outline needs at least 2 points");
    if (!Finite(p)) return Fail(why, "an outline point is not a finite number");
    const size_t segs = closed ? p.size() : p.size() - 1;
    // For an open strip the modulo never wraps, because i stops one short of the last point.
    // Points further apart in the list are left to SelfIntersects, which sees their segments
    // touch.
    for (size_t i = 0; i < segs; ++i)
        if (glm::length(p[i] - p[(i + 1) % p.size()]) <= 2 * b2_linearSlop)
            return Fail(why, "two neighbouring outline points are (nearly) the same");
    if (closed && std::fabs(SignedArea(p)) <= 1e-5f) return Fail(why, "the closed outline has no area");
    if (SelfIntersects(p, closed)) return Fail(why, "the outline crosses itself");
    return true;
}

namespace {
// Expects counter-clockwise order, where a convex outline never turns right. The small negative
// tolerance lets flat corners through, which appear when merged pieces meet along a straight side.
bool IsConvexCcw(const std::vector<Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        if (Cross(b - a, c - b) < -1e-7f) return false;
    }
    return true;
}
// Joins two counter-clockwise pieces along a shared edge, or returns empty.
std::vector<Vec2> Join(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        const Vec2 p = a[i], q = a[(i + 1) % a.size()];
        for (size_t k = 0; k < b.size(); ++k) {
            // Both pieces run counter-clockwise, so a shared edge p-q in one is q-p in the other.
            // Exact comparison works because the pieces hold unchanged copies of the same input
            // points.
            if (b[k] != q || b[(k + 1) % b.size()] != p) continue;
            std::vector<Vec2> out;
            // With a = {A,B,C} and b = {A,C,D} the shared edge is C-A: this loop writes A, B, C
            // and the next one adds D. The edge's two points appear once each, so sizes m and n
            // join to m + n - 2.
            for (size_t n = 0; n < a.size(); ++n) out.push_back(a[(i + 1 + n) % a.size()]);  // q ... p
            for (size_t n = 2; n < b.size(); ++n) out.push_back(b[(k + n) % b.size()]);  // after p, before q
            return out;
        }
    }
    return {};
}
}  // namespace

std::vector<std::vector<Vec2>> ConvexPieces(const std::vector<Vec2>& input) {
    std::vector<Vec2> p = input;
    // The convexity and ear tests below read a left turn as an outward corner, so a clockwise
    // outline has to be turned round first.
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    bool convex = true;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        if (Cross(b - a, c - b) < 0) convex = false;
    }
    // A convex outline with too many points for one Box2D polygon still goes through the clipping
    // below.
    if (convex && p.size() <= b2_maxPolygonVertices) return {p};
    // Ear clipping.
    std::vector<std::vector<Vec2>> out;
    std::vector<Vec2> rest = p;
    size_t guard = 0;
    // Each pass cuts off one corner or leaves the loop, so it ends after at most size - 3 passes;
    // the guard is a second bound on top of that.
    while (rest.size() > 3 && guard < 10 * input.size() * input.size()) {
        ++guard;
        bool clipped = false;
        for (size_t i = 0; i < rest.size() && !clipped; ++i) {
            const size_t n = rest.size();
            const Vec2 a = rest[(i + n - 1) % n], b = rest[i], c = rest[(i + 1) % n];
            if (Cross(b - a, c - b) <= 0) continue;  // reflex or flat
            bool inside = false;
            for (size_t k = 0; k < n && !inside; ++k) {
                // The ear's own corners lie on its border and would count as inside.
                if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
                const Vec2 q = rest[k];
                // Left of or on all three sides means inside. A point on the border blocks the ear
                // too: for (0,0), (2,0), (0,2) the point (1,0) gives 0, 2 and 2.
                inside = Cross(b - a, q - a) >= 0 && Cross(c - b, q - b) >= 0 && Cross(a - c, q - c) >= 0;
            }
            if (inside) continue;
            out.push_back({a, b, c});
            // Only the tip b goes; a and c stay and become neighbours, so the remaining outline is
            // closed by the cut.
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) break;
    }
    if (rest.size() == 3) out.push_back(rest);
    // Fewer, larger pieces: merge neighbours while the result stays convex and small enough.
    for (bool merged = true; merged;) {
        // Erasing a piece shifts the indices, so the search starts over after each merge. Every
        // merge leaves one piece fewer, which is why this ends.
        merged = false;
        for (size_t i = 0; i < out.size() && !merged; ++i)
            for (size_t k = i + 1; k < out.size() && !merged; ++k) {
                std::vector<Vec2> joined = Join(out[i], out[k]);
                // With a limit of eight points, 5 and 5 can join to 8, while 6 and 5 would make 9
                // and stay apart.
                if (joined.empty() || joined.size() > b2_maxPolygonVertices || !IsConvexCcw(joined)) continue;
                out[i] = std::move(joined);
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(k));
                merged = true;
            }
    }
    return out;
}
}  // namespace physics2d

// ---- base ----

void Collider2D::Fields(FieldList<Collider2D>& f) {
    f.Add("offset", &Collider2D::_offset);
    f.Add("isTrigger", &Collider2D::_isTrigger);
    // Makes a decoder for one float member. The value goes through a local first, so a refused one
    // leaves the member as it was; unlike the setters, which clamp to 0, loading reports a
    // negative number as an error.
    auto nonNegative = [](float Collider2D::*member) {
        return [member](Collider2D& c, const Json& v, FieldContext& ctx) {
            float x = 0;
            if (!FieldCodec<float>::Decode(x, v, ctx)) return false;
            if (x < 0) {
                ctx.Error("expected a number of at least 0");
                return false;
            }
            c.*member = x;
            return true;
        };
    };
    f.AddCustom("density", nonNegative(&Collider2D::_density));
    f.AddCustom("friction", nonNegative(&Collider2D::_friction));
    f.AddCustom("bounciness", nonNegative(&Collider2D::_bounciness));
}

// Covers a collider destroyed while still in a world. Fixtures carry the collider's address as
// user data, which GetTouching casts back, so none may outlive it.
Collider2D::~Collider2D() {
    if (_world) _world->RemoveCollider(this);
}

// Without a world for the object nothing is registered, _world stays unset here and the setters
// just store their values.
void Collider2D::OnEnable() {
    if (PhysicsWorld2D* w = PhysicsWorld2D::Of(gameObject())) w->AddCollider(this);
}

void Collider2D::OnDisable() {
    if (_world) _world->RemoveCollider(this);
}

void Collider2D::ShapeChanged() {
    if (_world) _world->RebuildCollider(this);
}

void Collider2D::SetOffset(Vec2 offset) {
    _offset = offset;
    ShapeChanged();
}
void Collider2D::SetIsTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}
void Collider2D::SetDensity(float density) {
    // Density needs a rebuild where friction does not: Box2D works it into the body's mass, which
    // changing a fixture's density alone leaves as it was.
    _density = std::max(0.0f, density);
    ShapeChanged();
}
void Collider2D::SetFriction(float friction) {
    _friction = std::max(0.0f, friction);
    for (b2Fixture* f : _fixtures) f->SetFriction(_friction);
}
void Collider2D::SetBounciness(float bounciness) {
    _bounciness = std::max(0.0f, bounciness);
    for (b2Fixture* f : _fixtures) f->SetRestitution(_bounciness);
}

// While exits are delivered after the body went, _attached is already null and _leavingWith still
// names the body for the callbacks.
Rigidbody2D* Collider2D::attachedRigidbody() const { return _attached ? _attached : _leavingWith; }
int Collider2D::layer() const { return gameObject() ? gameObject()->layer() : 0; }

// The rigid body's Box2D body, or else the collider's own static one. Can be null, so callers have
// to check.
b2Body* Collider2D::BodyHandle() const {
    if (_attached) return _attached->Body();
    return _ownBody;
}

Bounds2D Collider2D::bounds() const {
    Bounds2D b;
    if (_fixtures.empty()) {
        b.min = b.max = Vec2(transform()->position());
        return b;
    }
    // The first box seeds the result; growing from the default bounds instead would pull their
    // starting values into it.
    bool first = true;
    for (b2Fixture* f : _fixtures) {
        const b2Transform& xf = f->GetBody()->GetTransform();
        // A chain shape has one child per segment, each with its own box, so child 0 alone would
        // cover just the first segment.
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, xf, i);
            if (first) {
                b.min = ToVec(box.lowerBound);
                b.max = ToVec(box.upperBound);
                first = false;
            } else {
                b.min = glm::min(b.min, ToVec(box.lowerBound));
                b.max = glm::max(b.max, ToVec(box.upperBound));
            }
        }
    }
    return b;
}

bool Collider2D::OverlapPoint(Vec2 p) const {
    // Box2D's edge and chain shapes have no inside and report false, so line outlines never
    // contain a point.
    for (b2Fixture* f : _fixtures)
        if (f->TestPoint(ToB2(p))) return true;
    return false;
}

std::vector<Collider2D*> Collider2D::GetTouching() const {
    std::vector<Collider2D*> out;
    // Triggers are tracked apart from contacts. A touching pair can show up as what is inside this
    // trigger or as a trigger that holds this collider, so both lists are taken.
    if (_triggerState) out = _triggerState->inside;
    out.insert(out.end(), _insideOf.begin(), _insideOf.end());
    if (b2Body* body = BodyHandle()) {
        for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
            b2Contact* ct = ce->contact;
            // Box2D keeps a contact as soon as the enlarged bounding boxes overlap; this drops the
            // pairs whose shapes do not touch yet.
            if (!ct->IsTouching()) continue;
            auto* a = reinterpret_cast<Collider2D*>(ct->GetFixtureA()->GetUserData().pointer);
            auto* b = reinterpret_cast<Collider2D*>(ct->GetFixtureB()->GetUserData().pointer);
            // The list belongs to the whole body, which other colliders may share, so contacts
            // without this collider on either side are passed over.
            if (a == this && b) out.push_back(b);
            if (b == this && a) out.push_back(a);
        }
    }
    // Sorting by id rather than address keeps the order the same between runs with equal ids, and
    // puts repeats side by side for unique. A polygon of two pieces resting on one box can have
    // two contacts but yields one entry.
    std::sort(out.begin(), out.end(), [](const Collider2D* x, const Collider2D* y) {
        return x->InstanceId() < y->InstanceId();
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    for (Collider2D* c : GetTouching())
        if (c == &other) return true;
    return false;
}

// ---- box ----

void BoxCollider2D::Fields(FieldList<BoxCollider2D>& f) {
    f.Inherit<Collider2D>();
    f.AddCustom("size", [](BoxCollider2D& b, const Json& v, FieldContext& c) {
        Vec2 s;
        if (!FieldCodec<Vec2>::Decode(s, v, c)) return false;
        // Written as a negated test so that NaN is refused along with 0 and negative sizes.
        if (!(s.x > 0) || !(s.y > 0)) {
            c.Error("expected a size above 0 in both directions");
            return false;
        }
        b._size = s;
        return true;
    });
}
void BoxCollider2D::SetSize(Vec2 size) {
    // A bad size is ignored and the old one kept, without a message; loading reports it instead.
    if (!(size.x > 0) || !(size.y > 0)) return;
    _size = size;
    ShapeChanged();
}
void BoxCollider2D::LocalShapes(std::vector<ColliderShape2D>& out) const {
    const Vec2 h = _size * 0.5f, o = offset();
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Polygon;
    // Counter-clockwise from the lower left. Size (2,1) with offset (1,0) gives (0,-0.5),
    // (2,-0.5), (2,0.5), (0,0.5).
    s.points = {o + Vec2(-h.x, -h.y), o + Vec2(h.x, -h.y), o + Vec2(h.x, h.y), o + Vec2(-h.x, h.y)};
    out.push_back(std::move(s));
}

// ---- circle ----

void CircleCollider2D::Fields(FieldList<CircleCollider2D>& f) {
    f.Inherit<Collider2D>();
    f.AddCustom("radius", [](CircleCollider2D& cc, const Json& v, FieldContext& c) {
        float r = 0;
        if (!FieldCodec<float>::Decode(r, v, c)) return false;
        if (!(r > 0)) {
            c.Error("expected a radius above 0");
            return false;
        }
        cc._radius = r;
        return true;
    });
}
void CircleCollider2D::SetRadius(float radius) {
    if (!(radius > 0)) return;
    _radius = radius;
    ShapeChanged();
}
// Read back from the built fixture, so it is 0 until a circle has been built, whatever radius()
// says.
float CircleCollider2D::worldRadius() const {
    for (b2Fixture* f : Fixtures())
        if (f->GetShape()->m_type == b2Shape::e_circle) return f->GetShape()->m_radius;
    return 0;
}
void CircleCollider2D::LocalShapes(std::vector<ColliderShape2D>& out) const {
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Circle;
    s.center = offset();
    s.radius = _radius;
    out.push_back(std::move(s));
}

// ---- polygon ----

void PolygonCollider2D::Fields(FieldList<PolygonCollider2D>& f) {
    f.Inherit<Collider2D>();
    f.AddCustom("points", [](PolygonCollider2D& p, const Json& v, FieldContext& c) {
        std::vector<Vec2> pts;
        if (!FieldCodec<std::vector<Vec2>>::Decode(pts, v, c)) return false;
        std::string why;
        if (!p.SetPoints(std::move(pts), &why)) {
            c.Error(why);
            return false;
        }
        return true;
    });
}
bool PolygonCollider2D::SetPoints(std::vector<Vec2> points, std::string* why) {
    // Checking first means a refused outline leaves both the points and the pieces alone. It also
    // protects ConvexPieces, which expects a simple polygon.
    if (!physics2d::ValidatePolygon(points, why)) return false;
    // Split before the points are moved away, and both members are set before ShapeChanged, so a
    // rebuild finds the new pieces.
    _pieces = physics2d::ConvexPieces(points);
    _points = std::move(points);
    ShapeChanged();
    return true;
}
void PolygonCollider2D::LocalShapes(std::vector<ColliderShape2D>& out) const {
    for (const auto& piece : _pieces) {
        ColliderShape2D s;
        s.kind = ColliderShape2D::Kind::Polygon;
        // The stored pieces leave the offset out, so SetOffset needs no new split.
        for (Vec2 p : piece) s.points.push_back(p + offset());
        out.push_back(std::move(s));
    }
}

// ---- edge / chain ----

void EdgeCollider2D::Fields(FieldList<EdgeCollider2D>& f) {
    f.Inherit<Collider2D>();
    // Fields arrive in name order, so "closed" is known when "points" is checked.
    f.Add("closed", &EdgeCollider2D::_closed);
    f.AddCustom("points", [](EdgeCollider2D& e, const Json& v, FieldContext& c) {
        std::vector<Vec2> pts;
        if (!FieldCodec<std::vector<Vec2>>::Decode(pts, v, c)) return false;
        std::string why;
        // The same two points pass as an open strip and fail when "closed" is set, which needs
        // three.
        if (!e.SetPoints(std::move(pts), e._closed, &why)) {
            c.Error(why);
            return false;
        }
        return true;
    });
}
bool EdgeCollider2D::SetPoints(std::vector<Vec2> points, bool closed, std::string* why) {
    if (!physics2d::ValidateChain(points, closed, why)) return false;
    _points = std::move(points);
    _closed = closed;
    ShapeChanged();
    return true;
}
void EdgeCollider2D::LocalShapes(std::vector<ColliderShape2D>& out) const {
    ColliderShape2D s;
    // A loop does not repeat its first point at the end; ValidateChain refuses one that does,
    // since the closing segment would have no length.
    s.kind = _closed ? ColliderShape2D::Kind::Loop : ColliderShape2D::Kind::Chain;
    for (Vec2 p : _points) s.points.push_back(p + offset());
    out.push_back(std::move(s));
}

TF_REGISTER_COMPONENT(BoxCollider2D);
TF_REGISTER_COMPONENT(CircleCollider2D);
TF_REGISTER_COMPONENT(PolygonCollider2D);
TF_REGISTER_COMPONENT(EdgeCollider2D);

}  // namespace tf
