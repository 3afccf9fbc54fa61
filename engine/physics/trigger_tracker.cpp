#include "engine/physics/trigger_tracker.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/physics/b2_convert.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/shape_overlap.h"

namespace tf {

namespace {
Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
bool ById(const Collider2D* a, const Collider2D* b) { return a->InstanceId() < b->InstanceId(); }
bool BodyActive(const b2Body* b) { return b->GetType() != b2_staticBody && b->IsAwake(); }

template <class T>
void EraseValue(std::vector<T>& v, const T& x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

void SortUnique(std::vector<Collider2D*>& v) {
    std::sort(v.begin(), v.end(), ById);
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Every collider of a body.
void PushColliders(const b2Body* body, std::vector<Collider2D*>& out) {
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = ColliderOf(f)) out.push_back(c);
}

// How far apart two boxes are along the axis that separates them most (they do not overlap).
float BoxGap(const b2AABB& a, const b2AABB& b) {
    return std::max(std::max(b.lowerBound.x - a.upperBound.x, a.lowerBound.x - b.upperBound.x),
                    std::max(b.lowerBound.y - a.upperBound.y, a.lowerBound.y - b.upperBound.y));
}

// Does any part of the trigger overlap one of the collider's parts found near it? Only those
// parts can: a chain's other edges are not even near the trigger's box. With `slack`, also how far
// the parts may move (the trigger resting) before the answer could change; 0 when unknown.
bool PartsOverlap(const Collider2D* trig, const TriggerPart* first, const TriggerPart* last, float* slack = nullptr) {
    float least = b2_maxFloat;
    for (b2Fixture* fa : trig->Fixtures()) {
        const int na = fa->GetShape()->GetChildCount();
        const b2Shape* sa = fa->GetShape();
        const b2Transform& xa = fa->GetBody()->GetTransform();
        for (const TriggerPart* p = first; p != last; ++p)
            for (int i = 0; i < na; ++i) {
                const b2AABB& boxA = fa->GetAABB(i);
                const b2AABB& boxB = p->fixture->GetAABB(p->child);
                if (!b2TestOverlap(boxA, boxB)) {
                    least = std::min(least, BoxGap(boxA, boxB) - 1e-3f);  // the boxes hold the rounded shapes
                    continue;
                }
                const b2Shape* sb = p->fixture->GetShape();
                const b2Transform& xb = p->fixture->GetBody()->GetTransform();
                if (sa->GetType() == b2Shape::e_polygon && sb->GetType() == b2Shape::e_polygon) {
                    const PolygonTest t = TestPolygons(*static_cast<const b2PolygonShape*>(sa), xa,
                                                       *static_cast<const b2PolygonShape*>(sb), xb);
                    if (t.verdict == Verdict::Apart) {
                        least = std::min(least, t.slack);
                        continue;
                    }
                    if (t.verdict == Verdict::Overlap) {
                        if (slack) *slack = t.slack;
                        return true;
                    }
                }
                if (b2TestOverlap(sa, i, sb, p->child, xa, xb)) {
                    if (slack) *slack = 0;
                    return true;
                }
                least = 0;
            }
    }
    if (slack) *slack = least;
    return false;
}

// The farthest any point of the body's shapes lies from its origin (turning moves none further).
float Reach(const b2Body* b) {
    float reach = 0;
    auto at = [&](const b2Vec2& v, float radius) { reach = std::max(reach, v.Length() + radius); };
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* s = f->GetShape();
        switch (s->GetType()) {
            case b2Shape::e_polygon: {
                const auto* poly = static_cast<const b2PolygonShape*>(s);
                for (int i = 0; i < poly->m_count; ++i) at(poly->m_vertices[i], poly->m_radius);
                break;
            }
            case b2Shape::e_circle: at(static_cast<const b2CircleShape*>(s)->m_p, s->m_radius); break;
            case b2Shape::e_edge: {
                const auto* edge = static_cast<const b2EdgeShape*>(s);
                at(edge->m_vertex1, s->m_radius);
                at(edge->m_vertex2, s->m_radius);
                break;
            }
            case b2Shape::e_chain: {
                const auto* chain = static_cast<const b2ChainShape*>(s);
                for (int i = 0; i < chain->m_count; ++i) at(chain->m_vertices[i], s->m_radius);
                break;
            }
            default: return b2_maxFloat;
        }
    }
    return reach;
}

// Every part whose proxy box meets the query box, but for those that can never count: parts of
// the trigger's own body, and static parts when the trigger is static too.
struct CollectParts {
    const b2BroadPhase* broadPhase;
    const b2Body* trigBody;
    std::vector<TriggerPart>* out;
    bool QueryCallback(int32 proxyId) {
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        const b2Body* body = proxy->fixture->GetBody();
        if (body == trigBody || (body->GetType() == b2_staticBody && trigBody->GetType() == b2_staticBody)) return true;
        if (Collider2D* c = ColliderOf(proxy->fixture)) out->push_back({c, proxy->fixture, proxy->childIndex});
        return true;
    }
};

// The colliders of every moving body with a shape in the box (the tree holds widened boxes; the
// shapes' own boxes decide).
struct CollectMoving {
    const b2BroadPhase* broadPhase;
    const b2Body* trigBody;
    b2AABB box;
    std::vector<Collider2D*>* out;
    bool QueryCallback(int32 proxyId) {
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        if (!b2TestOverlap(proxy->aabb, box)) return true;
        const b2Body* body = proxy->fixture->GetBody();
        if (body == trigBody || !BodyActive(body)) return true;
        PushColliders(body, *out);
        return true;
    }
};

// The broad-phase proxy of one child of a shape (the box a shape hands out is its proxy's first
// member).
const b2FixtureProxy* ProxyOf(const b2Fixture* f, int child) {
    return reinterpret_cast<const b2FixtureProxy*>(&f->GetAABB(child));
}

// Does one of the shape's broad-phase boxes still meet the box? A body switched off has no
// proxies; switched on again, its shapes are offered anew.
bool TreeBoxMeets(const b2BroadPhase& broadPhase, const b2Fixture* f, const b2AABB& box) {
    if (!f->GetBody()->IsEnabled()) return false;
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
        if (b2TestOverlap(broadPhase.GetFatAABB(ProxyOf(f, i)->proxyId), box)) return true;
    return false;
}

// The box around every shape of a body.
b2AABB BodyBox(const b2Body* b) {
    b2AABB box = b->GetFixtureList()->GetAABB(0);
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
    return box;
}

const std::vector<Collider2D*> kNone;
}  // namespace

TriggerTracker::TriggerTracker(PhysicsWorld2D& world) : _world(world) {}

TriggerTracker::~TriggerTracker() { Clear(); }

const std::vector<Collider2D*>& TriggerTracker::Inside(const Collider2D& trigger) const {
    return trigger._triggerState ? trigger._triggerState->inside : kNone;
}

std::vector<Rigidbody2D*> TriggerTracker::BodiesInside(const Collider2D& trigger) const {
    std::vector<Rigidbody2D*> out;
    for (const Collider2D* c : Inside(trigger))
        if (Rigidbody2D* rb = c->attachedRigidbody()) out.push_back(rb);
    std::sort(out.begin(), out.end(),
              [](const Rigidbody2D* a, const Rigidbody2D* b) { return a->InstanceId() < b->InstanceId(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void TriggerTracker::Add(Collider2D* trigger) {
    if (trigger->_triggerState) return;
    auto state = std::make_unique<TriggerState>();
    state->trigger = trigger;
    trigger->_triggerState = state.get();
    _states.push_back(std::move(state));
}

void TriggerTracker::Remove(Collider2D* trigger) {
    if (!trigger->_triggerState) return;
    auto it = std::find_if(_states.begin(), _states.end(),
                           [&](const std::unique_ptr<TriggerState>& s) { return s.get() == trigger->_triggerState; });
    trigger->_triggerState = nullptr;
    if (it != _states.end()) _states.erase(it);
}

void TriggerTracker::Leave(Collider2D* c, bool going) {
    const Collider2D* leaving = going ? c : nullptr;
    if (TriggerState* s = c->_triggerState) {
        for (Collider2D* other : s->inside) {
            EraseValue(other->_insideOf, c);
            _world.QueueTriggerEvent(PhysicsWorld2D::EventKind::TriggerExit, c, other, leaving);
        }
        s->inside.clear();
    }
    for (Collider2D* trig : c->_insideOf) {
        if (trig->_triggerState) EraseValue(trig->_triggerState->inside, c);
        _world.QueueTriggerEvent(PhysicsWorld2D::EventKind::TriggerExit, trig, c);
    }
    c->_insideOf.clear();
}

void TriggerTracker::Clear() {
    for (auto& s : _states) {
        for (Collider2D* c : s->inside) c->_insideOf.clear();
        s->trigger->_insideOf.clear();
        s->trigger->_triggerState = nullptr;
    }
    _states.clear();
}

bool TriggerTracker::Counts(const Collider2D* trig, const b2Body* tb, const Collider2D* c) const {
    if (c == trig) return false;
    const b2Body* cbody = c->BodyHandle();
    if (!cbody || cbody == tb) return false;
    if (c->_isTrigger && c->InstanceId() < trig->InstanceId()) return false;  // that one owns the pair
    if (cbody->GetType() == b2_staticBody && tb->GetType() == b2_staticBody) return false;
    return _world._settings.LayersCollide(trig->_builtLayer, c->_builtLayer);
}

void TriggerTracker::NotePair(b2Fixture* a, b2Fixture* b) {
    auto note = [](b2Fixture* trig, b2Fixture* other) {
        if (!trig->IsSensor()) return;
        if (Collider2D* c = ColliderOf(trig); c && c->_triggerState) c->_triggerState->near.push_back(other);
    };
    note(a, b);
    note(b, a);
}

void TriggerTracker::TidyNear(TriggerState& s) {
    // Repeats and shapes whose boxes went apart are dropped, and so are resting static shapes:
    // only code moves those, and then every trigger looks at all again.
    if (s.nearTidy < s.near.size()) {
        std::sort(s.near.begin(), s.near.end(), std::less<>());
        s.near.erase(std::unique(s.near.begin(), s.near.end()), s.near.end());
    }
    const b2BroadPhase& broadPhase = _world._world->GetContactManager().m_broadPhase;
    s.near.erase(std::remove_if(s.near.begin(), s.near.end(),
                                [&](const b2Fixture* f) {
                                    return f->GetBody()->GetType() == b2_staticBody ||
                                           !TreeBoxMeets(broadPhase, f, s.box);
                                }),
                 s.near.end());
    s.nearTidy = s.near.size();
}

bool TriggerTracker::NearListFinds(const b2Body* tb) const {
    if (tb->GetJointList()) return false;
    return tb->GetType() == b2_dynamicBody || !_manyKinematic;
}

void TriggerTracker::FindMovers() {
    // A few moving bodies are compared with each resting trigger's box directly; past that many,
    // each resting trigger looks at the moving shapes on its near list.
    constexpr size_t kFew = 16;
    _movers.clear();
    _manyMoving = false;
    for (const Rigidbody2D* rb : _world._bodies) {
        const b2Body* b = rb->Body();
        if (!b || !b->IsEnabled() || !BodyActive(b) || !b->GetFixtureList()) continue;
        if (_movers.size() == kFew) {
            _manyMoving = true;
            _movers.clear();
            break;
        }
        _movers.push_back({b, BodyBox(b)});
    }
    _kinematicMovers.clear();
    _manyKinematic = false;
    if (!_manyMoving) return;
    if (_kinematicAt != _changes) {
        _kinematicAt = _changes;
        _kinematic.clear();
        for (const Rigidbody2D* rb : _world._bodies)
            if (const b2Body* b = rb->Body(); b && b->GetType() == b2_kinematicBody) _kinematic.push_back(b);
    }
    for (const b2Body* b : _kinematic) {
        if (!b->IsEnabled() || !b->IsAwake() || !b->GetFixtureList()) continue;
        if (_kinematicMovers.size() == kFew) {
            _manyKinematic = true;
            _kinematicMovers.clear();
            return;
        }
        _kinematicMovers.push_back({b, BodyBox(b)});
    }
}

bool TriggerTracker::AMoverMeets(const b2AABB& box, const b2Body* tb) const {
    for (const Mover& m : _movers)
        if (m.body != tb && b2TestOverlap(m.box, box)) return true;
    return false;
}

void TriggerTracker::MovingNear(TriggerState& s) {
    // What moves inside it or near its box: everything else keeps its answer.
    _moving.clear();
    if (!_manyMoving && _movers.empty()) return;
    for (Collider2D* c : s.inside)
        if (const b2Body* b = c->BodyHandle(); b && BodyActive(b)) _moving.push_back(c);
    const b2Body* tb = s.trigger->BodyHandle();
    auto fromMovers = [&](const std::vector<Mover>& movers) {
        for (const Mover& m : movers) {
            if (m.body == tb || !b2TestOverlap(m.box, s.box)) continue;
            PushColliders(m.body, _moving);
        }
    };
    if (!_manyMoving) {
        fromMovers(_movers);
    } else if (NearListFinds(tb)) {
        // Tidied when offers came; shapes gone apart since are only tested for nothing.
        if (s.nearTidy < s.near.size()) TidyNear(s);
        for (const b2Fixture* f : s.near) {
            const b2Body* body = f->GetBody();
            if (body == tb || !BodyActive(body) || !body->IsEnabled()) continue;
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
                if (b2TestOverlap(f->GetAABB(i), s.box)) {
                    PushColliders(body, _moving);
                    break;
                }
        }
        if (tb->GetType() != b2_dynamicBody) fromMovers(_kinematicMovers);
    } else {
        const b2BroadPhase& broadPhase = _world._world->GetContactManager().m_broadPhase;
        CollectMoving cb{&broadPhase, tb, s.box, &_moving};
        broadPhase.Query(&cb, s.box);
    }
    SortUnique(_moving);
}

bool TriggerTracker::Holds(const TriggerState& s) const {
    const b2Body* held = s.holdBody;
    if (!held || s.holdChanges != _changes) return false;
    for (const Collider2D* c : _moving)
        if (c->BodyHandle() != held) return false;
    const float moved =
        glm::length(ToVec(held->GetPosition()) - s.holdAt) + std::fabs(held->GetAngle() - s.holdAngle) * s.holdReach;
    return moved < s.holdSlack;
}

void TriggerTracker::LookAtMoving(TriggerState& s, std::vector<Collider2D*>& now) {
    Collider2D* trig = s.trigger;
    const b2Body* tb = trig->BodyHandle();
    now = s.inside;
    // With one body moving here, the answers hold until it has moved by the least slack of them.
    const b2Body* only = _moving.empty() ? nullptr : _moving.front()->BodyHandle();
    float slack = b2_maxFloat;
    const bool shortcuts = PhysicsWorld2D::ShortcutsEnabled();
    _answers.clear();
    size_t next = 0;  // walks s.answers, which is in id order like _moving
    for (Collider2D* c : _moving) {
        bool in = false;
        const b2Body* body = c->BodyHandle();
        if (body != only) only = nullptr;
        // Answers are kept only for colliders that count, and only code changes whether one counts
        // (which makes the next look a full one, and that clears the answers).
        while (next < s.answers.size() && ById(s.answers[next].collider, c)) ++next;
        if (shortcuts && next < s.answers.size() && s.answers[next].collider == c && s.answers[next].body == body) {
            const TriggerState::Answer& last = s.answers[next];
            const float moved = glm::length(ToVec(body->GetPosition()) - last.at) +
                                std::fabs(body->GetAngle() - last.angle) * last.reach;
            if (moved < last.slack) {
                _answers.push_back(last);  // its membership stands
                slack = std::min(slack, last.slack - moved);
                continue;
            }
        }
        if (Counts(trig, tb, c)) {
            _parts.clear();
            for (b2Fixture* f : c->_fixtures)
                for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) _parts.push_back({c, f, i});
            float partSlack = 0;
            in = PartsOverlap(trig, _parts.data(), _parts.data() + _parts.size(), &partSlack);
            slack = std::min(slack, partSlack);
            if (partSlack > 0)
                _answers.push_back({c, body, ToVec(body->GetPosition()), body->GetAngle(), partSlack, Reach(body)});
        }
        auto at = std::lower_bound(now.begin(), now.end(), c, ById);
        const bool was = at != now.end() && *at == c;
        if (in && !was) now.insert(at, c);
        if (!in && was) now.erase(at);
    }
    s.answers.swap(_answers);
    s.holdBody = only && slack > 0 ? only : nullptr;
    if (only) {
        s.holdAt = ToVec(only->GetPosition());
        s.holdAngle = only->GetAngle();
        s.holdSlack = slack;
        s.holdReach = Reach(only);
        s.holdChanges = _changes;
    }
}

void TriggerTracker::LookAtAll(TriggerState& s, std::vector<Collider2D*>& now) {
    Collider2D* trig = s.trigger;
    b2Body* tb = trig->BodyHandle();
    s.checkedAt = ~uint64_t{0};  // set again below when the trigger can be looked at
    s.holdBody = nullptr;        // the trigger itself may have moved
    s.answers.clear();
    s.near.clear();
    s.nearTidy = 0;
    if (!tb || !tb->IsEnabled() || trig->_fixtures.empty()) return;
    b2AABB box = trig->_fixtures.front()->GetAABB(0);
    for (b2Fixture* f : trig->_fixtures)
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
    s.checkedAt = _changes;
    s.box = box;
    s.onStatic = tb->GetType() == b2_staticBody;
    _parts.clear();
    const b2BroadPhase& broadPhase = _world._world->GetContactManager().m_broadPhase;
    CollectParts cb{&broadPhase, tb, &_parts};
    broadPhase.Query(&cb, box);
    for (const TriggerPart& p : _parts)
        if (p.fixture->GetBody()->GetType() != b2_staticBody) s.near.push_back(p.fixture);
    std::sort(_parts.begin(), _parts.end(),
              [](const TriggerPart& a, const TriggerPart& b) { return ById(a.collider, b.collider); });
    const bool shortcuts = PhysicsWorld2D::ShortcutsEnabled();
    for (size_t first = 0, last = 0; first < _parts.size(); first = last) {
        Collider2D* c = _parts[first].collider;
        while (last < _parts.size() && _parts[last].collider == c) ++last;
        if (!Counts(trig, tb, c)) continue;
        const b2Body* cbody = c->BodyHandle();
        const bool was = std::binary_search(s.inside.begin(), s.inside.end(), c, ById);
        if (shortcuts && was && !BodyActive(cbody) && !BodyActive(tb)) {
            now.push_back(c);  // neither moved
        } else if (PartsOverlap(trig, _parts.data() + first, _parts.data() + last)) {
            now.push_back(c);
        }
    }
}

void TriggerTracker::Report(TriggerState& s, std::vector<Collider2D*>& now) {
    // Differences in id order: exits and entries.
    std::vector<Collider2D*>& old = s.inside;
    if (old == now) return;
    Collider2D* trig = s.trigger;
    size_t i = 0, k = 0;
    while (i < old.size() || k < now.size()) {
        if (k == now.size() || (i < old.size() && ById(old[i], now[k]))) {
            EraseValue(old[i]->_insideOf, trig);
            _world.QueueTriggerEvent(PhysicsWorld2D::EventKind::TriggerExit, trig, old[i]);
            ++i;
        } else if (i == old.size() || ById(now[k], old[i])) {
            now[k]->_insideOf.push_back(trig);
            _world.QueueTriggerEvent(PhysicsWorld2D::EventKind::TriggerEnter, trig, now[k]);
            ++k;
        } else {
            ++i;
            ++k;
        }
    }
    old = now;
}

void TriggerTracker::Update() {
    if (_states.empty()) return;
    FindMovers();
    const bool shortcuts = PhysicsWorld2D::ShortcutsEnabled();
    for (size_t n = 0; n < _states.size(); ++n) {
        TriggerState& s = *_states[n];
        // A full look unless nothing was made, moved or changed by code since the last one and
        // the trigger rests; then only what moves near it can come in or go out. A trigger that
        // sat on a static body at that look still does (only code changes that), and that body
        // is never a mover: its body is not even asked for.
        bool full = s.checkedAt != _changes || !shortcuts;
        const b2Body* tb = nullptr;
        if (!full && !s.onStatic) {
            tb = s.trigger->BodyHandle();
            full = !tb || BodyActive(tb);
        }
        _now.clear();
        if (full) {
            LookAtAll(s, _now);
        } else {
            // Offers pile up while few bodies move and the list is not read.
            if (s.near.size() > 2 * s.nearTidy + 16) TidyNear(s);
            // An empty trigger that no mover's box meets has nothing to look at: most resting
            // zones, most steps.
            if (!_manyMoving && s.inside.empty() && !AMoverMeets(s.box, tb)) continue;
            MovingNear(s);
            if (_moving.empty() || Holds(s)) continue;
            LookAtMoving(s, _now);
        }
        Report(s, _now);
    }
}

}  // namespace tf
