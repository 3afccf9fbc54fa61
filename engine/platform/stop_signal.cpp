/*
 * Turns SIGTERM and SIGINT into a flag that the program polls, since a signal handler may do
 * little more than set one.
 */
#include "engine/platform/stop_signal.h"

#include <csignal>

namespace tf::StopSignal {

namespace {
volatile std::sig_atomic_t g_received = 0;

extern "C" void OnStopSignal(int) { g_received = 1; }
}  // namespace

void Install() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes many interrupted system calls instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool Received() { return g_received != 0; }

}  // namespace tf::StopSignal
