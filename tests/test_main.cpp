#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/thrustfall/compose_run.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
    // Tests never open a window or a sound card; log lines are asserted through captures.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!std::getenv("TF_TEST_LOG")) tf::Log::SetEchoToStderr(false);
    // The tests run what the game runs: the same physics, start-up hooks and UI wiring.
    tf::ComposeRun();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
