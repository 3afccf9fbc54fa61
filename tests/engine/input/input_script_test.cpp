/*
 * Covers input scripts from text to buttons, and the recordings made from them. Script text is
 * parsed, played frame by frame into an InputState and compared with the expected buttons and
 * pointer events, while a table of broken scripts pins down the reported line, field and message.
 * The last test goes through the static InputSession instead: it flies a script mixed with live
 * events, records it, and replays the recording with no live input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"

namespace tf {
namespace {

// A failed parse is reported without stopping the test, because gtest's fatal assertions can't be
// used in a function that returns a value. The caller then goes on with an empty script.
InputScript Parse(const std::string& text) {
    InputScriptLoad load = ParseInputScript(text, "fly.json");
    EXPECT_TRUE(load.script.has_value()) << load.error;
    return load.script ? *load.script : InputScript{};
}

// Plays a script for a number of frames of fixed length and collects each frame's buttons.
std::vector<ButtonState> Play(const InputScript& script, int frames, double frameTime,
                              std::vector<std::vector<PointerEvent>>* pointers = nullptr) {
    InputState state;
    InputScriptPlayer player(script);
    std::vector<ButtonState> out;
    for (int f = 0; f < frames; ++f) {
        // Apply has to come before Tick, which turns what the player fed in into this frame's
        // buttons and events. The time is multiplied out from the frame number, so rounding
        // doesn't build up over the frames.
        player.Apply(state, f, f * frameTime);
        state.Tick();
        out.push_back(state.Buttons());
        // Copied each frame because the next Tick replaces the event list.
        if (pointers) pointers->push_back(state.PointerEvents());
    }
    return out;
}

TEST(InputScript, HoldsArriveAtTheirFrames) {
    const auto frames = Play(Parse(R"({ "events": [
        { "frame": 2, "hold": "Left", "frames": 3 },
        { "frame": 4, "hold": ["Left", "Right"], "frames": 2 },
        { "frame": 7, "hold": "Back", "frames": 1 } ] })"),
                             9, 0.02);
    // Frame 4 is where the first two holds overlap: Left comes from both, and stays on through
    // frame 5 thanks to the second hold alone. A hold of N frames covers its start frame and the N
    // - 1 after it, so everything is off at frame 6.
    const std::vector<ButtonState> expected = {
        {false, false, false}, {false, false, false}, {true, false, false}, {true, false, false}, {true, true, false},
        {true, true, false},   {false, false, false}, {false, false, true}, {false, false, false}};
    EXPECT_EQ(frames, expected);
}

TEST(InputScript, TimesAreReadOnTheFrameClock) {
    // 0.1 s at 0.02 s a frame is frame 5; half a second more ends it before frame 30.
    const auto frames = Play(Parse(R"({ "events": [ { "time": 0.1, "hold": "Right", "seconds": 0.5 } ] })"), 40, 0.02);
    for (int f = 0; f < 40; ++f) EXPECT_EQ(frames[static_cast<size_t>(f)].right, f >= 5 && f < 30) << "frame " << f;
}

TEST(InputScript, TapsAndPressesAreScaledFromTheReferenceResolution) {
    // Half the 1920x1080 reference in each direction, so the tap at (1900, 100) must arrive at
    // (950, 50), and the middle of the screen lies at x = 480.
    Screen::SetSize(960, 540);
    std::vector<std::vector<PointerEvent>> pointers;
    const auto frames = Play(Parse(R"({ "events": [
        { "frame": 1, "tap": [1900, 100] },
        { "time": 0.05, "tap": [100, 100] },
        { "frame": 5, "press": [300, 1000], "frames": 2, "id": 7 } ] })"),
                             9, 0.02, &pointers);
    // The size is shared by the whole program, so it is put back before the first ASSERT that
    // could leave the test early.
    Screen::SetSize(1920, 1080);
    ASSERT_EQ(pointers[1].size(), 1u);
    EXPECT_EQ(pointers[1][0].phase, PointerPhase::Press);
    EXPECT_FLOAT_EQ(pointers[1][0].position.x, 950.0f);
    EXPECT_FLOAT_EQ(pointers[1][0].position.y, 50.0f);
    EXPECT_EQ(pointers[2].size(), 1u);
    EXPECT_EQ(pointers[2][0].phase, PointerPhase::Release);
    // a tap holds its half for exactly one frame
    EXPECT_TRUE(frames[1].right);
    EXPECT_FALSE(frames[2].right);
    EXPECT_TRUE(frames[3].left);  // 0.05 s is reached at frame 3 (0.06 s)
    EXPECT_FALSE(frames[4].left);
    // The press at x = 300 lands at 150, on the left half. Two frames from frame 5 means held in 5
    // and 6, with the release event arriving in frame 7 under the id given in the script.
    EXPECT_TRUE(frames[5].left && frames[6].left && !frames[7].left);
    ASSERT_EQ(pointers[7].size(), 1u);
    EXPECT_EQ(pointers[7][0].id, 7);
    EXPECT_EQ(pointers[7][0].phase, PointerPhase::Release);
}

// One malformed script and the fault it must produce. The name becomes part of the test name, so
// gtest needs it to be unique and made of letters, digits or underscores.
struct BadScript {
    std::string name;
    std::string text;
    int line;
    // Path to the fault, such as events[1].hold; it stops at events[0] when the event as a whole
    // is wrong, and is empty when the fault belongs to no field.
    std::string field;
    // Only a part of the message, found by substring search, so the rest of the wording may change
    // freely.
    std::string what;
};

class InputScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NameTheFileLineAndFieldAtFault) {
    const InputScriptLoad load = ParseInputScript(GetParam().text, "fly.json");
    EXPECT_FALSE(load.script.has_value());
    EXPECT_EQ(load.fault.file, "fly.json");
    EXPECT_EQ(load.fault.line, GetParam().line);
    // The line and the error text are offered both on the load result and inside its fault; the
    // two must agree.
    EXPECT_EQ(load.line, GetParam().line);
    EXPECT_EQ(load.fault.path, GetParam().field);
    EXPECT_NE(load.fault.message.find(GetParam().what), std::string::npos) << load.error;
    EXPECT_EQ(load.error, load.fault.ToString());
}

// BadPoint holds two faults, a bare 1 and a tap with one coordinate; the first in file order is
// the one reported. In NumberBeyondADouble, 1e400 is well-formed JSON but exceeds the largest
// double (about 1.8e308), so it is blamed on its field and not on the syntax.
INSTANTIATE_TEST_SUITE_P(
    Input, InputScriptErrors,
    ::testing::Values(
        BadScript{"BrokenJson", "{ \"events\": [\n  { \"frame\": 1, \"hold\": \"Left\" \"frames\": 2 }\n] }", 2, "",
                  "not valid JSON"},
        BadScript{"NotAnObject", "[1, 2]", 1, "", "expected an object"},
        BadScript{"NoEvents", "{\n  \"event\": []\n}", 1, "event", "unknown key"},
        BadScript{"EventsNotAList", "{\n  \"events\": 3\n}", 1, "events", "expected \"events\""},
        BadScript{"UnknownControl",
                  "{ \"events\": [\n  { \"frame\": 1, \"hold\": \"Left\", \"frames\": 2 },\n"
                  "  { \"frame\": 3,\n    \"hold\": \"Up\", \"frames\": 2 }\n] }",
                  3, "events[1].hold", "unknown control \"Up\""},
        BadScript{"HoldWithoutLength", "{ \"events\": [\n\n  { \"frame\": 1, \"hold\": \"Left\" } ] }", 3, "events[0]",
                  "needs its length"},
        BadScript{"NegativeFrame", "{ \"events\": [\n  { \"frame\": -1, \"tap\": [1, 2] } ] }", 2, "events[0].frame",
                  "must not be negative"},
        BadScript{"BadPoint", "{ \"events\": [ 1,\n  { \"frame\": 0, \"tap\": [1] } ] }", 1, "events[0]",
                  "an event must be an object"},
        BadScript{"BadPointSecond", "{ \"events\": [\n  { \"frame\": 0, \"tap\": [1, \"x\"] } ] }", 2, "events[0].tap",
                  "expected [x, y]"},
        BadScript{"MisspelledKey", "{ \"events\": [\n  {\"frame\": 0, \"hold\": \"Left\", \"frmes\": 3} ] }", 2,
                  "events[0].frmes", "unknown key"},
        BadScript{"NoMoment", "{ \"events\": [\n  {\"hold\": \"Left\", \"frames\": 3} ] }", 2, "events[0]",
                  "either \"frame\" or \"time\""},
        BadScript{"TwoKinds", "{ \"events\": [\n  {\"frame\": 1, \"hold\": \"Left\", \"tap\": [1, 1], \"frames\": 3} ] }",
                  2, "events[0]", "exactly one of"},
        BadScript{"SecondsOnAFrame", "{ \"events\": [\n  {\"frame\": 1, \"hold\": \"Left\", \"seconds\": 3} ] }", 2,
                  "events[0].seconds", "needs a start in \"time\""},
        BadScript{"NumberBeyondADouble", "{ \"events\": [\n  {\"frame\": 1, \"hold\": \"Left\", \"frames\": 2},\n"
                  "  {\"time\": 1e400, \"hold\": \"Left\", \"seconds\": 1} ] }",
                  3, "events[1].time", "number out of range"}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST(InputScript, UnreadableFileIsAnError) {
    const InputScriptLoad load = LoadInputScript("/nonexistent/dir/fly.json");
    EXPECT_FALSE(load.script.has_value());
    EXPECT_NE(load.error.find("/nonexistent/dir/fly.json"), std::string::npos);
}

// A short session flown from a script and live events, recorded, then replayed from the file.
TEST(InputRecording, ReplayGivesTheSameButtonsEveryFrame) {
    // The session is static and outlives each test, so it is cleared before use, between flight
    // and replay, and at the end.
    InputSession::Reset();
    const std::string scriptPath = ::testing::TempDir() + "tf_fly.json";
    const std::string recordPath = ::testing::TempDir() + "tf_fly_rec.json";
    {
        std::ofstream(scriptPath) << R"({ "events": [
            { "frame": 3, "hold": "Left", "frames": 6 },
            { "frame": 5, "press": [1500, 500], "frames": 4 },
            { "frame": 12, "tap": [200, 900] },
            { "frame": 14, "hold": ["Left", "Right"], "frames": 3 },
            { "frame": 20, "hold": "Back", "frames": 2 } ] })";
    }
    std::string error;
    ASSERT_TRUE(InputSession::PlayScript(scriptPath, &error)) << error;
    InputSession::Record(recordPath);
    std::vector<ButtonState> flown;
    std::vector<std::vector<PointerEvent>> flownPointers;
    // Live events are fed before BeginFrame so that they count in the same frame f. The touch of
    // frame 24 starts at x = 1000, right of the middle at 960, and the move in frame 26 takes it
    // to the left half.
    for (int f = 0; f < 30; ++f) {
        // live devices on top of the script
        if (f == 8) Input::State().KeyDown(InputKey::D);
        if (f == 10) Input::State().KeyUp(InputKey::D);
        if (f == 24) Input::State().PointerDown(42, {1000, 10}, PointerSource::Touch);
        if (f == 26) Input::State().PointerMove(42, {100, 10});
        if (f == 27) Input::State().PointerUp(42, {100, 10});
        InputSession::BeginFrame(0.02);
        flown.push_back(Input::State().Buttons());
        flownPointers.push_back(Input::PointerEvents());
    }
    // The last scripted hold covers frames 20 and 21, so the script has run out well before frame
    // 30.
    EXPECT_TRUE(InputSession::ScriptFinished());
    ASSERT_TRUE(InputSession::Finish());

    // Drops the script and any state from the flight. The loop below feeds no devices, so whatever
    // shows up in the replay must come from the recorded file.
    InputSession::Reset();
    ASSERT_TRUE(InputSession::Replay(recordPath, &error)) << error;
    std::vector<ButtonState> replayed;
    std::vector<std::vector<PointerEvent>> replayedPointers;
    for (int f = 0; f < 30; ++f) {
        InputSession::BeginFrame(0.02);
        replayed.push_back(Input::State().Buttons());
        replayedPointers.push_back(Input::PointerEvents());
    }
    InputSession::Reset();
    ASSERT_EQ(replayed.size(), flown.size());
    for (size_t f = 0; f < flown.size(); ++f) {
        EXPECT_EQ(replayed[f], flown[f]) << "frame " << f;
        // Fatal, because the loop below indexes both lists by the flown size.
        ASSERT_EQ(replayedPointers[f].size(), flownPointers[f].size()) << "frame " << f;
        for (size_t i = 0; i < flownPointers[f].size(); ++i) {
            EXPECT_EQ(replayedPointers[f][i].phase, flownPointers[f][i].phase);
            EXPECT_EQ(replayedPointers[f][i].id, flownPointers[f][i].id);
            // A small tolerance, since the coordinate has been through the text of the recording.
            EXPECT_NEAR(replayedPointers[f][i].position.x, flownPointers[f][i].position.x, 1e-3);
        }
    }
    // the session did something on most of those frames
    EXPECT_TRUE(flown[3].left && flown[8].right && flown[14].right && flown[20].back && flown[24].right &&
                flown[26].left);
    std::remove(scriptPath.c_str());
    std::remove(recordPath.c_str());
}

}  // namespace
}  // namespace tf
