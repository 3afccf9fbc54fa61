// The control tutorial, the input hints, the achievements panel and the achievement toast as
// content builds them: each part fades in when its turn comes and takes taps only once shown, and
// a hidden part neither draws, nor catches the pointer (a finger on it would not reach the
// thrusters or the menu), nor holds the focus.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"
#include "game/achievements/achievement_overlayer.h"
#include "game/achievements/social_service.h"
#include "game/ui/achievements_panel.h"
#include "game/ui/localized_text.h"
#include "game/ui/tutorials.h"
#include "tests/game/achievements/achievement_world.h"

namespace tf {
namespace {

// Loads the templates that content uses and looks at them as a player would: what a finger at a
// point hits, what the keys can reach and how opaque a part is. The helpers work on a fixed 960 by
// 540 screen and step frames until a part is ready, within a limit, so a part that never gets
// ready fails the test and doesn't hang it.
class OverlayFades : public test::AchievementWorld {
protected:
    void SetUp() override { Screen::SetSize(960, 540); }
    // Pointer state is static, so a touch left over from one test must not reach the next.
    void TearDown() override { UiPointer::CancelAll(); }

    // A missing template is recorded as a failure and gives null, so callers check the result
    // before using it. The one frame lets the new components start before the test looks at them.
    GameObject* Place(const char* templ) {
        const Template* t = AssetDatabase::LoadTemplate(templ);
        EXPECT_NE(t, nullptr) << templ;
        GameObject* go = t ? Instantiate(t) : nullptr;
        if (go) go->SetActive(true);
        Frames(1);
        return go;
    }
    // Lays the canvases out first, because the screen corners are read straight afterwards. A
    // transform without a rectangle gives (-1, -1), a point off the screen.
    static Vec2 Centre(const Transform* t) {
        Canvas::LayoutAll();
        auto* rt = RectTransform::Of(const_cast<Transform*>(t));
        return rt ? (rt->ScreenMin() + rt->ScreenMax()) * 0.5f : Vec2(-1, -1);
    }
    // Whether what a finger at `at` touches belongs to `part`.
    static bool TouchesPart(Vec2 at, const Transform* part) {
        const UiHit hit = Canvas::RaycastAll(at);
        // Climbs from the graphic that was hit through its parents, so a hit on a label inside a
        // button counts as the button; no hit gives false.
        for (const Transform* t = hit.graphic ? hit.graphic->transform() : nullptr; t; t = t->parent())
            if (t == part) return true;
        return false;
    }
    // Every point of a coarse grid over the screen goes to the flight, not to the UI.
    static bool ScreenFree() {
        // The points start at 10 and lie 40 apart, 24 across and 14 down, so a part smaller than a
        // grid cell could fall between them. The limits must match the size set in SetUp.
        for (int y = 10; y < 540; y += 40)
            for (int x = 10; x < 960; x += 40)
                if (UiPointer::IsOverUi({static_cast<float>(x), static_cast<float>(y)})) return false;
        return true;
    }
    static bool FocusTarget(const Selectable* s) {
        for (const auto& t : UiFocus::Targets())
            if (t.selectable == s) return true;
        return false;
    }
    // Reads the alpha of the canvas groups over the part, not the colour of its graphic. A part
    // that is inactive, itself or through a parent, counts as 0, so callers needn't tell faded out
    // from switched off.
    static float Opacity(const Transform* t) {
        return RectTransform::Of(const_cast<Transform*>(t)) && t->gameObject()->activeInHierarchy()
                   ? GroupStateOf(RectTransform::Of(const_cast<Transform*>(t))).alpha
                   : 0.0f;
    }
    // Waits for the button to take taps, then taps it where a finger would.
    ::testing::AssertionResult TapWhenReady(Button* b) {
        // Checks in order that the button takes taps, that the keys can reach it and that nothing
        // covers its centre, each with its own message. The tap goes through the pointer at that
        // position rather than to the button, so a covering part would be noticed.
        for (int i = 0; i < 200 && !b->IsInteractable(); ++i) Frames(1);
        if (!b->IsInteractable()) return ::testing::AssertionFailure() << b->gameObject()->name() << " never ready";
        if (!FocusTarget(b)) return ::testing::AssertionFailure() << b->gameObject()->name() << " not reachable by keys";
        const Vec2 at = Centre(b->transform());
        if (!TouchesPart(at, b->transform()))
            return ::testing::AssertionFailure() << b->gameObject()->name() << " is covered";
        UiPointer::Tap(at);
        // One frame passes so the caller already sees the effect of the tap.
        Frames(1);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(OverlayFades, TheTutorialShowsOneScreenAtATimeAndLeavesNothingBehind) {
    GameObject* root = Place("templates/ui/ControlTutorial");
    ASSERT_NE(root, nullptr);
    auto* t = root->GetComponent<ControlTutorial>();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->TutorialScreens.size(), 3u);
    Button* next = t->NextButton.Get();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->IsInteractable()) << "the first screen is still coming in";
    for (size_t i = 0; i < t->TutorialScreens.size(); ++i) {
        // Next becomes ready only once the current screen has come in, so waiting for it also
        // waits for the fade.
        for (int f = 0; f < 200 && !next->IsInteractable(); ++f) Frames(1);
        const Transform* shown = t->TutorialScreens[i]->transform();
        EXPECT_NEAR(Opacity(shown), 1.0f, 1e-4f) << "screen " << i;
        // The other screens must be at exactly 0, not merely close to it, since a faint leftover
        // would still draw over the current one.
        for (size_t j = 0; j < t->TutorialScreens.size(); ++j) {
            if (j != i) {
                EXPECT_EQ(Opacity(t->TutorialScreens[j]->transform()), 0.0f) << i << " shows " << j;
            }
        }
        EXPECT_TRUE(TouchesPart(Centre(shown), shown)) << "a hidden screen lies over screen " << i;
        EXPECT_EQ(t->Counter->Current(), static_cast<int>(i));
        const auto& dots = t->Counter->Dots();
        ASSERT_EQ(dots.size(), 3u);
        // The dot has its own fade and may end a little after Next is ready, so it gets up to 20
        // more frames.
        for (int f = 0; f < 20 && dots[i]->State() != ShowHideState::Shown; ++f) Frames(1);
        for (size_t j = 0; j < dots.size(); ++j) {
            EXPECT_EQ(Opacity(dots[j]->transform()) > 0.99f, j == i) << "dot " << j << " on screen " << i;
        }
        // The first two taps bring the next screen and the third ends the tutorial, which is why
        // the loop can simply run once per screen.
        EXPECT_TRUE(TapWhenReady(next)) << "screen " << i;
        EXPECT_FALSE(FocusTarget(next)) << "Next takes no keys while the screens change";
    }
    for (int f = 0; f < 200 && root->activeSelf(); ++f) Frames(1);
    EXPECT_FALSE(root->activeSelf());
    // Finishing must also be saved: the key is expected on disk with the value 1.
    EXPECT_TRUE(OnDisk(ControlTutorial::CompleteKey, 1));
    EXPECT_TRUE(ScreenFree());
    EXPECT_TRUE(UiFocus::Targets().empty());
}

TEST_F(OverlayFades, TheInputHintsTakeTheCloseTapThenFadeAwayLeavingTheScreenFree) {
    GameObject* root = Place("templates/ui/InputHints");
    ASSERT_NE(root, nullptr);
    auto* hints = root->GetComponent<InputTutorial>();
    ASSERT_NE(hints, nullptr);
    const Transform* panel = hints->Effects->transform();
    EXPECT_NEAR(Opacity(panel), 1.0f, 1e-4f) << "shown from the start";
    Button* close = hints->CloseButton.Get();
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(TapWhenReady(close));
    // The close button must leave the focus list within the one frame TapWhenReady runs after its
    // tap, before the panel itself fades.
    EXPECT_FALSE(FocusTarget(close));
    Frames(15);  // the button has faded, the panel stays a moment
    EXPECT_EQ(Opacity(close->transform()), 0.0f);
    EXPECT_NEAR(Opacity(panel), 1.0f, 1e-4f);
    for (int f = 0; f < 200 && root->activeSelf(); ++f) Frames(1);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(ScreenFree());
}

TEST_F(OverlayFades, TheToastFadesInAndOutAndNeverCatchesThePointer) {
    ASSERT_TRUE(world.rt.LoadSceneNow("Demo"));
    auto* box = AchievementsManager::Instance()->GetComponent<AchievementOverlayer>()->AchievementMessageBox.Get();
    ASSERT_NE(box, nullptr);
    // A short display time lets the toast run its whole course within the bounded waits below.
    box->ShowDuration = 0.2f;
    Frames(2);
    const Transform* toast = box->Effect->transform();
    EXPECT_EQ(Opacity(toast), 0.0f) << "hidden before any unlock";
    AchievementsManager::Unlock("ach_side_landing");
    // Five frames after the unlock should fall inside the fade, so the opacity must lie strictly
    // between 0 and 1.
    Frames(5);
    const float rising = Opacity(toast);
    EXPECT_GT(rising, 0.0f);
    EXPECT_LT(rising, 1.0f) << "it fades in";
    for (int f = 0; f < 100 && box->Effect->State() != ShowHideState::Shown; ++f) Frames(1);
    ASSERT_EQ(box->Effect->State(), ShowHideState::Shown);
    EXPECT_NEAR(Opacity(toast), 1.0f, 1e-4f);
    // The centre is taken while the toast is shown and used again once it is hidden, so both
    // checks touch the same spot.
    const Vec2 at = Centre(toast);
    EXPECT_FALSE(TouchesPart(at, toast)) << "a touch on the toast still steers";
    for (int f = 0; f < 200 && box->Busy(); ++f) Frames(1);
    EXPECT_FALSE(box->Busy());
    EXPECT_EQ(Opacity(toast), 0.0f);
    EXPECT_FALSE(TouchesPart(at, toast));
}

TEST_F(OverlayFades, TheClosedAchievementsPanelLeavesTheMenuFreeAndStillSignsInAtTheStart) {
    ASSERT_TRUE(world.rt.LoadSceneNow("Demo"));
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* go = Instantiate(AssetDatabase::LoadTemplate("templates/menu/AchievementsPanel"), canvas->transform());
    ASSERT_NE(go, nullptr);
    auto* panel = go->GetComponent<AchievementsPanel>();
    ASSERT_NE(panel, nullptr);
    panel->SetClosed();  // as the main menu does in its start, before the panel's own parts start
    Frames(5);
    EXPECT_TRUE(SocialAdapter::IsAuthenticated()) << "the first start signs in with the panel closed";
    EXPECT_TRUE(OnDisk("social_auth", 1));
    EXPECT_TRUE(ScreenFree());
    EXPECT_TRUE(UiFocus::Targets().empty());
    panel->Open();
    // Open is still fading the panel in here; the helper waits for the close button before tapping
    // it.
    ASSERT_TRUE(TapWhenReady(panel->CloseButton.Get()));
    for (int f = 0; f < 100 && panel->State() != PanelState::Closed; ++f) Frames(1);
    EXPECT_EQ(panel->State(), PanelState::Closed);
    EXPECT_TRUE(ScreenFree());
}

}  // namespace
}  // namespace tf
