/*
 * Tests show and hide effects that change over time: a panel that grows and then fades its content
 * in, the variant that leaves the panel object active, and a plain canvas group fade. Objects are
 * built asleep, given their settings and first state, then woken, and the tests step frames of
 * 0.05 s and compare size, alpha, active flags and callbacks. The frame counts follow from the
 * durations, so changing either means working out both again.
 */
#include "game/effects/showhide/panel_show_hide.h"

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/ui/canvas.h"
#include "tests/game/core/test_world.h"
#include "game/effects/showhide/canvas_group_show_hide.h"

namespace tf {
namespace {

using S = ShowHideState;

class PanelEffectTest : public test::WorldTest {
protected:
    // At 0.05 s a frame, the size change takes about four frames and the fade about two.
    ShowHidePanelData* Settings() {
        auto* s = AssetDatabase::Create<ShowHidePanelData>("Panel");
        s->StartSize = {100, 20};
        s->TargetSize = {500, 300};
        s->SizeDuration = 0.2f;
        s->AlphaDuration = 0.1f;
        return s;
    }
};

TEST_F(PanelEffectTest, PanelGrowsThenFadesItsContentInAndBack) {
    // Fields are filled before the components wake, as content does.
    GameObject* root = GameObject::Create("Root");
    root->SetActive(false);
    GameObject* panelGo = GameObject::Create("Panel", root->transform());
    auto* rect = RectTransform::Ensure(panelGo);
    GameObject* contentGo = GameObject::Create("Content", panelGo->transform());
    auto* group = contentGo->AddComponent<CanvasGroup>();
    auto* effect = root->AddComponent<ContentPanelShowHide>();
    effect->Settings = Settings();
    effect->_panel = rect;
    effect->_content = group;
    // The first state is set before the wake, and one frame later the panel must be inactive at
    // its start size of 100 by 20.
    effect->InitState(S::Hidden);
    root->SetActive(true);
    Frames(1, 0.05f);
    EXPECT_FALSE(panelGo->activeSelf());
    EXPECT_EQ(rect->sizeDelta(), Vec2(100, 20));

    int shown = 0;
    effect->Show([&] { ++shown; });
    EXPECT_TRUE(panelGo->activeSelf());
    EXPECT_FALSE(contentGo->activeSelf()) << "content waits for the panel to reach its size";
    // Two frames are 0.1 s, half of the 0.2 s growth, so the width lies between 100 and 500.
    Frames(2, 0.05f);
    EXPECT_GT(rect->sizeDelta().x, 100.0f);
    EXPECT_LT(rect->sizeDelta().x, 500.0f);
    EXPECT_FALSE(contentGo->activeSelf());
    Frames(4, 0.05f);
    EXPECT_EQ(rect->sizeDelta(), Vec2(500, 300));
    EXPECT_TRUE(contentGo->activeSelf());
    Frames(4, 0.05f);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(effect->State(), S::Shown);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);

    int hidden = 0;
    effect->Hide([&] { ++hidden; });
    EXPECT_FALSE(group->interactable);
    // Twelve frames are 0.6 s, well over the 0.3 s that the fade and the size change take
    // together.
    Frames(12, 0.05f);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(panelGo->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(PanelEffectTest, StandalonePanelWithoutSetActiveKeepsItsRectangleActive) {
    GameObject* panelGo = GameObject::Create("Panel");
    auto* rect = RectTransform::Ensure(panelGo);
    GameObject* contentGo = GameObject::Create("Content", panelGo->transform());
    auto* image = contentGo->AddComponent<Image>();
    auto* modifier = contentGo->AddComponent<AlphaModifier>();
    GameObject* effectGo = GameObject::Create("Effect");
    effectGo->SetActive(false);
    // Unlike ContentPanelShowHide above, this effect switches off only the content when hidden and
    // leaves the panel's own object active.
    auto* effect = effectGo->AddComponent<PanelShowHide>();
    effect->Settings = Settings();
    effect->_panel = rect;
    effect->_content = modifier;
    effect->InitState(S::Shown);
    effectGo->SetActive(true);
    Frames(1, 0.05f);
    effect->Hide();
    Frames(10, 0.05f);
    EXPECT_EQ(effect->State(), S::Hidden);
    EXPECT_TRUE(panelGo->activeSelf());
    EXPECT_FALSE(contentGo->activeSelf());
    effect->Show();
    EXPECT_FLOAT_EQ(image->color.a, 0.0f) << "a show starts from transparent content";
    Frames(10, 0.05f);
    EXPECT_EQ(effect->State(), S::Shown);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
}

TEST_F(PanelEffectTest, CanvasGroupHideHalfWayThroughAShowTakesHalfTheHide) {
    GameObject* root = GameObject::Create("Root");
    root->SetActive(false);
    GameObject* go = GameObject::Create("Group", root->transform());
    auto* group = go->AddComponent<CanvasGroup>();
    auto* effect = go->AddComponent<CanvasGroupShowHide>();
    effect->AlphaSettings.ShowDuration = 1;
    effect->AlphaSettings.HideDuration = 2;
    effect->InitState(S::Hidden);
    root->SetActive(true);
    Frames(1, 0.05f);
    effect->Show();
    // Ten frames are 0.5 s of a 1 s show, so alpha is about 0.5, give or take one frame's step of
    // 0.05.
    Frames(10, 0.05f);
    EXPECT_NEAR(group->alpha, 0.5f, 0.051f);
    int hidden = 0;
    effect->Hide([&] { ++hidden; });
    int frames = 0;
    // Hiding from full alpha would take 2 s; from half it should take about 1 s, or 20 frames. The
    // limit of 100 frames ends the loop if the callback never comes.
    while (hidden == 0 && frames < 100) {
        Frames(1, 0.05f);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.05, 1.0, 0.11);
    EXPECT_FALSE(go->activeSelf());
}

}  // namespace
}  // namespace tf
