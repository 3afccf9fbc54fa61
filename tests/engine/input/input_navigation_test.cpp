// Keys and the gamepad as the UI's focus and the flight's pause and restart read them, and the
// player's key bindings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input_state.h"

namespace tf {
namespace {

// One row of the table: feed plays raw events into a new InputState, and the rest says what a
// single Tick must make of them. Pause and restart default to false, so rows that leave them out
// also check that neither fires.
struct NavCase {
    std::string name;
    std::function<void(InputState&)> feed;
    std::vector<NavCommand> expected;
    bool pause = false, restart = false;
};

class InputNavigationTest : public ::testing::TestWithParam<NavCase> {};

// Events gather until Tick hands them over for one frame. The second Tick, with no new events,
// must clear the commands even though some keys are still held.
TEST_P(InputNavigationTest, EventsBecomeFocusMovesAndPresses) {
    InputState s;
    GetParam().feed(s);
    s.Tick();
    EXPECT_EQ(s.Navigation(), GetParam().expected);
    EXPECT_EQ(s.PausePressed(), GetParam().pause);
    EXPECT_EQ(s.RestartPressed(), GetParam().restart);
    // One frame only.
    s.Tick();
    EXPECT_TRUE(s.Navigation().empty());
    EXPECT_FALSE(s.PausePressed() || s.RestartPressed());
}

using N = NavCommand;
INSTANTIATE_TEST_SUITE_P(
    Input, InputNavigationTest,
    ::testing::Values(
        NavCase{"Arrows", [](InputState& s) {
                    // Commands come out in the order the keys went down, not sorted by kind.
                    for (InputKey k : {InputKey::Up, InputKey::Down, InputKey::Left, InputKey::Right}) s.KeyDown(k);
                }, {N::Up, N::Down, N::Left, N::Right}},
        NavCase{"TabAndShiftTab", [](InputState& s) {
                    s.KeyDown(InputKey::Tab);
                    // Released first so that the second Tab is a new press; Shift being held then
                    // turns it from Next into Previous.
                    s.KeyUp(InputKey::Tab);
                    s.KeyDown(InputKey::Shift);
                    s.KeyDown(InputKey::Tab);
                }, {N::Next, N::Previous}},
        NavCase{"EnterAndSpacePress", [](InputState& s) {
                    s.KeyDown(InputKey::Enter);
                    s.KeyDown(InputKey::Space);
                }, {N::Submit, N::Submit}},
        // A held arrow repeats; a held Enter does not press again.
        NavCase{"RepeatsMoveButNeverPress", [](InputState& s) {
                    s.KeyDown(InputKey::Down);
                    s.KeyRepeat(InputKey::Down);
                    // Enter has no KeyDown before this, so a repeat alone must yield no Submit.
                    s.KeyRepeat(InputKey::Enter);
                }, {N::Down, N::Down}},
        NavCase{"DpadAndA", [](InputState& s) {
                    for (PadButton b : {PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft,
                                        PadButton::DpadRight, PadButton::A})
                        s.PadButtonDown(0, b);
                }, {N::Up, N::Down, N::Left, N::Right, N::Submit}},
        // Past the threshold once per push; y grows downwards.
        NavCase{"StickPushes", [](InputState& s) {
                    // Trace: 0.9 crosses the threshold and gives Down, 1.0 is still the same push,
                    // 0.0 arms the axis again, and -0.8 gives Up. LeftX keeps its own state, so
                    // 0.7 gives Right at once.
                    s.PadAxisMotion(0, PadAxis::LeftY, 0.9f);
                    s.PadAxisMotion(0, PadAxis::LeftY, 1.0f);
                    s.PadAxisMotion(0, PadAxis::LeftY, 0.0f);
                    s.PadAxisMotion(0, PadAxis::LeftY, -0.8f);
                    s.PadAxisMotion(0, PadAxis::LeftX, 0.7f);
                }, {N::Down, N::Up, N::Right}},
        NavCase{"EscapeAndStartPause", [](InputState& s) {
                    s.KeyDown(InputKey::Escape);
                    // Comes from the second pad: pausing is not tied to pad 0.
                    s.PadButtonDown(1, PadButton::Start);
                }, {}, true, false},
        NavCase{"RAndPadBackRestart", [](InputState& s) { s.KeyDown(InputKey::R); }, {}, false, true},
        NavCase{"PadBackRestarts", [](InputState& s) { s.PadButtonDown(0, PadButton::Back); }, {}, false, true},
        NavCase{"ReboundPauseKey", [](InputState& s) {
                    // Starts from the default keys, so pause is the one binding that differs.
                    KeyBindings b;
                    b.pause = InputKey::P;
                    s.SetBindings(b);
                    s.KeyDown(InputKey::Escape);
                    s.KeyUp(InputKey::Escape);
                    s.KeyDown(InputKey::P);
                }, {}, true, false}),
    [](const auto& p) { return p.param.name; });

// Replacing the bindings must free A and D, and a held key must keep its thruster on across ticks.
TEST(InputBindings, BoundKeysFireTheirThrusterAndTheOldOnesNoLonger) {
    InputState s;
    KeyBindings b;
    b.left = InputKey::Q;
    b.right = InputKey::E;
    s.SetBindings(b);
    s.KeyDown(InputKey::A);
    s.KeyDown(InputKey::D);
    s.Tick();
    EXPECT_FALSE(s.Left() || s.Right());
    s.KeyDown(InputKey::Q);
    s.Tick();
    EXPECT_TRUE(s.Left());
    EXPECT_FALSE(s.Right());
    s.KeyDown(InputKey::E);
    s.KeyDown(InputKey::Left);  // the arrows keep their meaning
    // Q is still down from the step before, so it keeps Left on while E adds Right.
    s.Tick();
    EXPECT_TRUE(s.Left() && s.Right());
    // A reset between runs keeps the player's keys.
    s.Reset();
    EXPECT_EQ(s.Bindings(), b);
}

TEST(InputBindings, ACapturedKeyIsReportedAndDoesNothingElse) {
    InputState s;
    InputKey got = InputKey::Other;
    // The callback writes to a local, so that local must outlive the capture, which ends with the
    // first key.
    s.CaptureNextKey([&](InputKey k) { got = k; });
    EXPECT_TRUE(s.CapturingKey());
    s.KeyDown(InputKey::Escape);
    s.Tick();
    EXPECT_EQ(got, InputKey::Escape);
    EXPECT_FALSE(s.CapturingKey());
    // Escape would otherwise mean back and pause; the captured press must not reach either.
    EXPECT_FALSE(s.Back());
    EXPECT_FALSE(s.PausePressed());
}

TEST(InputBindings, KeyNamesRoundTrip) {
    // Other ends the enumeration's named keys, so the loop stops before it. A key added ahead of
    // it needs a name that leads back to the same key.
    for (int i = 0; i < static_cast<int>(InputKey::Other); ++i) {
        const auto k = static_cast<InputKey>(i);
        ASSERT_FALSE(KeyName(k).empty()) << i;
        EXPECT_EQ(KeyFromName(KeyName(k)), k) << KeyName(k);
    }
    // Lower case is accepted. Unknown names give nullopt, and so does "Other", which must not be
    // read back as a key.
    EXPECT_EQ(KeyFromName("q"), InputKey::Q);
    EXPECT_EQ(KeyFromName(""), std::nullopt);
    EXPECT_EQ(KeyFromName("F13"), std::nullopt);
    EXPECT_EQ(KeyFromName("Other"), std::nullopt);
    // Letters and digits may be bound, apart from W. Keys with a fixed meaning, such as the arrows
    // and Enter, are refused.
    EXPECT_TRUE(Bindable(InputKey::Q) && Bindable(InputKey::A) && Bindable(InputKey::Num7));
    for (InputKey k : {InputKey::W, InputKey::Left, InputKey::Space, InputKey::Enter, InputKey::Escape, InputKey::Tab,
                       InputKey::Shift, InputKey::Other})
        EXPECT_FALSE(Bindable(k)) << KeyName(k);
}

}  // namespace
}  // namespace tf
