// The world's life and its step: Box2D made and torn down, what code changed brought into Box2D
// before each step, the step, the sleep pass, and body poses written back after it.
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/b2_convert.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/physics/trigger_tracker.h"

namespace tf {

using namespace physics_detail;

namespace {
// Keeps a Box2D world and a scene's transforms in agreement, in both directions. Transform moves
// made by code arrive at OnTransformMoved, which lists bodies and colliders through NoteMoved;
// Sync brings them into Box2D before a step or a query. StepBy then simulates, updates triggers
// and sleep, and dispatches events, and AfterStep writes the poses back with move notices
// silenced. The _moved flags tie these together: they prevent double listing and let a move by
// code win over a simulated pose. While _stepping is set, Sync leaves Box2D alone.
bool SameMatrix(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            if (std::fabs(a[i][k] - b[i][k]) > 1e-5f) return false;
    return true;
}

bool FiniteMatrix(const Mat4& m) {
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            if (!std::isfinite(m[i][k])) return false;
    return true;
}

// A move made by code on a transform that carries physics: every body and collider at or below
// it is listed with its world for the next sync.
void OnTransformMoved(Transform* moved) {
    // An explicit stack instead of recursion, so a deep hierarchy can't exhaust the call stack.
    // Branches that carry no physics are left out.
    std::vector<Transform*> stack{moved};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (auto& comp : t->gameObject()->components()) {
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get())) {
                if (PhysicsWorld2D* w = rb->World()) w->NoteMoved(rb);
            } else if (auto* c = dynamic_cast<Collider2D*>(comp.get())) {
                if (PhysicsWorld2D* w = c->World()) w->NoteMoved(c);
            }
        }
        for (Transform* child : t->children())
            if (child->carriesPhysics()) stack.push_back(child);
    }
}
}  // namespace

// Starts with default settings; EnsureSettings replaces them on first use. The listener serves as
// contact listener, filter and destruction listener, and Box2D keeps plain pointers to it, so it
// must live as long as they are set.
PhysicsWorld2D::PhysicsWorld2D(Scene& scene) : _scene(scene) {
    Transform::SetPhysicsNotice(&OnTransformMoved);
    _world = std::make_unique<b2World>(ToB2(_settings.gravity));
    // Sleep follows the project's tolerances, which Box2D only has as build constants, so
    // bodies are put to sleep here (see UpdateSleep).
    _world->SetAllowSleeping(false);
    _listener = std::make_unique<Listener>(this);
    _world->SetContactListener(_listener.get());
    _world->SetContactFilter(_listener.get());
    _world->SetDestructionListener(_listener.get());
    _tracker = std::make_unique<TriggerTracker>(*this);
    b2BodyDef gd;
    // A default body definition gives a static body at the origin. Joints that need no connected
    // body are anchored to it.
    _ground = _world->CreateBody(&gd);
}

PhysicsWorld2D::~PhysicsWorld2D() {
    // Box2D frees everything with the world; the components only forget their handles.
    _tracker->Clear();
    // Components may outlive the world, so each handle is nulled before Box2D's memory goes. The
    // _moved flags are cleared as well; one left set would make a later NoteMoved ignore the
    // component.
    for (Rigidbody2D* rb : _bodies) {
        rb->_body = nullptr;
        rb->_world = nullptr;
        rb->_moved = false;
    }
    for (Collider2D* c : _colliders) {
        c->_fixtures.clear();
        c->_ownBody = nullptr;
        c->_attached = nullptr;
        c->_world = nullptr;
        c->_moved = false;
    }
    for (Joint2D* j : _joints) {
        j->_joint = nullptr;
        j->_world = nullptr;
    }
    _world->SetDestructionListener(nullptr);
    _world->SetContactListener(nullptr);
    _world.reset();
}

// Gives null for a null object, for one without a scene and for a scene without a physics world,
// so callers must check.
PhysicsWorld2D* PhysicsWorld2D::Of(const GameObject* go) {
    if (!go || !go->scene()) return nullptr;
    return go->scene()->GetSystem<PhysicsWorld2D>();
}

void PhysicsWorld2D::EnsureSettings() {
    // Read on first use: the runtime makes its first scenes before it reads the project file.
    if (_settingsRead) return;
    // Set before the read, so the file is read once even when it has errors.
    _settingsRead = true;
    std::vector<LoadError> errors;
    _settings = PhysicsSettings2D::FromProject(ProjectSettings::Current(), &errors);
    for (auto& e : errors) Log::Error(e.ToString());
    _world->SetGravity(ToB2(_settings.gravity));
}

void PhysicsWorld2D::SetSettings(const PhysicsSettings2D& settings) {
    // Marks the settings as read, or the first EnsureSettings would replace these with the
    // project's.
    _settingsRead = true;
    const float drag = _settings.airDrag;
    _settings = settings;
    _world->SetGravity(ToB2(settings.gravity));
    if (_settings.airDrag != drag)
        for (Rigidbody2D* rb : _bodies)
            if (rb->_body) rb->_body->SetLinearDamping(rb->_drag + _settings.airDrag);
    NoteCodeChange();
    for (Collider2D* c : _colliders)
        for (b2Fixture* f : c->_fixtures) f->Refilter();
}

void PhysicsWorld2D::SetGravity(Vec2 g) {
    // Read the project first; otherwise a later first read would overwrite the gravity set here.
    EnsureSettings();
    if (!Finite(g)) {
        Log::Warning("Physics gravity refused: not a finite number");
        return;
    }
    _settings.gravity = g;
    _world->SetGravity(ToB2(g));
}

void PhysicsWorld2D::SetAirDrag(float drag) {
    EnsureSettings();
    if (std::isnan(drag)) {
        Log::Warning("Physics air drag refused: not a number");
        return;
    }
    // Negative drag counts as none. NaN was refused above because std::max would not reliably
    // remove it.
    drag = std::max(drag, 0.0f);
    if (drag == _settings.airDrag) return;
    _settings.airDrag = drag;
    for (Rigidbody2D* rb : _bodies)
        if (rb->_body) rb->_body->SetLinearDamping(rb->_drag + drag);
}

size_t PhysicsWorld2D::AwakeBodyCount() const {
    size_t n = 0;
    for (Rigidbody2D* rb : _bodies)
        if (rb->_body && rb->_body->IsAwake() && rb->_body->GetType() != b2_staticBody) ++n;
    return n;
}

const std::vector<Collider2D*>& PhysicsWorld2D::CollidersInside(const Collider2D& trigger) const {
    return _tracker->Inside(trigger);
}

std::vector<Rigidbody2D*> PhysicsWorld2D::BodiesInside(const Collider2D& trigger) const {
    return _tracker->BodiesInside(trigger);
}

void PhysicsWorld2D::NoteCodeChange() { _tracker->NoteCodeChange(); }

// Listing is cheap and can be repeated: the flag keeps a body moved ten times between syncs down
// to one entry.
void PhysicsWorld2D::NoteMoved(Rigidbody2D* rb) {
    if (rb->_moved) return;
    rb->_moved = true;
    _movedBodies.push_back(rb);
}

void PhysicsWorld2D::NoteMoved(Collider2D* c) {
    if (c->_moved) return;
    c->_moved = true;
    _movedColliders.push_back(c);
}

// Looks through all ancestors, not just the parent, and counts only bodies of this same world.
bool PhysicsWorld2D::UnderBody(const Rigidbody2D* rb) const {
    for (const Transform* t = rb->transform()->parent(); t; t = t->parent())
        for (auto& comp : t->gameObject()->components())
            if (auto* above = dynamic_cast<const Rigidbody2D*>(comp.get()); above && above->_world == this) return true;
    return false;
}

// ---- sync ----

void PhysicsWorld2D::MoveToOtherScene() {
    // Scanning all components is worthwhile only after the scene has released something, which the
    // count reveals.
    if (_scene.ReleaseCount() == _seenReleases) return;
    _seenReleases = _scene.ReleaseCount();
    // Gathered before anything is removed, so the member lists are not changed while being walked.
    std::vector<Rigidbody2D*> bodies;
    for (Rigidbody2D* rb : _bodies)
        if (rb->gameObject()->scene() != &_scene) bodies.push_back(rb);
    std::vector<Collider2D*> colliders;
    for (Collider2D* c : _colliders)
        if (c->gameObject()->scene() != &_scene) colliders.push_back(c);
    std::vector<Joint2D*> joints;
    for (Joint2D* j : _joints)
        if (j->gameObject()->scene() != &_scene) joints.push_back(j);
    // Joints go first and bodies last, because destroying a Box2D body also destroys its fixtures
    // and joints. Adding runs the other way round, so bodies are there before what depends on
    // them. Objects whose new scene has no physics world stay without one.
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

// Places the Box2D body where its transform is, wakes it and restarts its sleep timer. A placement
// that is not finite is refused and the body keeps its last pose. The flag is cleared first either
// way, so the next move is listed again.
void PhysicsWorld2D::PushTransformToBody(Rigidbody2D* rb) {
    rb->_moved = false;
    b2Body* b = rb->_body;
    Transform* t = rb->transform();
    const Vec3 p = t->position();
    const float target = Angle2D(t);
    if (!Finite(p) || !std::isfinite(target)) {
        rb->Refuse("a transform placement");
        return;
    }
    const float cur = b->GetAngle();
    NoteCodeChange();
    // Body angles count full turns while the transform's don't, so the shortest difference is
    // added. From 350 degrees to a target of 10, WrapPi turns -340 into 20 and the body goes to
    // 370, not back by nearly a turn.
    b->SetTransform(ToB2(Vec2(p)), cur + WrapPi(target - cur));
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
    rb->_sleepTimer = 0;
}

void PhysicsWorld2D::SyncCollider(Collider2D* c) {
    c->_moved = false;
    Transform* t = c->transform();
    // A collider with no rigidbody has a body of its own, which follows the transform directly.
    if (c->_ownBody) {
        const Vec3 p = t->position();
        const float target = Angle2D(t);
        if (Finite(p) && std::isfinite(target)) {
            const float cur = c->_ownBody->GetAngle();
            NoteCodeChange();
            c->_ownBody->SetTransform(ToB2(Vec2(p)), cur + WrapPi(target - cur));
        }
    }
    Transform* frame = c->_attached ? c->_attached->transform() : t;
    // The collider's placement relative to its body's frame is what its shapes were built from.
    // Moving the body with its children leaves this unchanged, so fixtures are rebuilt only when
    // the offset, rotation or scale between the two changes. The tolerance in SameMatrix absorbs
    // rounding.
    const Mat4 rel = glm::inverse(Frame2D(frame)) * t->localToWorldMatrix();
    if (!FiniteMatrix(rel)) {
        // The shapes stay as they were built.
        if (!c->_warnedDegenerate) {
            c->_warnedDegenerate = true;
            Log::Warning("Collider on \"" + c->gameObject()->name() +
                         "\": a scale or placement that is not a finite number was refused");
        }
        return;
    }
    if (!SameMatrix(rel, c->_builtRelative)) RebuildCollider(c);
}

void PhysicsWorld2D::Sync() {
    // Box2D is locked during its step and must not be changed from callbacks, so a query made
    // there sees the world as it is.
    if (_stepping) return;
    EnsureSettings();
    if (!_pendingAttach.empty()) {
        std::vector<Ref<Collider2D>> pending;
        // Swapped out first, so anything queued while attaching goes to a fresh list and doesn't
        // disturb this loop.
        pending.swap(_pendingAttach);
        for (auto& ref : pending)
            if (Collider2D* c = ref.Get(); c && c->_world == this) Attach(c);
    }
    // Taken as lists of their own: a rebuild may dispatch exits, and hooks may move more (those
    // wait for the next sync; everything listed carries its flag, cleared when it is synced).
    if (!_movedBodies.empty()) {
        std::vector<Rigidbody2D*> moved;
        moved.swap(_movedBodies);
        for (Rigidbody2D* rb : moved) {
            if (!rb->_moved || rb->_world != this) continue;  // written back or gone meanwhile
            PushTransformToBody(rb);
            rb->_nested = UnderBody(rb);  // a new parent may be why it moved
            // Set here and not cleared, even if this body is no longer nested.
            _hasNested = _hasNested || rb->_nested;
        }
    }
    // With the shortcuts off, all colliders are compared on each sync, whether or not a move was
    // noted.
    if (!s_shortcuts)
        for (Collider2D* c : _colliders) NoteMoved(c);
    if (!_movedColliders.empty()) {
        std::vector<Collider2D*> moved;
        moved.swap(_movedColliders);
        for (Collider2D* c : moved)
            if (c->_moved && c->_world == this) SyncCollider(c);
    }
    // A counter of layer edits saves reading the layer of each collider. When it changes, only
    // colliders whose layer differs from the built one are refiltered.
    if (GameObject::LayerEdits() != _layerEditsSeen || !s_shortcuts) {
        _layerEditsSeen = GameObject::LayerEdits();
        for (Collider2D* c : _colliders) {
            if (c->gameObject()->layer() == c->_builtLayer) continue;
            NoteCodeChange();
            c->_builtLayer = c->gameObject()->layer();
            for (b2Fixture* f : c->_fixtures) f->Refilter();
        }
    }
    // Joints come last because they need the bodies settled above. A joint is rebuilt when either
    // body differs from the one it was built with, or when it could exist but doesn't. When a body
    // is missing, the rebuild is called only if a Box2D joint is still there.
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

// ---- step ----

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
            // Kept so that WriteBack can give a kinematic body its own velocity back; otherwise it
            // would keep drifting at the speed used to reach the target.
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
                // A kinematic body gets the velocity that covers the gap in one step, so it pushes
                // what it meets: 0.5 units at a dt of 0.02 gives 25 units per second. With dt at 0
                // the division is skipped.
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
    // The flag is down again by now, so hooks run by Dispatch can query and have their changes
    // synced. Triggers and sleep are updated before it, so hooks see the state after the step.
    FlushSuspects();
    _tracker->Update();
    UpdateSleep(dt);
    Dispatch();
}

// Copies the body's pose to its transform and ends any move request. The z position is kept, while
// the rotation is replaced by one about z alone.
void PhysicsWorld2D::WriteBack(Rigidbody2D* rb) {
    b2Body* b = rb->_body;
    if (rb->_moved) {
        PushTransformToBody(rb);  // code moved it since the step: code wins
        return;
    }
    const bool moved = rb->_hasMoveTarget || rb->_hasMoveRotation;
    if (moved && b->GetType() == b2_kinematicBody) {
        b->SetLinearVelocity(ToB2(rb->_velocityBeforeMove));
        b->SetAngularVelocity(rb->_angularBeforeMove);
    }
    rb->_hasMoveTarget = rb->_hasMoveRotation = false;
    Transform* t = rb->transform();
    const b2Vec2 p = b->GetPosition();
    t->SetPositionAndRotation(Vec3(p.x, p.y, t->position().z), glm::angleAxis(b->GetAngle(), Vec3(0, 0, 1)));
}

void PhysicsWorld2D::AfterStep() {
    if (_bodies.empty()) return;
    // The poses written here are the bodies' own: nothing is told (the shapes moved with them, and
    // a body under a moving body keeps simulating on its own).
    const Transform::QuietScope quiet;
    bool nested = false;
    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        // Static and disabled bodies are not moved by the simulation, so their transforms stay as
        // code left them.
        if (!b || b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
        if (rb->_nested) {
            nested = true;
            continue;
        }
        // A sleeping body has not moved, so its write is saved. One with a move request still goes
        // through, to have its velocity restored and its request cleared.
        if (!b->IsAwake() && !rb->_hasMoveTarget && !rb->_hasMoveRotation) continue;
        WriteBack(rb);
    }
    // Bodies under bodies come after their parents were placed, asleep or not: a parent's write
    // carried their transforms along.
    if (nested)
        for (Rigidbody2D* rb : _bodies)
            if (rb->_nested && rb->_body && rb->_body->GetType() != b2_staticBody && rb->_body->IsEnabled())
                WriteBack(rb);
}

// First counts how long each awake body has stayed under both tolerances, then puts whole groups
// to sleep. Any step above a tolerance restarts the count: with a needed time of 0.5 and a dt of
// 0.02, a body must be still for about 25 steps.
void PhysicsWorld2D::UpdateSleep(float dt) {
    const float lin = _settings.linearSleepTolerance;
    const float ang = _settings.angularSleepTolerance * kDeg2Rad;
    const float needed = _settings.timeToSleep;
    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        if (b->GetType() == b2_staticBody || !b->IsEnabled() || !b->IsAwake()) continue;
        const b2Vec2 v = b->GetLinearVelocity();
        const float w = b->GetAngularVelocity();
        // Squares are compared, which saves a root for the speed and ignores the direction of the
        // spin.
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
        // Starts from bodies that are ready to sleep. A marked body was already reached in an
        // earlier group, whose outcome covers it too.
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
            // One unready body keeps the whole group awake. The walk still goes on, so that all
            // members are marked and not tried again from another seed.
            if (rb->_sleepTimer < needed) ok = false;
            auto visit = [&](b2Body* other) {
                // Static bodies end the walk; otherwise everything standing on the same floor
                // would form one group.
                if (other->GetType() == b2_staticBody) return;
                Rigidbody2D* o = RigidbodyOf(other);
                // Bodies with no rigidbody component are passed over, and the mark stops cycles
                // from looping forever.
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
    // Marks last for a single pass and must be cleared, or these bodies would be skipped as seeds
    // in the next one.
    for (Rigidbody2D* rb : _bodies) rb->_sleepMark = false;
}

std::unique_ptr<SceneSystem> CreatePhysicsWorld2D(Scene& scene) { return std::make_unique<PhysicsWorld2D>(scene); }

}  // namespace tf
