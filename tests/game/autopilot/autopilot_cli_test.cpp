/*
 * Runs the real game executable as a child process and checks that a recorded autopilot flight can
 * be replayed from the command line. The first run flies and records, the second plays the
 * recording without the autopilot, and their JSON reports are compared. A third run offers the
 * recording to another level and must be refused. All three share one temporary folder, which
 * holds the content, the data, the recording and the reports.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The game's content with the autopilot's fixture levels added to the scene list, so the real
// executable can be started on them with --scene.
fs::path ContentWithFixtureLevels(const fs::path& root) {
    const fs::path content = root / "content";
    fs::create_directories(content);
    // Everything but project.json is linked rather than copied. That file is left out because it
    // is written anew below, and writing through a link would change the game's own content.
    for (const auto& entry : fs::directory_iterator(test::ContentDir()))
        if (entry.path().filename() != "project.json") fs::create_directory_symlink(entry.path(), content / entry.path().filename());
    nlohmann::json project = nlohmann::json::parse(ReadFile(fs::path(test::ContentDir()) / "project.json"));
    for (const char* scene : {"AutopilotRidge", "AutopilotOpen"})
        project["scenes"].push_back({{"name", scene}, {"file", std::string("scenes/test/") + scene + ".json"}});
    std::ofstream(content / "project.json") << project.dump(2);
    return content;
}

// Returns the exit code, or -1 if the process did not exit normally, for example when a signal
// ended it. The text receives standard output and errors together.
int RunGame(const std::string& args, const fs::path& output, std::string* text) {
    const int status = std::system((std::string(TF_GAME_EXE) + " " + args + " >" + output.string() + " 2>&1").c_str());
    *text = ReadFile(output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AutopilotCommandLine, AHeadlessAutopilotFlightReplaysToTheSameReport) {
    test::TempDataFolder folder;
    const fs::path dir = folder.Path();
    const fs::path content = ContentWithFixtureLevels(dir);
    // Every run gets the same frame time and seed, which the exact comparison of the reports rests
    // on. Sixty seconds at 0.02 make at most 3000 frames.
    const std::string common = "--headless --content-dir " + content.string() + " --data-dir " + (dir / "data").string() +
                               " --seconds 60 --frame-time 0.02 --seed 3";
    const fs::path flight = dir / "flight.json";
    std::string out;
    // Asserted rather than expected, since the later runs need the recording this one writes.
    ASSERT_EQ(RunGame(common + " --scene AutopilotRidge --autopilot --record " + flight.string() + " --report " +
                      (dir / "flown.json").string(),
                  dir / "out1.txt", &out),
              0)
        << out;
    ASSERT_EQ(RunGame(common + " --scene AutopilotRidge --replay " + flight.string() + " --report " +
                      (dir / "replayed.json").string(),
                  dir / "out2.txt", &out),
              0)
        << out;
    const nlohmann::json flown = nlohmann::json::parse(ReadFile(dir / "flown.json"));
    const nlohmann::json replayed = nlohmann::json::parse(ReadFile(dir / "replayed.json"));
    EXPECT_EQ(flown["outcome"], "won") << flown.dump();
    EXPECT_EQ(flown["autopilot"]["phase"], "done");
    EXPECT_FALSE(replayed.contains("autopilot")) << "the replay flies without the autopilot";
    // Compared exactly, with no tolerance even for distance and duration: a replay that drifts by
    // one step has failed.
    for (const char* key : {"outcome", "stars", "health", "distance", "duration", "frames", "fixed_steps"})
        EXPECT_EQ(replayed[key], flown[key]) << key;

    // The recording belongs to its level.
    EXPECT_EQ(RunGame(common + " --scene AutopilotOpen --replay " + flight.string(), dir / "out3.txt", &out), 2);
    EXPECT_NE(out.find("recorded on AutopilotRidge, not on AutopilotOpen"), std::string::npos) << out;
}

}  // namespace
}  // namespace tf
