/*
 * Drives the trigger-based areas through a simulated world: who counts as inside, which way and
 * how hard the vortex and the current push, where an edge effect plays, and how areas follow
 * modules and damageable bodies. Areas are mostly built on an object that is switched off and then
 * activated, so that collider, trigger area and effect are all in place when they start. Forces
 * are either read directly with ForceAt or measured as a change of velocity after stepping frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/camera/effect_manager.h"
#include "game/damage/damageable.h"
#include "game/damage/damagers.h"
#include "game/fields/base_area.h"
#include "game/fields/force_areas.h"
#include "game/fields/rigidbody_effect_area.h"
#include "game/fields/rigidbody_trigger_area.h"
#include "tests/game/fields/field_world.h"

namespace tf {
namespace {

// Tallies that the event handlers write to through a pointer.
struct Counts {
    int enters = 0, exits = 0;
};

class ForceAreas : public ::testing::Test {
protected:
    Counts counts;  // outlives the world, whose teardown still reports exits
    test::TestWorld world;

    // Adds the trigger area and hooks its two events up to the tally. The handlers keep the raw
    // pointer `into`, so the tally must live for as long as the area can raise events.
    RigidbodyTriggerArea* Watched(GameObject* go, Counts* into) {
        auto* area = go->AddComponent<RigidbodyTriggerArea>();
        area->BodyEnter.Add([into](Rigidbody2D*) { ++into->enters; });
        area->BodyExit.Add([into](Rigidbody2D*) { ++into->exits; });
        return area;
    }
};

TEST_F(ForceAreas, AThreeColliderBodyCrossingEntersOnceAndLeavesAfterItsLastCollider) {
    GameObject* go = test::BoxTrigger("Area", {0, 0}, {1, 4});
    RigidbodyTriggerArea* area = Watched(go, &counts);
    go->SetActive(true);
    Rigidbody2D* body = test::RowBody({-3, 0}, 3);
    // At 2 per second, 200 frames of 0.02 s carry the body 8 units, from x −3 to 5, right through
    // a box that spans −0.5 to 0.5.
    body->SetVelocity({2, 0});
    int partlyOut = 0;
    for (int i = 0; i < 200; ++i) {
        world.Frame();
        const float front = body->position().x + 1.0f;  // colliders at x, x + 0.5, x + 1
        const float tail = body->position().x;
        // Each small box is 0.3 wide, so the front one is clear of the side at 0.5 once its centre
        // passes 0.65; 0.7 leaves a little margin. A tail within 0.3 of the middle is still wholly
        // inside, as 0.3 + 0.15 = 0.45.
        if (front > 0.7f && std::abs(tail) < 0.3f) {
            // The front collider has left, the tail is still in: the body is inside.
            ++partlyOut;
            EXPECT_TRUE(area->Contains(body));
        }
    }
    // If no frame had met the condition, the check in the loop would never have run and the test
    // would prove nothing.
    EXPECT_GT(partlyOut, 0);
    EXPECT_EQ(counts.enters, 1);
    EXPECT_EQ(counts.exits, 1);
    EXPECT_EQ(area->Count(), 0u);
}

// The totals run on through the test: both bodies come in (2 enters), a dies (1 exit), b goes off
// and on (2 exits, 3 enters), and the area itself goes off and on (3 exits, 4 enters). After a's
// death b is the one body left to count.
TEST_F(ForceAreas, BodiesThatDieOrSwitchOffInsideLeaveOnceAndComeBack) {
    GameObject* go = test::BoxTrigger("Area", {0, 0}, {6, 6});
    RigidbodyTriggerArea* area = Watched(go, &counts);
    go->SetActive(true);
    Rigidbody2D* a = test::RowBody({0, 0}, 3);
    Rigidbody2D* b = test::RowBody({0, 1}, 1);
    world.Frames(3);
    ASSERT_EQ(counts.enters, 2);

    Destroy(a->gameObject());
    world.Frames(3);
    EXPECT_EQ(counts.exits, 1) << "a destroyed body leaves exactly once";

    b->gameObject()->SetActive(false);
    world.Frames(3);
    EXPECT_EQ(counts.exits, 2);
    b->gameObject()->SetActive(true);
    world.Frames(3);
    EXPECT_EQ(counts.enters, 3) << "back inside, it comes in again";
    EXPECT_EQ(area->Count(), 1u);

    // The area switched off reports everyone inside as leaving; back on, they are inside again.
    area->SetEnabled(false);
    // No frame runs before this check: switching the area off has to report the exits at once.
    // Coming back in is given a frame.
    EXPECT_EQ(counts.exits, 3);
    EXPECT_EQ(area->Count(), 0u);
    area->SetEnabled(true);
    world.Frames(1);
    EXPECT_EQ(area->Count(), 1u);
    EXPECT_EQ(counts.enters, 4);
}

// Builds an active vortex at the origin, ready for ForceAt. `radius` belongs to the circle
// collider, while `minRadius` and `maxRadius` are fractions of it: a radius of 4 with a
// `minRadius` of 0.25 starts pushing 1 unit from the centre.
RigidbodyCircleMoveArea* MakeVortex(float radius, float minRadius, float maxRadius, Vec3 scale = {1, 1, 1},
                                    float turn = 0) {
    GameObject* go = GameObject::Create("Vortex");
    go->SetActive(false);
    go->transform()->SetLocalScale(scale);
    go->transform()->SetLocalEulerAngles({0, 0, turn});
    auto* c = go->AddComponent<CircleCollider2D>();
    c->SetRadius(radius);
    c->SetIsTrigger(true);
    go->AddComponent<RigidbodyTriggerArea>();
    auto* v = go->AddComponent<RigidbodyCircleMoveArea>();
    v->MinRadius = minRadius;
    v->MaxRadius = maxRadius;
    v->ForceByRadius = AnimationCurve::Linear(0, 3, 1, 1);  // 3 at the inner edge, 1 at the outer
    go->SetActive(true);
    // The tests call ForceAt without running a frame, so the preparation for the step is done by
    // hand, after scale and turn are set.
    v->PrepareStep();
    return v;
}

TEST_F(ForceAreas, VortexPushesRoundItsCentreBetweenItsRadii) {
    RigidbodyCircleMoveArea* v = MakeVortex(4, 0.25f, 1);
    ASSERT_TRUE(v->Working());
    // The curve is read at the point's place between the two radii. With 1 and 4, a distance of
    // 2.5 gives (2.5 − 1) / 3 = 0.5, half-way from 3 to 1, so the push is 2; on the left side
    // counter-clockwise means down.
    struct Case {
        Vec2 at;
        Vec2 push;
    } cases[] = {
        {{0.5f, 0}, {0, 0}},  // inside the inner radius
        {{5, 0}, {0, 0}},     // past the outer one
        {{1, 0}, {0, 3}},     // inner edge: the curve's start, counter-clockwise
        {{0, 4}, {-1, 0}},    // outer edge: the curve's end
        {{-2.5f, 0}, {0, -2}},
    };
    for (const auto& c : cases) {
        const Vec2 f = v->ForceAt(c.at);
        EXPECT_NEAR(f.x, c.push.x, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(f.y, c.push.y, 1e-4f) << c.at.x << "," << c.at.y;
    }
    // Equal radii and the exact centre divide by nothing.
    RigidbodyCircleMoveArea* ring = MakeVortex(2, 0.5f, 0.5f);
    // Both radii come to 2 × 0.5 = 1, so this point lies on a ring of no width and its place
    // between the radii would be 0 / 0.
    const Vec2 onRing = ring->ForceAt({1, 0});
    EXPECT_NEAR(onRing.y, 3, 1e-4f) << "a ring reads the curve's start";
    RigidbodyCircleMoveArea* full = MakeVortex(2, 0, 1);
    // An inner radius of 0 does not rule the centre out, yet there is no direction to turn in.
    // Comparing with an exact zero also fails on a NaN.
    const Vec2 centre = full->ForceAt({0, 0});
    EXPECT_EQ(centre, Vec2(0, 0));
}

TEST_F(ForceAreas, ARotatedOrMirroredVortexTurnsTheWayItLooks) {
    // Turned a quarter: still counter-clockwise in the world, not pushing outwards.
    RigidbodyCircleMoveArea* turned = MakeVortex(4, 0, 1, {1, 1, 1}, 90);
    const Vec2 f = turned->ForceAt({2, 0});
    // At a point on the +x side, counter-clockwise is +y and clockwise is −y, so the sign of y
    // tells which way the vortex turns.
    EXPECT_NEAR(f.x, 0, 1e-4f);
    EXPECT_GT(f.y, 0);
    // Mirrored: it looks clockwise and pushes clockwise.
    RigidbodyCircleMoveArea* mirrored = MakeVortex(4, 0, 1, {-1, 1, 1});
    const Vec2 g = mirrored->ForceAt({2, 0});
    EXPECT_NEAR(g.x, 0, 1e-4f);
    EXPECT_LT(g.y, 0);
    // Scaled up, the ring grows with it (radii are in the area's own units).
    RigidbodyCircleMoveArea* big = MakeVortex(4, 0.25f, 1, {2, 2, 1});
    // The collider now reaches 4 × 2 = 8 and the inner radius is 4 × 0.25 × 2 = 2. Unscaled, 1.5
    // would be within the ring and 7 beyond it, so the two checks both depend on the scale.
    EXPECT_EQ(big->ForceAt({1.5f, 0}), Vec2(0, 0)) << "inside the scaled inner radius (2)";
    EXPECT_GT(glm::length(big->ForceAt({7, 0})), 0.0f);
}

// Builds an active current at the origin that pushes along its own +y. The direction has length 2
// and the multiplier is 10, yet the tests expect ForceAt to peak at 1: the length is normalised
// away, and the multiplier comes in when the push is applied to a body.
RigidbodyDirectoryMoveArea* MakeCurrent(Vec2 size, float turn = 0) {
    GameObject* go = GameObject::Create("Current");
    go->SetActive(false);
    go->transform()->SetLocalEulerAngles({0, 0, turn});
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    go->AddComponent<RigidbodyTriggerArea>();
    auto* cur = go->AddComponent<RigidbodyDirectoryMoveArea>();
    cur->ForceDirection = {0, 2, 0};
    cur->ForceMultiplier = 10;
    go->SetActive(true);
    cur->PrepareStep();
    return cur;
}

TEST_F(ForceAreas, CurrentIsStrongestAtItsEpicentreAndFadesToItsEdges) {
    RigidbodyDirectoryMoveArea* cur = MakeCurrent({4, 6});
    ASSERT_TRUE(cur->Working());
    // Across the width the push fades to 0 at the box's side, 2 from the middle. Along the
    // direction it fades over the full length of 6, so {0, 3}, on the box's edge, still gets half.
    // The two fades multiply: {1, 3} gives 0.5 × 0.5 = 0.25.
    struct Case {
        Vec2 at;
        float push;
    } cases[] = {{{0, 0}, 1}, {{2, 0}, 0}, {{1, 0}, 0.5f}, {{0, 6}, 0}, {{0, 3}, 0.5f}, {{1, 3}, 0.25f}};
    for (const auto& c : cases) {
        const Vec2 f = cur->ForceAt(c.at);
        EXPECT_NEAR(f.x, 0, 1e-5f);
        EXPECT_NEAR(f.y, c.push, 1e-5f) << c.at.x << "," << c.at.y;
    }
    RigidbodyDirectoryMoveArea* turned = MakeCurrent({4, 6}, 90);
    const Vec2 f = turned->ForceAt({0, 0});
    EXPECT_NEAR(f.x, -1, 1e-5f) << "the direction turns with the area";
    EXPECT_NEAR(f.y, 0, 1e-5f);

    // Through the physics: a body at the epicentre gets Power × multiplier × step along it.
    Rigidbody2D* body = test::RowBody({0, 0}, 1);
    world.Frames(2);  // comes in
    // Both currents cover the origin, but the turned one pushes along −x, so the change in y speed
    // belongs to the first alone. Taking a difference leaves out what the body gained while coming
    // in.
    const float before = body->velocity().y;
    world.Frame();
    const float dt = Time::FixedDeltaTime();
    // The step appears twice: once in the size of the push and once because the force acts for one
    // step.
    EXPECT_NEAR((body->velocity().y - before), 1 * 10 * dt * dt / body->mass(), 2e-4f);
}

// Four areas that cannot push: one without a direction, one without curve keys, one without a
// trigger area and one with a box where a circle is needed. Each has to say so in the log and
// report that it is not working, and those with a trigger area go on tracking bodies.
TEST_F(ForceAreas, DegenerateAreasRefuseToWork) {
    LogCapture log;
    GameObject* go = GameObject::Create("Still");
    go->SetActive(false);
    go->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    go->AddComponent<RigidbodyTriggerArea>();
    auto* still = go->AddComponent<RigidbodyDirectoryMoveArea>();
    still->ForceDirection = {0, 0, 0};
    go->SetActive(true);
    EXPECT_FALSE(still->Working()) << "no direction";
    GameObject* v = GameObject::Create("Flat");
    v->SetActive(false);
    v->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
    v->AddComponent<RigidbodyTriggerArea>();
    auto* flat = v->AddComponent<RigidbodyCircleMoveArea>();
    flat->ForceByRadius = AnimationCurve();
    v->SetActive(true);
    EXPECT_FALSE(flat->Working()) << "no curve";
    // With no trigger area this one has nothing to track, so the sum below expects 3 and leaves it
    // out.
    auto* lone = GameObject::Create("Bare")->AddComponent<RigidbodyCircleMoveArea>();
    EXPECT_FALSE(lone->Working()) << "no trigger area, no collider";
    GameObject* w = GameObject::Create("Square");
    w->SetActive(false);
    w->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    w->AddComponent<RigidbodyTriggerArea>();
    auto* square = w->AddComponent<RigidbodyCircleMoveArea>();
    w->SetActive(true);
    EXPECT_FALSE(square->Working()) << "a vortex needs a circle";
    EXPECT_TRUE(log.ContainsSubstring("needs a circle collider"));
    EXPECT_TRUE(log.ContainsSubstring("ForceDirection is zero"));
    EXPECT_TRUE(log.ContainsSubstring("ForceByRadius has no keys"));
    EXPECT_TRUE(log.ContainsSubstring("needs a RigidbodyTriggerArea"));
    // RowBody makes a weightless body, so a velocity other than zero could come only from a push.
    Rigidbody2D* body = test::RowBody({0, 0}, 1);
    world.Frames(5);
    EXPECT_EQ(still->TrackedCount() + flat->TrackedCount() + square->TrackedCount(), 3u) << "they still see the body";
    EXPECT_EQ(body->velocity(), Vec2(0, 0)) << "and push nothing";
}

TEST_F(ForceAreas, ABodyRestingWhereTheCurrentIsSpentFallsAsleep) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider2D>()->SetSize({20, 1});
    // The current's reach ends at its box's side; the body rests just past half its width.
    GameObject* go = GameObject::Create("Current");
    go->SetActive(false);
    go->transform()->SetPosition({0, 1, 0});
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize({2, 4});
    box->SetIsTrigger(true);
    go->AddComponent<RigidbodyTriggerArea>();
    auto* cur = go->AddComponent<RigidbodyDirectoryMoveArea>();
    cur->ForceByWidth = AnimationCurve::Linear(0, 1, 0.5f, 0);  // nothing from half the half-width on
    cur->ForceDirection = {1, 0, 0};
    go->SetActive(true);
    GameObject* b = GameObject::Create("Box");
    // At 0.8 from the middle of a box with half-width 1, the body is past the curve's end at 0.5
    // but still overlaps the trigger. Its underside starts at 0.26 − 0.25 = 0.01 above the ground,
    // so it settles early in the 300 frames and has time to fall asleep.
    b->transform()->SetPosition({0.8f, 0.26f, 0});
    auto* rb = b->AddComponent<Rigidbody2D>();
    b->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    world.Frames(300);
    EXPECT_EQ(cur->TrackedCount(), 1u);
    EXPECT_TRUE(rb->IsSleeping()) << "no zero pushes keep it awake";
}

TEST_F(ForceAreas, EdgeEffectPlaysWhereTheBodyCrossesTheBounds) {
    GameObject* go = test::BoxTrigger("Pool", {0, 0}, {4, 2});
    go->AddComponent<RigidbodyTriggerArea>();
    auto* fx = go->AddComponent<RigidbodyEffectArea>();
    std::vector<LoadError> errors;
    fx->EnterEffectPrefab = AssetDatabase::LoadTemplate("templates/fields/EdgeSplash", &errors);
    ASSERT_NE(fx->EnterEffectPrefab, nullptr) << (errors.empty() ? "" : errors.front().ToString());
    go->SetActive(true);
    // The built box carries a hair of skin around it.
    struct Case {
        Vec2 from, nearest;
    } cases[] = {{{-5, 0.5f}, {-2, 0.5f}}, {{1, 7}, {1, 1}}, {{1, 0.5f}, {1, 0.5f}}, {{9, -9}, {2, -1}}};
    // A point outside is clamped to the box on each axis: {9, −9} gives the corner {2, −1}, while
    // {1, 7} changes only its height. A point inside comes back unchanged. The tolerance takes in
    // the skin.
    for (const auto& c : cases) {
        const Vec2 p = fx->NearestBoundsPoint(c.from);
        EXPECT_NEAR(p.x, c.nearest.x, 0.03f);
        EXPECT_NEAR(p.y, c.nearest.y, 0.03f);
    }

    Rigidbody2D* body = test::RowBody({-3, 0.5f}, 1);
    body->SetVelocity({4, 0});
    // At 4 per second, 12 frames carry the body 0.96, to about x −2.04. Its box reaches 0.15
    // further, so it has just crossed the side at −2 and the effect has had little time to end.
    world.Frames(12);
    Transform* root = EffectManager::EffectRoot();
    ASSERT_NE(root, nullptr);
    bool played = false;
    // Only active children count, and the name is matched as a substring, so extra text round it
    // does no harm.
    for (Transform* t : root->children())
        if (t->gameObject()->activeInHierarchy() && t->gameObject()->name().find("EdgeSplash") != std::string::npos) {
            played = true;
            EXPECT_NEAR(t->position().x, -2, 0.3f) << "at the left edge, where it came in";
        }
    EXPECT_TRUE(played);
}

// A module controller as the module areas need it.
class ProbeModule : public Component {
public:
    bool on = false;
    // Count what the area asks of the module; switching through Switch leaves them alone.
    int activations = 0, deactivations = 0;
    Event<ProbeModule, ProbeModule*, bool> Enabled;
    Event<ProbeModule, ProbeModule*> Destroyed;
    bool Enable() const { return on; }
    // Stores the state before raising the event, so a listener that calls Enable() sees the value
    // it was just told.
    void Switch(bool value) {
        on = value;
        Enabled.Raise(this, value);
    }
    // Runs `done` before returning, so the area's answer to a switch is complete within the same
    // call and needs no frame.
    void ActivateModule(Callback done) {
        ++activations;
        if (done) done();
    }
    void DeactivateModule(Callback done) {
        ++deactivations;
        if (done) done();
    }
    void OnDestroy() override { Destroyed.Raise(this); }
};

// Writes down the hooks in the order they fire, so the test can compare whole sequences.
class ProbeArea : public BaseArea<ProbeModule> {
public:
    std::vector<std::string> calls;

protected:
    void OnModuleEnter() override { calls.push_back("enter"); }
    void OnModuleExit() override { calls.push_back("exit"); }
    void OnModuleActivated() override { calls.push_back("activated"); }
    void OnModuleDeactivated() override { calls.push_back("deactivated"); }
};

TEST_F(ForceAreas, ModuleAreaFollowsItsModulesSwitches) {
    GameObject* go = test::BoxTrigger("Pad", {0, 0}, {4, 4});
    auto* area = go->AddComponent<ProbeArea>();
    go->SetActive(true);
    auto make = [](Vec2 at) {
        GameObject* m = GameObject::Create("Gear");
        m->SetActive(false);
        m->transform()->SetPosition({at, 0});
        m->AddComponent<Rigidbody2D>()->SetGravityScale(0);
        m->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
        auto* p = m->AddComponent<ProbeModule>();
        m->SetActive(true);
        return p;
    };
    ProbeModule* gear = make({0, 0});
    world.Frames(2);
    EXPECT_TRUE(area->calls.empty()) << "a module that is off is only watched";
    gear->Switch(true);
    // No frame runs after the switch: the area has to react inside the Enabled event. Entering
    // comes before activation, and below, exit comes before deactivation.
    EXPECT_EQ(area->calls, (std::vector<std::string>{"enter", "activated"}));
    gear->Switch(false);
    EXPECT_EQ(area->calls, (std::vector<std::string>{"enter", "activated", "exit", "deactivated"}));
    EXPECT_EQ(gear->deactivations, 0) << "switched off by itself: not asked again";

    ProbeModule* other = make({1, 0});
    // Switched on before the area has met it, so this module is already on when it comes in,
    // unlike the first.
    other->Switch(true);
    world.Frames(2);
    // Drops the calls its arrival made, so that anything recorded from here on comes from the
    // destruction.
    area->calls.clear();
    Destroy(other->gameObject());
    world.Frames(2);
    EXPECT_TRUE(area->calls.empty()) << "a destroyed module gets no calls";

    // Disabling the area asks the first module to deactivate, although it has already switched
    // itself off, and then lets go of it.
    area->Enable(false);
    EXPECT_EQ(gear->deactivations, 1);
    EXPECT_EQ(area->ModuleCount(), 0u);
    area->calls.clear();
    gear->Switch(true);
    EXPECT_TRUE(area->calls.empty()) << "a disabled area no longer listens";
}

TEST_F(ForceAreas, TriggerDamagerSwitchedOffAndOnStillBurnsWhatIsInside) {
    GameObject* go = test::BoxTrigger("Jet", {0, 0}, {4, 4});
    auto* damager = go->AddComponent<TriggerDamager>();
    damager->DamagePerSecond = 10;
    go->SetActive(true);
    Rigidbody2D* a = test::RowBody({0, 0}, 3);
    Rigidbody2D* b = test::RowBody({0, 1}, 1);
    // The damageable sits beside the rigid body while the colliders are on children, so three
    // colliders lead to one target.
    a->gameObject()->AddComponent<ObjectDamageable>();
    b->gameObject()->AddComponent<ObjectDamageable>();
    world.Frames(3);
    EXPECT_EQ(damager->TrackedCount(), 2u) << "a body with three colliders is one";
    damager->SetEnabled(false);
    EXPECT_EQ(damager->TrackedCount(), 0u);
    // No frame runs between the switches and the checks. The bodies are still inside and do not
    // cross the edge again, so enabling has to find them at once.
    damager->SetEnabled(true);
    EXPECT_EQ(damager->TrackedCount(), 2u);
    Destroy(a->gameObject());
    world.Frames(3);
    EXPECT_EQ(damager->TrackedCount(), 1u);
}

}  // namespace
}  // namespace tf
