#pragma once
// Text from TrueType fonts (DejaVu Sans by default; Latin and Cyrillic). Glyphs are rendered once
// per font and size into atlas pages, so a whole screen of text is a handful of textured batches.
#include <SDL2/SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/backend.h"
#include "engine/render/draw_list.h"

namespace tf {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

enum class TextAlign { Left, Center, Right };

class FontAtlas {
public:
    // Logs "<path>: cannot open font (...)" and draws placeholder boxes when the font cannot be read.
    FontAtlas(RenderBackend& backend, const std::string& path, int pixelSize);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    bool Ok() const { return _font != nullptr; }
    int LineHeight() const { return _lineHeight; }
    int PixelSize() const { return _pixelSize; }
    // Width of one line in pixels (no wrapping).
    float Measure(std::string_view utf8);
    // Draws one line with its top-left (or top-centre, top-right) at `pos`, in pixels.
    void Draw(DrawList& list, std::string_view utf8, Vec2 pos, const Color& color, TextAlign align = TextAlign::Left);
    // Re-uploads pages that gained glyphs; the painter calls this before submitting a frame.
    void Upload();

private:
    struct Glyph {
        int page = -1;  // -1: nothing to draw (space)
        SDL_Rect rect{};  // in the page
        int offsetX = 0;
        int advance = 0;
    };
    struct Page {
        SurfacePtr surface;
        TextureId texture;
        int shelfX = 0, shelfY = 0, shelfH = 0;
        bool dirty = false;
    };
    const Glyph& Get(char32_t ch);
    bool Place(int w, int h, int& page, SDL_Rect& rect);

    RenderBackend& _backend;
    std::string _path;
    int _pixelSize;
    TTF_Font* _font = nullptr;
    int _lineHeight = 0;
    std::unordered_map<char32_t, Glyph> _glyphs;
    std::vector<Page> _pages;
};

class TextRenderer {
public:
    explicit TextRenderer(RenderBackend& backend) : _backend(backend) {}
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    FontAtlas& Font(int pixelSize, const std::string& path = kDefaultFontPath);
    void Upload();

private:
    RenderBackend& _backend;
    std::unordered_map<std::string, std::unique_ptr<FontAtlas>> _fonts;
};

}  // namespace tf
