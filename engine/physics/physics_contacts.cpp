// Contacts: Box2D's begin and end records turned into collision pairs and events, and the
// events (collisions and triggers) dispatched to the hooks on both sides after the step.
#include <box2d/box2d.h>

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/physics/b2_convert.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/trigger_tracker.h"

namespace tf {

using namespace physics_detail;

// ---- Box2D callbacks: record only ----

void PhysicsWorld2D::Listener::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Event e{};
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    // Copies no more points than the event's array can hold.
    const int n = std::min(contact->GetManifold()->pointCount, static_cast<int>(e.points.size()));
    e.normal = ToVec(wm.normal);
    for (int i = 0; i < n; ++i) e.points[static_cast<size_t>(i)] = {ToVec(wm.points[i]), e.normal, wm.separations[i]};
    e.pointCount = n;
    // Taken before this contact is resolved, so the relative velocity handed to hooks is that of
    // the approach.
    e.velA = ToVec(fa->GetBody()->GetLinearVelocity());
    e.velB = ToVec(fb->GetBody()->GetLinearVelocity());
    world->OnBegin(fa, fb, e);
}
void PhysicsWorld2D::Listener::EndContact(b2Contact* contact) {
    world->OnEnd(contact->GetFixtureA(), contact->GetFixtureB());
}
bool PhysicsWorld2D::Listener::ShouldCollide(b2Fixture* a, b2Fixture* b) { return world->ShouldCollide(a, b); }
void PhysicsWorld2D::Listener::SayGoodbye(b2Joint* joint) { world->ForgetJoint(joint); }

bool PhysicsWorld2D::ShouldCollide(b2Fixture* fa, b2Fixture* fb) const {
    // Triggers are tracked by the trigger tracker, never by Box2D contacts; Box2D offers a pair
    // when the shapes' broad-phase boxes come to meet, which tells the tracker what is near.
    if (fa->IsSensor() || fb->IsSensor()) {
        _tracker->NotePair(fa, fb);
        return false;
    }
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a || !b) return false;
    // Compares the layers recorded when the fixtures were built, so a layer change counts only
    // once the collider is rebuilt.
    return _settings.LayersCollide(a->_builtLayer, b->_builtLayer);
}

// ---- pairs and events ----

PhysicsWorld2D::Event PhysicsWorld2D::MakeEvent(EventKind kind, Collider2D* a, Collider2D* b) const {
    // Bodies and velocities are captured now, because by delivery a collider may have lost its
    // body. A null collider gives zero velocity and no body.
    Event e{};
    e.kind = kind;
    e.a = a;
    e.b = b;
    auto vel = [](Collider2D* c) {
        b2Body* body = c ? c->BodyHandle() : nullptr;
        return body ? ToVec(body->GetLinearVelocity()) : Vec2(0);
    };
    e.velA = vel(a);
    e.velB = vel(b);
    e.bodyA = a ? a->attachedRigidbody() : nullptr;
    e.bodyB = b ? b->attachedRigidbody() : nullptr;
    return e;
}

void PhysicsWorld2D::OnBegin(b2Fixture* fa, b2Fixture* fb, const Event& snapshot) {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    Event e = snapshot;
    // The lower instance id is always a, so a pair has one key whichever way round Box2D reports
    // it. The normal runs from a to b and has to turn with the swap, in the event and in each
    // point.
    if (b->InstanceId() < a->InstanceId()) {
        std::swap(a, b);
        std::swap(e.velA, e.velB);
        e.normal = -e.normal;
        for (int i = 0; i < e.pointCount; ++i) e.points[static_cast<size_t>(i)].normal = e.normal;
    }
    CollisionPair& pair = _pairs[{a->InstanceId(), b->InstanceId()}];
    // The count is the number of fixture contacts between the two colliders. If two fixtures
    // touch, it goes 1, 2 and back 1, 0, with one enter at the first and one exit at the last.
    if (pair.count == 0) {
        pair.a = a;
        pair.b = b;
        if (pair.suspect) {
            pair.suspect = false;  // the same touch, re-made
        } else {
            e.kind = EventKind::CollisionEnter;
            e.a = a;
            e.b = b;
            _events.push_back(std::move(e));
        }
    }
    ++pair.count;
}

void PhysicsWorld2D::OnEnd(b2Fixture* fa, b2Fixture* fb) {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    if (b->InstanceId() < a->InstanceId()) std::swap(a, b);
    auto it = _pairs.find({a->InstanceId(), b->InstanceId()});
    // A count of zero means the touch is already a suspect, so it must not be counted down again.
    if (it == _pairs.end() || it->second.count == 0) return;
    if (--it->second.count > 0) return;
    if (_retyping > 0) {
        // The pair stays in the map, so OnBegin can find it and take up the same touch without a
        // new enter.
        it->second.suspect = true;
        _suspects.push_back(it->first);
        return;
    }
    Event e = MakeEvent(EventKind::CollisionExit, a, b);
    // Velocities come from the bodies the fixtures are on, in fixture order, and are swapped below
    // if the first fixture belongs to b.
    e.velA = ToVec(fa->GetBody()->GetLinearVelocity());
    e.velB = ToVec(fb->GetBody()->GetLinearVelocity());
    if (ColliderOf(fa) != a) std::swap(e.velA, e.velB);
    _events.push_back(std::move(e));
    _pairs.erase(it);
}

void PhysicsWorld2D::FlushSuspects() {
    // A key can be listed twice or its pair may be gone. The checks skip those, along with touches
    // that were made again, so a lost touch gets one exit.
    for (const PairKey& k : _suspects) {
        auto it = _pairs.find(k);
        if (it == _pairs.end() || !it->second.suspect || it->second.count > 0) continue;
        _events.push_back(MakeEvent(EventKind::CollisionExit, it->second.a.Get(), it->second.b.Get()));
        _pairs.erase(it);
    }
    _suspects.clear();
}

void PhysicsWorld2D::EndCollisionPairs(Collider2D* c) {
    // Touches waiting to be confirmed after a re-make end now.
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.a.Raw() == c || it->second.b.Raw() == c) {
            // Pairs with a live count are erased without an event here. RemoveCollider destroys
            // the fixtures first, so OnEnd has already dealt with such touches and a count of zero
            // marks one still waiting.
            if (it->second.count == 0) {
                Event e = MakeEvent(EventKind::CollisionExit, it->second.a.Raw(), it->second.b.Raw());
                _events.push_back(std::move(e));
            }
            it = _pairs.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld2D::QueueTriggerEvent(EventKind kind, Collider2D* trigger, Collider2D* other,
                                       const Collider2D* going) {
    Event e = MakeEvent(kind, trigger, other);
    // Names the collider being switched off, if there is one; Deliver then uses a looser test for
    // the components on its side.
    e.going = going;
    _events.push_back(std::move(e));
}

// ---- dispatch ----

void PhysicsWorld2D::DispatchIfIdle() {
    // During a step the events wait, since Box2D is locked and hooks may want to change bodies.
    // During a dispatch the running loop picks them up.
    if (!_dispatching && !_stepping) Dispatch();
}

void PhysicsWorld2D::Dispatch() {
    if (_dispatching) return;
    _dispatching = true;
    // Hooks may add events (a collider disabled inside a hook reports its exits here too).
    for (size_t i = 0; i < _events.size(); ++i) {
        // Copied, because a hook can append to _events and move its storage. The index loop
        // rereads the size and so reaches those additions too.
        const Event e = _events[i];
        if (s_observer && e.a && e.b) s_observer(e.kind, *e.a.Get(), *e.b.Get());
        Deliver(e, true);
        Deliver(e, false);
    }
    _events.clear();
    _dispatching = false;
}

void PhysicsWorld2D::Deliver(const Event& e, bool toA) {
    Collider2D* self = toA ? e.a.Get() : e.b.Get();
    Collider2D* other = toA ? e.b.Get() : e.a.Get();
    if (!self || !other) return;
    const bool trigger = e.kind == EventKind::TriggerEnter || e.kind == EventKind::TriggerExit;
    const uint32_t need = trigger ? hook::Trigger : hook::Collision;
    // A collider that is switched off or destroyed still tells its own components (they are being
    // switched off with it) what it leaves.
    const bool going = e.going == self;
    auto hears = [going](const Component* c) { return going ? c->Enabled() && c->IsAlive() : c->IsActiveAndEnabled(); };

    // Targets are collected before the first call, because a hook may add or remove components.
    // The list is a reused member, which works because Dispatch never nests.
    std::vector<Ref<Component>>& targets = _deliverTargets;
    targets.clear();
    auto collect = [&](GameObject* go) {
        for (auto& c : go->components())
            if ((c->HookMask() & need) && hears(c.get())) targets.emplace_back(c.get());
    };
    collect(self->gameObject());
    Rigidbody2D* selfBody = self->attachedRigidbody();
    // If the collider has already lost its body, the one captured in the event stands in, so its
    // components still hear the exit.
    if (!selfBody) selfBody = toA ? e.bodyA.Get() : e.bodyB.Get();
    // When the body is on the collider's own object, its components are already collected and
    // would otherwise be called twice.
    if (selfBody && selfBody->gameObject() != self->gameObject()) collect(selfBody->gameObject());
    if (targets.empty()) return;

    Ref<Collider2D> otherRef(other);
    if (trigger) {
        // A collider whose body went (switched off or destroyed) names it while its exits are heard.
        Rigidbody2D* otherBody = toA ? e.bodyB.Get() : e.bodyA.Get();
        const bool lend = !other->_attached && otherBody;
        for (auto& ref : targets) {
            Component* c = ref.Get();
            Collider2D* o = otherRef.Get();
            // Checked again before each call, since an earlier hook may have destroyed or disabled
            // the target or the other collider.
            if (!c || !o || !hears(c)) continue;
            if (lend && !o->_attached) o->_leavingWith = otherBody;
            if (e.kind == EventKind::TriggerEnter) {
                c->OnTriggerEnter2D(*o);
            } else {
                c->OnTriggerExit2D(*o);
            }
            // The body is lent only for the length of one call. The collider is looked up afresh
            // because the hook may have destroyed it.
            if (Collider2D* back = otherRef.Get()) back->_leavingWith = nullptr;
        }
        return;
    }
    Collision2D& col = _deliverCollision;
    col.contacts.clear();
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
    col.transform = col.gameObject->transform();
    col.otherCollider = self;
    col.otherRigidbody = selfBody;
    // The other side's velocity minus this side's. For a ball falling at (0, -5) onto a still
    // floor, the floor gets (0, -5) and the ball gets (0, 5).
    col.relativeVelocity = toA ? e.velB - e.velA : e.velA - e.velB;
    for (int i = 0; i < e.pointCount; ++i) {
        ContactPoint2D p = e.points[static_cast<size_t>(i)];
        // Each side gets the normal that points from the other collider towards itself: the ball
        // on the floor sees (0, 1) and the floor (0, -1).
        p.normal = toA ? -e.normal : e.normal;
        col.contacts.push_back(p);
    }
    Ref<Collider2D> selfRef(self);
    for (auto& ref : targets) {
        Component* c = ref.Get();
        // The collision holds plain pointers to both colliders, so once a hook has destroyed
        // either one the remaining targets are not called.
        if (!c || !otherRef || !selfRef || !c->IsActiveAndEnabled()) continue;
        if (e.kind == EventKind::CollisionEnter) {
            c->OnCollisionEnter2D(col);
        } else {
            c->OnCollisionExit2D(col);
        }
    }
}

}  // namespace tf
