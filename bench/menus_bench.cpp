// Menus/StartToFirstFrame: from starting the game's executable to the first frame of "MainScene"
// it presents in a window (the game logs that frame at the start of the next one), one new process
// per iteration. Under a virtual X server when one is installed, otherwise on SDL's window-less
// video driver. Closing the process is not timed.
//
// Menus/FastLoadRoundTrip: a fast load from "MainScene" to a level scene (the fixture level until
// the real levels are in) and back, through the loading screen, at 50 frames a second of game time,
// headless; the time is the CPU cost of all the frames that takes (the loading screen's fades set
// how many frames: see the counters).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"
#include "game/data/player_data.h"
#include "game/level/loading_manager.h"

// POSIX leaves it to the program to declare this one.
extern char** environ;

namespace tf {
namespace {

using Clock = std::chrono::steady_clock;

// mkdtemp writes the chosen name over the six X's in templ and creates the folder. If it fails,
// the plain name without a suffix is returned and nothing has been created.
std::filesystem::path TempFolder(const std::string& what) {
    std::string templ = (std::filesystem::temp_directory_path() / ("tf-bench-" + what + "-XXXXXX")).string();
    const char* made = mkdtemp(templ.data());
    return made ? std::filesystem::path(made) : std::filesystem::temp_directory_path() / ("tf-bench-" + what);
}

// Copies this process's environment, leaving out the variables that extra sets, then appends
// extra, so that no name appears twice with two values.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        // The '=' is kept in the name, so that DISPLAY= does not also match a longer name that
        // begins with DISPLAY.
        const std::string name = var.substr(0, var.find('=') + 1);
        bool replaced = false;
        for (const auto& x : extra) replaced = replaced || x.rfind(name, 0) == 0;
        if (!replaced) env.push_back(var);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Starts a program found through PATH and returns its process id, or -1. The pointer arrays refer
// into args and env, so both must live until the call returns, and each array has to end in a null
// pointer. With an outFd the child's stderr goes there and its stdout is dropped; with -1 it
// shares ours.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd) {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, with 0 for success.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool OnPath(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// One virtual X server for the whole run.
struct XServer {
    // Stays at -1, and display stays empty, when no server could be started; the benchmark then
    // takes SDL's dummy driver.
    pid_t pid = -1;
    std::string display;
    XServer() {
        if (!OnPath("Xvfb")) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        // The server picks a free display itself and writes its number and a newline to this
        // descriptor once it is ready, so reading the line below also waits for the start.
        pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp"},
                    Environment({}), -1);
        // Our copy of the write end has to go before the read: while it is open, a server that
        // dies early would leave the read waiting for ever.
        close(fds[1]);
        char c;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        close(fds[0]);
    }
    // Asks the server to end and then waits for it, so that no zombie process is left behind.
    ~XServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

std::string GameExecutable() {
    char self[4096];
    // readlink does not terminate the text, hence the byte kept free and the zero written below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return {};
    self[n] = 0;
    // Two folders up from this program: build/bench/tool would look for build/thrustfall.
    return (std::filesystem::path(self).parent_path().parent_path() / "thrustfall").string();
}

void BM_StartToFirstFrame(benchmark::State& state) {
    const std::string exe = GameExecutable();
    if (!std::filesystem::exists(exe)) {
        state.SkipWithError(("no game executable at " + exe).c_str());
        return;
    }
    // Static, so the server starts on the first call that finds a game executable, serves any
    // later call and ends with the program.
    static XServer x;
    const bool xvfb = !x.display.empty();
    // One folder serves all the launches, so later ones find whatever the first has written there.
    const std::filesystem::path data = TempFolder("start");
    const std::vector<std::string> env =
        Environment({xvfb ? "SDL_VIDEODRIVER=x11" : "SDL_VIDEODRIVER=dummy", "DISPLAY=:" + x.display,
                     "SDL_AUDIODRIVER=dummy"});
    const std::string mark = "First frame of MainScene presented";
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            break;
        }
        const auto start = Clock::now();
        const pid_t game = Spawn({exe, "--size", "1280x720", "--lang", "en", "--data-dir", data.string()}, env, fds[1]);
        // With our write end closed, read returns 0 as soon as the game exits, and the loop ends
        // even if the line never comes.
        close(fds[1]);
        std::string out;
        char buf[512];
        bool seen = false;
        for (ssize_t got; !seen && (got = read(fds[0], buf, sizeof buf)) > 0;) {
            out.append(buf, static_cast<size_t>(got));
            // The whole text is searched each time, because the line may arrive split over two
            // reads.
            seen = out.find(mark) != std::string::npos;
        }
        // Taken before the game is told to quit, which keeps the closing out of the time.
        const auto end = Clock::now();
        close(fds[0]);
        // The test matters: a failed start leaves -1 here, and kill with -1 signals every process
        // this user may signal.
        if (game > 0) {
            kill(game, SIGTERM);
            waitpid(game, nullptr, 0);
        }
        if (!seen) {
            state.SkipWithError(("no first-frame line; the game wrote: " + out).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetLabel(xvfb ? "Xvfb window" : "SDL dummy video");
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartToFirstFrame)->Name("Menus/StartToFirstFrame")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FastLoadRoundTrip(benchmark::State& state) {
    const std::filesystem::path data = TempFolder("load");
    DataFolder::SetPath(data);
    Preferences::Open(data / Preferences::FileName);
    PlayerData::Clear();
    // Remembered so that the log's echo can be put back as it was for the benchmarks that follow.
    const bool echo = Log::EchoToStderr();
    Log::SetEchoToStderr(false);
    Screen::SetSize(1920, 1080);
    {
        RuntimeConfig c;
        c.contentDir = TF_BENCH_CONTENT_DIR;
        c.headless = true;
        // Lives in this inner block so that it is gone before the data folder and the preferences
        // are reset and the folder is deleted.
        Runtime rt(c);
        std::string error;
        if (!rt.Init(&error) || !rt.LoadSceneNow("MainScene")) {
            state.SkipWithError(("cannot start: " + error).c_str());
            return;
        }
        for (int i = 0; i < 10; ++i) rt.Frame(0.02f);
        LoadingManager* loading = LoadingManager::Instance();
        int64_t frames = 0, trips = 0;
        // Without a loading manager ok starts out false, so the loop breaks before run can use the
        // null pointer.
        bool ok = loading != nullptr;
        auto run = [&](const std::string& scene) {
            LoadingManager::LoadScene(scene);
            // The cap of 1000 frames, 20 seconds of game time, ends a load that never finishes.
            // The frames of both directions go into one count.
            for (int i = 0; i < 1000 && loading->IsBusy(); ++i, ++frames) rt.Frame(0.02f);
            // Once false, ok stays false, so one load that hangs or ends in the wrong scene fails
            // the whole benchmark.
            ok = ok && !loading->IsBusy() && rt.ActiveScene()->name() == scene;
        };
        for (auto _ : state) {
            if (!ok) break;
            run("TestMenusLevel");
            run("MainScene");
            ++trips;
        }
        if (!ok) state.SkipWithError("the round trip did not end in the menu scene");
        // No finished trip means nothing to divide by. With 300 frames over 2 trips the counters
        // show 150 frames and 3 game seconds.
        if (trips > 0) {
            state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(trips);
            state.counters["game_seconds"] = 0.02 * static_cast<double>(frames) / static_cast<double>(trips);
        }
    }
    Log::SetEchoToStderr(echo);
    PlayerData::Clear();
    DataFolder::ResetPath();
    Preferences::Reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_FastLoadRoundTrip)->Name("Menus/FastLoadRoundTrip")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
