#pragma once
// Runs a piece of a test in a child process, for steps that may hang (a pipe read) or need
// another user: a hang becomes a failure after `seconds` instead of stalling the suite.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tf::test {

// The child's exit status, or 128 + the signal that ended it (SIGALRM when it hung).
inline int RunInChild(const std::function<int()>& body, unsigned seconds = 10) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(seconds);
        _exit(body());
    }
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace tf::test
