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
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/display.h"
#include "game/ui/menu_layers.h"
#include "game/ui/menu_panels.h"
#include "tests/game/ui/menu_scene_support.h"


#include "tests/support/process.h"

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

// The game under its own Xvfb server with a data folder of its own; both are stopped and removed
// on every way out of the test.
class GameUnderX {
public:
    explicit GameUnderX(const std::vector<std::string>& args) : _x(kWidth, kHeight) {
        if (_x.display.empty()) return;
        _dir = std::filesystem::temp_directory_path() /
               ("tf-menu-xvfb-keys-" + std::to_string(getpid()) + "-" + std::to_string(++_count));
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        std::vector<std::string> argv = {TF_GAME_EXE, "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                         "--lang", "en", "--data-dir", (_dir / "data").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = test::WindowEnv(_x.display);
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        _game = test::Child(Spawn(argv, env, (_dir / "game.txt").string()), "the game");
    }
    ~GameUnderX() {
        _game.Stop();
        if (!_dir.empty()) std::filesystem::remove_all(_dir);
    }
    bool Started() const { return _game.started(); }
    std::string Log() const { return ReadAll(_dir / "data" / "thrustfall.log"); }
    std::string Output() const { return ReadAll(_dir / "game.txt"); }
    bool WaitFor(const std::string& line, int seconds) const {
        return WaitForLine(_dir / "data" / "thrustfall.log", line, seconds);
    }
    // Types a key (xdotool, so the X server sends it like a keyboard would) until the log shows
    // the line: a key typed while the screen is still coming in may find nothing to do yet.
    bool PressUntil(const std::string& key, const std::string& line) const {
        for (int i = 0; i < 5; ++i) {
            const std::string cmd = "DISPLAY=:" + _x.display +
                                    " timeout 20 xdotool search --sync --name '^Thrustfall' windowfocus --sync %1 key " +
                                    key + " >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) continue;
            if (WaitFor(line, 5)) return true;
        }
        return false;
    }
    // SIGTERM ends the game as closing its window does.
    std::optional<int> Close() {
        kill(_game.pid(), SIGTERM);
        return _game.Wait(15);
    }

private:
    static inline int _count = 0;
    test::Xvfb _x;
    std::filesystem::path _dir;
    test::Child _game;
};

TEST(MenuXvfb, EnterOnTheMainMenuOpensThePlanetList) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    GameUnderX game({});
    if (!game.Started()) GTEST_SKIP() << "Xvfb did not start";
    ASSERT_TRUE(game.WaitFor("First frame of MainScene presented", 30)) << game.Output();
    // Play has the focus once the menu's buttons are up.
    ASSERT_TRUE(game.WaitFor("Main menu buttons shown", 30)) << game.Log();
    EXPECT_EQ(game.Log().find("Planet list shown"), std::string::npos);
    EXPECT_TRUE(game.PressUntil("Return", "Planet list shown")) << game.Log();
    const std::optional<int> status = game.Close();
    ASSERT_TRUE(status.has_value()) << "the game hung after SIGTERM\n" << game.Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << test::DescribeStatus(*status);
}

TEST(MenuXvfb, EscapeInFlightPausesTheLevel) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    GameUnderX game({"--scene", "Moon1"});
    if (!game.Started()) GTEST_SKIP() << "Xvfb did not start";
    ASSERT_TRUE(game.WaitFor("First frame of Moon1 presented", 30)) << game.Output();
    EXPECT_EQ(game.Log().find("Pause panel opens"), std::string::npos);
    EXPECT_TRUE(game.PressUntil("Escape", "Pause panel opens")) << game.Log();
    const std::optional<int> status = game.Close();
    ASSERT_TRUE(status.has_value()) << "the game hung after SIGTERM\n" << game.Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << test::DescribeStatus(*status);
}

// The real X window's place and size, as the X server has it; nothing when there is no such window.
struct WindowGeometry {
    int x = 0, y = 0, w = 0, h = 0;
};
std::optional<WindowGeometry> WindowOnScreen(const std::string& display) {
    const std::string cmd = "DISPLAY=:" + display +
                            " timeout 20 xdotool search --sync --name '^Thrustfall' getwindowgeometry 2>/dev/null";
    FILE* out = popen(cmd.c_str(), "r");
    if (!out) return std::nullopt;
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, out)) text += buf;
    pclose(out);
    WindowGeometry g;
    const size_t pos = text.find("Position: ");
    const size_t size = text.find("Geometry: ");
    if (pos == std::string::npos || size == std::string::npos ||
        std::sscanf(text.c_str() + pos, "Position: %d,%d", &g.x, &g.y) != 2 ||
        std::sscanf(text.c_str() + size, "Geometry: %dx%d", &g.w, &g.h) != 2)
        return std::nullopt;
    return g;
}
std::optional<std::pair<int, int>> WindowSize(const std::string& display) {
    const auto g = WindowOnScreen(display);
    if (!g) return std::nullopt;
    return std::pair{g->w, g->h};
}

// The stored fullscreen setting under a real X server with no window manager: the window opens
// filling the screen (a screen bigger than the window asked for) and the picture is drawn at the
// window's real size; off, the window keeps the size asked for. The X window's size is the X
// server's; the picture's is read from the game's own screenshot (F12).
TEST(MenuXvfb, TheFullscreenSettingFillsTheScreen) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    constexpr int kScreenW = 1600, kScreenH = 900;
    struct Case {
        int stored;
        int width, height;
    };
    for (const Case c : {Case{1, kScreenW, kScreenH}, Case{0, kWidth, kHeight}}) {
        SCOPED_TRACE(c.stored);
        test::Xvfb x(kScreenW, kScreenH);
        if (x.display.empty()) GTEST_SKIP() << "Xvfb did not start";
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("tf-menu-xvfb-full-" + std::to_string(getpid()) + "-" + std::to_string(c.stored));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "data" / "preferences.json")
            << R"({"values": {"fullscreen": {"int": )" << c.stored << R"(}, "language_inited": {"int": 1}}})";
        std::vector<std::string> env = test::WindowEnv(x.display);
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        test::Child game(Spawn({TF_GAME_EXE, "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                "--lang", "en", "--data-dir", (dir / "data").string()},
                               env, (dir / "game.txt").string()),
                         "the game");
        ASSERT_TRUE(game.started());
        const std::filesystem::path log = dir / "data" / "thrustfall.log";
        ASSERT_TRUE(WaitForLine(log, "Main menu buttons shown", 60)) << ReadAll(dir / "game.txt");
        bool saved = false;
        for (int i = 0; i < 5 && !saved; ++i) {
            const std::string cmd = "DISPLAY=:" + x.display +
                                    " timeout 20 xdotool search --sync --name '^Thrustfall' windowfocus --sync %1 key "
                                    "F12 >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0) saved = WaitForLine(log, "Screenshot saved to", 5);
        }
        ASSERT_TRUE(saved) << ReadAll(log);
        EXPECT_EQ(WindowSize(x.display), std::pair(c.width, c.height));
        // A PNG's size: big-endian width and height at bytes 16 and 20.
        std::ifstream png(dir / "data" / "screenshot-001.png", std::ios::binary);
        unsigned char head[24] = {};
        png.read(reinterpret_cast<char*>(head), sizeof head);
        auto be = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
        EXPECT_EQ(be(16), c.width);
        EXPECT_EQ(be(20), c.height);
        kill(game.pid(), SIGTERM);
        const std::optional<int> status = game.Wait(15);
        ASSERT_TRUE(status.has_value()) << "the game hung after SIGTERM\n" << ReadAll(dir / "game.txt");
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << test::DescribeStatus(*status);
        std::filesystem::remove_all(dir);
    }
}

// The fullscreen setting switched while the game runs, with real clicks (xdotool) in the settings
// panel of a real window under an X server with no window manager: the X window grows to the
// screen and the game's own screenshot (F12) follows it; switched off, both are back at the size
// asked for, in the middle of the screen. Both ways round: a window opened windowed, and one
// opened fullscreen by the stored setting (it never had a windowed size of its own). Without a
// window manager nobody answers SDL's fullscreen request, so this catches a window left at its
// old size under a picture of the new one (cropped).
TEST(MenuXvfb, TheFullscreenToggleResizesTheRealWindowWhileTheGameRuns) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    constexpr int kScreenW = 1600, kScreenH = 900;  // the same shape as the window: the layout only scales
    constexpr float kScale = static_cast<float>(kScreenW) / kWidth;
    // Where the settings button and the fullscreen toggle sit in a window of the size asked for.
    Vec2 settingsAt, toggleAt;
    {
        test::TempDataFolder folder;
        {
            PlayerPrefsStorage prefs;
            prefs.SetBool(MainMenuStarter::LanguageInitedKey, true);
            prefs.Save();
        }
        Display::Attach([](bool) { return true; }, false);  // so the toggle's row is shown, as in a window
        test::UiWorld ui(kWidth, kHeight, test::ContentDir());
        ASSERT_TRUE(ui.world.rt.LoadSceneNow("MainScene"));
        for (int i = 0; i < 75; ++i) ui.world.Frame();
        auto* menu = FindObjectsOfType<LayersManager>().front()->GetLayer<MainMenuLayer>();
        ASSERT_TRUE(menu && menu->SettingsButton);
        settingsAt = test::MenuSceneWorld::ScreenCentre(menu->SettingsButton.Get());
        menu->SettingsButton->OnSubmit();
        for (int i = 0; i < 75; ++i) ui.world.Frame();
        auto* settings = dynamic_cast<SettingsPanel*>(menu->SettingsPanel.Get());
        ASSERT_TRUE(settings && settings->FullscreenToggle && settings->FullscreenToggle->gameObject()->activeInHierarchy());
        toggleAt = test::MenuSceneWorld::ScreenCentre(settings->FullscreenToggle.Get());
        Display::Reset();
    }

    for (const bool openedFullscreen : {false, true}) {
        SCOPED_TRACE(openedFullscreen ? "opened fullscreen" : "opened windowed");
        test::Xvfb x(kScreenW, kScreenH);
        if (x.display.empty()) GTEST_SKIP() << "Xvfb did not start";
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("tf-menu-xvfb-switch-" + std::to_string(getpid()) + "-" +
                                           std::to_string(static_cast<int>(openedFullscreen)));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "data" / "preferences.json")
            << R"({"values": {"fullscreen": {"int": )" << static_cast<int>(openedFullscreen)
            << R"(}, "language_inited": {"int": 1}}})";
        std::vector<std::string> env = test::WindowEnv(x.display);
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        test::Child game(Spawn({TF_GAME_EXE, "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                "--lang", "en", "--data-dir", (dir / "data").string()},
                               env, (dir / "game.txt").string()),
                         "the game");
        ASSERT_TRUE(game.started());
        const std::filesystem::path log = dir / "data" / "thrustfall.log";
        ASSERT_TRUE(WaitForLine(log, "Main menu buttons shown", 60)) << ReadAll(dir / "game.txt");

        auto click = [&](Vec2 at) {
            const std::string cmd = "DISPLAY=:" + x.display +
                                    " timeout 20 xdotool search --sync --name '^Thrustfall' mousemove --window %1 " +
                                    std::to_string(static_cast<int>(at.x)) + " " +
                                    std::to_string(static_cast<int>(at.y)) + " click 1 >/dev/null 2>&1";
            return std::system(cmd.c_str()) == 0;
        };
        // Clicks until the log shows the line (a click while a screen is still coming in may find
        // nothing to press yet).
        auto clickUntil = [&](Vec2 at, const std::string& line) {
            for (int i = 0; i < 5; ++i)
                if (click(at) && WaitForLine(log, line, 5)) return true;
            return false;
        };
        auto sizeBecomes = [&](int w, int h) {
            for (int i = 0; i < 100; ++i) {
                if (WindowSize(x.display) == std::pair(w, h)) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
        };
        int shots = 0;
        // The picture the game draws, from its own screenshot: a PNG's width and height are
        // big-endian at bytes 16 and 20.
        auto pictureSize = [&]() -> std::optional<std::pair<int, int>> {
            ++shots;
            char name[32];
            std::snprintf(name, sizeof name, "screenshot-%03d.png", shots);
            const std::filesystem::path file = dir / "data" / name;
            for (int i = 0; i < 5 && !std::filesystem::exists(file); ++i) {
                const std::string cmd = "DISPLAY=:" + x.display +
                                        " timeout 20 xdotool search --sync --name '^Thrustfall' windowfocus --sync %1 "
                                        "key F12 >/dev/null 2>&1";
                if (std::system(cmd.c_str()) != 0) continue;
                for (int k = 0; k < 50 && !std::filesystem::exists(file); ++k)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // written whole
            std::ifstream png(file, std::ios::binary);
            unsigned char head[24] = {};
            if (!png.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
            auto be = [&](int at) {
                return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
            };
            return std::pair{be(16), be(20)};
        };
        const auto full = std::pair(kScreenW, kScreenH);
        const auto windowed = std::pair(kWidth, kHeight);
        auto expectWindowed = [&] {
            EXPECT_TRUE(sizeBecomes(kWidth, kHeight));
            EXPECT_EQ(pictureSize(), windowed);
            const auto g = WindowOnScreen(x.display).value_or(WindowGeometry{});
            EXPECT_EQ(g.x, (kScreenW - kWidth) / 2);
            EXPECT_EQ(g.y, (kScreenH - kHeight) / 2);
        };
        auto expectFull = [&] {
            EXPECT_TRUE(sizeBecomes(kScreenW, kScreenH))
                << "the X window is " << WindowSize(x.display).value_or(std::pair(0, 0)).first;
            EXPECT_EQ(pictureSize(), full);
        };
        // The toggle goes one way and back; where it is drawn follows the window's size.
        const float scaleNow = openedFullscreen ? kScale : 1.0f;
        const float scaleThen = openedFullscreen ? 1.0f : kScale;
        const char* first = openedFullscreen ? "Window: windowed" : "Window: fullscreen";
        const char* second = openedFullscreen ? "Window: fullscreen" : "Window: windowed";
        if (openedFullscreen) expectFull(); else expectWindowed();
        ASSERT_TRUE(clickUntil(settingsAt * scaleNow, "Settings panel shown")) << ReadAll(log);
        ASSERT_TRUE(clickUntil(toggleAt * scaleNow, first)) << ReadAll(log);
        if (openedFullscreen) expectWindowed(); else expectFull();
        ASSERT_TRUE(clickUntil(toggleAt * scaleThen, second)) << ReadAll(log);
        if (openedFullscreen) expectFull(); else expectWindowed();

        kill(game.pid(), SIGTERM);
        const std::optional<int> status = game.Wait(15);
        ASSERT_TRUE(status.has_value()) << "the game hung after SIGTERM\n" << ReadAll(dir / "game.txt");
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << test::DescribeStatus(*status);
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
}  // namespace tf
