// Scripted taps on the controls of a scene file: buttons click only when they and their canvas
// groups allow it, toggle groups keep one toggle on, sliders follow the pointer and move their
// fill, and several fingers are routed each on its own.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_support.h"

namespace tf {
namespace {

// GoogleTest builds a new fixture for each test, so widgets changed by one test are loaded anew
// for the next.
class Controls : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ui.Load("scenes/Controls.json")); }
    template <class T>
    T* Get(const char* name) {
        // ASSERT_NE works only in functions returning void, so a missing widget is reported by
        // name here and the null is still returned.
        T* t = test::UiWorld::Get<T>(name);
        EXPECT_NE(t, nullptr) << name;
        return t;
    }
    static Vec2 At(const char* name) { return test::UiWorld::Centre(name); }
    test::UiWorld ui;
};

// One row of switches and the clicks a single tap must give. The flags stand for the button, the
// inner group, the outer group, whether the outer group blocks raycasts, and whether the inner
// group ignores its parents.
struct ClickCase {
    const char* what;
    bool button, inner, outer, outerBlocks, innerIgnoresParents;
    int clicks;
};

TEST_F(Controls, AButtonClicksOnlyWhenItAndItsCanvasGroupsAreInteractable) {
    const ClickCase cases[] = {
        {"all interactable", true, true, true, true, false, 1},
        {"button off", false, true, true, true, false, 0},
        {"inner group off", true, false, true, true, false, 0},
        {"outer group off", true, true, false, true, false, 0},
        {"outer group off, inner ignores it", true, true, false, true, true, 1},
        {"outer group lets pointers through", true, true, true, false, false, 0},
    };
    auto* ok = Get<Button>("Ok");
    auto* inner = Get<CanvasGroup>("InnerGroup");
    auto* outer = Get<CanvasGroup>("OuterGroup");
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every switch is set in every row, since the widgets are shared and would otherwise keep
        // the previous row's state.
        ok->SetInteractable(c.button);
        inner->interactable = c.inner;
        inner->ignoreParentGroups = c.innerIgnoresParents;
        outer->interactable = c.outer;
        outer->blocksRaycasts = c.outerBlocks;
        int clicks = 0;
        // The handler refers to this row's counter, so it has to be removed before the counter
        // goes out of scope.
        HandlerId id = ok->Clicked.Add([&] { ++clicks; });
        UiPointer::Tap(At("Ok"));
        ok->Clicked.Remove(id);
        EXPECT_EQ(clicks, c.clicks);
        // The last row is the exception: the tap passes through and gives no click, yet the button
        // itself still counts as interactable.
        EXPECT_EQ(ok->IsInteractable(), c.clicks == 1 || !c.outerBlocks);
    }
}

TEST_F(Controls, TheTopmostGraphicTakesThePressAndAReleaseElsewhereDoesNotClick) {
    auto* under = Get<Button>("Under");
    auto* free = Get<Button>("Free");
    int underClicks = 0, freeClicks = 0;
    under->Clicked.Add([&] { ++underClicks; });
    free->Clicked.Add([&] { ++freeClicks; });
    // The picture drawn over the button catches the tap.
    UiPointer::Tap(At("Under"));
    EXPECT_EQ(underClicks, 0);
    // With raycastTarget off the picture no longer stops pointers, so the same tap now reaches the
    // button below.
    Get<Image>("Cover")->raycastTarget = false;
    UiPointer::Tap(At("Under"));
    EXPECT_EQ(underClicks, 1);
    // Pressed on one button, released over another: neither clicks.
    UiPointer::Feed({UiPointerPhase::Down, 0, At("Free")});
    EXPECT_TRUE(free->IsPressed());
    // The press belongs to the button it began on. Under sees a release without a press of its
    // own, so its count stays at 1.
    UiPointer::Feed({UiPointerPhase::Move, 0, At("Under")});
    UiPointer::Feed({UiPointerPhase::Up, 0, At("Under")});
    EXPECT_EQ(freeClicks, 0);
    EXPECT_EQ(underClicks, 1);
    EXPECT_FALSE(free->IsPressed());
    // A cancelled press never clicks.
    UiPointer::Feed({UiPointerPhase::Down, 0, At("Free")});
    UiPointer::Feed({UiPointerPhase::Cancel, 0, At("Free")});
    EXPECT_EQ(freeClicks, 0);
}

TEST_F(Controls, FingersAreRoutedEachOnItsOwn) {
    auto* ok = Get<Button>("Ok");
    auto* free = Get<Button>("Free");
    int okClicks = 0, freeClicks = 0;
    ok->Clicked.Add([&] { ++okClicks; });
    free->Clicked.Add([&] { ++freeClicks; });
    const Vec2 empty{5, 270};  // left edge, mid-height: no graphic there
    UiPointer::Feed({UiPointerPhase::Down, 1, At("Ok")});
    UiPointer::Feed({UiPointerPhase::Down, 2, empty});  // a flight-control finger
    // A whole tap by a third finger runs while finger 1 holds Ok. Ok must stay pressed, which
    // shows that press state is kept per pointer id.
    UiPointer::Tap(At("Free"), 3);
    EXPECT_EQ(freeClicks, 1);
    EXPECT_TRUE(ok->IsPressed());
    // Capture is decided by where the finger went down: finger 1 hit a button, finger 2 hit
    // nothing and is left to other input.
    EXPECT_TRUE(UiPointer::IsCaptured(1));
    EXPECT_FALSE(UiPointer::IsCaptured(2));
    EXPECT_FALSE(UiPointer::IsOverUi(empty));
    EXPECT_TRUE(UiPointer::IsOverUi(At("Ok")));
    UiPointer::Feed({UiPointerPhase::Move, 2, empty + Vec2(0, 40)});
    UiPointer::Feed({UiPointerPhase::Up, 1, At("Ok")});
    EXPECT_EQ(okClicks, 1);
    UiPointer::Feed({UiPointerPhase::Up, 2, empty});
    // Finger 2 ends uncaptured and finger 1 has been released, so no press may be left over.
    EXPECT_EQ(UiPointer::PressedCount(), 0);
}

TEST_F(Controls, AToggleGroupKeepsOneToggleOn) {
    auto* a = Get<Toggle>("A");
    auto* b = Get<Toggle>("B");
    auto* c = Get<Toggle>("C");
    int changes = 0, taps = 0;
    // The counters are shared by all three toggles. A switch from one to another gives two value
    // changes but one click.
    for (Toggle* t : {a, b, c}) {
        t->ValueChanged.Add([&](bool) { ++changes; });
        t->Clicked.Add([&] { ++taps; });
    }
    auto onNow = [&] { return std::vector<bool>{a->isOn(), b->isOn(), c->isOn()}; };
    EXPECT_EQ(onNow(), (std::vector<bool>{true, false, false}));
    UiPointer::Tap(At("B"));
    EXPECT_EQ(onNow(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(changes, 2);  // A off, B on
    UiPointer::Tap(At("B"));  // the last one on stays on
    EXPECT_EQ(onNow(), (std::vector<bool>{false, true, false}));
    UiPointer::Tap(At("C"));
    EXPECT_EQ(onNow(), (std::vector<bool>{false, false, true}));
    // B, B again and C: the second tap on B counts as a click although it changes no value.
    EXPECT_EQ(taps, 3);
    c->SetIsOn(false);  // from code as well
    EXPECT_TRUE(c->isOn());
    // Turning a toggle on from code also turns its neighbour off, just as a tap does.
    a->SetIsOn(true);
    EXPECT_EQ(onNow(), (std::vector<bool>{true, false, false}));
    // When the group lets go, the last toggle can be turned off.
    a->group()->allowSwitchOff = true;
    UiPointer::Tap(At("A"));
    EXPECT_EQ(onNow(), (std::vector<bool>{false, false, false}));
}

TEST_F(Controls, ASliderFollowsThePointerAndMovesItsFill) {
    auto* volume = Get<Slider>("Volume");
    // Found by path below the slider, because the gauge further down has a child named Fill too.
    RectTransform* fill = RectTransform::Of(test::UiWorld::Find("Volume")->transform()->Find("Area/Fill"));
    RectTransform* area = RectTransform::Of(test::UiWorld::Find("Volume")->transform()->Find("Area"));
    float reported = -1;
    volume->ValueChanged.Add([&](float v) { reported = v; });
    for (float v : {0.0f, 0.5f, 0.75f, 1.0f}) {
        // The value becomes the fill's right anchor, and the layout pass then gives the rectangle
        // its width: 0.75 makes it three quarters of the area.
        volume->SetValue(v);
        Canvas::LayoutAll();
        EXPECT_FLOAT_EQ(fill->anchorMax().x, v);
        EXPECT_NEAR(fill->rect().width(), area->rect().width() * v, 0.01f);
    }
    // The area's screen edges are values 0 and 1, so a pointer a quarter of the way across must
    // give 0.25.
    const Vec2 lo = area->ScreenMin(), hi = area->ScreenMax();
    const float y = (lo.y + hi.y) * 0.5f;
    UiPointer::Feed({UiPointerPhase::Down, 0, {lo.x + 0.25f * (hi.x - lo.x), y}});
    EXPECT_NEAR(volume->value(), 0.25f, 0.01f);
    EXPECT_NEAR(reported, 0.25f, 0.01f);
    UiPointer::Feed({UiPointerPhase::Move, 0, {lo.x + 0.9f * (hi.x - lo.x), y}});
    EXPECT_NEAR(volume->value(), 0.9f, 0.01f);
    // The drag goes on outside the area, and the value stops at the upper end of the range.
    UiPointer::Feed({UiPointerPhase::Move, 0, {hi.x + 100, y}});  // past the end
    EXPECT_FLOAT_EQ(volume->value(), 1.0f);
    UiPointer::Feed({UiPointerPhase::Up, 0, {hi.x + 100, y}});
    volume->SetValue(7);  // clamped
    EXPECT_FLOAT_EQ(volume->value(), 1.0f);

    // A gauge with a filled image fills it instead of stretching; it takes no taps.
    auto* gauge = Get<Slider>("Gauge");
    auto* gaugeFill = RectTransform::Of(test::UiWorld::Find("Gauge")->transform()->Find("Fill"))->GetComponent<Image>();
    EXPECT_FLOAT_EQ(gaugeFill->fillAmount(), 0.4f);
    gauge->SetValue(0.8f);
    EXPECT_FLOAT_EQ(gaugeFill->fillAmount(), 0.8f);
    UiPointer::Tap(At("Gauge"));
    // A slider that followed this tap on its centre would move to about 0.5, so an unchanged 0.8
    // shows the tap was ignored.
    EXPECT_FLOAT_EQ(gauge->value(), 0.8f);
}

TEST_F(Controls, PressedAndDisabledTintsFollowTheState) {
    auto* free = Get<Button>("Free");
    // Without a fade the tint reaches its target at once, so one Draw after each change is enough
    // to compare exact colours.
    free->colors.fadeDuration = 0;
    auto* image = Get<Image>("Free");
    ui.Draw();
    EXPECT_EQ(image->CurrentTint(), free->colors.normalColor);
    UiPointer::Feed({UiPointerPhase::Down, 0, At("Free")});
    ui.Draw();
    EXPECT_EQ(image->CurrentTint(), free->colors.pressedColor);
    UiPointer::Feed({UiPointerPhase::Up, 0, At("Free")});
    free->SetInteractable(false);
    ui.Draw();
    EXPECT_EQ(image->CurrentTint(), free->colors.disabledColor);
    EXPECT_EQ(image->color, Color::White());  // the designer's colour is left alone
}

}  // namespace
}  // namespace tf
