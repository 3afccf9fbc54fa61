/*
 * Turns UI elements into triangles in the painter's draw list. Graphic supplies the colour, with
 * tint and alpha fades worked out from the clock whenever they are read, so nothing has to be
 * updated per frame. Image draws a vector shape file, a generated shape or a textured quad, and
 * clips it in local units when it is partly filled. Text wraps and sizes its lines in Layout,
 * caches the result, and draws glyphs from it. Both reach the screen through the element's
 * ScreenMatrix, and their static scratch buffers mean that drawing must stay on one thread.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/render/painter.h"
#include "engine/render/render_service.h"

namespace tf {

// ---- Graphic ----

void Graphic::Fields(FieldList<Graphic>& f) {
    f.Add("color", &Graphic::color);
    f.Add("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::Awake() {
    RectTransform* rt = RectTransform::Ensure(gameObject());
    // The first graphic on an object holds the slot; a later one leaves it alone, and OnDestroy
    // clears it only for its holder.
    if (!rt->_graphic) rt->_graphic = this;
}

void Graphic::OnDestroy() {
    if (RectTransform* rt = rectTransform(); rt && rt->_graphic == this) rt->_graphic = nullptr;
}

namespace {
float Progress(double start, float duration) {
    // Written as a negated comparison so that zero, negative and NaN durations all count as
    // finished, with no division by zero.
    if (!(duration > 0)) return 1.0f;
    // Unscaled time, so fades keep running when game time is slowed or stopped. The subtraction is
    // done in double before narrowing, which keeps short intervals exact late in a long session.
    return Clamp01(static_cast<float>((Time::UnscaledTime() - start) / duration));
}
}  // namespace

Color Graphic::CurrentTint() const {
    if (!(_tintDuration > 0)) return _tintTo;
    return Lerp(_tintFrom, _tintTo, Progress(_tintStart, _tintDuration));
}
float Graphic::CurrentFadeAlpha() const {
    if (!(_alphaDuration > 0)) return _alphaTo;
    return Lerp(_alphaFrom, _alphaTo, Progress(_alphaStart, _alphaDuration));
}

void Graphic::CrossFadeColor(const Color& target, float seconds) {
    // Asking again for the same target does not restart the fade, so callers may repeat the call
    // every frame.
    if (target == _tintTo) return;
    // Starts from the tint shown right now, so a fade that interrupts another does not jump. It
    // has to be read before the fields below are overwritten, because CurrentTint() depends on
    // them.
    _tintFrom = seconds > 0 ? CurrentTint() : target;
    _tintTo = target;
    _tintStart = Time::UnscaledTime();
    _tintDuration = seconds;
}

void Graphic::CrossFadeAlpha(float target, float seconds) {
    if (target == _alphaTo) return;
    // A fade from 1 to 0 over one second that is turned back after 0.25 s starts again from 0.75,
    // not from 0.
    _alphaFrom = seconds > 0 ? CurrentFadeAlpha() : target;
    _alphaTo = target;
    _alphaStart = Time::UnscaledTime();
    _alphaDuration = seconds;
}

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color * CurrentTint();
    // Only the element's own alpha is clamped, before the group and fade factors scale it.
    c.a = Clamp01(c.a) * groupAlpha * CurrentFadeAlpha();
    return c;
}

// ---- drawing helpers ----

namespace {

// A vertex in the element's local space (y up), before the screen matrix.
struct UiVert {
    Vec2 p;
    Color c;
    Vec2 uv;
};

// Interpolates colour and texture coordinates along with the position, so a cut edge keeps the
// gradient and the picture in place.
UiVert Mix(const UiVert& a, const UiVert& b, float t) {
    return {a.p + (b.p - a.p) * t, Lerp(a.c, b.c, t), a.uv + (b.uv - a.uv) * t};
}

// Keeps the side where dot(n, p) + k >= 0.
struct HalfPlane {
    Vec2 n;
    float k;
    float Eval(Vec2 p) const { return n.x * p.x + n.y * p.y + k; }
};

// Clips a convex polygon against one half-plane: corners inside are kept, and each edge that
// crosses the line gains a new corner there. The result ends up in poly and may have fewer than
// three corners, which callers must check. scratch only lends its storage.
void ClipPolygon(std::vector<UiVert>& poly, const HalfPlane& h, std::vector<UiVert>& scratch) {
    scratch.clear();
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const UiVert& a = poly[i];
        const UiVert& b = poly[(i + 1) % n];
        const float da = h.Eval(a.p), db = h.Eval(b.p);
        if (da >= 0) scratch.push_back(a);
        // The signs differ here, so the divisor cannot be zero. With da = 3 and db = -1 the cut
        // lies at t = 3 / 4 of the way from a to b.
        if ((da >= 0) != (db >= 0)) scratch.push_back(Mix(a, b, da / (da - db)));
    }
    poly.swap(scratch);
}

// Regions a filled image keeps: one or more convex areas, each an intersection of half-planes.
using FillRegions = std::vector<std::vector<HalfPlane>>;

// Builds the areas to keep, in the same local units as r. Origin 1 fills from the right or the
// top, other origins from the left or the bottom; radial fills start at one of four directions.
// For x from 0 to 200 and amount 0.25, a horizontal fill keeps x <= 50, or x >= 150 with origin 1.
FillRegions MakeFillRegions(const UiRect& r, FillMethod method, int origin, bool clockwise, float amount) {
    FillRegions out;
    const Vec2 lo = r.min, hi = r.max();
    switch (method) {
        case FillMethod::Horizontal:
            if (origin == 1)
                out.push_back({{{1, 0}, -(hi.x - r.size.x * amount)}});
            else
                out.push_back({{{-1, 0}, lo.x + r.size.x * amount}});
            break;
        case FillMethod::Vertical:
            if (origin == 1)
                out.push_back({{{0, 1}, -(hi.y - r.size.y * amount)}});
            else
                out.push_back({{{0, -1}, lo.y + r.size.y * amount}});
            break;
        case FillMethod::Radial360: {
            const float starts[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};  // bottom, right, top, left
            const float a0 = starts[std::clamp(origin, 0, 3)];
            const float sweep = amount * 2.0f * kPi;
            // The wedges are built counterclockwise, so a clockwise fill begins its sweep earlier
            // and ends at the origin. From the top (90 degrees), clockwise by 0.25, the range is 0
            // to 90 degrees: the upper right quarter.
            float from = clockwise ? a0 - sweep : a0;
            const float to = clockwise ? a0 : a0 + sweep;
            const Vec2 c = r.center();
            // Wedges of at most a quarter turn are convex: two half-planes each.
            while (to - from > 1e-6f) {
                const float e = std::min(to, from + 0.5f * kPi);
                const Vec2 d0{std::cos(from), std::sin(from)}, d1{std::cos(e), std::sin(e)};
                // n0 points to the left of the starting ray and n1 to the right of the ending ray,
                // so both face into the wedge.
                const Vec2 n0{-d0.y, d0.x}, n1{d1.y, -d1.x};
                out.push_back({{n0, -glm::dot(n0, c)}, {n1, -glm::dot(n1, c)}});
                from = e;
            }
            break;
        }
    }
    return out;
}

// Local triangles to screen vertices, clipped to the fill regions when there are any.
void Emit(DrawList& list, TextureId texture, BlendMode blend, const std::vector<UiVert>& verts,
          const std::vector<int>& indices, const Affine2& m, const FillRegions* regions) {
    if (indices.empty()) return;
    // Null regions mean "draw everything"; an empty list would draw nothing.
    if (!regions) {
        const int base = list.Begin(texture, blend, verts.size(), indices.size());
        for (const UiVert& v : verts) {
            Vec2 p = m.Apply(v.p);
            list.PushVertex(p.x, p.y, ToSdlColor(v.c), v.uv.x, v.uv.y);
        }
        for (int i : indices) list.PushIndex(base + i);
        list.End();
        return;
    }
    // Kept between calls to reuse their memory; everything here is cleared or assigned before use.
    static std::vector<UiVert> outVerts, poly, scratch;
    static std::vector<int> outIdx;
    outVerts.clear();
    outIdx.clear();
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // Each triangle is cut against each region separately. The regions only share edges, so
        // translucent colours are not blended twice.
        for (const auto& region : *regions) {
            poly = {verts[static_cast<size_t>(indices[t])], verts[static_cast<size_t>(indices[t + 1])],
                    verts[static_cast<size_t>(indices[t + 2])]};
            for (const HalfPlane& h : region) {
                ClipPolygon(poly, h, scratch);
                if (poly.size() < 3) break;
            }
            if (poly.size() < 3) continue;
            const int first = static_cast<int>(outVerts.size());
            for (const UiVert& v : poly) outVerts.push_back(v);
            // Splits the convex result into a fan around its first corner: five corners give
            // (0,1,2), (0,2,3) and (0,3,4).
            for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k) outIdx.insert(outIdx.end(), {first, first + k, first + k + 1});
        }
    }
    if (outIdx.empty()) return;
    const int base = list.Begin(texture, blend, outVerts.size(), outIdx.size());
    for (const UiVert& v : outVerts) {
        Vec2 p = m.Apply(v.p);
        list.PushVertex(p.x, p.y, ToSdlColor(v.c), v.uv.x, v.uv.y);
    }
    for (int i : outIdx) list.PushIndex(base + i);
    list.End();
}

// Case-sensitive, and a name that is nothing but the extension does not count.
bool IsShapeFile(const std::string& s) { return s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0; }

// The largest rectangle of the given aspect centred in r.
UiRect FitAspect(const UiRect& r, float aspect) {
    if (!(aspect > 0) || !(r.size.y > 0)) return r;
    Vec2 s = r.size;
    // In a 200 x 100 box, aspect 1 gives 100 x 100 and aspect 4 gives 200 x 50. A box without
    // height or an aspect that is not positive returns r unchanged.
    if (s.x / s.y > aspect)
        s.x = s.y * aspect;
    else
        s.y = s.x / aspect;
    return {r.center() - s * 0.5f, s};
}

}  // namespace

// ---- Image ----

void Image::Fields(FieldList<Image>& f) {
    f.Inherit<Graphic>();
    // A missing picture is only a warning, so the scene still loads. The error_code form of
    // exists() reports file system errors without throwing.
    f.AddCustom("sprite", [](Image& img, const Json& v, FieldContext& c) {
        if (!FieldCodec<std::string>::Decode(img.sprite, v, c)) return false;
        if (img.sprite.empty()) return true;
        std::error_code ec;
        if (!std::filesystem::exists(ContentFile(img.sprite), ec))
            Log::Warning(c.file + " " + c.path + ": no picture \"" + img.sprite + "\"; a placeholder is drawn");
        return true;
    });
    f.Add("shape", &Image::shape);
    f.Add("cornerRadius", &Image::cornerRadius);
    f.Add("outlineColor", &Image::outlineColor);
    f.Add("outlineWidth", &Image::outlineWidth);
    f.Add("glowColor", &Image::glowColor);
    f.Add("glowWidth", &Image::glowWidth);
    f.Add("preserveAspect", &Image::preserveAspect);
    f.Add("imageType", &Image::type);
    f.Add("fillMethod", &Image::fillMethod);
    f.AddCustom("fillOrigin", [](Image& img, const Json& v, FieldContext& c) {
        int o = 0;
        if (!FieldCodec<int>::Decode(o, v, c)) return false;
        // The origin selects one of the four radial starting directions, hence the range.
        if (o < 0 || o > 3) {
            c.Error("a fill origin is 0...3");
            return false;
        }
        img.fillOrigin = o;
        return true;
    });
    f.Add("fillClockwise", &Image::fillClockwise);
    f.AddCustom("fillAmount", [](Image& img, const Json& v, FieldContext& c) {
        float a = 1;
        if (!FieldCodec<float>::Decode(a, v, c)) return false;
        // Goes through the setter, so a loaded amount is handled like one set from code.
        img.SetFillAmount(a);
        return true;
    });
}

void Image::Draw(const UiDrawContext& ctx, float alpha) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    UiRect r = rt->rect();
    if (!(r.size.x > 0) || !(r.size.y > 0)) return;
    // Only a partial fill needs clipping; a full one takes the unclipped path and an empty one
    // returns on the next line.
    const bool filled = type == ImageType::Filled && _fillAmount < 1.0f;
    if (type == ImageType::Filled && !(_fillAmount > 0)) return;
    const Color col = DrawColor(alpha);
    if (!(col.a > 0)) return;
    Painter& painter = *ctx.painter;
    DrawList& list = painter.List();
    const Affine2& m = rt->ScreenMatrix();

    static std::vector<UiVert> verts;
    static std::vector<int> quad{0, 1, 2, 0, 2, 3};
    verts.clear();

    // The order of the three branches decides what wins: a shape file comes before a generated
    // shape, and a generated shape before an ordinary picture.
    if (!sprite.empty() && IsShapeFile(sprite)) {
        const VectorShape& vs = painter.Shape(ContentFile(sprite));
        const Vec2 bmin = vs.boundsMin, bsize = vs.boundsMax - vs.boundsMin;
        if (!(bsize.x > 0) || !(bsize.y > 0)) return;
        UiRect area = preserveAspect ? FitAspect(r, bsize.x / bsize.y) : r;
        FillRegions regions;
        if (filled) regions = MakeFillRegions(area, fillMethod, fillOrigin, fillClockwise, _fillAmount);
        // Layers are emitted in file order with their own blend mode. Positions are rescaled from
        // the shape's bounds to the area: with bounds 0 to 10, a point at 5 lands in the middle.
        for (const ColorMesh& layer : vs.layers) {
            verts.clear();
            for (size_t i = 0; i < layer.positions.size(); ++i)
                verts.push_back({area.min + (layer.positions[i] - bmin) / bsize * area.size, layer.colors[i] * col, {0, 0}});
            Emit(list, TextureId{}, layer.blend, verts, layer.indices, m, filled ? &regions : nullptr);
        }
        return;
    }

    if (shape != ImageShape::None) {
        // The meshes are rebuilt only when the size or one of these values changes. They are built
        // in white and coloured at draw time, so tints and fades reuse them.
        const float key[6] = {cornerRadius, outlineWidth, glowWidth, outlineColor.a, glowColor.a,
                              static_cast<float>(shape)};
        if (r.size != _meshSize || !std::equal(key, key + 6, _meshKey)) {
            _meshSize = r.size;
            std::copy(key, key + 6, _meshKey);
            _meshes.clear();
            const Vec2 c = r.center();
            std::vector<Vec2> outline =
                shape == ImageShape::Circle
                    ? CirclePoints(c, 0.5f * std::min(r.size.x, r.size.y))
                    : RoundedRectPoints(c, r.size, std::min(cornerRadius, 0.5f * std::min(r.size.x, r.size.y)));
            ColorMesh glow, fill, line;
            glow.blend = BlendMode::Additive;
            if (glowWidth > 0) GlowPolyline(outline, true, glowWidth, Color::White(), glow);
            FillConvex(outline, Color::White(), fill);
            if (outlineWidth > 0) StrokePolyline(outline, true, outlineWidth, Color::White(), line);
            // Pushed back to front, and pushed even when empty, because the position in _meshes
            // selects the entry in layerColors below.
            _meshes.push_back(std::move(glow));
            _meshes.push_back(std::move(fill));
            _meshes.push_back(std::move(line));
        }
        FillRegions regions;
        if (filled) regions = MakeFillRegions(r, fillMethod, fillOrigin, fillClockwise, _fillAmount);
        const Color tint = CurrentTint();
        const float a = col.a;
        // Glow and outline follow the tint and the overall alpha, but not the red, green and blue
        // of the element's own colour, which apply to the fill alone.
        const Color layerColors[3] = {
            Color{glowColor.r * tint.r, glowColor.g * tint.g, glowColor.b * tint.b, glowColor.a * a},
            col,
            Color{outlineColor.r * tint.r, outlineColor.g * tint.g, outlineColor.b * tint.b, outlineColor.a * a},
        };
        for (size_t k = 0; k < _meshes.size(); ++k) {
            const ColorMesh& mesh = _meshes[k];
            if (mesh.indices.empty() || !(layerColors[k].a > 0)) continue;
            verts.clear();
            for (size_t i = 0; i < mesh.positions.size(); ++i) verts.push_back({mesh.positions[i], mesh.colors[i] * layerColors[k], {0, 0}});
            Emit(list, TextureId{}, mesh.blend, verts, mesh.indices, m, filled ? &regions : nullptr);
        }
        return;
    }

    TextureId tex;
    UiRect area = r;
    if (!sprite.empty()) {
        // The texture is looked up again when the path changes or another painter draws, since the
        // cached id belongs to the painter that returned it.
        if (_texPainter != painter.Serial() || _texPath != sprite) {
            _tex = painter.Texture(ContentFile(sprite));
            _texPath = sprite;
            _texPainter = painter.Serial();
        }
        tex = _tex;
        if (preserveAspect) {
            int w = 0, h = 0;
            painter.Backend().TextureSize(tex, w, h);
            // Without a known texture size the picture is stretched over the whole rect.
            if (w > 0 && h > 0) area = FitAspect(r, static_cast<float>(w) / static_cast<float>(h));
        }
    }
    const Vec2 lo = area.min, hi = area.max();
    if (!filled) {
        // Texture rows run top to bottom; canvas y runs up.
        const SDL_Color sc = ToSdlColor(col);
        const Vec2 a = m.Apply({lo.x, hi.y}), b = m.Apply(hi), c = m.Apply({hi.x, lo.y}), d = m.Apply(lo);
        const Vertex q[4] = {{{a.x, a.y}, sc, {0, 0}}, {{b.x, b.y}, sc, {1, 0}}, {{c.x, c.y}, sc, {1, 1}}, {{d.x, d.y}, sc, {0, 1}}};
        list.AddQuad(tex, BlendMode::Alpha, q);
        return;
    }
    verts.push_back({{lo.x, hi.y}, col, {0, 0}});
    verts.push_back({{hi.x, hi.y}, col, {1, 0}});
    verts.push_back({{hi.x, lo.y}, col, {1, 1}});
    verts.push_back({{lo.x, lo.y}, col, {0, 1}});
    // The fill is measured over the fitted picture, not the full rect, so half an amount shows
    // half the picture.
    FillRegions regions = MakeFillRegions(area, fillMethod, fillOrigin, fillClockwise, _fillAmount);
    Emit(list, tex, BlendMode::Alpha, verts, quad, m, &regions);
}

// ---- Text ----

void Text::Fields(FieldList<Text>& f) {
    f.Inherit<Graphic>();
    f.Add("text", &Text::text);
    f.AddCustom("fontSize", [](Text& t, const Json& v, FieldContext& c) {
        int s = 0;
        if (!FieldCodec<int>::Decode(s, v, c)) return false;
        if (s < 1 || s > 512) {
            c.Error("a font size is 1...512");
            return false;
        }
        t.fontSize = s;
        return true;
    });
    f.Add("fontStyle", &Text::fontStyle);
    f.Add("alignment", &Text::alignment);
    f.Add("horizontalOverflow", &Text::horizontalOverflow);
    f.Add("verticalOverflow", &Text::verticalOverflow);
    f.Add("lineSpacing", &Text::lineSpacing);
    f.Add("resizeTextForBestFit", &Text::resizeTextForBestFit);
    f.Add("resizeTextMinSize", &Text::resizeTextMinSize);
    f.Add("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

std::string Text::FontPath() const {
    return fontStyle == FontStyle::Bold ? BoldFontPath() : DefaultFontPath();
}

namespace {
// Greedy word wrap of one paragraph; a word wider than the line is broken between letters.
template <class Measure>
void WrapParagraph(const std::string& para, float limit, Measure&& measure, std::vector<std::string>& out) {
    // Splits at spaces only. Runs of spaces collapse to one, and leading or trailing ones vanish.
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= para.size()) {
        size_t sp = para.find(' ', start);
        if (sp == std::string::npos) sp = para.size();
        if (sp > start) words.push_back(para.substr(start, sp - start));
        start = sp + 1;
    }
    std::string current;
    for (const std::string& w : words) {
        // With a limit of 10 and one unit per letter, "hello big world" becomes "hello big" (9)
        // and "world", since all three words would need 15.
        std::string candidate = current.empty() ? w : current + " " + w;
        if (measure(candidate) <= limit) {
            current = std::move(candidate);
            continue;
        }
        if (!current.empty()) out.push_back(current);
        current.clear();
        if (measure(w) <= limit) {
            current = w;
            continue;
        }
        // Letter by letter (whole UTF-8 sequences).
        std::string piece;
        for (size_t i = 0; i < w.size();) {
            size_t len = 1;
            const auto ch = static_cast<unsigned char>(w[i]);
            // The lead byte gives the length of the sequence: 0xD0, for example, starts a two-byte
            // letter. Cutting inside a sequence would leave invalid text on both lines.
            if (ch >= 0xF0) len = 4; else if (ch >= 0xE0) len = 3; else if (ch >= 0xC0) len = 2;
            std::string next = piece + w.substr(i, len);
            // An empty piece takes its letter even if that is wider than the limit, so the loop
            // puts at least one letter on each line.
            if (!piece.empty() && measure(next) > limit) {
                out.push_back(piece);
                piece = w.substr(i, len);
            } else {
                piece = std::move(next);
            }
            i += len;
        }
        // The remainder stays open, so the next word may still join its line.
        current = piece;
    }
    // Runs for an empty paragraph too, which is how blank lines in the text are kept.
    out.push_back(current);
}
}  // namespace

TextLayout Text::SetOut(Painter& painter, float canvasScale, int size) const {
    TextLayout out;
    out.fontSize = size;
    RectTransform* rt = rectTransform();
    const UiRect r = rt ? rt->rect() : UiRect{};
    // The font is taken at its real pixel size and measurements are divided back into canvas
    // units: size 20 at scale 1.5 is measured at 30 px.
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * canvasScale)));
    FontAtlas& atlas = painter.Text().Font(px, FontPath());
    const float inv = 1.0f / canvasScale;
    auto measure = [&](const std::string& s) { return atlas.Measure(s) * inv; };
    // The huge limit turns wrapping off while using the same path.
    const float limit = horizontalOverflow == HorizontalWrapMode::Wrap ? r.size.x : 1e30f;
    size_t start = 0;
    std::vector<std::string> lines;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Drops the carriage return of Windows line ends.
        if (!para.empty() && para.back() == '\r') para.pop_back();
        WrapParagraph(para, limit, measure, lines);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    out.lineHeight = static_cast<float>(atlas.LineHeight()) * inv * lineSpacing;
    const float eps = 0.5f;
    for (const std::string& l : lines) {
        const float h = static_cast<float>(out.lines.size() + 1) * out.lineHeight;
        // With a line height of 20 and a box height of 50, the lines ending at 20 and 40 stay and
        // the third, at 60, is cut. The half-unit tolerance absorbs rounding.
        if (verticalOverflow == VerticalWrapMode::Truncate && h > r.size.y + eps) {
            out.fits = false;
            break;
        }
        out.lines.push_back(l);
        out.widths.push_back(measure(l));
    }
    out.height = static_cast<float>(out.lines.size()) * out.lineHeight;
    // Overflow counts as not fitting even where the overflow modes let it be drawn; the best-fit
    // search relies on this.
    if (out.height > r.size.y + eps) out.fits = false;
    for (float w : out.widths)
        if (w > r.size.x + eps) out.fits = false;
    return out;
}

// Returns the cached lines, redone only when the text, box, scale or a setting in the key changes.
// Colour and alignment are left out because the line breaks do not depend on them. The reference
// points to a member that the next recalculation overwrites.
const TextLayout& Text::Layout(Painter& painter, float canvasScale) {
    RectTransform* rt = rectTransform();
    const Vec2 size = rt ? rt->size() : Vec2(0);
    // The style, both overflow modes and the best-fit flag share one integer in separate bit
    // ranges. Line spacing is compared in thousandths.
    const int key[6] = {fontSize, static_cast<int>(fontStyle) | (static_cast<int>(horizontalOverflow) << 4) |
                                      (static_cast<int>(verticalOverflow) << 8) | (resizeTextForBestFit ? 1 << 12 : 0),
                        resizeTextMinSize, resizeTextMaxSize, static_cast<int>(lineSpacing * 1000.0f), 0};
    if (text == _cachedText && size == _cachedSize && canvasScale == _cachedScale && std::equal(key, key + 6, _cachedKey))
        return _layout;
    _cachedText = text;
    _cachedSize = size;
    _cachedScale = canvasScale;
    std::copy(key, key + 6, _cachedKey);
    if (!resizeTextForBestFit) {
        _layout = SetOut(painter, canvasScale, fontSize);
        return _layout;
    }
    // The largest size that fits, found by halving; each try sets the text out for real (from the
    // font's metrics, nothing is rendered) so that what is measured is what is drawn.
    int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize)), hi = std::max(lo, resizeTextMaxSize);
    TextLayout best = SetOut(painter, canvasScale, lo);
    const int loPx = std::max(1, static_cast<int>(std::lround(static_cast<float>(lo) * canvasScale)));
    if (!painter.Text().Font(loPx, FontPath()).Ok()) {
        // Without the font's metrics no size can be judged (the font's failure is logged once).
        _layout = std::move(best);
        return _layout;
    }
    while (lo < hi) {
        // Rounds up so that the range shrinks each time: with lo = 10 and hi = 11, rounding down
        // would try 10 again without end. The search assumes that once a size fails, larger ones
        // fail too.
        const int mid = (lo + hi + 1) / 2;
        TextLayout t = SetOut(painter, canvasScale, mid);
        if (t.fits) {
            lo = mid;
            best = std::move(t);
        } else {
            hi = mid - 1;
        }
    }
    if (best.fontSize != lo) best = SetOut(painter, canvasScale, lo);
    // Reached only when the cache is refilled, so the warning does not repeat every frame. Boxes
    // without area are passed over silently.
    if (!best.fits && size.x > 0 && size.y > 0) {
        const GameObject* go = gameObject();
        Log::Warning("Text \"" + (go ? go->name() : std::string()) + "\" does not fit its box even at size " +
                     std::to_string(best.fontSize) + "; drawn at that size");
    }
    _layout = std::move(best);
    return _layout;
}

void Text::Draw(const UiDrawContext& ctx, float alpha) {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    const Color col = DrawColor(alpha);
    if (!(col.a > 0)) return;
    const TextLayout& lay = Layout(*ctx.painter, ctx.canvasScale);
    if (lay.lines.empty()) return;
    const UiRect r = rt->rect();
    const float s = ctx.canvasScale;
    // Must round exactly as SetOut does, or the glyphs would come from another size than the
    // widths used for alignment.
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(lay.fontSize) * s)));
    FontAtlas& atlas = ctx.painter->Text().Font(px, FontPath());
    const int a = static_cast<int>(alignment);
    // Reads the alignment as a 3 x 3 grid, row by row from the top: value 5 gives column 2 and row
    // 1, the right edge at middle height.
    const int col3 = a % 3, row3 = a / 3;
    float top = r.max().y;
    // If the text is taller than the box, the difference is negative and the lines stick out
    // equally above and below.
    if (row3 == 1) top = r.max().y - (r.size.y - lay.height) * 0.5f;
    if (row3 == 2) top = r.min.y + lay.height;
    // The glyphs are set here first because their vertices still have to pass through the
    // element's matrix before they enter the painter's list.
    static DrawList scratch;
    scratch.Clear();
    for (size_t i = 0; i < lay.lines.size(); ++i) {
        float x = r.min.x;
        if (col3 == 1) x = r.min.x + (r.size.x - lay.widths[i]) * 0.5f;
        if (col3 == 2) x = r.max().x - lay.widths[i];
        const float y = top - static_cast<float>(i) * lay.lineHeight;
        // Set in a pixel frame (y down) of the element, then carried through its screen matrix.
        atlas.Draw(scratch, lay.lines[i], {x * s, -y * s}, col, TextAlign::Left);
    }
    const Affine2& m = rt->ScreenMatrix();
    const float inv = 1.0f / s;
    DrawList& list = ctx.painter->List();
    static std::vector<Vertex> verts;
    const auto& sv = scratch.Vertices();
    const auto& si = scratch.Indices();
    for (const DrawBatch& b : scratch.Batches()) {
        verts.assign(sv.begin() + b.firstVertex, sv.begin() + b.firstVertex + b.vertexCount);
        for (Vertex& v : verts) {
            // Undoes the scale and the y flip used for setting the glyphs: x = 100 at scale 1.5
            // was set at 150 and returns to 100 here, ready for the matrix.
            Vec2 p = m.Apply({v.position.x * inv, -v.position.y * inv});
            v.position = {p.x, p.y};
        }
        list.Add(b.texture, b.blend, verts, std::span<const int>(si.data() + b.firstIndex, b.indexCount));
    }
}

TF_REGISTER_COMPONENT(Image);
TF_REGISTER_COMPONENT(Text);

}  // namespace tf
