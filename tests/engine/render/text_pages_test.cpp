// Glyph pages: every font and size packs into shared pages, measuring renders nothing, idle pages
// go, and the cap evicts (and says so) instead of growing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/render/painter.h"
#include "engine/render/text.h"

namespace tf {
namespace {

constexpr size_t kPageBytes = size_t{GlyphPages::kPageSize} * GlyphPages::kPageSize * 4;

class GlyphPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = CreateOffscreenBackend(320, 180);
        ASSERT_NE(backend, nullptr);
    }
    // One frame of `text` at each size; returns the list drawn.
    static DrawList DrawFrame(TextRenderer& text, std::initializer_list<int> sizes, const std::string& line) {
        DrawList list;
        for (int px : sizes) text.Font(px).Draw(list, line, {0, 0}, Color::White());
        text.Upload();
        return list;
    }
    std::unique_ptr<RenderBackend> backend;
};

TEST_F(GlyphPageTest, MeasuringEverySizeRendersNoGlyphAndDrawingManySizesFillsOnePage) {
    TextRenderer text(*backend);
    ASSERT_TRUE(text.Font(24).Ok());
    float previous = 0;
    for (int px = 8; px <= 72; ++px) {
        const float w = text.Font(px).Measure("Landing gear: Посадка 0123");
        EXPECT_GE(w, previous) << px;
        previous = w;
        EXPECT_EQ(text.Font(px).RenderedGlyphs(), 0u) << px;
    }
    EXPECT_EQ(text.Pages().PageCount(), 0u);

    DrawFrame(text, {12, 16, 20, 24, 32, 40, 48, 64}, "Landing gear: Посадка 0123");
    EXPECT_EQ(text.Pages().PageCount(), 1u);
    EXPECT_EQ(text.Pages().Bytes(), kPageBytes);
    EXPECT_GT(text.Font(64).RenderedGlyphs(), 15u);
    EXPECT_EQ(text.Font(70).RenderedGlyphs(), 0u);  // measured only
}

TEST_F(GlyphPageTest, AnIdlePageIsFreedAndItsGlyphsComeBackAsTheyWere) {
    TextRenderer text(*backend);
    const DrawList first = DrawFrame(text, {30}, "Fuel 42");
    ASSERT_EQ(text.Pages().PageCount(), 1u);
    for (uint64_t i = 0; i < GlyphPages::kIdleFrames; ++i) text.Upload();
    EXPECT_EQ(text.Pages().PageCount(), 1u) << "freed before its time";
    text.Upload();
    EXPECT_EQ(text.Pages().PageCount(), 0u);
    EXPECT_EQ(text.Pages().Bytes(), 0u);

    const DrawList again = DrawFrame(text, {30}, "Fuel 42");
    EXPECT_EQ(text.Pages().PageCount(), 1u);
    ASSERT_EQ(again.Vertices().size(), first.Vertices().size());
    for (size_t i = 0; i < first.Vertices().size(); ++i) {
        const Vertex &a = first.Vertices()[i], &b = again.Vertices()[i];
        EXPECT_EQ(a.position.x, b.position.x);
        EXPECT_EQ(a.position.y, b.position.y);
        EXPECT_EQ(a.tex_coord.x, b.tex_coord.x);  // the first free spot again: the same place on the page
        EXPECT_EQ(a.tex_coord.y, b.tex_coord.y);
    }
}

TEST_F(GlyphPageTest, AtTheCapThePageUsedLongestAgoIsEvictedAndAFullFrameLeavesGlyphsOut) {
    TextRenderer text(*backend, 1);
    LogCapture log;
    // Glyphs of 400 px: a page holds a few.
    DrawFrame(text, {400}, "ABCDEFGHKMNOW");
    ASSERT_EQ(text.Pages().PageCount(), 1u);
    EXPECT_TRUE(log.ContainsSubstring("all 1 glyph pages are in this frame's picture"));
    EXPECT_EQ(text.Pages().Evictions(), 0u);
    log.Clear();

    // A later frame needs room: the page from the last frame goes.
    const DrawList later = DrawFrame(text, {400}, "XYZ");
    EXPECT_EQ(text.Pages().PageCount(), 1u);
    EXPECT_EQ(text.Pages().Evictions(), 1u);
    EXPECT_TRUE(log.ContainsSubstring("glyph page cap (1) reached; evicting a page last drawn 1 frames ago"));
    EXPECT_EQ(later.Vertices().size(), 3u * 4u);

    // Its glyphs are rendered again when next drawn.
    log.Clear();
    const size_t before = text.Font(400).RenderedGlyphs();
    DrawFrame(text, {400}, "A");
    EXPECT_EQ(text.Font(400).RenderedGlyphs(), before + 1);
    EXPECT_EQ(text.Pages().PageCount(), 1u);
}

TEST_F(GlyphPageTest, AGlyphLargerThanAPageIsLeftOutWithoutAPage) {
    TextRenderer text(*backend);
    const DrawList list = DrawFrame(text, {1400}, "W");
    EXPECT_EQ(list.Vertices().size(), 0u);
    EXPECT_EQ(text.Pages().PageCount(), 0u);
}

TEST_F(GlyphPageTest, AnUnreadableFontIsLoggedOnceForAllSizesAndDrawsBoxes) {
    LogCapture log;
    TextRenderer text(*backend);
    const std::string path = "/nonexistent/Font.ttf";
    for (int px : {10, 20, 30}) {
        FontAtlas& font = text.Font(px, path);
        EXPECT_FALSE(font.Ok());
        EXPECT_EQ(font.Measure("abc"), 3 * 0.6f * static_cast<float>(px));
    }
    size_t said = 0;
    for (const LogLine& l : log.Lines()) said += l.text.find(path + ": cannot open font") != std::string::npos;
    EXPECT_EQ(said, 1u);
    DrawList list;
    text.Font(20, path).Draw(list, "a b", {0, 0}, Color::White());
    EXPECT_EQ(list.Vertices().size(), 2u * 4u);  // a box per letter, none for the space
    EXPECT_EQ(text.Pages().PageCount(), 0u);
}

}  // namespace
}  // namespace tf
