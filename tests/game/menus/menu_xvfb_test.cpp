// The game in a real X window: it opens on the main menu, and a real mouse click on Play (xdotool)
// brings up the planet list.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/ui/menu_layers.h"
#include "tests/game/menus/menu_scene_support.h"


#include "support/process.h"

namespace tf {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

using test::OnPath;
using test::Spawn;

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaitForLine(const std::filesystem::path& log, const std::string& line, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadAll(log).find(line) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(MenuXvfb, AMouseClickOnPlayOpensThePlanetList) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    // Where Play sits in a window of this size, from the scene itself.
    Vec2 play;
    {
        test::TempDataFolder folder;
        test::UiWorld ui(kWidth, kHeight, test::ContentDir());
        ASSERT_TRUE(ui.world.rt.LoadSceneNow("MainScene"));
        ui.world.Frame();
        auto layers = FindObjectsOfType<LayersManager>();
        ASSERT_FALSE(layers.empty());
        auto* menu = layers.front()->GetLayer<MainMenuLayer>();
        ASSERT_NE(menu, nullptr);
        play = test::MenuSceneWorld::ScreenCentre(menu->PlayButton.Get());
    }

    test::Xvfb x(kWidth, kHeight);
    if (x.display.empty()) GTEST_SKIP() << "Xvfb did not start";
    setenv("DISPLAY", (":" + x.display).c_str(), 1);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tf-menu-xvfb-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path log = dir / "data" / "thrustfall.log";
    std::vector<std::string> env = test::WindowEnv(x.display);
    // The display's libraries stay out of the leak checker (the headless runs keep the game itself
    // under it).
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    test::Child game(Spawn({TF_GAME_EXE, "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--lang",
                            "en", "--data-dir", (dir / "data").string()},
                           env, (dir / "game.txt").string()),
                     "the game");
    ASSERT_TRUE(game.started());

    // The default start is the menu scene, on its main menu.
    const bool shown = WaitForLine(log, "First frame of MainScene presented", 30);
    EXPECT_TRUE(shown) << ReadAll(dir / "game.txt");
    EXPECT_NE(ReadAll(log).find("Menu opens on the main menu"), std::string::npos);
    EXPECT_EQ(ReadAll(log).find("Planet list shown"), std::string::npos);
    if (shown) {
        const std::string click = "timeout 20 xdotool search --sync --name '^Thrustfall' "
                                  "mousemove --window %1 " +
                                  std::to_string(static_cast<int>(play.x)) + " " +
                                  std::to_string(static_cast<int>(play.y)) + " click 1 >/dev/null 2>&1";
        EXPECT_EQ(std::system(click.c_str()), 0) << click;
        EXPECT_TRUE(WaitForLine(log, "Planet list shown", 30)) << ReadAll(log);
    }

    // SIGTERM ends the game as closing its window does.
    kill(game.pid(), SIGTERM);
    const std::optional<int> status = game.Wait(15);
    unsetenv("DISPLAY");
    ASSERT_TRUE(status.has_value()) << "the game hung after SIGTERM (still running 15 s later)\n"
                                    << ReadAll(dir / "game.txt");
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "game " << test::DescribeStatus(*status) << "\n" << ReadAll(dir / "game.txt");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tf
