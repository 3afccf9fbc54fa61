// Offscreen pictures of canvases: canvas-group opacity, filled images, wrapped texts and the
// placeholder for a missing picture, checked where it matters.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/components.h"
#include "engine/render/render_service.h"
#include "engine/ui/graphic.h"
#include "tests/engine/ui/ui_support.h"

namespace tf {
namespace {

// The tests put canvases into a headless UiWorld, draw them into memory and read pixels back, so
// most checks are made against the finished picture rather than component state. The default frame
// is 960x540, where a canvas unit is half a pixel; box sizes are therefore twice the pixels
// wanted. Text layouts are refreshed by drawing, so a Draw has to stand between changing a text
// and reading LastLayout. The render service test reads from a backend of its own, 320x180,
// instead of the one UiWorld draws to.
Color PixelAt(const SDL_Surface& s, Vec2 p) { return ReadPixel(s, static_cast<int>(p.x), static_cast<int>(p.y)); }

TEST(UiPicture, ACanvasGroupMultipliesTheOpacityOfEverythingUnderIt) {
    test::UiWorld ui;
    ASSERT_TRUE(ui.Load("scenes/Controls.json"));
    auto* group = test::UiWorld::Get<CanvasGroup>("Faded");
    struct Case {
        float groupAlpha;
        float white, half, solid;  // white over black: the grey level is the opacity
    };
    // Half has an opacity of 0.6 by itself, so a group at 0.5 leaves 0.6 * 0.5 = 0.3. Solid must
    // stay at 1 even when the group is at 0: the group's alpha does not reach it.
    for (const Case& c : {Case{1.0f, 1.0f, 0.6f, 1.0f}, Case{0.5f, 0.5f, 0.3f, 1.0f}, Case{0.0f, 0.0f, 0.0f, 1.0f}}) {
        SCOPED_TRACE(c.groupAlpha);
        group->alpha = c.groupAlpha;
        SurfacePtr frame = ui.Draw();
        ASSERT_NE(frame, nullptr);
        EXPECT_NEAR(PixelAt(*frame, test::UiWorld::Centre("White")).g, c.white, 0.02f);
        EXPECT_NEAR(PixelAt(*frame, test::UiWorld::Centre("Half")).g, c.half, 0.02f);
        EXPECT_NEAR(PixelAt(*frame, test::UiWorld::Centre("Solid")).g, c.solid, 0.02f);
    }
}

// Builds one white image filling a 200x200 box in the middle of the screen.
Image* MakeImage() {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Img", canvas->transform());
    // The colour is left at its default white, which the red channel checks of the fill test rely
    // on.
    Image* img = go->AddComponent<Image>();
    RectTransform::Of(go->transform())->SetSizeDelta({400, 400});  // 200 px at half scale
    return img;
}

TEST(UiPicture, AFilledImageShowsOnlyItsFilledPart) {
    struct Case {
        const char* what;
        FillMethod method;
        int origin;
        float amount;
        std::vector<Vec2> inked, clear;  // offsets from the centre in pixels
    };
    // Pixel y grows downwards, so {0, 80} is near the bottom. The box spans -100 to 100; a quarter
    // from the bottom inks 50 to 100, which takes in 80 but not 20. Clockwise from the top, a
    // quarter turn is the upper right quadrant, and three quarters leave just the upper left one
    // clear.
    const Case cases[] = {
        {"half from the left", FillMethod::Horizontal, 0, 0.5f, {{-60, 0}}, {{60, 0}}},
        {"half from the right", FillMethod::Horizontal, 1, 0.5f, {{60, 0}}, {{-60, 0}}},
        {"a quarter from the bottom", FillMethod::Vertical, 0, 0.25f, {{0, 80}}, {{0, 20}, {0, -80}}},
        {"a quarter turn clockwise from the top", FillMethod::Radial360, 2, 0.25f, {{50, -50}}, {{-50, -50}, {50, 50}}},
        {"three quarters clockwise from the top", FillMethod::Radial360, 2, 0.75f, {{50, -50}, {50, 50}, {-50, 50}},
         {{-50, -50}}},
        {"all of it", FillMethod::Radial360, 0, 1.0f, {{-90, -90}, {90, 90}}, {}},
    };
    test::UiWorld ui;
    Image* img = MakeImage();
    img->type = ImageType::Filled;
    // One image serves all the cases, so method, origin and amount are each set again every round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        SurfacePtr frame = ui.Draw();
        const Vec2 centre{480, 270};
        for (Vec2 p : c.inked) EXPECT_GT(PixelAt(*frame, centre + p).r, 0.9f) << p.x << ", " << p.y;
        for (Vec2 p : c.clear) EXPECT_LT(PixelAt(*frame, centre + p).r, 0.1f) << p.x << ", " << p.y;
    }
}

TEST(UiPicture, LongTextsWrapInsideTheirBoxAndLineBreaksAreKept) {
    test::UiWorld ui;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Label", canvas->transform());
    Text* text = go->AddComponent<Text>();
    auto* rt = RectTransform::Of(go->transform());
    rt->SetSizeDelta({600, 400});
    text->fontSize = 40;
    text->text = "Незавершённый полёт будет потерян, а собранные образцы не сохранятся.";
    SurfacePtr frame = ui.Draw();
    const TextLayout& wrapped = text->LastLayout();
    EXPECT_GE(wrapped.lines.size(), 3u);
    EXPECT_TRUE(wrapped.fits);
    // Widths are in canvas units like the box size, hence 600 and not the 300 px the box covers on
    // screen.
    for (float w : wrapped.widths) EXPECT_LE(w, 600.0f);
    // Ink lies inside the box and nowhere else.
    int inside = 0, outside = 0;
    for (int y = 0; y < frame->h; y += 2)
        for (int x = 0; x < frame->w; x += 2) {
            // Faint pixels at the edges of glyphs are not counted as ink.
            if (ReadPixel(*frame, x, y).r < 0.3f) continue;
            const bool in = x >= rt->ScreenMin().x - 1 && x <= rt->ScreenMax().x + 1 && y >= rt->ScreenMin().y - 1 &&
                            y <= rt->ScreenMax().y + 1;
            ++(in ? inside : outside);
        }
    // A blank picture would also have no ink outside, so a minimum inside is needed as well.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);

    text->text = "one\ntwo\n\nfour";
    ui.Draw();
    EXPECT_EQ(text->LastLayout().lines, (std::vector<std::string>{"one", "two", "", "four"}));

    // Too long for the box: truncated (and said so), or shrunk to fit when asked.
    text->text = std::string(400, 'W');
    ui.Draw();
    EXPECT_FALSE(text->LastLayout().fits);
    // Size 40 has just failed to fit, and it is also the upper bound, so a size that fits must lie
    // below it.
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 8;
    text->resizeTextMaxSize = 40;
    ui.Draw();
    EXPECT_TRUE(text->LastLayout().fits);
    EXPECT_LT(text->LastLayout().fontSize, 40);
}

TEST(UiPicture, AMissingPictureIsNamedWithItsFileAndFieldAndDrawnAsThePlaceholder) {
    // The capture has to exist before the load, because the missing file is reported by then and
    // not at the first draw.
    LogCapture log;
    test::UiWorld ui;
    ASSERT_TRUE(ui.Load("scenes/MissingSprite.json"));
    EXPECT_TRUE(log.ContainsSubstring("scenes/MissingSprite.json objects[0].children[0].components[1].sprite"));
    EXPECT_TRUE(log.ContainsSubstring("ui/none/Missing.png"));
    SurfacePtr frame = ui.Draw();
    // The magenta and black check covers the box.
    int magenta = 0;
    // The grid takes 35 x 35 = 1225 samples around the screen centre. An even check would make
    // about half of them magenta, so the limit of 100 leaves plenty of room.
    for (int y = 200; y < 340; y += 4)
        for (int x = 410; x < 550; x += 4) {
            Color p = ReadPixel(*frame, x, y);
            if (p.r > 0.8f && p.g < 0.2f && p.b > 0.8f) ++magenta;
        }
    EXPECT_GT(magenta, 100);
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

TEST(UiPicture, TheRenderServiceDrawsCanvasesOverTheWorld) {
    LogCapture quiet;
    test::UiWorld ui;
    auto* service = ui.world.rt.AddService(std::make_unique<RenderService>(CreateOffscreenBackend(320, 180)));
    GameObject* world = GameObject::Create("WorldThing");
    auto* sprite = world->AddComponent<SpriteRenderer>();
    sprite->sprite = "ui/none/World.png";  // the placeholder check, big enough to fill the middle
    sprite->size = {6, 6};
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* box = GameObject::Create("Box", canvas->transform());
    // The check has no green in it, so high green with low red in the middle can only come from a
    // box drawn on top.
    box->AddComponent<Image>()->color = Color{0, 1, 0, 1};
    // At a width of 320 a canvas unit is a sixth of a pixel, so the box is about 33 px wide, from
    // x 143 to 177. The samples of the sprite start at 182 to miss it.
    RectTransform::Of(box->transform())->SetSizeDelta({200, 200});
    service->RenderScene();
    SurfacePtr frame = service->Backend().ReadFrame();
    ASSERT_NE(frame, nullptr);
    const Color middle = ReadPixel(*frame, 160, 90);
    EXPECT_GT(middle.g, 0.9f);
    EXPECT_LT(middle.r, 0.1f);
    // Beside the box the world's sprite still shows.
    int magenta = 0;
    for (int y = 60; y < 120; ++y)
        for (int x = 182; x < 200; ++x)
            if (const Color p = ReadPixel(*frame, x, y); p.r > 0.6f && p.b > 0.6f && p.g < 0.3f) ++magenta;
    EXPECT_GT(magenta, 100);
}

}  // namespace
}  // namespace tf
