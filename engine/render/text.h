#pragma once
// Text from TrueType fonts (DejaVu Sans by default; Latin and Cyrillic). The fonts ship in the content
// folder's fonts/ on every platform, cut down to the glyphs the game's texts use. Glyphs are rendered on
// first draw into glyph pages that every font and size share, so a whole screen of text is a
// handful of textured batches and a page or two of memory. Measuring reads the font's metrics
// only: sizes that are tried and never drawn cost no pixels.
#include <SDL2/SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/backend.h"
#include "engine/render/draw_list.h"

namespace tf {

// A font of the content folder's fonts/, by file name.
std::string FontFile(std::string_view name);
// The regular and the bold face every text uses.
std::string DefaultFontPath();
std::string BoldFontPath();

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

enum class TextAlign { Left, Center, Right };

// The pages glyphs are packed into: RGBA textures with shelves, shared by every font and size.
// A glyph goes straight into its page's texture (no copy of the page is kept in memory). A page
// that no drawn text has used for a while is freed; when the cap is reached the page used longest
// ago is evicted (logged) to make room. Glyphs on a freed page are rendered again when next drawn.
class GlyphPages {
public:
    static constexpr int kPageSize = 1024;
    static constexpr size_t kDefaultMaxPages = 8;
    static constexpr uint64_t kIdleFrames = 600;

    explicit GlyphPages(RenderBackend& backend, size_t maxPages = kDefaultMaxPages);
    ~GlyphPages();
    GlyphPages(const GlyphPages&) = delete;
    GlyphPages& operator=(const GlyphPages&) = delete;

    // Where a glyph lives: its page, the page's generation when placed, and its rectangle.
    struct Slot {
        int page = -1;
        uint64_t generation = 0;
        SDL_Rect rect{};
    };
    // Copies a w×h glyph image into a page. False when the glyph is larger than a page, or when
    // the cap is reached and every page is already in this frame's picture.
    bool Add(const SDL_Surface& glyph, Slot& slot);
    // The slot still holds its glyph (its page was not freed since).
    bool Valid(const Slot& slot) const;
    // Marks the slot's page as drawn from in this frame and gives its texture.
    TextureId Use(const Slot& slot);

    // Frees idle pages and starts the next frame.
    void EndFrame();

    size_t PageCount() const;
    // The textures of the live pages.
    size_t Bytes() const;
    size_t MaxPages() const { return _maxPages; }
    size_t Evictions() const { return _evictions; }

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    struct Page {
        TextureId texture;  // none: a free slot
        std::vector<Shelf> shelves;
        int top = 0;  // first row below the last shelf
        uint64_t generation = 0;
        uint64_t lastUse = 0;
    };
    bool PlaceOn(Page& page, int w, int h, SDL_Rect& rect);
    void Free(Page& page);
    // A page to open: an empty slot, a new one under the cap, or the evicted least-recent page.
    int OpenPage();

    RenderBackend& _backend;
    size_t _maxPages;
    std::vector<Page> _pages;  // indices stay put; a freed page keeps its slot without memory
    uint64_t _frame = 1;
    uint64_t _nextGeneration = 1;
    size_t _evictions = 0;
    bool _fullLogged = false;
};

class FontAtlas {
public:
    // Logs "<path>: cannot open font (...)" and draws placeholder boxes when the font cannot be
    // read. With pages null nothing is drawn from the font (measuring still works).
    FontAtlas(const std::string& path, int pixelSize, GlyphPages* pages = nullptr, bool logFailure = true);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    bool Ok() const { return _font != nullptr; }
    int LineHeight() const { return _lineHeight; }
    int PixelSize() const { return _pixelSize; }
    // Width of one line in pixels (no wrapping), from the font's metrics.
    float Measure(std::string_view utf8);
    // Draws one line with its top-left (or top-centre, top-right) at `pos`, in pixels.
    void Draw(DrawList& list, std::string_view utf8, Vec2 pos, const Color& color, TextAlign align = TextAlign::Left);
    // Glyphs this size has rendered so far (tests and measurements).
    size_t RenderedGlyphs() const { return _rendered; }

private:
    struct Glyph {
        char32_t use = 0;  // the character drawn ('?' when the font lacks it)
        bool ink = false;  // false: nothing to draw (space)
        int offsetX = 0;
        int advance = 0;
        GlyphPages::Slot slot;
    };
    Glyph& Get(char32_t ch);
    bool Render(Glyph& g);

    GlyphPages* _pages;
    std::string _path;
    int _pixelSize;
    TTF_Font* _font = nullptr;
    int _lineHeight = 0;
    size_t _rendered = 0;
    std::unordered_map<char32_t, Glyph> _glyphs;
};

class TextRenderer {
public:
    explicit TextRenderer(RenderBackend& backend, size_t maxPages = GlyphPages::kDefaultMaxPages)
        : _pages(backend, maxPages) {}
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    FontAtlas& Font(int pixelSize, const std::string& path = DefaultFontPath());
    // Once per frame before the picture is submitted: frees idle pages.
    void Upload();

    const GlyphPages& Pages() const { return _pages; }
    size_t FontCount() const { return _fonts.size(); }

private:
    GlyphPages _pages;
    std::unordered_map<std::string, std::unique_ptr<FontAtlas>> _fonts;
    // Fonts that could not be opened: logged once, not once per size.
    std::unordered_set<std::string> _failedPaths;
};

}  // namespace tf
