// What a player sees of the fades: a panel half-way through fading its content in (children
// included), a scanning line half-way down its sweep, and a colour modifier on particles, trails
// and lights. Set TF_UI_SHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/render/components.h"
#include "engine/render/render_service.h"
#include "engine/ui/graphic.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/showhide/panel_show_hide.h"
#include "game/effects/visual/glow_effects.h"
#include "tests/engine/ui/ui_support.h"

namespace tf {
namespace {

// The rect is ensured before the Image is added, and the position is relative to the parent, so a
// box made inside another one moves with it.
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

// Takes the largest channel instead of an average, so a coloured box counts as bright: the line's
// {0.4, 1, 0.6} reads as 1 at full opacity. The point is cut down to a whole pixel.
float Brightness(const SDL_Surface& s, Vec2 p) {
    const Color c = ReadPixel(s, static_cast<int>(p.x), static_cast<int>(p.y));
    return std::max({c.r, c.g, c.b});
}

TEST(EffectsPicture, PanelHalfWayAndScanningLineAreDrawnWhereTheyShouldBe) {
    test::UiWorld ui(960, 540, test::ContentDir());
    GameObject* root = GameObject::Create("Canvas");
    // The tree stays inactive while it is built, so that the components wake with their fields
    // already set.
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
    // The state alone moves nothing; start-up applies the hidden look in the first frame, before
    // Show is called.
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
    // A constant curve keeps the line at full opacity through the sweep, so its brightness in the
    // picture depends only on where it is.
    scan->ScaningAlphaCurve = AnimationCurve::Constant(0, 1, 1);

    root->SetActive(true);
    // One frame goes by before Play so that start-up is over and cannot undo what Play sets.
    ui.world.Frame(0.02f);
    scan->Play();
    // Thirty frames are 0.6 s of the sweep. With the 0.4 s stepped after Show it stands at 1 s of
    // 2 s, half-way from 280 to -280.
    for (int i = 0; i < 30; ++i) ui.world.Frame(0.02f);
    fade->Show();
    for (int i = 0; i < 20; ++i) ui.world.Frame(0.02f);  // the size, then half of the fade; the sweep at 1 s
    // Twenty frames are 0.4 s: 0.2 s for the size and 0.2 s of the 0.4 s fade. Half of the
    // authored 0.9 is about 0.45, and the limits leave room for a frame more or less.
    const float half = content->GetComponent<Image>()->color.a;
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 0.6f);

    SurfacePtr shot = ui.Draw();
    // The pixel reads below use the surface, so a failed draw must end the test here.
    ASSERT_TRUE(shot);
    const Vec2 labelAt = test::UiWorld::Centre("Label");
    const Vec2 screenAt = test::UiWorld::Centre("Scanner");
    const Vec2 lineAt = test::UiWorld::Centre("Line");
    EXPECT_GT(Brightness(*shot, labelAt), 0.25f) << "the child fades in with the content";
    EXPECT_NEAR(lineAt.y, screenAt.y, 30.0f) << "the line is half-way down";
    EXPECT_GT(Brightness(*shot, lineAt), 0.6f);
    // The screen's own brightest channel is 0.12 and the line's is 1, so 0.3 tells bare screen
    // from line.
    EXPECT_LT(Brightness(*shot, screenAt + Vec2(0, -100)), 0.3f) << "only the line is bright";
    if (const char* dir = std::getenv("TF_UI_SHOT_DIR")) {
        const std::string path = std::string(dir) + "/effects-panel-half-and-scanning.png";
        EXPECT_TRUE(ui.backend->SaveFrame(path));
    }
    // The half-way panel is still fading: later it reaches the authored opacity.
    for (int i = 0; i < 20; ++i) ui.world.Frame(0.02f);
    EXPECT_FLOAT_EQ(content->GetComponent<Image>()->color.a, 0.9f);
}

// Three rows of the same particle, trail and light: as authored, under a red colour modifier, and
// under a modifier faded to a quarter by an alpha modifier (the light's only way to fade).
TEST(EffectsPicture, AColourModifierTintsAndFadesParticlesTrailsAndLights) {
    test::TestWorld w;
    constexpr int kW = 480, kH = 270;
    const Color sky{0.02f, 0.03f, 0.08f, 1};
    std::unique_ptr<RenderBackend> backend = CreateOffscreenBackend(kW, kH);
    Painter painter(*backend);
    CameraParams cam;
    cam.orthographic = true;
    cam.orthographicSize = 3;
    const CameraView view(cam, kW, kH);

    enum class Row { Plain, Red, Faded };
    struct Made {
        Vec3 particle, trail, light;
    };
    auto row = [&](Row kind, float y) {
        // Adds the modifiers after the renderer or light is on the object. In the faded row the
        // alpha modifier changes no light itself; its 0.25 reaches the lamp through the colour
        // modifier beside it.
        auto modify = [kind](GameObject* go) {
            if (kind == Row::Plain) return;
            auto* m = go->AddComponent<RendererColorModifier>();
            if (kind == Row::Red) m->SetColor({1, 0.15f, 0.15f, 1});
            if (kind == Row::Faded) go->AddComponent<AlphaModifier>()->SetAlpha(0.25f);
        };
        Made at{{-3.5f, y, 0}, {0, y, 0}, {3.5f, y, 0}};
        // The faded row gets a lamp alone, since only its light is measured below. The returned
        // points still name all three places, but nothing is drawn at the first two.
        if (kind != Row::Faded) {
            GameObject* sparks = GameObject::Create("Sparks");
            sparks->transform()->SetPosition(at.particle);
            auto* ps = sparks->AddComponent<ParticleSystem>();
            // With emission and shape off and no speed, the single particle emitted by hand stays
            // exactly at the object's position, where its pixel is read later.
            ps->emission.enabled = false;
            ps->shape.enabled = false;
            ps->main.startSpeed = 0.0f;
            ps->main.startSize = 1.2f;
            ps->main.startLifetime = 100.0f;
            ps->renderer.blend = BlendMode::Alpha;
            ps->Emit(1, ps->Pose());
            modify(sparks);

            GameObject* trail = GameObject::Create("Trail");
            // The trail starts one unit left of the point and is advanced to one unit right of it,
            // so the sampled point lies in the middle of the strip.
            trail->transform()->SetPosition(at.trail - Vec3(1, 0, 0));
            auto* tr = trail->AddComponent<TrailRenderer>();
            tr->time = 100;
            tr->widthMultiplier = 0.4f;
            tr->colorGradient = Gradient::Solid(Color::White());
            tr->Advance(0.1f, at.trail + Vec3(1, 0, 0));
            modify(trail);
        }
        GameObject* lamp = GameObject::Create("Lamp");
        lamp->transform()->SetPosition(at.light);
        auto* light = lamp->AddComponent<Light2D>();
        light->range = 1;
        modify(lamp);
        return at;
    };
    const Made plain = row(Row::Plain, 1.8f);
    const Made red = row(Row::Red, 0);
    const Made faded = row(Row::Faded, -1.8f);

    // No frame is stepped before this draw, so the modifiers must already have taken effect when
    // they were added and set.
    painter.Begin(view, sky);
    for (Renderer* r : RenderService::DrawOrder()) r->Draw(painter);
    painter.End();
    SurfacePtr shot = backend->ReadFrame();
    ASSERT_TRUE(shot);
    auto at = [&](const Vec3& p) {
        const Vec3 s = view.WorldToScreen(p);
        return ReadPixel(*shot, static_cast<int>(s.x), static_cast<int>(s.y));
    };
    for (const Vec3& p : {plain.particle, plain.trail, plain.light}) {
        const Color c = at(p);
        // The smallest channel is tested, so a tint in any one channel would fail the plain row.
        EXPECT_GT(std::min({c.r, c.g, c.b}), 0.7f) << "authored white at " << p.x;
    }
    for (const Vec3& p : {red.particle, red.trail, red.light}) {
        const Color c = at(p);
        EXPECT_GT(c.r, 0.7f) << "tinted at " << p.x;
        EXPECT_LT(std::max(c.g, c.b), 0.35f) << "tinted at " << p.x;
    }
    const float lit = at(plain.light).g, dim = at(faded.light).g;
    // The sky is subtracted because it shows through under the light. If the plain lamp reads 1 in
    // green, the faded one should add 0.25 * (1 - 0.03), about 0.24, to the sky's 0.03.
    EXPECT_NEAR(dim - sky.g, 0.25f * (lit - sky.g), 0.08f) << "the faded light shows a quarter of its light";
    if (const char* dir = std::getenv("TF_UI_SHOT_DIR")) {
        EXPECT_TRUE(backend->SaveFrame(std::string(dir) + "/colour-modifier-particles-trails-lights.png"));
    }
}

}  // namespace
}  // namespace tf
