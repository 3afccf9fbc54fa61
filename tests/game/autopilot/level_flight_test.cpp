#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "game/autopilot/level_flight.h"
#include "game/data/game_settings.h"
#include "game/level/level_route.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

FlightRequest Fixture(const std::string& scene, double seconds = 60) {
    FlightRequest r;
    r.scene = scene;
    r.sceneFile = "scenes/test/" + scene + ".json";
    r.seconds = seconds;
    return r;
}

std::string Describe(const FlightReport& r) { return ProofTableRow(r.scene, r) + " " + ProofFault(r.scene, r); }

// The flights the autopilot was tuned on: across open ground, over a ridge and down a shaft,
// with either mapping of the two controls.
struct FixtureCase {
    const char* scene;
    bool inverse;
};

class AutopilotFixtureLevels : public ::testing::TestWithParam<FixtureCase> {
protected:
    test::TempDataFolder folder;
};

TEST_P(AutopilotFixtureLevels, AreWonWithAFullHull) {
    GameSettings::SetInverseControl(GetParam().inverse);
    const FlightReport r = FlyLevel(Fixture(GetParam().scene));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.outcome, "won") << Describe(r);
    EXPECT_EQ(r.stars, 3) << Describe(r);
    EXPECT_EQ(r.phase, "done");
    EXPECT_EQ(r.waypoint, r.waypoints) << "every waypoint was passed";
    EXPECT_GT(r.distance, 20);
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotFixtureLevels,
                         ::testing::Values(FixtureCase{"AutopilotOpen", false}, FixtureCase{"AutopilotRidge", false},
                                           FixtureCase{"AutopilotShaft", false}, FixtureCase{"AutopilotOpen", true},
                                           FixtureCase{"AutopilotShaft", true}),
                         [](const auto& p) {
                             return std::string(p.param.scene) + (p.param.inverse ? "Inverse" : "Normal");
                         });

// The lead's landing fixture has no route; given one point over the pad, the craft is set down.
TEST(AutopilotFlight, LandsOnLandHereGivenAPointOverThePad) {
    test::TempDataFolder folder;
    FlightRequest rq;
    rq.scene = "LandHere";
    rq.seconds = 20;
    rq.afterLoad = [](Runtime&) {
        GameObject::Create("Route")->AddComponent<LevelRoute>()->Waypoints = {{-3, 2}, {0, 1}};
    };
    const FlightReport r = FlyLevel(rq);
    EXPECT_EQ(r.outcome, "won") << Describe(r);
    EXPECT_EQ(r.stars, 3) << Describe(r);
}

// Without a finish pad (the test range) the craft comes down below the last waypoint on open
// ground, upright, and is let go there.
TEST(AutopilotFlight, SetsDownBelowTheLastWaypointWhereThereIsNoPad) {
    test::TempDataFolder folder;
    FlightRequest rq;
    rq.scene = "TestRange";
    rq.seconds = 25;
    Vec3 position{0, 0, 0}, up{0, 1, 0};
    rq.afterLoad = [](Runtime&) {
        GameObject::Create("Route")->AddComponent<LevelRoute>()->Waypoints = {{-2, 2}, {2, 3}};
    };
    rq.afterFrame = [&](Runtime&, uint64_t) {
        if (GameObject* p = GameObject::FindWithTag("Player")) {
            position = p->transform()->position();
            up = p->transform()->up();
        }
    };
    const FlightReport r = FlyLevel(rq);
    EXPECT_NE(r.error.find("not a level"), std::string::npos) << r.error;
    EXPECT_EQ(r.phase, "done");
    EXPECT_NEAR(position.x, 2, 0.8);
    EXPECT_LT(position.y, -1.5) << "on the ground";
    EXPECT_GT(up.y, 0.98f) << "upright";
}

// Bad input: a level without a route ends at once with a fault naming the level; a route
// through a wall is flown until the time limit and comes to nothing.
TEST(AutopilotFlight, ALevelWithoutARouteFailsAtOnceNamingIt) {
    test::TempDataFolder folder;
    LogCapture log;
    const FlightReport r = FlyLevel(Fixture("AutopilotNoRoute", 60));
    EXPECT_EQ(r.route, "missing");
    EXPECT_LT(r.frames, 10u) << "the run ends instead of waiting for its time limit";
    EXPECT_EQ(ProofFault("AutopilotNoRoute", r),
              "AutopilotNoRoute: the level has no route (a LevelRoute with waypoints) to fly");
    bool logged = false;
    for (const LogLine& l : log.Lines()) logged |= l.level == LogLevel::Error && l.text.find("AutopilotNoRoute") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(AutopilotFlight, ARouteThroughAWallGivesUpAtTheTimeLimit) {
    test::TempDataFolder folder;
    const FlightReport r = FlyLevel(Fixture("AutopilotWall", 20));
    EXPECT_EQ(r.outcome, "none") << Describe(r);
    EXPECT_DOUBLE_EQ(r.simSeconds, 20.0);
    EXPECT_EQ(r.route, "ok");
    EXPECT_LT(r.waypoint, r.waypoints);
    const std::string fault = ProofFault("AutopilotWall", r);
    EXPECT_EQ(fault.rfind("AutopilotWall: not won: outcome none, stars 0, time 20.00 s", 0), 0u) << fault;
}

// A recorded autopilot flight replays to the very same report; a recording refuses to play on
// another level.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(AutopilotReplay, ARecordedFlightReplaysExactlyAndOnlyOnItsLevel) {
    test::TempDataFolder folder;
    const std::string file = (folder.Path() / "ridge.replay.json").string();
    FlightRequest rec = Fixture("AutopilotRidge");
    rec.record = file;
    const FlightReport flown = FlyLevel(rec);
    ASSERT_EQ(flown.outcome, "won") << Describe(flown);
    const nlohmann::json recording = nlohmann::json::parse(ReadFile(file));
    EXPECT_EQ(recording.value("scene", ""), "AutopilotRidge");
    EXPECT_EQ(recording.value("version", ""), Application::Version());

    FlightRequest play = Fixture("AutopilotRidge");
    play.autopilot = false;
    play.replay = file;
    const FlightReport replayed = FlyLevel(play);
    EXPECT_EQ(replayed.error, "");
    EXPECT_TRUE(replayed.SameFlight(flown)) << Describe(flown) << "\n" << Describe(replayed) << "\nfixed steps "
                                            << flown.fixedSteps << " / " << replayed.fixedSteps << ", distance "
                                            << flown.distance << " / " << replayed.distance;
    EXPECT_EQ(replayed.duration, flown.duration);

    // Another version of the game still plays it, with a warning that it may stray.
    nlohmann::json older = recording;
    older["version"] = "0.0.1";
    const std::string olderFile = (folder.Path() / "older.replay.json").string();
    std::ofstream(olderFile) << older.dump();
    FlightRequest playOlder = play;
    playOlder.replay = olderFile;
    LogCapture log;
    EXPECT_TRUE(FlyLevel(playOlder).SameFlight(flown));
    EXPECT_TRUE(log.ContainsSubstring("recorded by version 0.0.1 of the game"));

    FlightRequest elsewhere = Fixture("AutopilotOpen");
    elsewhere.autopilot = false;
    elsewhere.replay = file;
    const FlightReport refused = FlyLevel(elsewhere);
    EXPECT_EQ(refused.error, file + ": recorded on AutopilotRidge, not on AutopilotOpen");
    EXPECT_EQ(refused.frames, 0u);
}

}  // namespace
}  // namespace tf
