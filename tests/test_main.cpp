#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "apps/thrustfall/compose_run.h"
#include "engine/core/log.h"

namespace {

// Every test process gets a scratch folder of its own, as its temporary folder and its working
// folder: tests that write fixed names (or write beside themselves) never meet another process's
// files, so checkouts and the one-process run can share the machine.
class ProcessScratch {
public:
    ProcessScratch() {
        std::string templ = (std::filesystem::temp_directory_path() / "tf-tests-XXXXXX").string();
        if (!mkdtemp(templ.data())) return;
        _path = templ;
        setenv("TEST_TMPDIR", _path.c_str(), 1);
        std::error_code ec;
        std::filesystem::current_path(_path, ec);
    }
    ~ProcessScratch() {
        if (_path.empty()) return;
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(ec), ec);
        std::filesystem::remove_all(_path, ec);
    }

private:
    std::filesystem::path _path;
};

}  // namespace

int main(int argc, char** argv) {
    // Tests never open a window or a sound card; log lines are asserted through captures.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!std::getenv("TF_TEST_LOG")) tf::Log::SetEchoToStderr(false);
    const ProcessScratch scratch;
    // The tests run what the game runs: the same physics, start-up hooks and UI wiring.
    tf::ComposeRun();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
