#include "engine/render/text.h"

#include <algorithm>

#include "engine/core/log.h"

namespace tf {
namespace {
constexpr int kPageSize = 1024;
constexpr int kPadding = 1;
}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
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

FontAtlas::FontAtlas(RenderBackend& backend, const std::string& path, int pixelSize)
    : _backend(backend), _path(path), _pixelSize(std::max(pixelSize, 1)) {
    if (TTF_Init() != 0) {
        Log::Error(path + ": cannot start the font library (" + TTF_GetError() + ")");
        _lineHeight = _pixelSize;
        return;
    }
    _font = TTF_OpenFont(path.c_str(), _pixelSize);
    if (!_font) {
        Log::Error(path + ": cannot open font (" + TTF_GetError() + ")");
        _lineHeight = _pixelSize;
        TTF_Quit();
        return;
    }
    _lineHeight = TTF_FontHeight(_font);
}

FontAtlas::~FontAtlas() {
    for (auto& p : _pages)
        if (p.texture) _backend.DestroyTexture(p.texture);
    if (_font) {
        TTF_CloseFont(_font);
        TTF_Quit();
    }
}

bool FontAtlas::Place(int w, int h, int& page, SDL_Rect& rect) {
    if (w + 2 * kPadding > kPageSize || h + 2 * kPadding > kPageSize) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!_pages.empty()) {
            Page& p = _pages.back();
            if (p.shelfX + w + 2 * kPadding > kPageSize) {
                p.shelfX = 0;
                p.shelfY += p.shelfH;
                p.shelfH = 0;
            }
            if (p.shelfY + h + 2 * kPadding <= kPageSize) {
                rect = {p.shelfX + kPadding, p.shelfY + kPadding, w, h};
                p.shelfX += w + 2 * kPadding;
                p.shelfH = std::max(p.shelfH, h + 2 * kPadding);
                p.dirty = true;
                page = static_cast<int>(_pages.size()) - 1;
                return true;
            }
        }
        Page fresh;
        fresh.surface = MakeRgbaSurface(kPageSize, kPageSize);
        if (!fresh.surface) return false;
        SDL_FillRect(fresh.surface.get(), nullptr, 0);
        fresh.texture = _backend.CreateTexture(*fresh.surface);
        _pages.push_back(std::move(fresh));
    }
    return false;
}

const FontAtlas::Glyph& FontAtlas::Get(char32_t ch) {
    auto it = _glyphs.find(ch);
    if (it != _glyphs.end()) return it->second;
    Glyph g;
    char32_t use = TTF_GlyphIsProvided32(_font, ch) ? ch : U'?';
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    TTF_GlyphMetrics32(_font, use, &minx, &maxx, &miny, &maxy, &adv);
    g.advance = adv;
    g.offsetX = std::min(0, minx);
    if (maxx > minx) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(_font, use, SDL_Color{255, 255, 255, 255});
        if (s) {
            int page = -1;
            SDL_Rect r{};
            if (Place(s->w, s->h, page, r)) {
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(s, nullptr, _pages[static_cast<size_t>(page)].surface.get(), &r);
                g.page = page;
                g.rect = r;
            }
            SDL_FreeSurface(s);
        }
    }
    return _glyphs.emplace(ch, g).first->second;
}

float FontAtlas::Measure(std::string_view utf8) {
    std::u32string text = DecodeUtf8(utf8);
    if (!_font) return static_cast<float>(text.size()) * 0.6f * static_cast<float>(_pixelSize);
    float w = 0;
    char32_t prev = 0;
    for (char32_t ch : text) {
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
    const float inv = 1.0f / static_cast<float>(kPageSize);
    char32_t prev = 0;
    for (char32_t ch : text) {
        if (prev) x += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(_font, prev, ch));
        prev = ch;
        const Glyph& g = Get(ch);
        if (g.page >= 0) {
            float x0 = x + static_cast<float>(g.offsetX), y0 = y;
            float x1 = x0 + static_cast<float>(g.rect.w), y1 = y0 + static_cast<float>(g.rect.h);
            float u0 = static_cast<float>(g.rect.x) * inv, v0 = static_cast<float>(g.rect.y) * inv;
            float u1 = static_cast<float>(g.rect.x + g.rect.w) * inv, v1 = static_cast<float>(g.rect.y + g.rect.h) * inv;
            Vertex q[4] = {{{x0, y0}, c, {u0, v0}}, {{x1, y0}, c, {u1, v0}}, {{x1, y1}, c, {u1, v1}}, {{x0, y1}, c, {u0, v1}}};
            list.AddQuad(_pages[static_cast<size_t>(g.page)].texture, BlendMode::Alpha, q);
        }
        x += static_cast<float>(g.advance);
    }
}

void FontAtlas::Upload() {
    for (auto& p : _pages) {
        if (p.dirty && p.texture) _backend.UpdateTexture(p.texture, *p.surface);
        p.dirty = false;
    }
}

TextRenderer::~TextRenderer() = default;

FontAtlas& TextRenderer::Font(int pixelSize, const std::string& path) {
    std::string key = path + "#" + std::to_string(pixelSize);
    auto it = _fonts.find(key);
    if (it == _fonts.end()) it = _fonts.emplace(key, std::make_unique<FontAtlas>(_backend, path, pixelSize)).first;
    return *it->second;
}

void TextRenderer::Upload() {
    for (auto& [key, font] : _fonts) font->Upload();
}

}  // namespace tf
