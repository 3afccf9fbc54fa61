/*
 * Checks that scripted input reaches a running game, first in process and then through the built
 * executable. The in-process tests hand a script to SetUpInputForRun and step a test world while a
 * probe component notes the buttons seen. The command-line test launches the game through the
 * shell, passes recordings between runs as files in the temp directory, and judges each run by
 * exit status, output and file contents.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/gameobject.h"
#include "engine/input/input.h"
#include "engine/input/input_service.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// Reads the controls the way game code does, in Update and in the physics step.
class ControlProbe : public Component {
public:
    // One entry per Update here and one per FixedUpdate in steps. Both are compared by index with
    // the same expected list, so the test relies on exactly one physics step per frame.
    std::vector<ButtonState> frames;
    std::vector<ButtonState> steps;
    void Update() override { frames.push_back({Input::GetButton("Left"), Input::GetButton("Right"), Input::BackKey()}); }
    void FixedUpdate() override {
        steps.push_back({Input::GetButton("Left"), Input::GetButton("Right"), Input::BackKey()});
    }
};

// The temporary stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to a reader.
std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// A file that can't be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(InputRuntime, ScriptedHoldsReachUpdateAndTheFixedStepOfTheirFrame) {
    const std::string script =
        WriteFile("tf_rt_script.json", R"({ "events": [ { "frame": 2, "hold": "Left", "frames": 2 },
                                                       { "time": 0.06, "hold": "Back", "seconds": 0.02 } ] })");
    {
        // At 0.02 s a frame, the Left hold covers frames 2 and 3, while Back starts at 0.06 s
        // (frame 3) and is over at 0.08 s (frame 4).
        test::TestWorld w;
        AppOptions options;
        options.headless = true;
        options.input = script;
        std::string error;
        ASSERT_TRUE(SetUpInputForRun(options, w.rt, &error)) << error;
        ControlProbe* probe = GameObject::Create("Probe")->AddComponent<ControlProbe>();
        w.Frames(6);  // 0.02 s frames: one physics step each
        const std::vector<ButtonState> expected = {{false, false, false}, {false, false, false}, {true, false, false},
                                                   {true, false, true},   {false, false, false}, {false, false, false}};
        EXPECT_EQ(probe->frames, expected);
        EXPECT_EQ(probe->steps, expected);
    }
    std::remove(script.c_str());
}

TEST(InputRuntime, BadScriptFailsTheSetUpWithItsLine) {
    const std::string script = WriteFile("tf_rt_bad.json", "{ \"events\": [\n  { \"frame\": 1, \"tap\": [5] }\n] }");
    test::TestWorld w;
    AppOptions options;
    options.headless = true;
    options.replay = script;
    std::string error;
    EXPECT_FALSE(SetUpInputForRun(options, w.rt, &error));
    // rfind with position 0 can match only at the start, so the error must begin with the path,
    // line and field.
    EXPECT_EQ(error.rfind(script + ":2 events[0].tap: ", 0), 0u) << error;
    InputSession::Reset();
    std::remove(script.c_str());
}

// Sends stdout and stderr to one file and returns the exit status, or -1 when the process did not
// exit normally. The args are split by the shell.
int RunGame(const std::string& args, std::string* output) {
    const std::string out = ::testing::TempDir() + "tf_cli_out.txt";
    const int status = std::system((std::string(TF_GAME_EXE) + " " + args + " >" + out + " 2>&1").c_str());
    *output = ReadFile(out);
    std::remove(out.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command line end to end: a flight from a script is recorded; replaying the recording while
// recording again writes the same file, frame for frame.
TEST(InputCli, RecordedFlightReplaysIdentically) {
    const std::string dir = ::testing::TempDir();
    const std::string script = WriteFile("tf_cli_fly.json", R"({ "events": [
        { "frame": 3, "hold": "Left", "frames": 10 }, { "time": 0.3, "hold": "Right", "seconds": 0.2 },
        { "frame": 20, "tap": [1500, 200] }, { "frame": 30, "hold": "Back", "frames": 3 } ] })");
    const std::string first = dir + "tf_cli_rec1.json", second = dir + "tf_cli_rec2.json";
    const std::string common = "--headless --scene Demo --seconds 1 --data-dir " + dir + "tf_cli_data";
    std::string output;
    ASSERT_EQ(RunGame(common + " --input " + script + " --record " + first, &output), 0) << output;
    // Needs the first run to have finished, since it replays the file that run recorded.
    ASSERT_EQ(RunGame(common + " --replay " + first + " --record " + second, &output), 0) << output;
    const std::string a = ReadFile(first), b = ReadFile(second);
    // These two searches prove that the recording has content; two missing files would both read
    // as empty and compare equal.
    EXPECT_NE(a.find("\"hold\":\"Left\""), std::string::npos) << a;
    EXPECT_NE(a.find("\"pointer\":\"press\""), std::string::npos) << a;
    EXPECT_EQ(a, b);

    // a broken script stops the run with status 2 and the line at fault
    const std::string bad = WriteFile("tf_cli_bad.json", "{ \"events\": [\n\n  { \"frame\": 1, \"hold\": \"Up\", \"frames\": 1 } ] }");
    EXPECT_EQ(RunGame(common + " --input " + bad, &output), 2);
    EXPECT_NE(output.find(bad + ":3 events[0].hold: unknown control"), std::string::npos) << output;
    for (const std::string& f : {script, first, second, bad}) std::remove(f.c_str());
}

}  // namespace
}  // namespace tf
