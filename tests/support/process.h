#pragma once
// Child processes for tests that drive real programs (Xvfb, xdotool, the game itself).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace tf::test {

inline bool OnPath(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Starts args[0] from PATH with this process's environment, where extraEnv ("NAME=value")
// replaces variables of the same name; stdout and stderr go to `out` when given. -1 on failure.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                   const std::string& out = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        const std::string name = var.substr(0, var.find('='));
        bool replaced = false;
        for (const auto& x : extraEnv) replaced = replaced || x.rfind(name + "=", 0) == 0;
        if (!replaced) envStore.push_back(var);
    }
    for (const auto& e : extraEnv) envStore.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Owns a child process: whatever way the test leaves (a failed assertion, a time-out), the child is
// stopped and reaped, so no game or X server outlives the test that started it.
class Child {
public:
    Child() = default;
    Child(pid_t pid, std::string what) : _pid(pid), _what(std::move(what)) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&& o) noexcept : _pid(std::exchange(o._pid, -1)), _what(std::move(o._what)) {}
    Child& operator=(Child&& o) noexcept {
        if (this != &o) {
            Stop();
            _pid = std::exchange(o._pid, -1);
            _what = std::move(o._what);
        }
        return *this;
    }
    ~Child() { Stop(); }

    pid_t pid() const { return _pid; }
    bool started() const { return _pid > 0; }
    const std::string& what() const { return _what; }

    // The wait status once the child has ended by itself within `seconds`; nothing on a time-out
    // (the child is then still running and still owned).
    std::optional<int> Wait(double seconds) {
        if (_pid <= 0) return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(_pid, &status, WNOHANG);
            if (r == _pid || r < 0) {
                _pid = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // SIGTERM, a short grace, then SIGKILL; always reaps. The wait status, when there was a child.
    std::optional<int> Stop(double grace = 3.0) {
        if (_pid <= 0) return std::nullopt;
        kill(_pid, SIGTERM);
        if (auto status = Wait(grace)) return status;
        kill(_pid, SIGKILL);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        return status;
    }

private:
    pid_t _pid = -1;
    std::string _what;
};

// "exit 0", "exit 3", "killed by signal 9": a wait status as a failure message reads it.
inline std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The environment for a program that opens a window on a test display. Mesa's rasterizer that
// compiles shaders with LLVM registers its code while holding the unwinder's lock; with the
// sanitizer's slow unwinding in malloc that deadlocks the window's thread. The plain rasterizer
// draws the same picture without a shader compiler.
inline std::vector<std::string> WindowEnv(const std::string& display) {
    return {"DISPLAY=:" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1",
            "GALLIUM_DRIVER=softpipe", "DRAW_USE_LLVM=0"};
}

// A virtual X server on a display it picks itself (-displayfd), so parallel tests never collide.
// `display` stays empty when it did not come up within `seconds`.
struct Xvfb {
    Child server;
    std::string display;

    Xvfb(int width, int height, double seconds = 10) {
        int fds[2];
        if (pipe(fds) != 0) return;
        server = Child(Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                              std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                             {}),
                       "Xvfb");
        close(fds[1]);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        pollfd p{fds[0], POLLIN, 0};
        std::string got;
        while (server.started()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char c;
            if (read(fds[0], &c, 1) != 1) break;
            if (c == '\n') {
                display = got;
                break;
            }
            got += c;
        }
        close(fds[0]);
    }
};

}  // namespace tf::test
