#include "engine/physics/physics_world.h"


#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/b2_convert.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/shape_overlap.h"

namespace tf {

// ---- settings ----

PhysicsSettings2D::PhysicsSettings2D() {
    for (uint32_t& m : collides) m = 0xFFFFFFFFu;
}

void PhysicsSettings2D::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (collide) {
        collides[a] |= 1u << b;
        collides[b] |= 1u << a;
    } else {
        collides[a] &= ~(1u << b);
        collides[b] &= ~(1u << a);
    }
}

PhysicsSettings2D PhysicsSettings2D::FromProject(const ProjectSettings& project, std::vector<LoadError>* errors) {
    PhysicsSettings2D s;
    const Json& j = project.physics();
    std::vector<LoadError> local;
    FieldContext c("content/project.json", errors ? errors : &local);
    auto sc = c.Member("physics");
    auto number = [&](const char* key, float& out, bool positive) {
        if (!j.contains(key)) return;
        auto m = c.Member(key);
        float v = out;
        if (!FieldCodec<float>::Decode(v, j[key], c)) return;
        if (positive ? v <= 0 : v < 0) {
            c.Error(positive ? "expected a number above 0" : "expected a number of at least 0");
            return;
        }
        out = v;
    };
    auto integer = [&](const char* key, int& out) {
        if (!j.contains(key)) return;
        auto m = c.Member(key);
        int v = out;
        if (!FieldCodec<int>::Decode(v, j[key], c)) return;
        if (v < 1) {
            c.Error("expected an integer of at least 1");
            return;
        }
        out = v;
    };
    if (j.contains("gravity")) {
        auto m = c.Member("gravity");
        FieldCodec<Vec2>::Decode(s.gravity, j["gravity"], c);
    }
    integer("velocityIterations", s.velocityIterations);
    integer("positionIterations", s.positionIterations);
    number("linearSleepTolerance", s.linearSleepTolerance, false);
    number("angularSleepTolerance", s.angularSleepTolerance, false);
    number("timeToSleep", s.timeToSleep, false);
    if (j.contains("ignore")) {
        auto m = c.Member("ignore");
        const Json& list = j["ignore"];
        if (!list.is_array()) {
            c.Error("expected a list of [layer, layer] pairs");
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                auto e = c.Index(i);
                const Json& p = list[i];
                if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
                    c.Error("expected [layer, layer]");
                    continue;
                }
                const int a = project.LayerIndex(p[0].get<std::string>());
                const int b = project.LayerIndex(p[1].get<std::string>());
                if (a < 0 || b < 0) {
                    c.Error("unknown layer \"" + (a < 0 ? p[0] : p[1]).get<std::string>() + "\"");
                    continue;
                }
                s.SetLayerCollision(a, b, false);
            }
        }
    }
    return s;
}

// ---- Box2D callbacks: record only ----

struct PhysicsWorld2D::Listener : b2ContactListener, b2ContactFilter, b2DestructionListener {
    explicit Listener(PhysicsWorld2D* w) : world(w) {}
    PhysicsWorld2D* world;

    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Event e{};
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        const int n = contact->GetManifold()->pointCount;
        e.normal = ToVec(wm.normal);
        for (int i = 0; i < n; ++i) e.points.push_back({ToVec(wm.points[i]), e.normal, wm.separations[i]});
        e.velA = ToVec(fa->GetBody()->GetLinearVelocity());
        e.velB = ToVec(fb->GetBody()->GetLinearVelocity());
        world->OnBegin(fa, fb, e);
    }
    void EndContact(b2Contact* contact) override { world->OnEnd(contact->GetFixtureA(), contact->GetFixtureB()); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return world->ShouldCollide(a, b); }
    void SayGoodbye(b2Joint* joint) override { world->ForgetJoint(joint); }
    void SayGoodbye(b2Fixture*) override {}
};

namespace {
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
Rigidbody2D* RigidbodyOf(b2Body* b) { return reinterpret_cast<Rigidbody2D*>(b->GetUserData().pointer); }

template <class T>
void EraseValue(std::vector<T>& v, const T& x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

float WrapPi(float a) {
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    return a - kPi;
}

bool SameMatrix(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            if (std::fabs(a[i][k] - b[i][k]) > 1e-5f) return false;
    return true;
}

bool ById(const Collider2D* a, const Collider2D* b) { return a->InstanceId() < b->InstanceId(); }
}  // namespace

// ---- world ----

// One broad-phase proxy near a trigger: a shape, or one edge of a chain.
struct NearPart {
    Collider2D* collider;
    b2Fixture* fixture;
    int child;
};

struct PhysicsWorld2D::MovingBody {
    b2Body* body;
    b2AABB box;
};

// Defined before the constructor: the members holding them need them complete there.
PhysicsWorld2D::PhysicsWorld2D(Scene& scene) : _scene(scene) {
    _world = std::make_unique<b2World>(ToB2(_settings.gravity));
    // Sleep follows the project's tolerances, which Box2D only has as build constants, so
    // bodies are put to sleep here (see UpdateSleep).
    _world->SetAllowSleeping(false);
    _listener = std::make_unique<Listener>(this);
    _world->SetContactListener(_listener.get());
    _world->SetContactFilter(_listener.get());
    _world->SetDestructionListener(_listener.get());
    b2BodyDef gd;
    _ground = _world->CreateBody(&gd);
}

PhysicsWorld2D::~PhysicsWorld2D() {
    // Box2D frees everything with the world; the components only forget their handles.
    for (Rigidbody2D* rb : _bodies) {
        rb->_body = nullptr;
        rb->_world = nullptr;
    }
    for (Collider2D* c : _colliders) {
        c->_fixtures.clear();
        c->_ownBody = nullptr;
        c->_attached = nullptr;
        c->_world = nullptr;
        c->_inside.clear();
        c->_insideOf.clear();
    }
    for (Joint2D* j : _joints) {
        j->_joint = nullptr;
        j->_world = nullptr;
    }
    _world->SetDestructionListener(nullptr);
    _world->SetContactListener(nullptr);
    _world.reset();
}

PhysicsWorld2D* PhysicsWorld2D::Of(const GameObject* go) {
    if (!go || !go->scene()) return nullptr;
    return go->scene()->GetSystem<PhysicsWorld2D>();
}

void PhysicsWorld2D::EnsureSettings() {
    // Read on first use: the runtime makes its first scenes before it reads the project file.
    if (_settingsRead) return;
    _settingsRead = true;
    std::vector<LoadError> errors;
    _settings = PhysicsSettings2D::FromProject(ProjectSettings::Current(), &errors);
    for (auto& e : errors) Log::Error(e.ToString());
    _world->SetGravity(ToB2(_settings.gravity));
}

void PhysicsWorld2D::SetSettings(const PhysicsSettings2D& settings) {
    _settingsRead = true;
    _settings = settings;
    _world->SetGravity(ToB2(settings.gravity));
    NoteCodeChange();
    for (Collider2D* c : _colliders)
        for (b2Fixture* f : c->_fixtures) f->Refilter();
}

void PhysicsWorld2D::SetGravity(Vec2 g) {
    EnsureSettings();
    _settings.gravity = g;
    _world->SetGravity(ToB2(g));
}

size_t PhysicsWorld2D::AwakeBodyCount() const {
    size_t n = 0;
    for (Rigidbody2D* rb : _bodies)
        if (rb->_body && rb->_body->IsAwake() && rb->_body->GetType() != b2_staticBody) ++n;
    return n;
}

bool PhysicsWorld2D::ShouldCollide(b2Fixture* fa, b2Fixture* fb) const {
    // Triggers are tracked by UpdateTriggers, never by Box2D contacts.
    if (fa->IsSensor() || fb->IsSensor()) return false;
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a || !b) return false;
    return _settings.LayersCollide(a->_builtLayer, b->_builtLayer);
}

// ---- bodies ----

void PhysicsWorld2D::AddBody(Rigidbody2D* rb) {
    if (rb->_world == this) return;
    EnsureSettings();
    Transform* t = rb->transform();
    b2BodyDef def;
    def.position = ToB2(Vec2(t->position()));
    def.angle = Angle2D(t);
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    def.type = b2_dynamicBody;
    NoteCodeChange();
    rb->_body = _world->CreateBody(&def);
    rb->_world = this;
    t->MarkCarriesPhysics();
    rb->_poseStamp = t->PoseStamp();
    rb->_sleepTimer = 0;
    _bodies.push_back(rb);
    rb->Apply();
    rb->_body->SetLinearVelocity(ToB2(rb->_initialVelocity));
    rb->_body->SetAngularVelocity(rb->_initialAngularVelocity * kDeg2Rad);
    // Colliders below this object may now belong to it.
    for (Collider2D* c : _colliders)
        if (c->transform()->IsChildOf(t)) _pendingAttach.emplace_back(c);
    Sync();
}

void PhysicsWorld2D::RemoveBody(Rigidbody2D* rb) {
    if (rb->_world != this) return;
    b2Body* b = rb->_body;
    rb->_initialVelocity = ToVec(b->GetLinearVelocity());
    rb->_initialAngularVelocity = b->GetAngularVelocity() * kRad2Deg;
    NoteCodeChange();
    for (Collider2D* c : _colliders) {
        if (c->_attached != rb) continue;
        DestroyFixtures(c);
        c->_attached = nullptr;
        _pendingAttach.emplace_back(c);
    }
    _world->DestroyBody(b);  // its joints go too (ForgetJoint)
    rb->_body = nullptr;
    rb->_world = nullptr;
    EraseValue(_bodies, rb);
    DispatchIfIdle();
}

void PhysicsWorld2D::ChangeBodyType(Rigidbody2D* rb, int type) {
    if (!rb->_body || rb->_body->GetType() == static_cast<b2BodyType>(type)) return;
    NoteCodeChange();
    ++_retyping;
    rb->_body->SetType(static_cast<b2BodyType>(type));
    --_retyping;
}

void PhysicsWorld2D::PushTransformToBody(Rigidbody2D* rb) {
    b2Body* b = rb->_body;
    Transform* t = rb->transform();
    const float cur = b->GetAngle();
    const float angle = cur + WrapPi(Angle2D(t) - cur);
    NoteCodeChange();
    b->SetTransform(ToB2(Vec2(t->position())), angle);
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
    rb->_sleepTimer = 0;
    rb->_poseStamp = t->PoseStamp();
}

// ---- colliders ----

void PhysicsWorld2D::AddCollider(Collider2D* c) {
    if (c->_world == this) return;
    EnsureSettings();
    c->_world = this;
    c->transform()->MarkCarriesPhysics();
    c->_builtLayer = c->gameObject()->layer();
    _colliders.push_back(c);
    if (c->_isTrigger) _triggers.push_back(c);
    Attach(c);
}

void PhysicsWorld2D::RemoveCollider(Collider2D* c) {
    if (c->_world != this) return;
    _pendingAttach.erase(std::remove_if(_pendingAttach.begin(), _pendingAttach.end(),
                                        [c](const Ref<Collider2D>& r) { return r.Raw() == c; }),
                         _pendingAttach.end());
    DestroyFixtures(c);
    if (c->_ownBody) {
        _world->DestroyBody(c->_ownBody);
        c->_ownBody = nullptr;
    }
    RemoveTriggerPairs(c);
    // Touches waiting to be confirmed after a re-make end now.
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.a.Raw() == c || it->second.b.Raw() == c) {
            if (it->second.count == 0) {
                Event e = MakeEvent(EventKind::CollisionExit, it->second.a.Raw(), it->second.b.Raw());
                _events.push_back(std::move(e));
            }
            it = _pairs.erase(it);
        } else {
            ++it;
        }
    }
    EraseValue(_colliders, c);
    EraseValue(_triggers, c);
    DispatchIfIdle();
    c->_attached = nullptr;
    c->_world = nullptr;
}

Rigidbody2D* PhysicsWorld2D::FindBodyFor(const Collider2D* c) const {
    for (const Transform* t = c->transform(); t; t = t->parent())
        for (auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->_world == this && rb->_body) return rb;
    return nullptr;
}

void PhysicsWorld2D::Attach(Collider2D* c) {
    Rigidbody2D* rb = FindBodyFor(c);
    const bool fresh = c->_fixtures.empty() && !c->_ownBody && !c->_attached;
    if (!fresh && rb == c->_attached && (rb || c->_ownBody)) return;
    ++_retyping;  // touches that survive the move are not reported again
    DestroyFixtures(c);
    if (rb && c->_ownBody) {
        _world->DestroyBody(c->_ownBody);
        c->_ownBody = nullptr;
    }
    --_retyping;
    c->_attached = rb;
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
    b2Body* body = c->_fixtures.front()->GetBody();
    for (b2Fixture* f : c->_fixtures) body->DestroyFixture(f);
    c->_fixtures.clear();
    if (c->_attached && c->_attached->_body == body) c->_attached->ApplyMass();
}

void PhysicsWorld2D::RebuildCollider(Collider2D* c) {
    if (c->_world != this) return;
    if (c->_isTrigger != (std::find(_triggers.begin(), _triggers.end(), c) != _triggers.end())) {
        // Becoming or ceasing to be a trigger ends what it touched.
        RemoveTriggerPairs(c);
        DestroyFixtures(c);
        if (c->_isTrigger) {
            _triggers.push_back(c);
        } else {
            EraseValue(_triggers, c);
        }
        BuildFixtures(c);
        DispatchIfIdle();
        return;
    }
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
    const Mat4 rel = glm::inverse(Frame2D(frame)) * t->localToWorldMatrix();
    c->_builtRelative = rel;
    c->_poseStamp = t->PoseStamp();
    c->_scaleStamp = t->ScaleStamp();
    c->_builtLayer = c->gameObject()->layer();

    std::vector<ColliderShape2D> shapes;
    c->LocalShapes(shapes);
    auto map = [&](Vec2 p) { return Vec2(rel * Vec4(p.x, p.y, 0, 1)); };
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
                if (!physics2d::ValidatePolygon(pts, nullptr) || pts.size() > b2_maxPolygonVertices) {
                    degenerate = true;
                    break;
                }
                b2Vec2 v[b2_maxPolygonVertices];
                for (size_t i = 0; i < pts.size(); ++i) v[i] = ToB2(pts[i]);
                b2PolygonShape poly;
                poly.Set(v, static_cast<int32>(pts.size()));
                fd.shape = &poly;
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
                        const b2Vec2 prev = v[0] + (v[0] - v[1]);
                        const b2Vec2 next = v[n - 1] + (v[n - 1] - v[n - 2]);
                        chain.CreateChain(v.data(), n, prev, next);
                    }
                    fd.shape = &chain;
                    fd.density = 0;
                    c->_fixtures.push_back(body->CreateFixture(&fd));
                    fd.density = c->_density;
                }
                break;
            }
        }
    }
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
    RebuildJoint(j);
}

void PhysicsWorld2D::RemoveJoint(Joint2D* j) {
    if (j->_world != this) return;
    if (j->_joint) _world->DestroyJoint(j->_joint);
    j->_joint = nullptr;
    j->_builtA = j->_builtB = nullptr;
    j->_world = nullptr;
    EraseValue(_joints, j);
}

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
    j->_builtA = j->_builtB = nullptr;
    Rigidbody2D* self = j->attachedRigidbody();
    if (!self || self->_world != this || !self->_body) return;
    Rigidbody2D* other = j->_connectedBody.Get();
    b2Body* b = nullptr;
    if (other) {
        if (other->_world != this || !other->_body || other == self) return;
        b = other->_body;
    } else {
        if (j->NeedsConnectedBody()) return;
        b = _ground;
    }
    b2Body* a = self->_body;
    Vec2 localB = j->_connectedAnchor;
    if (j->_autoConfigure) {
        localB = ToVec(b->GetLocalPoint(a->GetWorldPoint(ToB2(j->_anchor))));
        j->_connectedAnchor = localB;
    }
    j->_joint = j->Create(*this, a, b, j->_anchor, localB);
    j->_builtA = a;
    j->_builtB = b;
}

// ---- per step ----

void PhysicsWorld2D::MoveToOtherScene() {
    if (_scene.ReleaseCount() == _seenReleases) return;
    _seenReleases = _scene.ReleaseCount();
    std::vector<Rigidbody2D*> bodies;
    for (Rigidbody2D* rb : _bodies)
        if (rb->gameObject()->scene() != &_scene) bodies.push_back(rb);
    std::vector<Collider2D*> colliders;
    for (Collider2D* c : _colliders)
        if (c->gameObject()->scene() != &_scene) colliders.push_back(c);
    std::vector<Joint2D*> joints;
    for (Joint2D* j : _joints)
        if (j->gameObject()->scene() != &_scene) joints.push_back(j);
    for (Joint2D* j : joints) RemoveJoint(j);
    for (Collider2D* c : colliders) RemoveCollider(c);
    for (Rigidbody2D* rb : bodies) RemoveBody(rb);
    for (Rigidbody2D* rb : bodies)
        if (PhysicsWorld2D* w = Of(rb->gameObject())) w->AddBody(rb);
    for (Collider2D* c : colliders)
        if (PhysicsWorld2D* w = Of(c->gameObject())) w->AddCollider(c);
    for (Joint2D* j : joints)
        if (PhysicsWorld2D* w = Of(j->gameObject())) w->AddJoint(j);
}

void PhysicsWorld2D::Sync() {
    if (_stepping) return;
    EnsureSettings();
    if (!_pendingAttach.empty()) {
        std::vector<Ref<Collider2D>> pending;
        pending.swap(_pendingAttach);
        for (auto& ref : pending)
            if (Collider2D* c = ref.Get(); c && c->_world == this) Attach(c);
    }
    // Only a counted move (of a transform carrying physics) or a layer edit can leave anything
    // to do for bodies and colliders.
    const bool posesEdited = Transform::PhysicsPoseEdits() != _poseEditsSeen;
    _poseEditsSeen = Transform::PhysicsPoseEdits();
    const bool layersEdited = GameObject::LayerEdits() != _layerEditsSeen;
    _layerEditsSeen = GameObject::LayerEdits();
    if (posesEdited)
        for (Rigidbody2D* rb : _bodies)
            if (rb->transform()->PoseStamp() != rb->_poseStamp) PushTransformToBody(rb);
    if (posesEdited || layersEdited) {
        for (Collider2D* c : _colliders) {
            Transform* t = c->transform();
            if (layersEdited && c->gameObject()->layer() != c->_builtLayer) {
                NoteCodeChange();
                c->_builtLayer = c->gameObject()->layer();
                for (b2Fixture* f : c->_fixtures) f->Refilter();
            }
            // A change of scale or parent moves the pose stamp too: one walk up the chain tells.
            if (t->PoseStamp() == c->_poseStamp) continue;
            if (c->_ownBody) {
                const float cur = c->_ownBody->GetAngle();
                NoteCodeChange();
                c->_ownBody->SetTransform(ToB2(Vec2(t->position())), cur + WrapPi(Angle2D(t) - cur));
            }
            Transform* frame = c->_attached ? c->_attached->transform() : t;
            const Mat4 rel = glm::inverse(Frame2D(frame)) * t->localToWorldMatrix();
            if (!SameMatrix(rel, c->_builtRelative)) {
                RebuildCollider(c);
            } else {
                c->_poseStamp = t->PoseStamp();
                c->_scaleStamp = t->ScaleStamp();
            }
        }
    }
    for (Joint2D* j : _joints) {
        Rigidbody2D* self = j->attachedRigidbody();
        Rigidbody2D* other = j->_connectedBody.Get();
        b2Body* wantA = self ? self->_body : nullptr;
        b2Body* wantB = other ? other->_body : (j->NeedsConnectedBody() ? nullptr : _ground);
        const bool buildable = wantA && wantB;
        if (buildable ? (j->_builtA != wantA || j->_builtB != wantB || !j->_joint) : j->_joint != nullptr)
            RebuildJoint(j);
    }
}

void PhysicsWorld2D::Step() { StepBy(Time::FixedDeltaTime()); }

void PhysicsWorld2D::StepBy(float dt) {
    // The scene of surviving objects usually holds no physics at all.
    if (_bodies.empty() && _colliders.empty() && _joints.empty() && _pendingAttach.empty() && _events.empty())
        return;
    MoveToOtherScene();
    Sync();
    if (_bodies.empty()) {
        // Colliders without bodies never move by themselves nor touch each other: nothing to step.
        Dispatch();
        return;
    }
    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        if (rb->_hasMoveTarget || rb->_hasMoveRotation) {
            NoteCodeChange();
            rb->_velocityBeforeMove = ToVec(b->GetLinearVelocity());
            rb->_angularBeforeMove = b->GetAngularVelocity();
            if (b->GetType() == b2_dynamicBody) {
                // Dynamic bodies are placed; the solver sorts out what they now overlap.
                const b2Vec2 p = rb->_hasMoveTarget ? ToB2(rb->_moveTarget) : b->GetPosition();
                const float a = rb->_hasMoveRotation ? rb->_moveRotation * kDeg2Rad : b->GetAngle();
                b->SetTransform(p, a);
                b->SetAwake(true);
                rb->_hasMoveTarget = rb->_hasMoveRotation = false;
            } else if (dt > 0) {
                if (rb->_hasMoveTarget) b->SetLinearVelocity(ToB2((rb->_moveTarget - ToVec(b->GetPosition())) / dt));
                if (rb->_hasMoveRotation) b->SetAngularVelocity((rb->_moveRotation * kDeg2Rad - b->GetAngle()) / dt);
            }
        }
    }
    _stepping = true;
    const uint64_t t0 = cycle_clock::Now();
    _world->Step(dt, _settings.velocityIterations, _settings.positionIterations);
    s_box2dTicks += cycle_clock::Now() - t0;
    _stepping = false;
    FlushSuspects();
    UpdateTriggers();
    UpdateSleep(dt);
    Dispatch();
}

void PhysicsWorld2D::AfterStep() {
    if (_bodies.empty()) return;
    // The poses written here are synced already (bodies and their parts are stamped below): when
    // they are the only counted moves since the last sync, the next sync has nothing to look at.
    const uint64_t editsBefore = Transform::PhysicsPoseEdits();
    uint64_t ownEdits = 0;
    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        if (!b || b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
        const bool moved = rb->_hasMoveTarget || rb->_hasMoveRotation;
        if (!b->IsAwake() && !moved) continue;
        Transform* t = rb->transform();
        if (t->PoseStamp() != rb->_poseStamp) {
            PushTransformToBody(rb);  // code moved it since the step: code wins
            continue;
        }
        if (moved && b->GetType() == b2_kinematicBody) {
            b->SetLinearVelocity(ToB2(rb->_velocityBeforeMove));
            b->SetAngularVelocity(rb->_angularBeforeMove);
        }
        rb->_hasMoveTarget = rb->_hasMoveRotation = false;
        const b2Vec2 p = b->GetPosition();
        t->SetPositionAndRotation(Vec3(p.x, p.y, t->position().z), glm::angleAxis(b->GetAngle(), Vec3(0, 0, 1)));
        const uint64_t before = rb->_poseStamp;
        rb->_poseStamp = t->PoseStamp();
        // The shapes moved with the body; nothing to rebuild. The body's move added the same to
        // the stamps of all its parts (they sit at or below it); a part that code moved on its own
        // meanwhile still differs by that and is rebuilt at the next sync.
        const uint64_t added = rb->_poseStamp - before;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            Collider2D* c = ColliderOf(f);
            if (c->_fixtures.size() == 1 || c->_fixtures.front() == f) c->_poseStamp += added;  // once a collider
        }
        ++ownEdits;  // the body's transform carries physics: one counted move
    }
    if (_poseEditsSeen == editsBefore && Transform::PhysicsPoseEdits() == editsBefore + ownEdits)
        _poseEditsSeen = editsBefore + ownEdits;
}

void PhysicsWorld2D::UpdateSleep(float dt) {
    const float lin = _settings.linearSleepTolerance;
    const float ang = _settings.angularSleepTolerance * kDeg2Rad;
    const float needed = _settings.timeToSleep;
    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        if (b->GetType() == b2_staticBody || !b->IsEnabled() || !b->IsAwake()) continue;
        const b2Vec2 v = b->GetLinearVelocity();
        const float w = b->GetAngularVelocity();
        if (b2Dot(v, v) > lin * lin || w * w > ang * ang) {
            rb->_sleepTimer = 0;
        } else {
            rb->_sleepTimer += dt;
        }
    }
    // A body sleeps with everything it rests on or is jointed to, as Box2D islands do.
    std::vector<Rigidbody2D*> group, stack;
    for (Rigidbody2D* seed : _bodies) {
        b2Body* sb = seed->_body;
        if (seed->_sleepMark || sb->GetType() == b2_staticBody || !sb->IsEnabled() || !sb->IsAwake() ||
            seed->_sleepTimer < needed)
            continue;
        group.clear();
        stack.assign(1, seed);
        seed->_sleepMark = true;
        bool ok = true;
        while (!stack.empty()) {
            Rigidbody2D* rb = stack.back();
            stack.pop_back();
            group.push_back(rb);
            if (rb->_sleepTimer < needed) ok = false;
            auto visit = [&](b2Body* other) {
                if (other->GetType() == b2_staticBody) return;
                Rigidbody2D* o = RigidbodyOf(other);
                if (!o || o->_sleepMark) return;
                o->_sleepMark = true;
                stack.push_back(o);
            };
            for (b2ContactEdge* ce = rb->_body->GetContactList(); ce; ce = ce->next)
                if (ce->contact->IsTouching() && ce->contact->IsEnabled()) visit(ce->other);
            for (b2JointEdge* je = rb->_body->GetJointList(); je; je = je->next) visit(je->other);
        }
        if (ok)
            for (Rigidbody2D* rb : group) rb->_body->SetAwake(false);
    }
    for (Rigidbody2D* rb : _bodies) rb->_sleepMark = false;
}

// ---- contacts ----

PhysicsWorld2D::Event PhysicsWorld2D::MakeEvent(EventKind kind, Collider2D* a, Collider2D* b) const {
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
    return e;
}

void PhysicsWorld2D::OnBegin(b2Fixture* fa, b2Fixture* fb, const Event& snapshot) {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    Event e = snapshot;
    if (b->InstanceId() < a->InstanceId()) {
        std::swap(a, b);
        std::swap(e.velA, e.velB);
        e.normal = -e.normal;
        for (auto& p : e.points) p.normal = e.normal;
    }
    CollisionPair& pair = _pairs[{a->InstanceId(), b->InstanceId()}];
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
    if (it == _pairs.end() || it->second.count == 0) return;
    if (--it->second.count > 0) return;
    if (_retyping > 0) {
        it->second.suspect = true;
        _suspects.push_back(it->first);
        return;
    }
    Event e = MakeEvent(EventKind::CollisionExit, a, b);
    e.velA = ToVec(fa->GetBody()->GetLinearVelocity());
    e.velB = ToVec(fb->GetBody()->GetLinearVelocity());
    if (ColliderOf(fa) != a) std::swap(e.velA, e.velB);
    _events.push_back(std::move(e));
    _pairs.erase(it);
}

void PhysicsWorld2D::FlushSuspects() {
    for (const PairKey& k : _suspects) {
        auto it = _pairs.find(k);
        if (it == _pairs.end() || !it->second.suspect || it->second.count > 0) continue;
        _events.push_back(MakeEvent(EventKind::CollisionExit, it->second.a.Get(), it->second.b.Get()));
        _pairs.erase(it);
    }
    _suspects.clear();
}

void PhysicsWorld2D::RemoveTriggerPairs(Collider2D* c) {
    for (Collider2D* other : c->_inside) {
        EraseValue(other->_insideOf, c);
        _events.push_back(MakeEvent(EventKind::TriggerExit, c, other));
    }
    c->_inside.clear();
    for (Collider2D* trig : c->_insideOf) {
        EraseValue(trig->_inside, c);
        _events.push_back(MakeEvent(EventKind::TriggerExit, trig, c));
    }
    c->_insideOf.clear();
}

namespace {
bool BodyActive(const b2Body* b) { return b->GetType() != b2_staticBody && b->IsAwake(); }

// How far apart two boxes are along the axis that separates them most (they do not overlap).
float BoxGap(const b2AABB& a, const b2AABB& b) {
    return std::max(std::max(b.lowerBound.x - a.upperBound.x, a.lowerBound.x - b.upperBound.x),
                    std::max(b.lowerBound.y - a.upperBound.y, a.lowerBound.y - b.upperBound.y));
}

// Does any part of the trigger overlap one of the collider's parts found near it? Only those
// parts can: a chain's other edges are not even near the trigger's box. With `slack`, also how far
// the parts may move (the trigger resting) before the answer could change; 0 when unknown.
bool PartsOverlap(const Collider2D* trig, const NearPart* first, const NearPart* last, float* slack = nullptr) {
    float least = b2_maxFloat;
    for (b2Fixture* fa : trig->Fixtures()) {
        const int na = fa->GetShape()->GetChildCount();
        const b2Shape* sa = fa->GetShape();
        const b2Transform& xa = fa->GetBody()->GetTransform();
        for (const NearPart* p = first; p != last; ++p)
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

struct CollectFixtures : b2QueryCallback {
    std::vector<Collider2D*>* out;
    bool ReportFixture(b2Fixture* f) override {
        if (Collider2D* c = ColliderOf(f)) out->push_back(c);
        return true;
    }
};

void SortUnique(std::vector<Collider2D*>& v) {
    std::sort(v.begin(), v.end(), ById);
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

struct CollectParts {
    const b2BroadPhase* broadPhase;
    std::vector<NearPart>* out;
    bool QueryCallback(int32 proxyId) {
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        if (Collider2D* c = ColliderOf(proxy->fixture)) out->push_back({c, proxy->fixture, proxy->childIndex});
        return true;
    }
};
}  // namespace

namespace {
b2AABB BoxOf(Vec2 lower, Vec2 upper) {
    b2AABB box;
    box.lowerBound = ToB2(lower);
    box.upperBound = ToB2(upper);
    return box;
}
}  // namespace

PhysicsWorld2D::TriggerLook PhysicsWorld2D::LookNeeded(const Collider2D* trig) const {
    if (trig->_triggerCheckedAt != _codeChanges) return TriggerLook::Full;
    // Nothing was moved, made or changed by code since its last full look; if it rests too, only
    // a moving body near it, or a moving one inside it, can come in or go out.
    if (!trig->_triggerOnStatic) {
        const b2Body* tb = trig->BodyHandle();
        if (!tb || BodyActive(tb)) return TriggerLook::Full;
    }
    for (const Collider2D* c : trig->_inside)
        if (const b2Body* b = c->BodyHandle(); b && BodyActive(b)) return TriggerLook::Moving;
    const b2AABB box = BoxOf(trig->_triggerBoxMin, trig->_triggerBoxMax);  // at its last full look
    for (const MovingBody& moving : _movingBodies)
        if (b2TestOverlap(moving.box, box)) return TriggerLook::Moving;
    return TriggerLook::None;
}

bool PhysicsWorld2D::CountsForTrigger(const Collider2D* trig, const b2Body* tb, const Collider2D* c) const {
    if (c == trig) return false;
    const b2Body* cbody = c->BodyHandle();
    if (!cbody || cbody == tb) return false;
    if (c->_isTrigger && c->InstanceId() < trig->InstanceId()) return false;  // that one owns the pair
    if (cbody->GetType() == b2_staticBody && tb->GetType() == b2_staticBody) return false;
    return _settings.LayersCollide(trig->_builtLayer, c->_builtLayer);
}

bool PhysicsWorld2D::Holds(const Collider2D* trig) const {
    const b2Body* held = trig->_holdBody;
    if (!held || trig->_holdChanges != _codeChanges) return false;
    for (const Collider2D* c : trig->_inside)
        if (const b2Body* b = c->BodyHandle(); b && b != held && BodyActive(b)) return false;
    const b2AABB box = BoxOf(trig->_triggerBoxMin, trig->_triggerBoxMax);
    for (const MovingBody& m : _movingBodies)
        if (m.body != held && b2TestOverlap(m.box, box)) return false;
    const float moved = glm::length(ToVec(held->GetPosition()) - trig->_holdAt) +
                        std::fabs(held->GetAngle() - trig->_holdAngle) * trig->_holdReach;
    return moved < trig->_holdSlack;
}

void PhysicsWorld2D::LookAtMovingOnly(Collider2D* trig, std::vector<Collider2D*>& now) {
    // Everything at rest keeps its state; what moves is tested again.
    b2Body* tb = trig->BodyHandle();
    std::vector<Collider2D*>& moving = _movingNear;
    moving.clear();
    for (Collider2D* c : trig->_inside)
        if (const b2Body* b = c->BodyHandle(); b && BodyActive(b)) moving.push_back(c);
    const b2AABB box = BoxOf(trig->_triggerBoxMin, trig->_triggerBoxMax);  // at its last full look
    for (const MovingBody& m : _movingBodies) {
        if (!b2TestOverlap(m.box, box)) continue;
        for (b2Fixture* f = m.body->GetFixtureList(); f; f = f->GetNext())
            if (Collider2D* c = ColliderOf(f)) moving.push_back(c);
    }
    SortUnique(moving);
    now = trig->_inside;
    // With one body moving here, the answers hold until it has moved by the least slack of them.
    const b2Body* only = moving.empty() ? nullptr : moving.front()->BodyHandle();
    float slack = b2_maxFloat;
    for (Collider2D* c : moving) {
        bool in = false;
        if (c->BodyHandle() != only) only = nullptr;
        if (CountsForTrigger(trig, tb, c)) {
            _nearParts.clear();
            for (b2Fixture* f : c->_fixtures)
                for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) _nearParts.push_back({c, f, i});
            float partSlack = 0;
            in = PartsOverlap(trig, _nearParts.data(), _nearParts.data() + _nearParts.size(), &partSlack);
            slack = std::min(slack, partSlack);
        }
        auto at = std::lower_bound(now.begin(), now.end(), c, ById);
        const bool was = at != now.end() && *at == c;
        if (in && !was) now.insert(at, c);
        if (!in && was) now.erase(at);
    }
    trig->_holdBody = only && slack > 0 ? only : nullptr;
    if (only) {
        trig->_holdAt = ToVec(only->GetPosition());
        trig->_holdAngle = only->GetAngle();
        trig->_holdSlack = slack;
        trig->_holdReach = Reach(only);
        trig->_holdChanges = _codeChanges;
    }
}

void PhysicsWorld2D::UpdateTriggers() {
    if (_triggers.empty()) return;
    std::vector<NearPart>& parts = _nearParts;
    std::vector<Collider2D*>& now = _nowInside;
    const b2BroadPhase& broadPhase = _world->GetContactManager().m_broadPhase;
    // The boxes of what moves this step, for every resting trigger's first look.
    _movingBodies.clear();
    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        if (!b || !b->IsEnabled() || !BodyActive(b)) continue;
        const b2Fixture* first = b->GetFixtureList();
        if (!first) continue;
        b2AABB box = first->GetAABB(0);
        for (const b2Fixture* f = first; f; f = f->GetNext())
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
        _movingBodies.push_back({b, box});
    }
    for (Collider2D* trig : _triggers) {
        const TriggerLook look = LookNeeded(trig);
        if (look == TriggerLook::None) continue;
        if (look == TriggerLook::Moving && Holds(trig)) continue;
        now.clear();
        b2Body* tb = trig->BodyHandle();
        if (look == TriggerLook::Full) {
            trig->_triggerCheckedAt = ~uint64_t{0};  // set again by a full look
            trig->_holdBody = nullptr;               // the trigger itself may have moved
        }
        if (look == TriggerLook::Moving) {
            LookAtMovingOnly(trig, now);
        } else if (tb && tb->IsEnabled() && !trig->_fixtures.empty()) {
            b2AABB box = trig->_fixtures.front()->GetAABB(0);
            for (b2Fixture* f : trig->_fixtures)
                for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
            trig->_triggerCheckedAt = _codeChanges;
            trig->_triggerBoxMin = ToVec(box.lowerBound);
            trig->_triggerBoxMax = ToVec(box.upperBound);
            trig->_triggerOnStatic = tb->GetType() == b2_staticBody;
            parts.clear();
            CollectParts cb{&broadPhase, &parts};
            broadPhase.Query(&cb, box);
            std::sort(parts.begin(), parts.end(),
                      [](const NearPart& a, const NearPart& b) { return ById(a.collider, b.collider); });
            for (size_t first = 0, last = 0; first < parts.size(); first = last) {
                Collider2D* c = parts[first].collider;
                while (last < parts.size() && parts[last].collider == c) ++last;
                if (!CountsForTrigger(trig, tb, c)) continue;
                const b2Body* cbody = c->BodyHandle();
                const bool was = std::binary_search(trig->_inside.begin(), trig->_inside.end(), c, ById);
                if (was && !BodyActive(cbody) && !BodyActive(tb)) {
                    now.push_back(c);  // neither moved
                } else if (PartsOverlap(trig, parts.data() + first, parts.data() + last)) {
                    now.push_back(c);
                }
            }
        }
        // Differences in id order: exits and entries.
        std::vector<Collider2D*>& old = trig->_inside;
        if (old == now) continue;
        size_t i = 0, k = 0;
        while (i < old.size() || k < now.size()) {
            if (k == now.size() || (i < old.size() && ById(old[i], now[k]))) {
                EraseValue(old[i]->_insideOf, trig);
                _events.push_back(MakeEvent(EventKind::TriggerExit, trig, old[i]));
                ++i;
            } else if (i == old.size() || ById(now[k], old[i])) {
                now[k]->_insideOf.push_back(trig);
                _events.push_back(MakeEvent(EventKind::TriggerEnter, trig, now[k]));
                ++k;
            } else {
                ++i;
                ++k;
            }
        }
        old = now;
    }
}

void PhysicsWorld2D::DispatchIfIdle() {
    if (!_dispatching && !_stepping) Dispatch();
}

void PhysicsWorld2D::Dispatch() {
    if (_dispatching) return;
    _dispatching = true;
    // Hooks may add events (a collider disabled inside a hook reports its exits here too).
    for (size_t i = 0; i < _events.size(); ++i) {
        const Event e = _events[i];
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

    std::vector<Ref<Component>> targets;
    auto collect = [&](GameObject* go) {
        for (auto& c : go->components())
            if ((c->HookMask() & need) && c->IsActiveAndEnabled()) targets.emplace_back(c.get());
    };
    collect(self->gameObject());
    Rigidbody2D* selfBody = self->attachedRigidbody();
    if (selfBody && selfBody->gameObject() != self->gameObject()) collect(selfBody->gameObject());
    if (targets.empty()) return;

    Ref<Collider2D> otherRef(other);
    if (trigger) {
        for (auto& ref : targets) {
            Component* c = ref.Get();
            Collider2D* o = otherRef.Get();
            if (!c || !o || !c->IsActiveAndEnabled()) continue;
            if (e.kind == EventKind::TriggerEnter) {
                c->OnTriggerEnter2D(*o);
            } else {
                c->OnTriggerExit2D(*o);
            }
        }
        return;
    }
    Collision2D col;
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
    col.transform = col.gameObject->transform();
    col.otherCollider = self;
    col.otherRigidbody = selfBody;
    col.relativeVelocity = toA ? e.velB - e.velA : e.velA - e.velB;
    for (ContactPoint2D p : e.points) {
        p.normal = toA ? -e.normal : e.normal;
        col.contacts.push_back(p);
    }
    Ref<Collider2D> selfRef(self);
    for (auto& ref : targets) {
        Component* c = ref.Get();
        if (!c || !otherRef || !selfRef || !c->IsActiveAndEnabled()) continue;
        if (e.kind == EventKind::CollisionEnter) {
            c->OnCollisionEnter2D(col);
        } else {
            c->OnCollisionExit2D(col);
        }
    }
}

// ---- queries ----

bool PhysicsWorld2D::Passes(const Collider2D* c, const QueryFilter2D& f) const {
    if (!c || !c->IsAlive() || c->_world != this) return false;
    if (c->_isTrigger && !f.hitTriggers) return false;
    return f.mask.Contains(c->_builtLayer);
}

std::vector<RaycastHit2D> PhysicsWorld2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                     QueryFilter2D filter) {
    Sync();
    std::vector<RaycastHit2D> hits;
    const float len = glm::length(direction);
    if (!(len > 0) || !(distance > 0)) return hits;
    distance = std::min(distance, 1e6f);
    const Vec2 dir = direction / len;
    struct Cb : b2RayCastCallback {
        const PhysicsWorld2D* w;
        QueryFilter2D f;
        std::vector<RaycastHit2D>* out;
        float distance;
        float ReportFixture(b2Fixture* fx, const b2Vec2& p, const b2Vec2& n, float fraction) override {
            Collider2D* c = ColliderOf(fx);
            if (!w->Passes(c, f)) return -1;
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
        h.distance = h.fraction * distance;
        h.rigidbody = h.collider->attachedRigidbody();
        h.transform = h.collider->transform();
        h.centroid = h.point;
    }
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : ById(a.collider, b.collider);
    });
    return hits;
}

RaycastHit2D PhysicsWorld2D::Raycast(Vec2 origin, Vec2 direction, float distance, QueryFilter2D filter) {
    auto hits = RaycastAll(origin, direction, distance, filter);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

namespace {
std::vector<Collider2D*> Candidates(b2World& world, const b2AABB& box) {
    std::vector<Collider2D*> out;
    CollectFixtures cb;
    cb.out = &out;
    world.QueryAABB(&cb, box);
    SortUnique(out);
    return out;
}

bool ShapeOverlaps(const b2Shape& shape, const b2Transform& xf, const Collider2D* c) {
    for (b2Fixture* f : c->Fixtures())
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
            if (b2TestOverlap(&shape, 0, f->GetShape(), i, xf, f->GetBody()->GetTransform())) return true;
    return false;
}
}  // namespace

std::vector<Collider2D*> PhysicsWorld2D::OverlapCircleAll(Vec2 center, float radius, QueryFilter2D filter) {
    Sync();
    std::vector<Collider2D*> out;
    if (!(radius > 0)) return OverlapPointAll(center, filter);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf(ToB2(center), b2Rot(0));
    b2AABB box;
    box.lowerBound = ToB2(center - Vec2(radius));
    box.upperBound = ToB2(center + Vec2(radius));
    for (Collider2D* c : Candidates(*_world, box))
        if (Passes(c, filter) && ShapeOverlaps(circle, xf, c)) out.push_back(c);
    return out;
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapPointAll(Vec2 point, QueryFilter2D filter) {
    Sync();
    std::vector<Collider2D*> out;
    b2AABB box;
    box.lowerBound = ToB2(point - Vec2(1e-4f));
    box.upperBound = ToB2(point + Vec2(1e-4f));
    for (Collider2D* c : Candidates(*_world, box)) {
        if (!Passes(c, filter)) continue;
        for (b2Fixture* f : c->_fixtures)
            if (f->TestPoint(ToB2(point))) {
                out.push_back(c);
                break;
            }
    }
    return out;
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees,
                                                       QueryFilter2D filter) {
    Sync();
    std::vector<Collider2D*> out;
    if (!(size.x > 0) || !(size.y > 0)) return out;
    b2PolygonShape box;
    box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    b2Transform xf(ToB2(center), b2Rot(angleDegrees * kDeg2Rad));
    b2AABB aabb;
    box.ComputeAABB(&aabb, xf, 0);
    for (Collider2D* c : Candidates(*_world, aabb))
        if (Passes(c, filter) && ShapeOverlaps(box, xf, c)) out.push_back(c);
    return out;
}

std::vector<RaycastHit2D> PhysicsWorld2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                        QueryFilter2D filter) {
    Sync();
    std::vector<RaycastHit2D> hits;
    if (!(radius > 0)) return RaycastAll(origin, direction, distance, filter);
    const float len = glm::length(direction);
    const Vec2 dir = len > 0 ? direction / len : Vec2(0);
    const float travel = len > 0 && distance > 0 ? std::min(distance, 1e6f) : 0.0f;
    const Vec2 end = origin + dir * travel;
    b2AABB box;
    box.lowerBound = ToB2(glm::min(origin, end) - Vec2(radius));
    box.upperBound = ToB2(glm::max(origin, end) + Vec2(radius));
    b2CircleShape circle;
    circle.m_radius = radius;
    const b2Transform start(ToB2(origin), b2Rot(0));
    for (Collider2D* c : Candidates(*_world, box)) {
        if (!Passes(c, filter)) continue;
        RaycastHit2D best;
        best.fraction = 2;
        for (b2Fixture* f : c->_fixtures) {
            const b2Transform& bx = f->GetBody()->GetTransform();
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
                b2DistanceInput di;
                di.proxyA.Set(f->GetShape(), i);
                di.proxyB.Set(&circle, 0);
                di.transformA = bx;
                di.transformB = start;
                di.useRadii = false;
                b2SimplexCache cache;
                cache.count = 0;
                b2DistanceOutput dout;
                b2Distance(&dout, &cache, &di);
                const float rA = f->GetShape()->m_type == b2Shape::e_polygon ? b2_polygonRadius
                                 : f->GetShape()->m_type == b2Shape::e_circle ? f->GetShape()->m_radius
                                                                               : 0.0f;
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
        best.centroid = origin + dir * best.distance;
        hits.push_back(best);
    }
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : ById(a.collider, b.collider);
    });
    return hits;
}

// ---- debug draw ----

DebugDraw2D PhysicsWorld2D::DebugDraw() const {
    DebugDraw2D d;
    const Color kStatic(0.5f, 0.9f, 0.5f), kAwake(0.95f, 0.6f, 0.6f), kAsleep(0.55f, 0.55f, 0.7f),
        kKinematic(0.5f, 0.6f, 0.95f), kTrigger(0.95f, 0.85f, 0.3f), kOff(0.35f, 0.35f, 0.35f);
    for (const Collider2D* c : _colliders) {
        const b2Body* body = c->BodyHandle();
        if (!body) continue;
        Color col = kStatic;
        if (!body->IsEnabled()) {
            col = kOff;
        } else if (c->_isTrigger) {
            col = kTrigger;
        } else if (body->GetType() == b2_kinematicBody) {
            col = kKinematic;
        } else if (body->GetType() == b2_dynamicBody) {
            col = body->IsAwake() ? kAwake : kAsleep;
        }
        const b2Transform& xf = body->GetTransform();
        bool chainDrawn = false;
        for (const b2Fixture* f : c->_fixtures) {
            const b2Shape* s = f->GetShape();
            if (s->m_type == b2Shape::e_circle) {
                auto* cs = static_cast<const b2CircleShape*>(s);
                const Vec2 p = ToVec(b2Mul(xf, cs->m_p));
                d.circles.push_back({p, cs->m_radius, col});
                d.lines.push_back({p, p + ToVec(xf.q.GetXAxis()) * cs->m_radius, col});  // shows the spin
            } else if (s->m_type == b2Shape::e_polygon) {
                auto* ps = static_cast<const b2PolygonShape*>(s);
                for (int i = 0; i < ps->m_count; ++i)
                    d.lines.push_back({ToVec(b2Mul(xf, ps->m_vertices[i])),
                                       ToVec(b2Mul(xf, ps->m_vertices[(i + 1) % ps->m_count])), col});
            } else if (s->m_type == b2Shape::e_chain) {
                if (chainDrawn) {
                    chainDrawn = false;  // the reversed copy of the outline just drawn
                    continue;
                }
                chainDrawn = true;
                auto* cs = static_cast<const b2ChainShape*>(s);
                for (int i = 0; i + 1 < cs->m_count; ++i)
                    d.lines.push_back({ToVec(b2Mul(xf, cs->m_vertices[i])), ToVec(b2Mul(xf, cs->m_vertices[i + 1])), col});
            }
        }
    }
    return d;
}

// Every scene gets a world.
namespace {
[[maybe_unused]] const bool kRegistered = [] {
    Runtime::RegisterSceneSystem([](Scene& s) { return std::make_unique<PhysicsWorld2D>(s); });
    return true;
}();
}  // namespace

}  // namespace tf
