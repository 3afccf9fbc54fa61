#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_support.h"

namespace tf {
namespace {

// Presses reach the UI through the input module, the same way for devices and scripts; a press on
// a button is the UI's and never holds a flight control, while a press on empty screen does.
TEST(UiInputBridge, PressesOnWidgetsGoToTheUiAndOthersToTheControls) {
    InputSession::Reset();
    test::UiWorld ui;
    ASSERT_TRUE(ui.Load("scenes/Controls.json"));
    auto* ok = test::UiWorld::Get<Button>("Ok");
    ASSERT_NE(ok, nullptr);
    int clicks = 0;
    ok->Clicked.Add([&] { ++clicks; });
    const Vec2 button = test::UiWorld::Centre("Ok");
    InputState& state = Input::State();

    state.PointerDown(1, button, PointerSource::Touch);
    InputSession::BeginFrame(0.02);
    EXPECT_FALSE(Input::GetButton("Left") || Input::GetButton("Right"));
    state.PointerUp(1, button);
    InputSession::BeginFrame(0.02);
    EXPECT_EQ(clicks, 1);

    // Empty screen, left half: a flight control, and no click.
    state.PointerDown(2, {5, 530}, PointerSource::Touch);
    InputSession::BeginFrame(0.02);
    EXPECT_TRUE(Input::GetButton("Left"));
    state.PointerUp(2, {5, 530});
    InputSession::BeginFrame(0.02);
    EXPECT_EQ(clicks, 1);
    InputSession::Reset();
}

}  // namespace
}  // namespace tf
