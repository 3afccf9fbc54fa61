// The menus through the real executable: a headless run plays an input script of taps at
// reference-screen points and the report says where the player ended up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/test_world.h"

namespace tf {
namespace {

struct MenuRun {
    const char* name;
    const char* scene;
    const char* script;  // under fixtures/menus/scripts
    double seconds;
    const char* expectedScene;
    bool loadingUp, playReady;  // the loading screen at the end
    const char* layer;          // the top menu layer at the end; null when the scene has none
    const char* message;        // the open message box's text
};

class MenuCli : public ::testing::TestWithParam<MenuRun> {};

TEST_P(MenuCli, ScriptedTapsEndWhereTheReportSays) {
    const MenuRun r = GetParam();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tf-menu-cli-" + std::string(r.name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string report = (dir / "r.json").string();
    const std::string cmd = std::string(TF_GAME_EXE) + " --headless --scene " + r.scene + " --lang en --input " +
                            test::FixtureDir("menus/scripts/") + r.script + " --seconds " + std::to_string(r.seconds) +
                            " --data-dir " + (dir / "data").string() + " --report " + report + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(report);
    ASSERT_EQ(rc, 0) << cmd << "\n" << std::ifstream(dir / "out.txt").rdbuf();
    ASSERT_TRUE(in) << "no report";
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j.at("scene"), r.expectedScene) << j.dump(1);
    // No loading screen in the report: none was ever needed.
    const bool up = j.contains("loading_screen") && j["loading_screen"]["up"].get<bool>();
    const bool play = j.contains("loading_screen") && j["loading_screen"]["play"].get<bool>();
    EXPECT_EQ(up, r.loadingUp) << j.dump(1);
    EXPECT_EQ(play, r.playReady);
    if (r.layer) {
        ASSERT_TRUE(j.contains("menu")) << j.dump(1);
        EXPECT_EQ(j["menu"]["layer"], r.layer);
        std::string message = r.message;
        // "{0}": the light-side stars Mars asks for in the real catalogue (a fresh save has none).
        if (const size_t at = message.find("{0}"); at != std::string::npos) {
            std::ifstream mars(test::ContentDir() + "/data/planets/Mars.json");
            const int need = nlohmann::json::parse(mars).at("RequestLightStars").get<int>();
            message.replace(at, 3, std::to_string(need));
        }
        EXPECT_EQ(j["menu"]["message"], message);
    } else {
        EXPECT_FALSE(j.contains("menu")) << j.dump(1);
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MenuCli,
    ::testing::Values(
        // Play, the first planet, its first level, the load, Play on the loading screen.
        MenuRun{"OpenLevel", "TestMenusMain", "open_level.json", 9.5, "TestMenusLevel", false, false, nullptr, nullptr},
        // The same taps stopped before the last one: the level waits under the loading screen.
        MenuRun{"WaitingForPlay", "TestMenusMain", "open_level.json", 8.0, "TestMenusLevel", true, true, nullptr,
                nullptr},
        // Play, then Mars, which wants light-side stars that a fresh save does not have.
        MenuRun{"LockedPlanet", "MainScene", "locked_planet.json", 4.5, "MainScene", false, false, "MessageLayer",
                "Collect {0} more stars on the light side to open this planet."}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tf
