#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "apps/thrustfall/compose_run.h"
#include "engine/app/app.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// The test executable composes the run in its main(), as the game does.
TEST(ComposeRun, ASecondCallWiresNothingTwice) {
    const size_t hooks = Application::StartupHooks().size();
    const size_t systems = Runtime::SceneSystemFactories().size();
    ASSERT_GT(hooks, 0u);
    ComposeRun();
    EXPECT_EQ(Application::StartupHooks().size(), hooks);
    EXPECT_EQ(Runtime::SceneSystemFactories().size(), systems);
}

TEST(ComposeRun, EveryNewSceneHasItsWorldAndTheReportItsGameKeys) {
    test::TestWorld w;
    ASSERT_TRUE(w.rt.LoadSceneNow("Demo"));
    EXPECT_NE(w.rt.ActiveScene()->GetSystem<PhysicsWorld2D>(), nullptr);
    // Without a level the game's report members read as no outcome.
    const nlohmann::json report = BuildReport(w.rt, AppOptions{}, HeadlessResult{});
    EXPECT_EQ(report.value("outcome", ""), "none");
    EXPECT_EQ(report.value("stars", -1), 0);
    EXPECT_TRUE(report.contains("max_health"));
    EXPECT_EQ(report.value("scene", ""), "Demo");
}

}  // namespace
}  // namespace tf
