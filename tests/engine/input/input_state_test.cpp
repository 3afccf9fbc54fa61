/*
 * Feeds key, pointer, mouse and pad events straight into an InputState and checks the virtual
 * Left, Right and Back buttons that come out. Events gather until Tick, which fixes the buttons
 * and the pointer event list for one frame; the tests therefore place their Tick calls with care.
 * A table covers each source and mixtures of them, and the remaining tests cover frame timing,
 * pointer events and presses taken by the UI.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/screen.h"
#include "engine/input/input_state.h"

namespace tf {
namespace {

struct SourcesCase {
    std::string name;
    // May call Tick itself to put a frame boundary between events. The test adds one last Tick,
    // and the expected buttons are those of that final frame.
    std::function<void(InputState&)> feed;
    ButtonState expected;
};

class InputSourcesTest : public ::testing::TestWithParam<SourcesCase> {
protected:
    // Puts the middle of the screen at x = 500, which the table's coordinates depend on.
    void SetUp() override { Screen::SetSize(1000, 500); }
    // Runs even after a failed assertion. The tests further down use points such as x = 1500 and
    // count on the 1920 width, where the middle is 960.
    void TearDown() override { Screen::SetSize(1920, 1080); }
};

TEST_P(InputSourcesTest, CombineIntoTheVirtualButtons) {
    InputState s;
    GetParam().feed(s);
    s.Tick();
    EXPECT_EQ(s.Left(), GetParam().expected.left);
    EXPECT_EQ(s.Right(), GetParam().expected.right);
    EXPECT_EQ(s.Back(), GetParam().expected.back);
    // Looking a button up by name must agree with the direct accessor.
    EXPECT_EQ(s.GetButton("Left"), GetParam().expected.left);
    EXPECT_EQ(s.GetButton("Right"), GetParam().expected.right);
}

// Points well inside each half of the 1000-wide test screen. They live at namespace scope so that
// the lambdas below can use them without a capture.
const Vec2 kLeftHalf{100, 250}, kRightHalf{900, 250};

// Some cases mark a boundary: x = 500, exactly the middle, counts as right; a trigger at 0.8 holds
// its button while 0.1 does not; and a mouse move with no button down holds nothing.
INSTANTIATE_TEST_SUITE_P(
    Input, InputSourcesTest,
    ::testing::Values(
        SourcesCase{"Nothing", [](InputState&) {}, {false, false, false}},
        SourcesCase{"BothHalvesTouched",
                    [](InputState& s) {
                        s.PointerDown(1, kLeftHalf, PointerSource::Touch);
                        s.PointerDown(2, kRightHalf, PointerSource::Touch);
                    },
                    {true, true, false}},
        SourcesCase{"TwoFingersOnOneHalf",
                    [](InputState& s) {
                        s.PointerDown(1, kLeftHalf, PointerSource::Touch);
                        // At x = 400 this finger is on the left half too, so both fingers feed the
                        // same button and Right stays off.
                        s.PointerDown(2, {400, 10}, PointerSource::Touch);
                    },
                    {true, false, false}},
        SourcesCase{"MiddleBelongsToTheRight",
                    [](InputState& s) { s.PointerDown(1, {500, 0}, PointerSource::Touch); }, {false, true, false}},
        SourcesCase{"KeyboardPlusTouch",
                    [](InputState& s) {
                        s.KeyDown(InputKey::Left);
                        s.PointerDown(7, kRightHalf, PointerSource::Touch);
                    },
                    {true, true, false}},
        SourcesCase{"KeyA", [](InputState& s) { s.KeyDown(InputKey::A); }, {true, false, false}},
        SourcesCase{"KeyD", [](InputState& s) { s.KeyDown(InputKey::D); }, {false, true, false}},
        SourcesCase{"KeyUpHoldsBoth", [](InputState& s) { s.KeyDown(InputKey::Up); }, {true, true, false}},
        SourcesCase{"KeyWHoldsBoth", [](InputState& s) { s.KeyDown(InputKey::W); }, {true, true, false}},
        SourcesCase{"SpaceHoldsBoth", [](InputState& s) { s.KeyDown(InputKey::Space); }, {true, true, false}},
        SourcesCase{"KeyReleased",
                    [](InputState& s) {
                        s.KeyDown(InputKey::Right);
                        // Ends the frame of the press. Without it, press and release would fall
                        // into the same frame, and a press that short still counts as held for
                        // that frame.
                        s.Tick();
                        s.KeyUp(InputKey::Right);
                    },
                    {false, false, false}},
        SourcesCase{"MouseOnRightHalf", [](InputState& s) { s.MouseButtonDown(1, kRightHalf); }, {false, true, false}},
        SourcesCase{"MouseDraggedToLeft",
                    [](InputState& s) {
                        s.MouseButtonDown(1, kRightHalf);
                        // Gives the press on the right a frame of its own, so the last frame shows
                        // only where the drag has led.
                        s.Tick();
                        s.PointerMove(kMousePointerId, kLeftHalf);
                    },
                    {true, false, false}},
        SourcesCase{"MouseHoverHoldsNothing", [](InputState& s) { s.PointerMove(kMousePointerId, kLeftHalf); },
                    {false, false, false}},
        SourcesCase{"MouseStillDownWhileAnotherButtonIs",
                    [](InputState& s) {
                        s.MouseButtonDown(1, kLeftHalf);
                        // The mouse is one pointer however many of its buttons are down. Letting
                        // go of button 1 while 3 is held must not lift it. The Tick before the
                        // release matters: a press and release within one frame would read as held
                        // anyway and prove nothing.
                        s.MouseButtonDown(3, kLeftHalf);
                        s.Tick();
                        s.MouseButtonUp(1, kLeftHalf);
                    },
                    {true, false, false}},
        SourcesCase{"PadShoulders",
                    [](InputState& s) {
                        s.PadButtonDown(0, PadButton::LeftShoulder);
                        s.PadButtonDown(0, PadButton::RightShoulder);
                    },
                    {true, true, false}},
        SourcesCase{"PadRightTrigger", [](InputState& s) { s.PadAxisMotion(0, PadAxis::TriggerRight, 0.8f); },
                    {false, true, false}},
        SourcesCase{"PadTriggerBarelyTouched", [](InputState& s) { s.PadAxisMotion(0, PadAxis::TriggerLeft, 0.1f); },
                    {false, false, false}},
        SourcesCase{"PadStickLeft", [](InputState& s) { s.PadAxisMotion(3, PadAxis::LeftX, -0.9f); },
                    {true, false, false}},
        SourcesCase{"PadStickRightOnSecondPad",
                    [](InputState& s) {
                        s.PadAxisMotion(0, PadAxis::LeftX, -0.9f);
                        // State is kept per pad. If both pads shared one LeftX value, 0.9 would
                        // overwrite -0.9 and Left would be lost.
                        s.PadAxisMotion(1, PadAxis::LeftX, 0.9f);
                    },
                    {true, true, false}},
        SourcesCase{"PadUnplugged",
                    [](InputState& s) {
                        s.PadButtonDown(0, PadButton::LeftShoulder);
                        s.Tick();
                        // An unplugged pad sends no button-up, so its removal has to let go of
                        // what it held.
                        s.PadRemoved(0);
                    },
                    {false, false, false}},
        SourcesCase{"Escape", [](InputState& s) { s.KeyDown(InputKey::Escape); }, {false, false, true}},
        SourcesCase{"SystemBack", [](InputState& s) { s.KeyDown(InputKey::SystemBack); }, {false, false, true}},
        SourcesCase{"PadBack", [](InputState& s) { s.PadButtonDown(0, PadButton::Back); }, {false, false, true}},
        SourcesCase{"PadB", [](InputState& s) { s.PadButtonDown(0, PadButton::B); }, {false, false, true}},
        SourcesCase{"FocusLostReleasesEverything",
                    [](InputState& s) {
                        s.KeyDown(InputKey::Left);
                        s.PointerDown(1, kRightHalf, PointerSource::Touch);
                        s.PadButtonDown(0, PadButton::B);
                        s.Tick();
                        // One key, one finger and one pad button are down, and none of them gets
                        // its own release event; this call alone must clear all three.
                        s.ReleaseAll();
                    },
                    {false, false, false}},
        SourcesCase{"ScriptedHoldsAddToDevices",
                    [](InputState& s) {
                        // The script holds only Right and the A key only Left. Both in the result
                        // shows that scripted holds are joined with the devices and don't replace
                        // them.
                        s.SetScriptedHolds({false, true, false});
                        s.KeyDown(InputKey::A);
                    },
                    {true, true, false}}),
    [](const auto& testInfo) { return testInfo.param.name; });

// Tick reports whatever was held at some moment since the previous Tick, so a tap shorter than a
// frame isn't lost. The second Tick has nothing new to report and both buttons go off.
TEST(InputFrame, PressReleasedBeforeTheTickCountsForThatFrameOnly) {
    InputState s;
    s.KeyDown(InputKey::A);
    s.KeyUp(InputKey::A);
    s.PointerDown(4, {1800, 10}, PointerSource::Touch);
    s.PointerUp(4, {1800, 10});
    s.Tick();
    EXPECT_TRUE(s.Left());
    EXPECT_TRUE(s.Right());
    s.Tick();
    EXPECT_FALSE(s.Left());
    EXPECT_FALSE(s.Right());
}

TEST(InputFrame, StateStaysFixedUntilTheNextTick) {
    InputState s;
    s.Tick();
    s.KeyDown(InputKey::D);
    // Right still shows the last Tick, while Live already shows the key. Code that reads the
    // buttons at different points of a frame thus gets the same answer.
    EXPECT_FALSE(s.Right());
    EXPECT_TRUE(s.Live().right);
    s.Tick();
    EXPECT_TRUE(s.Right());
}

TEST(InputPointers, SeveralFingersReportPressMoveReleaseWithIds) {
    InputState s;
    s.PointerDown(10, {100, 200}, PointerSource::Touch);
    s.PointerDown(11, {1500, 300}, PointerSource::Touch);
    s.Tick();
    ASSERT_EQ(s.PointerEvents().size(), 2u);
    EXPECT_EQ(s.PointerEvents()[0], (PointerEvent{PointerPhase::Press, 10, {100, 200}, PointerSource::Touch}));
    EXPECT_EQ(s.PointerEvents()[1], (PointerEvent{PointerPhase::Press, 11, {1500, 300}, PointerSource::Touch}));
    EXPECT_EQ(s.Pointers().size(), 2u);

    // Events come out in the order they were fed, not by pointer id: the move of 11 is first and
    // the release of 10 second.
    s.PointerMove(11, {1600, 320});
    s.PointerUp(10, {110, 210});
    s.PointerMove(99, {1, 1});  // never pressed: ignored
    s.Tick();
    ASSERT_EQ(s.PointerEvents().size(), 2u);
    EXPECT_EQ(s.PointerEvents()[0], (PointerEvent{PointerPhase::Move, 11, {1600, 320}, PointerSource::Touch}));
    EXPECT_EQ(s.PointerEvents()[1], (PointerEvent{PointerPhase::Release, 10, {110, 210}, PointerSource::Touch}));
    ASSERT_EQ(s.Pointers().size(), 1u);
    EXPECT_EQ(s.Pointers()[0].id, 11);
    // Finger 10 was the only one on the left half, and its press belongs to the frame before, so
    // Left goes off in the frame of the release.
    EXPECT_FALSE(s.Left());
    EXPECT_TRUE(s.Right());

    s.Tick();
    // Events last for one Tick. Finger 11 is still down, but a pointer that neither moves nor
    // lifts reports nothing.
    EXPECT_TRUE(s.PointerEvents().empty());
}

TEST(InputPointers, PointerTakenByTheUiHoldsNoHalf) {
    InputState s;
    // Returning true takes the press away from the buttons. Finger 1 at y = 50 is inside the bar;
    // finger 2 at y = 900 is not and holds Right as usual.
    s.SetPressFilter([](int64_t, Vec2 p) { return p.y < 100; });  // a button bar along the top
    s.PointerDown(1, {100, 50}, PointerSource::Touch);
    s.PointerDown(2, {1700, 900}, PointerSource::Touch);
    s.Tick();
    EXPECT_FALSE(s.Left());
    EXPECT_TRUE(s.Right());
    EXPECT_EQ(s.PointerEvents().size(), 2u);  // the UI still hears both

    // A pointer can also be taken after its press was accepted. It stops holding its half at the
    // next Tick, though the finger has not been lifted.
    s.CapturePointer(2);
    s.Tick();
    EXPECT_FALSE(s.Right());
}

}  // namespace
}  // namespace tf
