// The game's fonts ship in content/fonts, cut down to the glyphs its texts need: every character of
// the content's texts must be in both faces, and a content folder without fonts uses the game's.
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

#include "engine/core/project.h"
#include "engine/render/text.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

class FontFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = content::Dir();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    void TearDown() override {
        content::SetDir(saved);
        TTF_Quit();
    }
    std::string saved;
};

// Every character of the content's text files (texts, scenes, data), as drawn text may come from any.
std::set<char32_t> ContentCharacters() {
    std::set<char32_t> chars;
    for (const auto& entry : fs::recursive_directory_iterator(TF_TEST_CONTENT_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".json" && ext != ".csv")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (char32_t c : DecodeUtf8(text))
            if (c >= 0x20) chars.insert(c);
    }
    return chars;
}

TEST_F(FontFilesTest, BothFacesHoldEveryCharacterOfTheContentsTexts) {
    content::SetDir(TF_TEST_CONTENT_DIR);
    const std::set<char32_t> chars = ContentCharacters();
    ASSERT_TRUE(chars.count(U'Я') && chars.count(U'W')) << "the Russian and English texts were not found";
    for (const std::string& path : {DefaultFontPath(), BoldFontPath()}) {
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(TF_TEST_CONTENT_DIR) / "fonts");
        TTF_Font* font = TTF_OpenFont(path.c_str(), 16);
        ASSERT_NE(font, nullptr) << path << ": " << TTF_GetError();
        for (char32_t c : chars)
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << path << " lacks U+" << std::hex << static_cast<uint32_t>(c);
        EXPECT_FALSE(TTF_GlyphIsProvided32(font, 0x4E00)) << path << " is not cut down";  // a CJK ideograph
        TTF_CloseFont(font);
    }
}

TEST_F(FontFilesTest, AContentFolderUsesItsOwnFontsOrElseTheGames) {
    const fs::path dir = fs::temp_directory_path() / ("tf_fonts_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bare");
    fs::create_directories(dir / "own/fonts");
    fs::copy_file(fs::path(TF_TEST_CONTENT_DIR) / "fonts/DejaVuSans.ttf", dir / "own/fonts/DejaVuSans.ttf");
    struct Case {
        fs::path contentDir;
        fs::path regular, bold;
    };
    const fs::path game = fs::path(TF_TEST_CONTENT_DIR) / "fonts";  // the build's own content
    const Case cases[] = {
        {dir / "bare", game / "DejaVuSans.ttf", game / "DejaVuSans-Bold.ttf"},
        {dir / "own", dir / "own/fonts/DejaVuSans.ttf", game / "DejaVuSans-Bold.ttf"},  // only what it has
    };
    for (const Case& c : cases) {
        content::SetDir(c.contentDir.string());
        EXPECT_EQ(fs::path(DefaultFontPath()), c.regular) << c.contentDir;
        EXPECT_EQ(fs::path(BoldFontPath()), c.bold) << c.contentDir;
        EXPECT_TRUE(FontAtlas(DefaultFontPath(), 20).Ok()) << c.contentDir;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tf
