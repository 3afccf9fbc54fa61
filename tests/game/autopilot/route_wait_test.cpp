#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "engine/core/loader.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "game/autopilot/autopilot.h"
#include "game/level/level_route.h"
#include "tests/support/test_world.h"

namespace tf {

// A gate whose answer the test sets.
class TestRouteGate : public Component, public RouteGate {
public:
    float open = 0;
    float GateOpenFor() const override { return open; }
};
TF_REGISTER_COMPONENT(TestRouteGate);

namespace {

CraftView At(Vec2 position, Vec2 velocity = {0, 0}) {
    CraftView c;
    c.position = position;
    c.velocity = velocity;
    return c;
}

FlightPlan Line(std::vector<WaypointWait> waits) {
    FlightPlan p;
    p.waypoints = {{0, 5}, {10, 5}, {20, 5}};
    p.tolerance = 1.0f;
    p.cruiseSpeed = 4.0f;
    p.waits = std::move(waits);
    return p;
}

// Frames spent at waypoint 0 before the pilot heads for waypoint 1.
int FramesHeld(Autopilot& pilot, int most = 1000) {
    for (int i = 0; i < most; ++i) {
        pilot.Step(At({0, 5}), 0.02f);
        if (pilot.Waypoint() > 0) return i;
    }
    return most;
}

TEST(RouteWait, HoldKeepsTheCraftAtItsWaypointForItsSeconds) {
    Autopilot pilot;
    pilot.Begin(Line({WaypointWait{2.0f, {}, 0}}), {0, 0});
    const int frames = FramesHeld(pilot);
    EXPECT_NEAR(frames * 0.02f, 2.0f, 0.03f);
    EXPECT_FALSE(pilot.Holding());

    Autopilot free;
    free.Begin(Line({WaypointWait{}}), {0, 0});
    EXPECT_EQ(FramesHeld(free), 0) << "a wait with nothing to wait for flies on";
}

// The craft sets off only when the gate says the way stays open long enough: the explicit time,
// or the next leg's flight time with a margin when none is given.
TEST(RouteWait, GateMustBeOpenLongEnough) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Autopilot probe;
    probe.Begin(Line({}), {0, 0});
    const float legTime = probe.GateTimeNeeded(0);
    EXPECT_GT(legTime, 10.0f / 4.0f) << "at least the ten units of the next leg at cruise speed";
    struct Case {
        const char* what;
        float answer, openFor;
        bool leaves;
    };
    const Case cases[] = {
        {"shut", 0, 0, false},
        {"shut, negative", -1, 0, false},
        {"not a number", nan, 0, false},
        {"open for good", inf, 0, true},
        {"open for good, explicit time", inf, 5, true},
        {"open just under the explicit time", 2.9f, 3, false},
        {"open for the explicit time", 3.0f, 3, true},
        {"open shorter than the leg takes", legTime - 0.1f, 0, false},
        {"open for the leg's time", legTime + 0.01f, 0, true},
    };
    for (const Case& c : cases) {
        Autopilot pilot;
        const float answer = c.answer;
        pilot.Begin(Line({WaypointWait{0, [answer] { return answer; }, c.openFor}}), {0, 0});
        const int frames = FramesHeld(pilot, 50);
        EXPECT_EQ(frames == 0, c.leaves) << c.what;
        EXPECT_EQ(pilot.Holding(), !c.leaves) << c.what;
    }
}

// Hold and gate together: the hold runs first, then the gate is asked; a gate that opens later
// releases the craft on that frame.
TEST(RouteWait, GateOpeningLaterReleasesTheCraft) {
    float open = 0;
    Autopilot pilot;
    pilot.Begin(Line({WaypointWait{0.5f, [&open] { return open; }, 1.0f}}), {0, 0});
    for (int i = 0; i < 100; ++i) pilot.Step(At({0, 5}), 0.02f);
    EXPECT_EQ(pilot.Waypoint(), 0u);
    open = 1.5f;
    pilot.Step(At({0, 5}), 0.02f);
    EXPECT_EQ(pilot.Waypoint(), 1u);
}

// Flown on a simple vertical model: the craft waits around the waypoint while held (drifting
// back to it, not climbing on), then climbs to the next one.
TEST(RouteWait, HoveringStaysAtTheWaypoint) {
    FlightPlan p;
    p.waypoints = {{0, 8}, {0, 20}, {0, 40}};
    p.tolerance = 1.5f;
    p.waits = {WaypointWait{4.0f, {}, 0}};
    Autopilot pilot;
    pilot.Begin(p, {0, 0});
    const AutopilotTuning& k = pilot.Tuning();
    CraftView c = At({0, 0});
    float lowest = 1e9f, highest = -1e9f;
    bool reached = false;
    for (int i = 0; i < 50 * 15; ++i) {
        const Thrust t = pilot.Step(c, 0.02f);
        float a = -k.gravity;
        if (t == Thrust::Engine) a += k.engineAccel;
        if (t == Thrust::Left || t == Thrust::Right) a += k.sideAccel;
        c.velocity.y += a * 0.02f;
        c.position.y += c.velocity.y * 0.02f;
        if (pilot.Holding()) {
            reached = true;
            lowest = std::min(lowest, c.position.y);
            highest = std::max(highest, c.position.y);
        }
    }
    ASSERT_TRUE(reached);
    EXPECT_GT(lowest, 8.0f - 2.0f);
    EXPECT_LT(highest, 8.0f + 2.0f);
    EXPECT_GE(pilot.Waypoint(), 2u) << "flew on after the hold";
}

// Content: a route names its gate by the gate's object; an object without a gate is refused with
// the field's path.
TEST(RouteWait, RouteLoadsItsGateReference) {
    test::TestWorld world;
    Scene scene("T", -1);
    SceneBuilder b(&scene);
    ASSERT_TRUE(b.BuildSceneJson(Json::parse(R"({"objects": [
        {"id": "gate", "components": [{"type": "TestRouteGate"}]},
        {"components": [{"type": "LevelRoute", "Waypoints": [[0, 0], [1, 1]],
                         "Waits": [{"Waypoint": 1, "Hold": 2, "Gate": "#gate", "OpenFor": 3}]}]}
    ]})"),
                                 "content/scenes/T.json"))
        << (b.errors.empty() ? "" : b.errors[0].ToString());
    b.Commit();
    auto* gate = b.Roots()[0]->GetComponent<TestRouteGate>();
    auto* route = b.Roots()[1]->GetComponent<LevelRoute>();
    ASSERT_TRUE(gate && route);
    ASSERT_EQ(route->Waits.size(), 1u);
    EXPECT_EQ(route->Waits[0].Waypoint, 1);
    EXPECT_FLOAT_EQ(route->Waits[0].Hold, 2);
    EXPECT_FLOAT_EQ(route->Waits[0].OpenFor, 3);
    gate->open = 7;
    ASSERT_NE(route->Waits[0].Gate.Get(), nullptr);
    EXPECT_FLOAT_EQ(route->Waits[0].Gate.Get()->GateOpenFor(), 7);

    Scene bad("U", -1);
    SceneBuilder nb(&bad);
    EXPECT_FALSE(nb.BuildSceneJson(Json::parse(R"({"objects": [
        {"id": "rock"},
        {"components": [{"type": "LevelRoute", "Waypoints": [[0, 0]], "Waits": [{"Waypoint": 0, "Gate": "#rock"}]}]}
    ]})"),
                                   "content/scenes/U.json"));
    ASSERT_FALSE(nb.errors.empty());
    EXPECT_NE(nb.errors[0].ToString().find("Waits[0].Gate"), std::string::npos) << nb.errors[0].ToString();
    EXPECT_NE(nb.errors[0].ToString().find("route gate"), std::string::npos) << nb.errors[0].ToString();
    nb.Abort();
}

}  // namespace
}  // namespace tf
