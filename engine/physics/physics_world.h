#pragma once
// One physics world per scene, on Box2D. Box2D is only ever changed outside its own step: the
// contact listener just records, and the records are dispatched to the trigger and collision
// hooks after the step, so hooks may create, change and destroy bodies freely.
//
// Where things live: settings and layers (physics_settings.cpp), bodies, shapes and joints
// (physics_bodies.cpp), contacts and their dispatch (physics_contacts.cpp), the trigger pass
// (trigger_tracker.cpp), queries (physics_queries.cpp), debug shapes (physics_debug_draw.cpp), and
// the step with its sync and sleep (physics_world.cpp).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/cycle_clock.h"
#include "engine/core/fields.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_types.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Joint;
struct b2AABB;

namespace tf {

class Collider2D;
struct ColliderShape2D;
class Rigidbody2D;
class Joint2D;
class ProjectSettings;
class TriggerTracker;

struct PhysicsSettings2D {
    Vec2 gravity{0, -9.81f};
    // Linear drag of the air: every body of the world has it on top of its own drag.
    float airDrag = 0;
    int velocityIterations = 8;
    int positionIterations = 3;
    float linearSleepTolerance = 0.01f;  // units per second
    float angularSleepTolerance = 2.0f;  // degrees per second
    float timeToSleep = 0.5f;            // seconds
    // collides[a] has bit b when layer a meets layer b.
    uint32_t collides[32];

    PhysicsSettings2D();
    bool LayersCollide(int a, int b) const {
        return a >= 0 && a < 32 && b >= 0 && b < 32 && ((collides[a] >> b) & 1u);
    }
    void SetLayerCollision(int a, int b, bool collide);
    // The project's "physics" block; faults are reported with file and field and skipped.
    static PhysicsSettings2D FromProject(const ProjectSettings& project, std::vector<LoadError>* errors);
};

struct QueryFilter2D {
    LayerMask mask = LayerMask::Everything();
    bool hitTriggers = true;
};

class PhysicsWorld2D : public SceneSystem {
public:
    explicit PhysicsWorld2D(Scene& scene);
    ~PhysicsWorld2D() override;

    // The world of an object's scene.
    static PhysicsWorld2D* Of(const GameObject* go);

    // ---- stepping ----
    void Step() override;
    void AfterStep() override;
    // The step itself, with a chosen time (FixedDeltaTime() in the frame loop).
    void StepBy(float dt);
    // Brings Box2D up to date with what code changed (moved, turned or scaled transforms, layers,
    // pending attachments). Runs before every step and query.
    void Sync();

    // ---- settings ----
    const PhysicsSettings2D& settings() {
        EnsureSettings();
        return _settings;
    }
    void SetSettings(const PhysicsSettings2D& settings);
    Vec2 gravity() { return settings().gravity; }
    void SetGravity(Vec2 g);
    float airDrag() { return settings().airDrag; }
    // Negative drag counts as none; a value that is not a number is refused.
    void SetAirDrag(float drag);
    Scene& scene() const { return _scene; }

    // ---- queries ----
    // Results come sorted: hits by distance, overlaps by creation order. The forms with an `out`
    // list fill the caller's list (cleared first, its room kept) and return how many they found.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, QueryFilter2D filter = {});
    std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance, QueryFilter2D filter = {});
    int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& out,
                   QueryFilter2D filter = {});
    std::vector<RaycastHit2D> CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                            QueryFilter2D filter = {});
    int CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, std::vector<RaycastHit2D>& out,
                      QueryFilter2D filter = {});
    std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, QueryFilter2D filter = {});
    int OverlapCircleAll(Vec2 center, float radius, std::vector<Collider2D*>& out, QueryFilter2D filter = {});
    std::vector<Collider2D*> OverlapPointAll(Vec2 point, QueryFilter2D filter = {});
    int OverlapPointAll(Vec2 point, std::vector<Collider2D*>& out, QueryFilter2D filter = {});
    std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, QueryFilter2D filter = {});
    int OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, std::vector<Collider2D*>& out,
                      QueryFilter2D filter = {});

    // ---- triggers ----
    // Who is inside which trigger now. A component that starts listening late (switched on again)
    // asks here instead of waiting for enters that came before.
    const TriggerTracker& Triggers() const { return *_tracker; }
    const std::vector<Collider2D*>& CollidersInside(const Collider2D& trigger) const;
    std::vector<Rigidbody2D*> BodiesInside(const Collider2D& trigger) const;

    // ---- counts, drawing, measuring ----
    size_t BodyCount() const { return _bodies.size(); }
    size_t ColliderCount() const { return _colliders.size(); }
    size_t AwakeBodyCount() const;
    DebugDraw2D DebugDraw() const;
    // Time spent inside Box2D's own step by every world of this process (benchmarks).
    static double Box2DStepSeconds() { return cycle_clock::Seconds(s_box2dTicks); }
    static void ResetStepClock() { s_box2dTicks = 0; }

    // ---- debugging ----
    enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    // Sees every trigger and collision event as it is dispatched, both colliders alive.
    using EventObserver = std::function<void(EventKind, const Collider2D& a, const Collider2D& b)>;
    static void SetEventObserver(EventObserver observer) { s_observer = std::move(observer); }
    // Off, every step does the whole work: every collider is synced and every trigger looks again
    // at everything near it. The events must not change; tests compare.
    static void SetShortcutsEnabled(bool on) { s_shortcuts = on; }
    static bool ShortcutsEnabled() { return s_shortcuts; }

    // ---- used by the components ----
    b2World& Box2D() const { return *_world; }
    b2Body* GroundBody() const { return _ground; }
    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Rigidbody2D* rb);
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);
    void RebuildCollider(Collider2D* c);
    void AddJoint(Joint2D* j);
    void RemoveJoint(Joint2D* j);
    void RebuildJoint(Joint2D* j);
    // Changing a body's type re-makes its contacts; touches that survive are not reported again.
    void ChangeBodyType(Rigidbody2D* rb, int b2Type);
    void ForgetJoint(b2Joint* joint);
    bool IsDispatching() const { return _dispatching; }
    // Code changed a body or shape outside the solver: resting triggers look again.
    void NoteCodeChange();
    // A transform at or above the body or collider was moved, turned or scaled by code.
    void NoteMoved(Rigidbody2D* rb);
    void NoteMoved(Collider2D* c);

    struct Listener;

private:
    friend struct Listener;
    friend class TriggerTracker;
    struct PairKey {
        uint64_t a, b;
        friend bool operator<(const PairKey& x, const PairKey& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
    };
    struct CollisionPair {
        Ref<Collider2D> a, b;  // a has the lower id
        int count = 0;
        bool suspect = false;  // its contacts were re-made; an exit waits for the next step
    };
    struct Event {
        EventKind kind;
        Ref<Collider2D> a, b;
        // The bodies as they were when the event was made: a collider leaving with its body
        // (destroyed or switched off) still reports it.
        Ref<Rigidbody2D> bodyA, bodyB;
        // The side that is switched off or destroyed: its own components still hear the event.
        const Collider2D* going = nullptr;
        Vec2 velA{0, 0}, velB{0, 0};
        Vec2 normal{0, 0};  // from a towards b
        // A Box2D manifold holds at most two points; kept inline so an event costs no allocation.
        std::array<ContactPoint2D, 2> points{};
        int pointCount = 0;
    };

    // physics_world.cpp
    void EnsureSettings();
    void MoveToOtherScene();
    void PushTransformToBody(Rigidbody2D* rb);
    void SyncCollider(Collider2D* c);
    void WriteBack(Rigidbody2D* rb);
    void UpdateSleep(float dt);
    bool UnderBody(const Rigidbody2D* rb) const;
    // physics_bodies.cpp
    void Attach(Collider2D* c);
    void DestroyFixtures(Collider2D* c);
    void BuildFixtures(Collider2D* c);
    Rigidbody2D* FindBodyFor(const Collider2D* c) const;
    // physics_contacts.cpp
    void OnBegin(b2Fixture* fa, b2Fixture* fb, const Event& snapshot);
    void OnEnd(b2Fixture* fa, b2Fixture* fb);
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) const;
    void FlushSuspects();
    void EndCollisionPairs(Collider2D* c);
    Event MakeEvent(EventKind kind, Collider2D* a, Collider2D* b) const;
    void QueueTriggerEvent(EventKind kind, Collider2D* trigger, Collider2D* other, const Collider2D* going = nullptr);
    void Dispatch();
    void DispatchIfIdle();
    void Deliver(const Event& e, bool toA);
    // physics_queries.cpp
    bool Passes(const Collider2D* c, const QueryFilter2D& f) const;
    void Candidates(const b2AABB& box);

    // What every step reads comes first; the pair table and the scratch lists after it.
    Scene& _scene;
    std::unique_ptr<b2World> _world;
    std::vector<Rigidbody2D*> _bodies;
    std::vector<Collider2D*> _colliders;
    std::unique_ptr<TriggerTracker> _tracker;
    std::vector<Joint2D*> _joints;
    // Moved by code since the last sync (each flagged on itself, so listed once).
    std::vector<Rigidbody2D*> _movedBodies;
    std::vector<Collider2D*> _movedColliders;
    std::vector<Ref<Collider2D>> _pendingAttach;
    std::vector<PairKey> _suspects;
    std::vector<Event> _events;
    // Reused by Deliver (never re-entered: hooks that dispatch again wait for the running pass).
    std::vector<Ref<Component>> _deliverTargets;
    Collision2D _deliverCollision;
    std::vector<ColliderShape2D> _shapeScratch;  // BuildFixtures' list of shapes
    uint64_t _seenReleases = 0;               // the scene's release count at the last look for leavers
    uint64_t _layerEditsSeen = ~uint64_t{0};  // layers are compared again after any edit
    bool _dispatching = false;
    bool _stepping = false;
    bool _settingsRead = false;
    bool _hasNested = false;  // a body sits under another body
    int _retyping = 0;
    PhysicsSettings2D _settings;
    std::unique_ptr<Listener> _listener;
    b2Body* _ground = nullptr;
    std::map<PairKey, CollisionPair> _pairs;
    std::vector<Collider2D*> _candidates;  // query scratch
    static inline uint64_t s_box2dTicks = 0;
    static inline EventObserver s_observer;
    static inline bool s_shortcuts = true;
};

// The world every scene gets, for Runtime::RegisterSceneSystem.
std::unique_ptr<SceneSystem> CreatePhysicsWorld2D(Scene& scene);

}  // namespace tf
