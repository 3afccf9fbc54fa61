/*
 * Draws text as textured quads from glyphs cached on shared texture pages. TextRenderer keeps one
 * FontAtlas per path and size; an atlas decodes the string, looks up metrics, and has GlyphPages
 * place a glyph the first time it is drawn or after its page has gone. A glyph remembers its place
 * as a slot with a page index and a generation, so it must pass Valid before Use. Upload has to
 * run once per frame: it advances the frame counter by which pages are judged idle or free to
 * evict.
 */
#include "engine/render/text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/core/log.h"
#include "engine/core/project.h"

namespace tf {

#ifndef TF_DEFAULT_CONTENT_DIR
// Used unless the build defines the folder; being relative, it is resolved against the working
// directory.
#define TF_DEFAULT_CONTENT_DIR "content"
#endif

// The answer is kept for the life of the process, so a font file that appears later in a folder
// already asked about is not noticed.
std::string FontFile(std::string_view name) {
    // A content folder of its own (test fixtures, a reduced set) may leave the fonts out: then the
    // game's own are used. Looked up once per folder, as texts ask for their font every frame.
    static std::map<std::string, std::string, std::less<>> found;
    std::string key = content::Dir() + "/fonts/" + std::string(name);
    auto it = found.find(key);
    if (it == found.end()) {
        // With an error code, a path that cannot be examined gives false instead of an exception,
        // and the fallback is taken.
        std::error_code ec;
        std::string path = std::filesystem::is_regular_file(key, ec)
                               ? key
                               : std::string(TF_DEFAULT_CONTENT_DIR) + "/fonts/" + std::string(name);
        it = found.emplace(std::move(key), std::move(path)).first;
    }
    return it->second;
}
std::string DefaultFontPath() { return FontFile("DejaVuSans.ttf"); }
std::string BoldFontPath() { return FontFile("DejaVuSans-Bold.ttf"); }

namespace {
constexpr int kPageSize = GlyphPages::kPageSize;
// An empty border around each glyph, so that filtering at its edge does not pick up a neighbour.
constexpr int kPadding = 1;
// Four bytes a pixel.
constexpr size_t kPageBytes = static_cast<size_t>(kPageSize) * kPageSize * 4;
}  // namespace

// Malformed input never fails: each byte that cannot start a valid character becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The leading bits give the number of continuation bytes; -1 stands for a byte that cannot
        // lead.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // Also catches a sequence cut off by the end of the string, before any byte past it is
        // read.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the first byte. For C3 A9 that is 3, and the loop below makes
        // (3 << 6) | 0x29 = 233, U+00E9.
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 0x2) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Values beyond Unicode and surrogates are not characters. Only one byte is skipped, so
        // decoding picks up again at the next possible lead byte.
        if (bad || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// ---- glyph pages ----

GlyphPages::GlyphPages(RenderBackend& backend, size_t maxPages) : _backend(backend), _maxPages(std::max<size_t>(maxPages, 1)) {}

GlyphPages::~GlyphPages() {
    for (Page& p : _pages) Free(p);
}

// The entry is reset but stays in the vector, so the page indices held in other slots keep their
// meaning.
void GlyphPages::Free(Page& page) {
    if (page.texture) _backend.DestroyTexture(page.texture);
    page = Page{};
}

// Shelves are rows across the page, filled from left to right. `rect` gets the glyph's own area
// without the padding, and nothing is changed when the page has no room.
bool GlyphPages::PlaceOn(Page& page, int w, int h, SDL_Rect& rect) {
    const int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
    // A shelf of about the glyph's height with room left; sizes mix on a page without wasting
    // a tall shelf on small glyphs.
    for (Shelf& s : page.shelves) {
        // A glyph 20 high needs 22 with padding and takes shelves from 22 up to 22 + 5 + 2 = 29
        // high.
        if (s.height < ph || s.height > ph + ph / 4 + 2 || s.x + pw > kPageSize) continue;
        rect = {s.x + kPadding, s.y + kPadding, w, h};
        s.x += pw;
        return true;
    }
    if (page.top + ph > kPageSize) return false;
    page.shelves.push_back({page.top, ph, pw});
    rect = {kPadding, page.top + kPadding, w, h};
    page.top += ph;
    return true;
}

// Returns the index of a fresh, empty page, or -1 when none can be had. Freed entries are reused
// before the vector grows.
int GlyphPages::OpenPage() {
    int slot = -1;
    size_t live = 0;
    for (size_t i = 0; i < _pages.size(); ++i) {
        if (_pages[i].texture)
            ++live;
        else if (slot < 0)
            slot = static_cast<int>(i);
    }
    if (live >= _maxPages) {
        // Full: the page used longest ago goes, unless this frame's picture draws from it.
        int oldest = -1;
        for (size_t i = 0; i < _pages.size(); ++i)
            if (_pages[i].texture && _pages[i].lastUse < _frame &&
                (oldest < 0 || _pages[i].lastUse < _pages[static_cast<size_t>(oldest)].lastUse))
                oldest = static_cast<int>(i);
        if (oldest < 0) {
            if (!_fullLogged)
                Log::Warning("Text: all " + std::to_string(_maxPages) +
                             " glyph pages are in this frame's picture; glyphs that do not fit are left out");
            _fullLogged = true;
            return -1;
        }
        Page& victim = _pages[static_cast<size_t>(oldest)];
        // Logged before Free, which resets lastUse.
        Log::Info("Text: glyph page cap (" + std::to_string(_maxPages) + ") reached; evicting a page last drawn " +
                  std::to_string(_frame - victim.lastUse) + " frames ago");
        Free(victim);
        ++_evictions;
        slot = oldest;
    }
    if (slot < 0) {
        _pages.emplace_back();
        slot = static_cast<int>(_pages.size()) - 1;
    }
    // Taken only after the vector may have grown, since growing can move the pages.
    Page& p = _pages[static_cast<size_t>(slot)];
    {
        SurfacePtr clear = MakeRgbaSurface(kPageSize, kPageSize);
        if (!clear) return -1;
        // Cleared to transparent, so the padding between glyphs draws nothing.
        SDL_FillRect(clear.get(), nullptr, 0);
        p.texture = _backend.CreateTexture(*clear);
    }
    if (!p.texture) return -1;
    // A new number for each opened page makes slots from the entry's earlier page fail Valid.
    // Setting lastUse to this frame keeps the page from being evicted before the frame ends.
    p.generation = _nextGeneration++;
    p.lastUse = _frame;
    return slot;
}

// Copies a glyph onto a page and fills in `slot`; on false the slot is left as it was. A glyph too
// large for an empty page is turned away first, so no page is evicted for it in vain.
bool GlyphPages::Add(const SDL_Surface& glyph, Slot& slot) {
    const int w = glyph.w, h = glyph.h;
    if (w + 2 * kPadding > kPageSize || h + 2 * kPadding > kPageSize) return false;
    SDL_Rect rect{};
    int index = -1;
    // Newest pages first: they hold the glyphs of what is on screen now.
    for (size_t i = _pages.size(); i-- > 0;)
        if (_pages[i].texture && PlaceOn(_pages[i], w, h, rect)) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0) {
        index = OpenPage();
        if (index < 0 || !PlaceOn(_pages[static_cast<size_t>(index)], w, h, rect)) return false;
    }
    Page& p = _pages[static_cast<size_t>(index)];
    // The glyph in the page's pixel format, as a copy into the page would make it.
    SurfacePtr rgba = MakeRgbaSurface(w, h);
    if (!rgba) return false;
    SDL_FillRect(rgba.get(), nullptr, 0);
    SDL_BlitSurface(const_cast<SDL_Surface*>(&glyph), nullptr, rgba.get(), nullptr);
    _backend.UpdateTextureArea(p.texture, *rgba, rect);
    p.lastUse = _frame;
    slot = {index, p.generation, rect};
    return true;
}

// False once the page has been freed, trimmed off the end or reopened for other glyphs; the glyph
// must then be rendered again.
bool GlyphPages::Valid(const Slot& slot) const {
    if (slot.page < 0 || static_cast<size_t>(slot.page) >= _pages.size()) return false;
    const Page& p = _pages[static_cast<size_t>(slot.page)];
    return p.texture && p.generation == slot.generation;
}

// Indexes without a check, so call it only on a slot that passed Valid or was just filled. Marking
// the page protects the texture that quads of this frame already refer to.
TextureId GlyphPages::Use(const Slot& slot) {
    Page& p = _pages[static_cast<size_t>(slot.page)];
    p.lastUse = _frame;
    return p.texture;
}

// Frees pages unused for more than kIdleFrames frames, then trims empty entries from the end only,
// because removing one in the middle would shift the indices in other slots. Clearing _fullLogged
// allows one warning again next frame.
void GlyphPages::EndFrame() {
    for (Page& p : _pages)
        if (p.texture && p.lastUse + kIdleFrames < _frame) Free(p);
    while (!_pages.empty() && !_pages.back().texture) _pages.pop_back();
    _fullLogged = false;
    ++_frame;
}

size_t GlyphPages::PageCount() const {
    size_t n = 0;
    for (const Page& p : _pages) n += p.texture ? 1 : 0;
    return n;
}

size_t GlyphPages::Bytes() const { return PageCount() * kPageBytes; }

// ---- fonts ----

FontAtlas::FontAtlas(const std::string& path, int pixelSize, GlyphPages* pages, bool logFailure)
    : _pages(pages), _path(path), _pixelSize(std::max(pixelSize, 1)) {
    _lineHeight = _pixelSize;
    if (TTF_Init() != 0) {
        if (logFailure) Log::Error(path + ": cannot start the font library (" + TTF_GetError() + ")");
        return;
    }
    _font = TTF_OpenFont(path.c_str(), _pixelSize);
    if (!_font) {
        if (logFailure) Log::Error(path + ": cannot open font (" + TTF_GetError() + ")");
        // TTF_Init counts its calls, so a failed open gives its own back here; the destructor does
        // so only for an atlas that has a font.
        TTF_Quit();
        return;
    }
    _lineHeight = TTF_FontHeight(_font);
}

FontAtlas::~FontAtlas() {
    if (_font) {
        TTF_CloseFont(_font);
        TTF_Quit();
    }
}

// Caches metrics only; the picture is made when first drawn, so measuring takes no page space.
// Needs an open font, which callers check first.
FontAtlas::Glyph& FontAtlas::Get(char32_t ch) {
    auto it = _glyphs.find(ch);
    if (it != _glyphs.end()) return it->second;
    Glyph g;
    // A character the font lacks is shown as '?', but cached under its own code so the test is not
    // repeated.
    g.use = TTF_GlyphIsProvided32(_font, ch) ? ch : U'?';
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    TTF_GlyphMetrics32(_font, g.use, &minx, &maxx, &miny, &maxy, &adv);
    g.advance = adv;
    // A glyph reaching left of the pen has a negative minx, and its quad must start that much
    // earlier.
    g.offsetX = std::min(0, minx);
    // Blanks such as the space have no width of ink; they advance the pen but are never rendered.
    g.ink = maxx > minx;
    return _glyphs.emplace(ch, g).first->second;
}

// When the pages are full `ink` stays set, so the glyph is tried again at its next drawing.
bool FontAtlas::Render(Glyph& g) {
    if (!_pages) return false;
    // Rendered in white, as the vertex colour tints it: one picture serves text of any colour.
    SDL_Surface* s = TTF_RenderGlyph32_Blended(_font, g.use, SDL_Color{255, 255, 255, 255});
    if (!s) {
        g.ink = false;  // nothing the font can draw; not asked again
        return false;
    }
    // Without blending, the blit in Add copies the pixels with their alpha instead of mixing them
    // into the empty surface.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    const bool ok = _pages->Add(*s, g.slot);
    SDL_FreeSurface(s);
    if (ok) ++_rendered;
    return ok;
}

float FontAtlas::Measure(std::string_view utf8) {
    std::u32string text = DecodeUtf8(utf8);
    // Matches the box advance in Draw: ten characters at size 20 measure 10 * 0.6 * 20 = 120.
    if (!_font) return static_cast<float>(text.size()) * 0.6f * static_cast<float>(_pixelSize);
    float w = 0;
    char32_t prev = 0;
    for (char32_t ch : text) {
        // Kerning and advances are added just as in Draw; the two must stay in step or centred and
        // right-aligned text shifts.
        if (prev) w += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(_font, prev, ch));
        w += static_cast<float>(Get(ch).advance);
        prev = ch;
    }
    return w;
}

void FontAtlas::Draw(DrawList& list, std::string_view utf8, Vec2 pos, const Color& color, TextAlign align) {
    if (align != TextAlign::Left) {
        float w = Measure(utf8);
        pos.x -= align == TextAlign::Center ? w * 0.5f : w;
    }
    SDL_Color c = ToSdlColor(color);
    std::u32string text = DecodeUtf8(utf8);
    // Whole pixels keep the glyphs sharp. This comes after alignment, which can produce halves.
    float x = std::round(pos.x), y = std::round(pos.y);
    if (!_font) {
        // Placeholder boxes keep the layout visible where the font is missing.
        float bw = 0.6f * static_cast<float>(_pixelSize), bh = 0.8f * static_cast<float>(_pixelSize);
        for (char32_t ch : text) {
            if (ch != U' ') {
                Vertex q[4] = {{{x + 1, y + 1}, c, {0, 0}},
                               {{x + bw - 1, y + 1}, c, {0, 0}},
                               {{x + bw - 1, y + bh}, c, {0, 0}},
                               {{x + 1, y + bh}, c, {0, 0}}};
                list.AddQuad(TextureId{}, BlendMode::Alpha, q);
            }
            x += bw;
        }
        return;
    }
    // Converts page pixels to texture coordinates from 0 to 1.
    const float inv = 1.0f / static_cast<float>(kPageSize);
    char32_t prev = 0;
    for (char32_t ch : text) {
        if (prev) x += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(_font, prev, ch));
        prev = ch;
        Glyph& g = Get(ch);
        // The order matters: a slot still valid is drawn as it is, and only a missing or evicted
        // one is rendered. If that fails, the glyph is left out but the pen still moves on, so the
        // layout holds.
        if (g.ink && (_pages && (_pages->Valid(g.slot) || Render(g)))) {
            const SDL_Rect& r = g.slot.rect;
            const TextureId page = _pages->Use(g.slot);
            float x0 = x + static_cast<float>(g.offsetX), y0 = y;
            float x1 = x0 + static_cast<float>(r.w), y1 = y0 + static_cast<float>(r.h);
            float u0 = static_cast<float>(r.x) * inv, v0 = static_cast<float>(r.y) * inv;
            float u1 = static_cast<float>(r.x + r.w) * inv, v1 = static_cast<float>(r.y + r.h) * inv;
            Vertex q[4] = {{{x0, y0}, c, {u0, v0}}, {{x1, y0}, c, {u1, v0}}, {{x1, y1}, c, {u1, v1}}, {{x0, y1}, c, {u0, v1}}};
            list.AddQuad(page, BlendMode::Alpha, q);
        }
        x += static_cast<float>(g.advance);
    }
}

TextRenderer::~TextRenderer() = default;

// Atlases are made on first request and kept, failed ones included, so a missing file is not
// opened again for the same size.
FontAtlas& TextRenderer::Font(int pixelSize, const std::string& path) {
    std::string key = path + "#" + std::to_string(pixelSize);
    auto it = _fonts.find(key);
    if (it == _fonts.end()) {
        // A path that failed at one size is tried at another without logging the failure again.
        const bool logFailure = _failedPaths.count(path) == 0;
        auto font = std::make_unique<FontAtlas>(path, pixelSize, &_pages, logFailure);
        if (!font->Ok()) _failedPaths.insert(path);
        it = _fonts.emplace(key, std::move(font)).first;
    }
    return *it->second;
}

// Pixels were already sent to the textures as glyphs were added; what remains is closing the
// frame.
void TextRenderer::Upload() { _pages.EndFrame(); }

}  // namespace tf
