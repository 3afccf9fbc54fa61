// Best fit: the largest size whose setting fits, found from the font's metrics (only the size
// drawn renders glyphs); a text that fits at no size is said once and drawn at the smallest.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/render/text.h"
#include "engine/ui/graphic.h"
#include "tests/engine/ui/ui_support.h"

namespace tf {
namespace {

Text* MakeLabel(Vec2 size) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Label", canvas->transform());
    Text* text = go->AddComponent<Text>();
    RectTransform::Of(go->transform())->SetSizeDelta(size);
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 8;
    text->resizeTextMaxSize = 60;
    return text;
}

TEST(TextBestFit, TakesTheLargestSizeThatFitsAndRendersOnlyThatSize) {
    struct Case {
        const char* text;
        Vec2 box;
    };
    const Case cases[] = {
        {"Landing complete", {400, 80}},
        {"Collect 6 more stars on the light side to open this planet.", {420, 120}},
        {"Незавершённый полёт будет потерян", {300, 200}},
        {"Play", {140, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::UiWorld ui(1920, 1080);  // one pixel per canvas unit
        Text* text = MakeLabel(c.box);
        text->text = c.text;
        ui.Draw();
        const TextLayout chosen = text->LastLayout();
        EXPECT_TRUE(chosen.fits);
        ASSERT_GE(chosen.fontSize, 8);
        ASSERT_LT(chosen.fontSize, 60) << "the box should bound the size";
        // One size up does not fit.
        text->resizeTextForBestFit = false;
        text->fontSize = chosen.fontSize + 1;
        TextRenderer& fonts = ui.painter->Text();
        const size_t renderedBefore = fonts.Font(chosen.fontSize + 1).RenderedGlyphs();
        text->Layout(*ui.painter, 1.0f);
        EXPECT_FALSE(text->LastLayout().fits);
        // Only the size drawn has glyphs on a page; the sizes tried were measured only.
        EXPECT_EQ(renderedBefore, 0u);
        for (int s = 8; s <= 60; ++s) {
            if (s == chosen.fontSize) continue;
            EXPECT_EQ(fonts.Font(s).RenderedGlyphs(), 0u) << s;
        }
        EXPECT_GT(fonts.Font(chosen.fontSize).RenderedGlyphs(), 0u);
        EXPECT_EQ(fonts.Pages().PageCount(), 1u);
    }
}

TEST(TextBestFit, ATextThatFitsAtNoSizeIsSaidOnceAndDrawnAtTheSmallest) {
    test::UiWorld ui(1920, 1080);  // one pixel per canvas unit
    Text* text = MakeLabel({120, 30});
    text->text = std::string(300, 'W');
    LogCapture log;
    ui.Draw();
    ui.Draw();
    EXPECT_EQ(text->LastLayout().fontSize, 8);
    EXPECT_FALSE(text->LastLayout().fits);
    size_t said = 0;
    for (const LogLine& l : log.Lines()) said += l.text == "Text \"Label\" does not fit its box even at size 8; drawn at that size";
    EXPECT_EQ(said, 1u);
    EXPECT_EQ(ui.painter->Text().Pages().PageCount(), 1u);
}

}  // namespace
}  // namespace tf
