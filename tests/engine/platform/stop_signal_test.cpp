// SIGTERM and SIGINT end a run as closing the window does: the quit notice goes out, the report
// is written, progress on disk stays, and the exit status is 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/process.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("tf-stop-signal-" + std::to_string(getpid()));
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
};

// Runs the game to its end and returns the wait status (nothing if it hung).
std::optional<int> RunGame(const std::vector<std::string>& args, const fs::path& out, double seconds) {
    std::vector<std::string> argv{TF_GAME_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    test::Child game(test::Spawn(argv, {}, out.string()), "the game");
    if (!game.started()) return std::nullopt;
    return game.Wait(seconds);
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheRunLikeAWindowClose) {
    Folder folder;
    const fs::path data = folder.dir / "data";
    // Progress from a won level first.
    const auto won = RunGame({"--headless", "--scene", "Moon1", "--autopilot", "--data-dir", data.string()},
                             folder.dir / "won.txt", 120);
    ASSERT_TRUE(won.has_value()) << "the winning flight hung";
    ASSERT_EQ(test::DescribeStatus(*won), "exit 0") << ReadAll(folder.dir / "won.txt");
    const fs::path planet = data / "Saves" / "Planets" / "moon.planet";
    ASSERT_TRUE(fs::is_regular_file(planet));
    const std::string saved = ReadAll(planet);

    // A run that would go on for an hour, stopped by the signal once it is under way.
    const fs::path report = folder.dir / "report.json";
    test::Child game(test::Spawn({TF_GAME_EXE, "--headless", "--scene", "Demo", "--seconds", "3600", "--data-dir",
                                  data.string(), "--report", report.string()},
                                 {}, (folder.dir / "game.txt").string()),
                     "the game");
    ASSERT_TRUE(game.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(kill(game.pid(), GetParam()), 0);
    const std::optional<int> status = game.Wait(20);
    ASSERT_TRUE(status.has_value()) << "the game did not stop within 20 s of signal " << GetParam();
    EXPECT_EQ(test::DescribeStatus(*status), "exit 0") << ReadAll(folder.dir / "game.txt");
    EXPECT_NE(ReadAll(data / "thrustfall.log").find("Quit notice received by World"), std::string::npos);
    const std::string json = ReadAll(report);
    EXPECT_NE(json.find("\"scene\": \"Demo\""), std::string::npos) << json;
    EXPECT_EQ(ReadAll(planet), saved) << "progress changed or lost by the stop";
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, StopSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

}  // namespace
}  // namespace tf
