// The demo menu in both languages on a desktop-shaped and a phone-shaped screen: every text fits
// its box (long Russian lines wrap), nothing lies past the screen's edges, and texts are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/ui/demo_text.h"
#include "engine/ui/graphic.h"
#include "tests/engine/ui/ui_support.h"

namespace tf {
namespace {

struct MenuCase {
    const char* lang;
    int width, height;
};

class DemoMenu : public ::testing::TestWithParam<MenuCase> {
protected:
    // The language is set through a static call and outlives the test, so English is put back for
    // whatever runs next.
    void TearDown() override { UiDemoText::SetLanguage("en"); }
};

// Counts pixels whose brightest channel is above 0.5, so coloured text counts as well as white.
// Corners are cut to whole pixels, and the right and bottom edges are left out; an empty rectangle
// gives 0.
int InkedPixels(const SDL_Surface& s, Vec2 lo, Vec2 hi) {
    int n = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
            if (const Color p = ReadPixel(s, x, y); std::max({p.r, p.g, p.b}) > 0.5f) ++n;
    return n;
}

TEST_P(DemoMenu, TextsFitTheirBoxesAndNothingLeavesTheScreen) {
    const MenuCase c = GetParam();
    // Chosen before loading and drawing, so the layouts checked below hold this language's
    // strings.
    UiDemoText::SetLanguage(c.lang);
    test::UiWorld ui(c.width, c.height, test::ContentDir());
    std::vector<LoadError> errors;
    ASSERT_TRUE(ui.Load("scenes/UiDemo.json", &errors)) << (errors.empty() ? "" : errors[0].ToString());
    SurfacePtr frame = ui.Draw();
    ASSERT_NE(frame, nullptr);
    // With the variable set, each case also saves its picture, such as ui-demo-ru-2340x1080.png;
    // otherwise nothing is written.
    if (const char* dir = std::getenv("TF_UI_SHOT_DIR")) {
        std::string path = std::string(dir) + "/ui-demo-" + c.lang + "-" + std::to_string(c.width) + "x" +
                           std::to_string(c.height) + ".png";
        EXPECT_TRUE(ui.backend->SaveFrame(path));
    }

    const std::vector<Text*> texts = FindObjectsOfType<Text>();
    // Guards the loop below, which would pass without checking anything if no texts were found.
    ASSERT_GT(texts.size(), 15u);
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    for (Text* t : texts) {
        SCOPED_TRACE(t->gameObject()->name() + ": " + t->text);
        EXPECT_FALSE(t->text.empty());
        EXPECT_TRUE(t->LastLayout().fits) << "font " << t->LastLayout().fontSize;
    }
    for (Graphic* g : FindObjectsOfType<Graphic>()) {
        auto* rt = g->rectTransform();
        SCOPED_TRACE(g->gameObject()->name());
        // Half a pixel of slack allows for rounding in the scaled layout.
        EXPECT_GE(rt->ScreenMin().x, -0.5f);
        EXPECT_GE(rt->ScreenMin().y, -0.5f);
        EXPECT_LE(rt->ScreenMax().x, w + 0.5f);
        EXPECT_LE(rt->ScreenMax().y, h + 0.5f);
    }
    // The long confirmation wraps over several lines, and the title really is drawn.
    auto* message = RectTransform::Of(test::UiWorld::Find("MessageBox")->transform()->Find("Text"))->graphic();
    // static_cast checks nothing at run time, so this holds only while the graphic on that object
    // is a Text.
    EXPECT_GE(static_cast<Text*>(message)->LastLayout().lines.size(), 3u);
    auto* title = RectTransform::Of(test::UiWorld::Find("Title")->transform());
    EXPECT_GT(InkedPixels(*frame, title->ScreenMin(), title->ScreenMax()), 500);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, DemoMenu,
                         ::testing::Values(MenuCase{"en", 1920, 1080}, MenuCase{"ru", 1920, 1080},
                                           MenuCase{"en", 2340, 1080}, MenuCase{"ru", 2340, 1080}),
                         [](const auto& p) {
                             // GoogleTest needs unique names of letters, digits and underscores,
                             // such as ru_2340. A case differing only in height would need the
                             // height added here.
                             return std::string(p.param.lang) + "_" + std::to_string(p.param.width);
                         });

}  // namespace
}  // namespace tf
