#pragma once
// Child processes for tests that drive real programs (Xvfb, xdotool, the game itself).
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <cstdlib>
#include <string>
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

}  // namespace tf::test
