// What a player sees of the fades: a panel half-way through fading its content in (children
// included) and a scanning line half-way down its sweep. Set TF_UI_SHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/asset.h"
#include "engine/ui/graphic.h"
#include "game/effects/showhide/panel_show_hide.h"
#include "game/effects/visual/glow_effects.h"
#include "tests/ui/ui_support.h"

namespace tf {
namespace {

RectTransform* Box(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color color) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* r = RectTransform::Ensure(go);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    auto* img = go->AddComponent<Image>();
    img->shape = ImageShape::RoundedRect;
    img->color = color;
    return r;
}

float Brightness(const SDL_Surface& s, Vec2 p) {
    const Color c = ReadPixel(s, static_cast<int>(p.x), static_cast<int>(p.y));
    return std::max({c.r, c.g, c.b});
}

TEST(EffectsPicture, PanelHalfWayAndScanningLineAreDrawnWhereTheyShouldBe) {
    test::UiWorld ui(960, 540, test::ContentDir());
    GameObject* root = GameObject::Create("Canvas");
    root->SetActive(false);
    RectTransform::Ensure(root);
    root->AddComponent<Canvas>();

    // A panel that grows, then fades its content in; the content keeps its authored opacity.
    RectTransform* panel = Box(root, "Panel", {-420, 0}, {100, 20}, {0.05f, 0.1f, 0.2f, 1});
    RectTransform* content = Box(panel->gameObject(), "Content", {0, 0}, {500, 500}, {0.2f, 0.8f, 1, 0.9f});
    auto* contentAlpha = content->gameObject()->AddComponent<AlphaModifier>();
    RectTransform* label = Box(content->gameObject(), "Label", {0, 120}, {300, 90}, {1, 1, 1, 1});
    label->gameObject()->AddComponent<AlphaModifier>();
    auto* data = AssetDatabase::Create<ShowHidePanelData>("PicturePanel");
    data->StartSize = {100, 20};
    data->TargetSize = {600, 600};
    data->SizeDuration = 0.2f;
    data->AlphaDuration = 0.4f;
    auto* fade = root->AddComponent<ButtonPanelShowHide>();
    fade->Settings = data;
    fade->_panel = panel;
    fade->_content = contentAlpha;
    fade->UnscaledTime = false;
    fade->InitState(ShowHideState::Hidden);

    // A scanning line sweeping down a screen.
    RectTransform* screen = Box(root, "Scanner", {420, 0}, {600, 600}, {0.03f, 0.12f, 0.08f, 1});
    RectTransform* line = Box(screen->gameObject(), "Line", {0, 280}, {580, 14}, {0.4f, 1, 0.6f, 1});
    auto* lineAlpha = line->gameObject()->AddComponent<AlphaModifier>();
    auto* scan = screen->gameObject()->AddComponent<ScanningEffect>();
    scan->ScaningLine = line;
    scan->ScaningLineAlpha = lineAlpha;
    scan->StartPosition = {0, 280};
    scan->EndPosition = {0, -280};
    scan->ScaningDuration = 2;
    scan->ShowDuration = 0.1f;
    scan->ScaningAlphaCurve = AnimationCurve::Constant(0, 1, 1);

    root->SetActive(true);
    ui.world.Frame(0.02f);
    scan->Play();
    for (int i = 0; i < 30; ++i) ui.world.Frame(0.02f);
    fade->Show();
    for (int i = 0; i < 20; ++i) ui.world.Frame(0.02f);  // the size, then half of the fade; the sweep at 1 s
    const float half = content->GetComponent<Image>()->color.a;
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 0.6f);

    SurfacePtr shot = ui.Draw();
    ASSERT_TRUE(shot);
    const Vec2 labelAt = test::UiWorld::Centre("Label");
    const Vec2 screenAt = test::UiWorld::Centre("Scanner");
    const Vec2 lineAt = test::UiWorld::Centre("Line");
    EXPECT_GT(Brightness(*shot, labelAt), 0.25f) << "the child fades in with the content";
    EXPECT_NEAR(lineAt.y, screenAt.y, 30.0f) << "the line is half-way down";
    EXPECT_GT(Brightness(*shot, lineAt), 0.6f);
    EXPECT_LT(Brightness(*shot, screenAt + Vec2(0, -100)), 0.3f) << "only the line is bright";
    if (const char* dir = std::getenv("TF_UI_SHOT_DIR")) {
        const std::string path = std::string(dir) + "/effects-panel-half-and-scanning.png";
        EXPECT_TRUE(ui.backend->SaveFrame(path));
    }
    // The half-way panel is still fading: later it reaches the authored opacity.
    for (int i = 0; i < 20; ++i) ui.world.Frame(0.02f);
    EXPECT_FLOAT_EQ(content->GetComponent<Image>()->color.a, 0.9f);
}

}  // namespace
}  // namespace tf
