#pragma once
// Who is inside which trigger. Box2D's sensors are not used: after every step the tracker compares
// each trigger's shapes with the shapes Box2D's broad phase holds near it and queues the enters and
// exits with the world, which dispatches them with the contacts.
//
// Most triggers rest, and most of what is near them rests too. A resting trigger that nothing
// changed by code since its last full look only tests again what moves near it, and while one
// body alone moves near it, its answers hold until that body has moved further than the gap the
// last test left (separating planes, box gaps, the depth of a corner).
//
// What is near a trigger is the shapes whose broad-phase boxes meet its box. Those boxes change
// only when a shape leaves its widened box, and then Box2D offers the shape's new pairs to the
// contact filter, which hands the trigger's to the tracker (`NotePair`). So a resting trigger
// keeps its list of near shapes from its last full look and those offers, and the pass grows
// with the bodies near triggers and with what crossed a box, not with all moving bodies.
#include <box2d/b2_collision.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

class b2Body;
class b2Fixture;

namespace tf {

class Collider2D;
class Rigidbody2D;
class PhysicsWorld2D;

// One broad-phase proxy near a trigger: a shape, or one edge of a chain.
struct TriggerPart {
    Collider2D* collider;
    b2Fixture* fixture;
    int child;
};

// A trigger's membership and what its last looks left behind.
struct TriggerState {
    Collider2D* trigger = nullptr;
    std::vector<Collider2D*> inside;  // in id order
    // The last full look: the tracker's change count then, the trigger's box and whether it sat on
    // a static body. A different count means "look at everything again".
    uint64_t checkedAt = ~uint64_t{0};
    b2AABB box{};
    bool onStatic = false;
    // With one body moving near it: where that body was, how far it may move (points of it, a
    // turn counted by its reach) before an answer could change, at which change count.
    const b2Body* holdBody = nullptr;
    Vec2 holdAt{0};
    float holdAngle = 0, holdSlack = 0, holdReach = 0;
    uint64_t holdChanges = ~uint64_t{0};
    // With several bodies moving near it: each collider's last answer holds while its body has
    // moved less than that answer's slack (in id order; cleared by every full look).
    struct Answer {
        Collider2D* collider;
        const b2Body* body;
        Vec2 at;
        float angle, slack, reach;
    };
    std::vector<Answer> answers;
    // Shapes whose broad-phase box met `box` at the last full look or was offered since (may hold
    // repeats until tidied; valid while the change count is `checkedAt`).
    std::vector<b2Fixture*> near;
    size_t nearTidy = 0;  // how many of `near` were tidied (sorted, unique, still near)
};

class TriggerTracker {
public:
    explicit TriggerTracker(PhysicsWorld2D& world);
    ~TriggerTracker();
    TriggerTracker(const TriggerTracker&) = delete;
    TriggerTracker& operator=(const TriggerTracker&) = delete;

    // Colliders inside the trigger now, in id order (empty for a collider that is no trigger).
    const std::vector<Collider2D*>& Inside(const Collider2D& trigger) const;
    // The bodies of those colliders, each once, in id order; colliders without a body are left out.
    std::vector<Rigidbody2D*> BodiesInside(const Collider2D& trigger) const;
    size_t TriggerCount() const { return _states.size(); }

    // ---- used by the world ----
    void Add(Collider2D* trigger);
    // Forgets a trigger (its pairs are let go by Leave first).
    void Remove(Collider2D* trigger);
    // Every pair the collider is part of ends now, as a trigger or as a shape inside one; the exits
    // are queued with the world. `going`: the collider itself is switched off or destroyed, and
    // as a trigger its own components hear the exits of what was inside all the same.
    void Leave(Collider2D* c, bool going = false);
    // Code made, moved, retyped or refiltered a body or shape.
    void NoteCodeChange() { ++_changes; }
    // Box2D offers a pair of shapes whose broad-phase boxes came to meet (from the contact
    // filter, during the step); a trigger among them notes the other as near.
    void NotePair(b2Fixture* a, b2Fixture* b);
    // After each step: enters and exits since the last.
    void Update();
    // The world goes: nothing is queued, every collider forgets its pairs.
    void Clear();

private:
    void LookAtAll(TriggerState& s, std::vector<Collider2D*>& now);
    void LookAtMoving(TriggerState& s, std::vector<Collider2D*>& now);
    bool Holds(const TriggerState& s) const;
    void FindMovers();
    bool AMoverMeets(const b2AABB& box, const b2Body* tb) const;
    void MovingNear(TriggerState& s);
    void TidyNear(TriggerState& s);
    bool NearListFinds(const b2Body* tb) const;
    bool Counts(const Collider2D* trig, const b2Body* tb, const Collider2D* c) const;
    void Report(TriggerState& s, std::vector<Collider2D*>& now);

    PhysicsWorld2D& _world;
    std::vector<std::unique_ptr<TriggerState>> _states;  // in the order the triggers came
    uint64_t _changes = 0;
    // Scratch kept between steps to save allocations.
    std::vector<TriggerPart> _parts;
    std::vector<Collider2D*> _now;
    std::vector<Collider2D*> _moving;
    std::vector<TriggerState::Answer> _answers;
    // What moves this step, when it is a few bodies (their boxes); with more, `_manyMoving` and
    // each resting trigger asks the broad phase instead.
    struct Mover {
        const b2Body* body;
        b2AABB box;
    };
    std::vector<Mover> _movers;
    bool _manyMoving = false;
    // Box2D offers no pair of two bodies neither of which is dynamic, nor of two joined bodies
    // that do not collide: kinematic bodies (listed at each change count) that move are compared
    // with the boxes of resting triggers that are not dynamic, and a joined trigger asks the tree.
    std::vector<const b2Body*> _kinematic;
    uint64_t _kinematicAt = ~uint64_t{0};
    std::vector<Mover> _kinematicMovers;
    bool _manyKinematic = false;
};

}  // namespace tf
