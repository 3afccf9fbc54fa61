// Real key presses on a real X display: an Xvfb server, a window, and xdotool typing into it.
// The X part runs in a child copy of this test binary so that the display's libraries stay out
// of the leak checker of the main run.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/input_state.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/sdl_events.h"


#include "tests/support/process.h"

namespace tf {
namespace {

constexpr const char* kReportVar = "TF_XVFB_KEYS_REPORT";
constexpr const char* kWindowTitle = "tf-xvfb-keys";

struct KeyStep {
    const char* command;  // xdotool arguments
    ButtonState expected;
};

const KeyStep kSteps[] = {
    {"keydown Left", {true, false, false}},  {"keyup Left", {false, false, false}},
    {"keydown d", {false, true, false}},     {"keyup d", {false, false, false}},
    {"keydown space", {true, true, false}},  {"keyup space", {false, false, false}},
    {"keydown a keydown Right", {true, true, false}}, {"keyup a keyup Right", {false, false, false}},
    {"keydown Escape", {false, false, true}}, {"keyup Escape", {false, false, false}},
};

std::string Describe(const ButtonState& s) {
    return std::string(s.left ? "L" : "-") + (s.right ? "R" : "-") + (s.back ? "B" : "-");
}

using test::OnPath;
using test::Spawn;

// Inside the child: pumps SDL into an InputState until the buttons read as wanted.
ButtonState PumpUntil(InputState& state, const ButtonState& want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) DispatchSdlEvent(e);
        state.Tick();
        if (state.Buttons() == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return state.Buttons();
}

TEST(XvfbChild, DISABLED_KeysReachTheButtons) {
    const char* report = std::getenv(kReportVar);
    if (!report) GTEST_SKIP() << "runs as the child of InputXvfb.XdotoolKeysReachTheVirtualButtons";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    SDL_Window* window = SDL_CreateWindow(kWindowTitle, 0, 0, 320, 240, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    InputState state;
    std::ofstream out(report);
    {
        SdlInputAdapter adapter(state, false);
        PumpUntil(state, {});
        const std::string focus =
            std::string("timeout 10 xdotool search --sync --name '^") + kWindowTitle + "$' windowfocus --sync >/dev/null 2>&1";
        ASSERT_EQ(std::system(focus.c_str()), 0);
        // X has focused the window; SDL must have heard so too before the first key, or the focus
        // event that comes late would release what the key holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (SDL_GetKeyboardFocus() != window && std::chrono::steady_clock::now() < deadline) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) DispatchSdlEvent(e);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(SDL_GetKeyboardFocus(), window) << "SDL never saw the window focused";
        PumpUntil(state, {});
        for (const KeyStep& step : kSteps) {
            const std::string cmd = std::string("timeout 10 xdotool ") + step.command;
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            out << step.command << ": " << Describe(PumpUntil(state, step.expected)) << "\n";
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}

TEST(InputXvfb, XdotoolKeysReachTheVirtualButtons) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    test::Xvfb x(640, 480);
    if (x.display.empty()) GTEST_SKIP() << "Xvfb did not start";

    const std::string report = ::testing::TempDir() + "tf_xvfb_keys_" + std::to_string(getpid()) + ".txt";
    std::remove(report.c_str());
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    std::vector<std::string> env = test::WindowEnv(x.display);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back(std::string(kReportVar) + "=" + report);
    // The child is a test of this binary that the suite itself never runs (hence DISABLED_): on its
    // own, without the server, it could only skip.
    test::Child child(
        Spawn({self, "--gtest_filter=XvfbChild.DISABLED_KeysReachTheButtons", "--gtest_also_run_disabled_tests"}, env),
        "the key-reading child");
    ASSERT_TRUE(child.started());
    // Each step waits at most 5 s for its keys; a child past that has hung.
    const std::optional<int> status = child.Wait(10.0 + 6.0 * static_cast<double>(std::size(kSteps)));
    ASSERT_TRUE(status.has_value()) << "the key-reading child hung";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "child " << test::DescribeStatus(*status);

    std::ifstream in(report);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::remove(report.c_str());
    ASSERT_EQ(lines.size(), std::size(kSteps));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], std::string(kSteps[i].command) + ": " + Describe(kSteps[i].expected));
}

}  // namespace
}  // namespace tf
