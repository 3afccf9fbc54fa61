// Bodies, the shapes built from colliders, and joints: made, rebuilt and taken down as the
// components come and go.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/physics/b2_convert.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/trigger_tracker.h"

namespace tf {

using namespace physics_detail;

// ---- bodies ----

void PhysicsWorld2D::AddBody(Rigidbody2D* rb) {
    // A second add to the same world does nothing, so callers needn't check first.
    if (rb->_world == this) return;
    EnsureSettings();
    Transform* t = rb->transform();
    b2BodyDef def;
    def.position = ToB2(Vec2(t->position()));
    def.angle = Angle2D(t);
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    def.type = b2_dynamicBody;
    // Box2D asserts on a body definition that isn't finite, so a NaN or infinite placement becomes
    // the origin with no rotation before the body is made.
    if (!Finite(ToVec(def.position)) || !std::isfinite(def.angle)) {
        rb->Refuse("a transform placement");
        def.position.SetZero();
        def.angle = 0;
    }
    if (!Finite(rb->_initialVelocity) || !std::isfinite(rb->_initialAngularVelocity)) {
        rb->Refuse("a starting velocity");
        rb->_initialVelocity = Vec2(0);
        rb->_initialAngularVelocity = 0;
    }
    NoteCodeChange();
    rb->_body = _world->CreateBody(&def);
    rb->_world = this;
    t->MarkCarriesPhysics();
    rb->_moved = false;
    rb->_sleepTimer = 0;
    _bodies.push_back(rb);
    rb->Apply();
    // The starting angular velocity is in degrees per second and Box2D wants radians, so 180 goes
    // in as about 3.14.
    rb->_body->SetLinearVelocity(ToB2(rb->_initialVelocity));
    rb->_body->SetAngularVelocity(rb->_initialAngularVelocity * kDeg2Rad);
    // Colliders below this object may now belong to it, and bodies below now sit under a body.
    for (Collider2D* c : _colliders)
        if (c->transform()->IsChildOf(t)) _pendingAttach.emplace_back(c);
    // Nesting is marked in both directions: this body may lie under another, and others may lie
    // under it. _hasNested is the world-wide summary that lets RemoveBody skip its recount when no
    // body is nested.
    rb->_nested = UnderBody(rb);
    _hasNested = _hasNested || rb->_nested;
    for (Rigidbody2D* other : _bodies)
        if (other != rb && other->transform()->IsChildOf(t)) other->_nested = _hasNested = true;
    Sync();
}

void PhysicsWorld2D::RemoveBody(Rigidbody2D* rb) {
    if (rb->_world != this) return;
    b2Body* b = rb->_body;
    // Saves the current motion in the starting values before the body is destroyed. AddBody reads
    // them back, so a body taken out and put in again carries on at the speed it had.
    rb->_initialVelocity = ToVec(b->GetLinearVelocity());
    rb->_initialAngularVelocity = b->GetAngularVelocity() * kRad2Deg;
    NoteCodeChange();
    // Its shapes leave the triggers they are in while they still belong to it, so the exits
    // name the body that went.
    for (Collider2D* c : _colliders)
        if (c->_attached == rb) _tracker->Leave(c);
    // Fixtures are destroyed while _attached still names this body. Only then is the link cut and
    // the collider queued, so that it can find another body above it or get a static one of its
    // own.
    for (Collider2D* c : _colliders) {
        if (c->_attached != rb) continue;
        DestroyFixtures(c);
        c->_attached = nullptr;
        _pendingAttach.emplace_back(c);
    }
    _world->DestroyBody(b);  // its joints go too (ForgetJoint)
    rb->_body = nullptr;
    rb->_world = nullptr;
    // The moved list holds plain pointers, so an entry left behind would dangle.
    if (rb->_moved) EraseValue(_movedBodies, rb);
    rb->_moved = false;
    EraseValue(_bodies, rb);
    // Recounted from scratch, because a body can have more than one above it: with A over B over
    // C, taking out B still leaves C under A.
    if (_hasNested) {
        _hasNested = false;
        for (Rigidbody2D* other : _bodies) {
            other->_nested = UnderBody(other);
            _hasNested = _hasNested || other->_nested;
        }
    }
    DispatchIfIdle();
}

void PhysicsWorld2D::ChangeBodyType(Rigidbody2D* rb, int type) {
    if (!rb->_body || rb->_body->GetType() == static_cast<b2BodyType>(type)) return;
    NoteCodeChange();
    // Box2D drops a body's contacts when its type changes. With _retyping raised, OnEnd marks
    // those touches as suspect instead of reporting exits, and OnBegin clears the mark if the
    // touch is made again.
    ++_retyping;
    rb->_body->SetType(static_cast<b2BodyType>(type));
    --_retyping;
}

// ---- colliders ----

void PhysicsWorld2D::AddCollider(Collider2D* c) {
    if (c->_world == this) return;
    EnsureSettings();
    c->_world = this;
    c->transform()->MarkCarriesPhysics();
    c->_builtLayer = c->gameObject()->layer();
    _colliders.push_back(c);
    // Triggers are registered with the tracker before Attach builds the first fixtures.
    if (c->_isTrigger) _tracker->Add(c);
    Attach(c);
}

void PhysicsWorld2D::RemoveCollider(Collider2D* c) {
    if (c->_world != this) return;
    // Leaves the attach queue first, so a collider that has gone is not attached again later.
    _pendingAttach.erase(std::remove_if(_pendingAttach.begin(), _pendingAttach.end(),
                                        [c](const Ref<Collider2D>& r) { return r.Raw() == c; }),
                         _pendingAttach.end());
    // This order matters. Destroying the fixtures ends live contacts through OnEnd, the tracker
    // then gives up its overlaps, and EndCollisionPairs closes the touches still waiting for
    // confirmation. The links to body and world are cleared last, after any exits that can be sent
    // now have been sent.
    DestroyFixtures(c);
    if (c->_ownBody) {
        _world->DestroyBody(c->_ownBody);
        c->_ownBody = nullptr;
    }
    _tracker->Leave(c, true);
    _tracker->Remove(c);
    EndCollisionPairs(c);
    EraseValue(_colliders, c);
    if (c->_moved) EraseValue(_movedColliders, c);
    c->_moved = false;
    DispatchIfIdle();
    c->_attached = nullptr;
    c->_world = nullptr;
}

// Walks up from the collider's own object, so the nearest body wins. Bodies that are not in this
// world are passed over and the search goes on above them.
Rigidbody2D* PhysicsWorld2D::FindBodyFor(const Collider2D* c) const {
    for (const Transform* t = c->transform(); t; t = t->parent())
        for (auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->_world == this && rb->_body) return rb;
    return nullptr;
}

void PhysicsWorld2D::Attach(Collider2D* c) {
    Rigidbody2D* rb = FindBodyFor(c);
    // Fresh means nothing has been built yet, or RemoveBody took it all down. It must be told
    // apart from a collider on its own static body, since in both cases rb and _attached are null.
    const bool fresh = c->_fixtures.empty() && !c->_ownBody && !c->_attached;
    if (!fresh && rb == c->_attached && (rb || c->_ownBody)) return;
    ++_retyping;  // touches that survive the move are not reported again
    // Fixtures go before their body: destroying a b2Body frees its fixtures, and the pointers in
    // _fixtures would then dangle. _attached still names the old body here, so that body gets its
    // mass updated.
    DestroyFixtures(c);
    if (rb && c->_ownBody) {
        _world->DestroyBody(c->_ownBody);
        c->_ownBody = nullptr;
    }
    --_retyping;
    c->_attached = rb;
    // A collider with no Rigidbody2D above it gets a private static body at its own position and
    // angle.
    if (!rb && !c->_ownBody) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(Vec2(c->transform()->position()));
        def.angle = Angle2D(c->transform());
        c->_ownBody = _world->CreateBody(&def);
    }
    BuildFixtures(c);
}

void PhysicsWorld2D::DestroyFixtures(Collider2D* c) {
    NoteCodeChange();
    if (c->_fixtures.empty()) return;
    // The fixtures of one collider all sit on one body, so the first one tells which.
    b2Body* body = c->_fixtures.front()->GetBody();
    for (b2Fixture* f : c->_fixtures) body->DestroyFixture(f);
    c->_fixtures.clear();
    // Losing shapes changes the body's mass, so it is applied again. The check skips this when the
    // fixtures sat on the collider's own static body.
    if (c->_attached && c->_attached->_body == body) c->_attached->ApplyMass();
}

void PhysicsWorld2D::RebuildCollider(Collider2D* c) {
    if (c->_world != this) return;
    if (c->_isTrigger != (c->_triggerState != nullptr)) {
        // Becoming or ceasing to be a trigger ends what it touched.
        _tracker->Leave(c);
        // Here _retyping is left alone, unlike in the plain rebuild below, so a solid collider
        // that turns into a trigger reports its collision exits at once.
        DestroyFixtures(c);
        if (c->_isTrigger) {
            _tracker->Add(c);
        } else {
            _tracker->Remove(c);
        }
        BuildFixtures(c);
        DispatchIfIdle();
        return;
    }
    // Only the teardown is covered. Touches lost here become suspects and stay quiet if the new
    // fixtures touch the same colliders again.
    ++_retyping;
    DestroyFixtures(c);
    --_retyping;
    BuildFixtures(c);
}

void PhysicsWorld2D::BuildFixtures(Collider2D* c) {
    NoteCodeChange();
    b2Body* body = c->_attached ? c->_attached->_body : c->_ownBody;
    if (!body) return;
    Transform* frame = c->_attached ? c->_attached->transform() : c->transform();
    Transform* t = c->transform();
    // Takes points from the collider's space to the body's. With no rotation or scale, a collider
    // at (12, 0) under a body at (10, 0) has its local origin mapped to (2, 0).
    const Mat4 rel = glm::inverse(Frame2D(frame)) * t->localToWorldMatrix();
    c->_builtRelative = rel;
    c->_builtLayer = c->gameObject()->layer();

    // The world's own list, kept from build to build: a pooled body coming back costs no allocation.
    std::vector<ColliderShape2D>& shapes = _shapeScratch;
    shapes.clear();
    c->LocalShapes(shapes);
    auto map = [&](Vec2 p) { return Vec2(rel * Vec4(p.x, p.y, 0, 1)); };
    // The column lengths of the matrix are the scale along each axis.
    const float sx = glm::length(Vec3(rel[0])), sy = glm::length(Vec3(rel[1]));

    b2FixtureDef fd;
    fd.density = c->_density;
    fd.friction = c->_friction;
    fd.restitution = c->_bounciness;
    fd.isSensor = c->_isTrigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
    bool degenerate = false;
    for (const ColliderShape2D& s : shapes) {
        switch (s.kind) {
            case ColliderShape2D::Kind::Circle: {
                // A Box2D circle can't be stretched, so the larger scale counts: radius 0.5 at
                // scale 2 by 3 becomes 1.5. The negated test below also rejects a NaN radius.
                const float r = s.radius * std::max(sx, sy);
                if (!(r > b2_linearSlop)) {
                    degenerate = true;
                    break;
                }
                b2CircleShape circle;
                circle.m_p = ToB2(map(s.center));
                circle.m_radius = r;
                fd.shape = &circle;
                c->_fixtures.push_back(body->CreateFixture(&fd));
                break;
            }
            case ColliderShape2D::Kind::Polygon: {
                std::vector<Vec2> pts;
                for (Vec2 p : s.points) pts.push_back(map(p));
                // Checked after mapping, because a scale near zero can flatten a polygon that was
                // sound in local space. The count test also protects the fixed array below. The
                // break leaves only the switch, so the remaining shapes are still built.
                if (!physics2d::ValidatePolygon(pts, nullptr) || pts.size() > b2_maxPolygonVertices) {
                    degenerate = true;
                    break;
                }
                b2Vec2 v[b2_maxPolygonVertices];
                for (size_t i = 0; i < pts.size(); ++i) v[i] = ToB2(pts[i]);
                b2PolygonShape poly;
                poly.Set(v, static_cast<int32>(pts.size()));
                fd.shape = &poly;
                // CreateFixture clones the shape, so a local one will do.
                c->_fixtures.push_back(body->CreateFixture(&fd));
                break;
            }
            case ColliderShape2D::Kind::Chain:
            case ColliderShape2D::Kind::Loop: {
                const bool loop = s.kind == ColliderShape2D::Kind::Loop;
                std::vector<Vec2> pts;
                for (Vec2 p : s.points) pts.push_back(map(p));
                if (!physics2d::ValidateChain(pts, loop, nullptr)) {
                    degenerate = true;
                    break;
                }
                // Box2D chains collide on one side only; a reversed copy makes the outline solid
                // from both.
                for (int pass = 0; pass < 2; ++pass) {
                    std::vector<b2Vec2> v;
                    for (Vec2 p : pts) v.push_back(ToB2(p));
                    if (pass == 1) std::reverse(v.begin(), v.end());
                    b2ChainShape chain;
                    const int32 n = static_cast<int32>(v.size());
                    if (loop) {
                        chain.CreateLoop(v.data(), n);
                    } else {
                        // The neighbours beyond the ends continue the end segments in a straight
                        // line. A chain from (0, 0) to (1, 0) gets (-1, 0) before it and (2, 0)
                        // after it. This reads v[1] and v[n - 2], so at least two points are
                        // needed.
                        const b2Vec2 prev = v[0] + (v[0] - v[1]);
                        const b2Vec2 next = v[n - 1] + (v[n - 1] - v[n - 2]);
                        chain.CreateChain(v.data(), n, prev, next);
                    }
                    fd.shape = &chain;
                    // Chains add no mass. The fixture definition is shared by the whole loop, so
                    // the density is put back for the shapes that follow.
                    fd.density = 0;
                    c->_fixtures.push_back(body->CreateFixture(&fd));
                    fd.density = c->_density;
                }
                break;
            }
        }
    }
    // The flag keeps repeated rebuilds from filling the log with the same warning.
    if (degenerate && !c->_warnedDegenerate) {
        c->_warnedDegenerate = true;
        Log::Warning("Collider on \"" + c->gameObject()->name() +
                     "\" is too small or flat at its current scale; those parts are left out");
    }
    if (c->_attached) c->_attached->ApplyMass();
}

// ---- joints ----

void PhysicsWorld2D::AddJoint(Joint2D* j) {
    if (j->_world == this) return;
    j->_world = this;
    _joints.push_back(j);
    // This may build nothing yet. The joint stays listed with a null _joint, and RebuildJoint can
    // be called again.
    RebuildJoint(j);
}

void PhysicsWorld2D::RemoveJoint(Joint2D* j) {
    if (j->_world != this) return;
    // Box2D calls SayGoodbye only for joints that go with a body, not for an explicit destroy, so
    // the fields are cleared by hand here.
    if (j->_joint) _world->DestroyJoint(j->_joint);
    j->_joint = nullptr;
    j->_builtA = j->_builtB = nullptr;
    j->_world = nullptr;
    EraseValue(_joints, j);
}

// Reached through SayGoodbye while DestroyBody takes a body's joints with it. The Joint2D stays in
// the list and only drops pointers that are about to dangle.
void PhysicsWorld2D::ForgetJoint(b2Joint* joint) {
    for (Joint2D* j : _joints)
        if (j->_joint == joint) {
            j->_joint = nullptr;
            j->_builtA = j->_builtB = nullptr;
        }
}

void PhysicsWorld2D::RebuildJoint(Joint2D* j) {
    if (j->_joint) {
        _world->DestroyJoint(j->_joint);
        j->_joint = nullptr;
    }
    // Cleared before the early returns, so a joint that can't be built holds no stale bodies.
    j->_builtA = j->_builtB = nullptr;
    Rigidbody2D* self = j->attachedRigidbody();
    if (!self || self->_world != this || !self->_body) return;
    Rigidbody2D* other = j->_connectedBody.Get();
    b2Body* b = nullptr;
    if (other) {
        // A connected body that is set but unusable leaves the joint unbuilt; it does not fall
        // back to the ground.
        if (other->_world != this || !other->_body || other == self) return;
        b = other->_body;
    } else {
        if (j->NeedsConnectedBody()) return;
        b = _ground;
    }
    b2Body* a = self->_body;
    Vec2 localB = j->_connectedAnchor;
    if (j->_autoConfigure) {
        // Carries the anchor through world space into the other body's space, so both anchors
        // start at the same point. Without rotation, anchor (1, 0) on a body at (2, 0) is (3, 0)
        // in the world, which is (-2, 0) for a body at (5, 0).
        localB = ToVec(b->GetLocalPoint(a->GetWorldPoint(ToB2(j->_anchor))));
        j->_connectedAnchor = localB;
    }
    j->_joint = j->Create(*this, a, b, j->_anchor, localB);
    j->_builtA = a;
    j->_builtB = b;
}

}  // namespace tf
