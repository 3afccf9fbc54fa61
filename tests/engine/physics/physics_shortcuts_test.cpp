#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "game/autopilot/level_flight.h"
#include "game/level/level_route.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// The physics layer skips work it can prove has no effect (syncing only what moved, resting
// triggers keeping their answers). Every shipped level and the test range are flown with those
// shortcuts and without them: the trigger and collision events, in order and step by step, and
// the flight's report must be the same.
struct Flight {
    std::vector<std::string> events;
    nlohmann::json report;
};

std::string Describe(const Collider2D& c) {
    std::string path = c.gameObject()->name();
    for (const Transform* t = c.transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
    return path;
}

// The test range has no level controller and no route of its own: it is given one across it.
Flight Fly(const std::string& scene, const std::string& sceneFile, double seconds, bool shortcuts,
           const std::vector<Vec2>& route) {
    test::TempDataFolder folder;
    Flight flight;
    PhysicsWorld2D::SetShortcutsEnabled(shortcuts);
    PhysicsWorld2D::SetEventObserver([&](PhysicsWorld2D::EventKind kind, const Collider2D& a, const Collider2D& b) {
        static const char* const kNames[] = {"trigger enter", "trigger exit", "collision enter", "collision exit"};
        flight.events.push_back(std::to_string(Time::FixedStepCount()) + " " + kNames[static_cast<int>(kind)] + " " +
                                Describe(a) + " | " + Describe(b));
    });
    FlightRequest rq;
    rq.scene = scene;
    rq.sceneFile = sceneFile;
    rq.seconds = seconds;
    rq.frameTime = 0.02;
    rq.seed = 1;
    if (!route.empty())
        rq.afterLoad = [&](Runtime&) { GameObject::Create("Route")->AddComponent<LevelRoute>()->Waypoints = route; };
    FlightReport r = FlyLevel(rq);
    PhysicsWorld2D::SetEventObserver(nullptr);
    PhysicsWorld2D::SetShortcutsEnabled(true);
    if (route.empty()) {
        EXPECT_EQ(r.error, "") << scene;
    }
    flight.report = r.raw;
    flight.report.erase("wall_seconds");
    return flight;
}

bool InSceneList(const std::string& scene) {
    Runtime rt;
    return rt.Init() && ProjectSettings::Current().SceneIndex(scene) >= 0;
}

TEST(PhysicsShortcuts, LeaveEveryLevelsEventsAndReportUnchanged) {
    std::string error;
    std::vector<std::string> levels = CatalogueLevelScenes(test::ContentDir(), &error);
    ASSERT_EQ(error, "");
    ASSERT_FALSE(levels.empty());
    struct Case {
        std::string scene, file;
        double seconds;
        std::vector<Vec2> route;
    };
    std::vector<Case> cases;
    for (const std::string& level : levels)
        cases.push_back({level, InSceneList(level) ? "" : "scenes/levels/" + level + ".json", 150, {}});
    cases.push_back({"TestRange", InSceneList("TestRange") ? "" : "scenes/TestRange.json", 25, {{-2, 2}, {2, 3}}});

    const bool echo = Log::EchoToStderr();
    Log::SetEchoToStderr(false);
    for (const Case& c : cases) {
        const Flight with = Fly(c.scene, c.file, c.seconds, true, c.route);
        const Flight without = Fly(c.scene, c.file, c.seconds, false, c.route);
        EXPECT_FALSE(with.events.empty()) << c.scene << ": nothing touched anything";
        EXPECT_EQ(with.report, without.report) << c.scene;
        ASSERT_EQ(with.events.size(), without.events.size()) << c.scene;
        for (size_t i = 0; i < with.events.size(); ++i)
            ASSERT_EQ(with.events[i], without.events[i]) << c.scene << " event " << i;
    }
    Log::SetEchoToStderr(echo);
}

}  // namespace
}  // namespace tf
