/*
 * Tests the autopilot one decision at a time, mostly without a physics world. Most tests hand a
 * plan to Begin, then feed made-up craft states to Step and look at the returned thrust, the phase
 * and the waypoint index. Only the button tests spawn a real craft, to prove that a thrust turned
 * into buttons fires the matching thruster. The climb tests close the loop with a small simulation
 * that moves the craft by the thrust the pilot picked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/input.h"
#include "game/autopilot/autopilot.h"
#include "game/data/game_settings.h"
#include "game/lander/lander.h"
#include "game/lander/lander_controller.h"
#include "tests/game/lander/lander_world.h"

namespace tf {
namespace {

// The thrust the pilot asks for must fire that thruster through the real controls, with
// either mapping of the buttons.
class AutopilotButtons : public test::LanderWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(AutopilotButtons, EachThrustFiresItsThrusterThroughTheControls) {
    const bool inverse = GetParam();
    // Set before the craft spawns; the assert below confirms that its controller took the mapping
    // up, or both runs could test the same one.
    GameSettings::SetInverseControl(inverse);
    Lander* lander = Spawn({0, 5, 0});
    ASSERT_NE(lander, nullptr);
    ASSERT_EQ(lander->GetComponent<LanderController>()->InverseControl(), inverse);
    struct Case {
        Thrust thrust;
        bool engine, left, right;
    };
    // Each row names all three thrusters, so a wrong one firing alongside the right one fails too.
    const Case cases[] = {{Thrust::None, false, false, false},
                          {Thrust::Left, false, true, false},
                          {Thrust::Right, false, false, true},
                          {Thrust::Engine, true, false, false}};
    for (const Case& c : cases) {
        const ButtonState b = ButtonsFor(c.thrust, inverse);
        // The buttons must be held before the frame runs, as it is the frame that turns them into
        // thruster states.
        Hold(b.left, b.right);
        Frames(1);
        EXPECT_EQ(lander->EngineOn(), c.engine) << ThrustName(c.thrust) << (inverse ? " inverse" : "");
        EXPECT_EQ(lander->LeftThrusterOn(), c.left) << ThrustName(c.thrust) << (inverse ? " inverse" : "");
        EXPECT_EQ(lander->RightThrusterOn(), c.right) << ThrustName(c.thrust) << (inverse ? " inverse" : "");
    }
}

// Runs the test for false and true, named Normal and Inverse.
INSTANTIATE_TEST_SUITE_P(Mappings, AutopilotButtons, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Inverse" : "Normal"; });

// Builds a craft state by hand. Fields not set here, such as the gravity scale, keep their
// defaults.
CraftView Craft(Vec2 position, Vec2 velocity = {0, 0}, float angle = 0, float spin = 0) {
    CraftView c;
    c.position = position;
    c.velocity = velocity;
    c.angle = angle;
    c.spin = spin;
    return c;
}

// The tests below count on these numbers: a waypoint is passed within 1 unit, and cruise is 4
// units/s. Without a pad the plan has no landing place.
FlightPlan Plan(std::vector<Vec2> waypoints, std::optional<Vec2> pad = std::nullopt) {
    FlightPlan p;
    p.waypoints = std::move(waypoints);
    p.tolerance = 1.0f;
    p.cruiseSpeed = 4.0f;
    p.pad = pad;
    return p;
}

TEST(Autopilot, PassingEachWaypointHeadsForTheNextThenDescends) {
    Autopilot pilot;
    pilot.Begin(Plan({{0, 5}, {10, 5}}, Vec2(10, 0)), {0, 0});
    EXPECT_EQ(pilot.Phase(), AutopilotPhase::Route);
    pilot.Step(Craft({0, 1}), 0.02f);
    EXPECT_EQ(pilot.Waypoint(), 0u) << "four units short of the first waypoint";
    // About 0.5 from the waypoint at (0, 5), inside the tolerance of 1, so a near miss counts as
    // passing it.
    pilot.Step(Craft({0.3f, 4.6f}), 0.02f);
    EXPECT_EQ(pilot.Waypoint(), 1u);
    EXPECT_EQ(pilot.Phase(), AutopilotPhase::Route);
    // About 0.54 from (10, 5). The index now equals the number of waypoints, which means the route
    // is used up and the descent begins.
    pilot.Step(Craft({9.5f, 5.2f}), 0.02f);
    EXPECT_EQ(pilot.Waypoint(), 2u);
    EXPECT_EQ(pilot.Phase(), AutopilotPhase::Descent);
}

// Begin alone must pick the phase; no step is taken here.
TEST(Autopilot, AnEmptyRouteGoesStraightToTheDescent) {
    Autopilot pilot;
    pilot.Begin(Plan({}, Vec2(0, 0)), {0, 3});
    EXPECT_EQ(pilot.Phase(), AutopilotPhase::Descent);
}

// A craft told to wait on the ground keeps its hands off the controls until it is ready, then
// flies; one that never gets ready lifts off when the limit is up.
TEST(Autopilot, WaitsOnTheGroundUntilReadyOrTheLimit) {
    for (const bool everReady : {true, false}) {
        SCOPED_TRACE(everReady ? "ready after a second" : "never ready");
        bool ready = false;
        FlightPlan plan = Plan({{0, 3}, {6, 3}}, Vec2(6, 0));
        // Captured by reference, so changing the flag after Begin reaches the pilot. The flag is
        // declared before the pilot and outlives it.
        plan.takeOffReady = [&ready] { return ready; };
        plan.takeOffLimit = 3;
        Autopilot pilot;
        pilot.Begin(std::move(plan), {0, 0.7f});
        int fired = 0;
        // Fifty steps of 0.02 make one second, well inside the limit of 3.
        for (int i = 0; i < 50; ++i) fired += pilot.Step(Craft({0, 0.7f}), 0.02f) != Thrust::None;
        EXPECT_EQ(fired, 0) << "resting on the ground through the first second";
        EXPECT_TRUE(pilot.WaitingToLiftOff());
        ready = everReady;
        // Once ready, 10 steps are enough. Otherwise 110 more bring the total to 160 steps, or 3.2
        // seconds, just past the limit.
        for (int i = 0; i < (everReady ? 10 : 110); ++i) fired += pilot.Step(Craft({0, 0.7f}), 0.02f) != Thrust::None;
        EXPECT_FALSE(pilot.WaitingToLiftOff());
        EXPECT_GT(fired, 0) << "and off it goes";
        ready = false;
        EXPECT_FALSE(pilot.WaitingToLiftOff()) << "once off it never waits again";
    }
}

// Standing still on the pad's middle ends the flight; standing on its edge or still sinking
// onto it does not.
TEST(Autopilot, LetsGoOnlyWhenStandingOnThePad) {
    // Heights are built from the tuning's own foot depth, so the cases still describe a standing
    // craft if that value changes.
    const float foot = AutopilotTuning{}.footDepth;
    struct Case {
        const char* what;
        CraftView craft;
        bool done;
    };
    // Each failing row spoils one condition and leaves the rest good: sideways offset, sinking
    // speed, height or lean.
    const Case cases[] = {
        {"standing on the middle", Craft({0.1f, foot + 0.02f}), true},
        {"standing on the edge", Craft({1.3f, foot + 0.02f}), false},
        {"still sinking fast", Craft({0, foot + 0.05f}, {0, -1.0f}), false},
        {"a metre up", Craft({0, foot + 1.0f}), false},
        {"leaning hard", Craft({0, foot + 0.02f}, {0, 0}, 20), false},
    };
    for (const Case& c : cases) {
        Autopilot pilot;
        pilot.Begin(Plan({{0, 3}}, Vec2(0, 0)), {0, 3});
        // The craft sits exactly on the only waypoint, so this step ends the route and the next
        // one judges the landing.
        pilot.Step(Craft({0, 3}), 0.02f);  // at the last waypoint
        ASSERT_EQ(pilot.Phase(), AutopilotPhase::Descent);
        const Thrust t = pilot.Step(c.craft, 0.02f);
        EXPECT_EQ(pilot.Phase() == AutopilotPhase::Done, c.done) << c.what;
        if (c.done) {
            EXPECT_EQ(t, Thrust::None) << c.what;
            EXPECT_EQ(pilot.Step(c.craft, 0.02f), Thrust::None) << "stays let go";
        }
    }
}

// Holding station: a craft leaning one way is turned back the other way; one falling upright
// gets the engine.
TEST(Autopilot, TurnsBackFromALeanAndBrakesAFall) {
    const Vec2 at(0, 10);
    struct Case {
        const char* what;
        CraftView craft;
        Thrust first;
    };
    // Positive angles and spins are counter-clockwise. The last craft is upright but turning at
    // 200, so the pilot has to answer the spin as well as the lean.
    const Case cases[] = {
        {"leaning clockwise", Craft(at, {0, 0}, -25), Thrust::Right},
        {"leaning counter-clockwise", Craft(at, {0, 0}, 25), Thrust::Left},
        {"spinning counter-clockwise", Craft(at, {0, 0}, 0, 200), Thrust::Left},
    };
    for (const Case& c : cases) {
        Autopilot pilot;
        // A fresh pilot for each row keeps one case's state out of the next, and only its first
        // answer is checked.
        pilot.Begin(Plan({at, {0, 11}}), at);
        EXPECT_EQ(pilot.Step(c.craft, 0.02f), c.first) << c.what;
    }
    Autopilot pilot;
    pilot.Begin(Plan({at, {0, 11}}), at);
    int engine = 0;
    // The same falling state is fed in each time, so the fall never eases. Up to three of the ten
    // frames may go to something else.
    for (int i = 0; i < 10; ++i) engine += pilot.Step(Craft(at, {0, -4}), 0.02f) == Thrust::Engine;
    EXPECT_GE(engine, 7) << "a fall at 4 units/s calls for the engine most frames";
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

TEST(Autopilot, WaypointSpeedLimitsCapTheirLegs) {
    FlightPlan p = Plan({{0, 5}, {10, 5}, {20, 5}, {30, 5}});
    p.cruiseSpeed = 4;
    // Zero and negative values mean no limit, and 9 is cut to the cruise speed of 4. Leg 4 lies
    // past the last entry and also gets cruise speed.
    p.speedLimits = {0, 1.5f, 9, -1};  // none, a limit, above cruise, none
    Autopilot pilot;
    pilot.Begin(p, {0, 0});
    const float expected[] = {4, 1.5f, 4, 4, 4};
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(pilot.LegSpeed(i), expected[i]) << "leg " << i;
}

// A craft that only climbs and sinks (upright, the side thrusters lifting as they do), flown
// straight up to a waypoint under a given pull.
struct Climb {
    float top = -1e9f, fastest = 0, finalHeight = 0;
};
// Flies a point craft for 20 simulated seconds. Angle and spin stay zero, so side thrusters add
// lift without turning it.
Climb FlyUp(float gravityScale, float limit) {
    FlightPlan p = Plan({{0, 8}, {0, 8.5f}, {0, 30}});
    p.tolerance = 1.0f;
    // The last leg is slow on purpose: at 0.5 units/s a craft gains about 10 units in 20 seconds,
    // so one that obeys ends far short of 30.
    p.speedLimits = {limit, limit, 0.5f};
    Autopilot pilot;
    pilot.Begin(p, {0, 0});
    const AutopilotTuning& k = pilot.Tuning();
    CraftView c = Craft({0, 0});
    c.gravityScale = gravityScale;
    Climb out;
    for (int i = 0; i < 50 * 20; ++i) {
        const Thrust t = pilot.Step(c, 0.02f);
        // The pull is scaled by the same factor the pilot sees in the craft state, so it can work
        // out how much thrust holds the craft up.
        float a = -k.gravity * gravityScale;
        if (t == Thrust::Engine) a += k.engineAccel;
        if (t == Thrust::Left || t == Thrust::Right) a += k.sideAccel;
        // Velocity is updated first and the new value moves the craft, so a thrust takes effect
        // within its own step.
        c.velocity.y += a * 0.02f;
        c.position.y += c.velocity.y * 0.02f;
        out.top = std::max(out.top, c.position.y);
        // Only speeds above a height of 2 count towards the fastest.
        if (c.position.y > 2) out.fastest = std::max(out.fastest, c.velocity.y);
    }
    out.finalHeight = c.position.y;
    return out;
}

TEST(Autopilot, HoldsAgainstTheGravityTheCraftFeelsNow) {
    // Light, normal and heavy pull. With a limit of 1.5, the climb has to stay under 2 units/s in
    // each.
    for (float g : {0.35f, 1.0f, 1.4f}) {
        const Climb c = FlyUp(g, 1.5f);
        EXPECT_LT(c.fastest, 1.5f + 0.5f) << "gravity x" << g << ": the leg's limit holds";
        EXPECT_GT(c.finalHeight, 8.0f) << "gravity x" << g << ": it climbs on past the first waypoints";
        EXPECT_LT(c.finalHeight, 30.0f + 1.5f) << "gravity x" << g << ": no runaway climb";
    }
}

}  // namespace
}  // namespace tf
