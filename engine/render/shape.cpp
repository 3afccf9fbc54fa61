/*
 * Turns a JSON description of vector art into a VectorShape: triangle meshes grouped into layers
 * by blend mode, plus the bounds around them. LoadVectorShape reads the file and hands the
 * document to ParseVectorShape, which makes a point list from each part, checks colours and
 * widths, and passes the points to the fill, glow and stroke functions of the tessellator.
 * Problems collect in the error list behind FieldContext instead of ending at the first, so one
 * load can report several parts. A single error refuses the whole shape, and the loader then
 * answers with the placeholder.
 */
#include "engine/render/shape.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/content_error.h"

namespace tf {
namespace {

using nlohmann::json;

// The finite test follows the narrowing to float, because a JSON number such as 1e300 fits a
// double but turns infinite as a float. On false, `out` may already hold the rejected values.
bool ParsePoint(const json& v, Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

struct Ctx {
    FieldContext& c;
    void Error(const std::string& field, const std::string& what) {
        // The result of Member sits in a named local so that it outlives the call to Error and is
        // gone again on return.
        auto scope = c.Member(field);
        c.Error(what);
    }
};

// Reuses the last layer when its blend matches and opens a new one otherwise; going back to an
// earlier layer would change the draw order. A part with fill, glow and outline gives Alpha,
// Additive, Alpha, and the next part's fill joins that third layer. The reference holds until the
// next call, as growing the vector may move the layers.
ColorMesh& Layer(VectorShape& shape, BlendMode blend) {
    if (shape.layers.empty() || shape.layers.back().blend != blend) {
        shape.layers.emplace_back();
        shape.layers.back().blend = blend;
    }
    return shape.layers.back();
}

// A missing key counts as success and leaves the caller's default in `out`; a bad value is
// reported and leaves it too. Without `positive`, negative numbers pass, so a caller with another
// limit tests it afterwards.
bool ReadNumber(const json& part, const char* key, float& out, Ctx& ctx, const std::string& field, bool positive) {
    if (!part.contains(key)) return true;
    const json& v = part[key];
    if (!v.is_number() || !std::isfinite(v.get<float>()) || (positive && !(v.get<float>() > 0))) {
        ctx.Error(field + "." + key, positive ? "expected a positive number" : "expected a number");
        return false;
    }
    out = v.get<float>();
    return true;
}

}  // namespace

size_t VectorShape::TriangleCount() const {
    size_t n = 0;
    for (const auto& l : layers) n += l.TriangleCount();
    return n;
}

// Both forms write `out` only once the whole value has been accepted.
bool ParseColor(const json& v, Color& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // Alpha starts at 255, so "#rrggbb" comes out opaque.
        unsigned vals[4] = {0, 0, 0, 255};
        // One round per digit pair: 7 characters give i = 0 to 2, and 9 give 0 to 3. Pair i sits
        // at s[1 + 2i] and s[2 + 2i].
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            unsigned x = 0;
            for (size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
                char ch = s[k];
                int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
                if (d < 0) return false;
                // The first digit is the high one: "80" gives 8 * 16 + 0 = 128, about 0.502 after
                // the division by 255.
                x = x * 16 + static_cast<unsigned>(d);
            }
            vals[i] = x;
        }
        out = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
        return true;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return false;
            c[i] = v[i].get<float>();
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // as well.
            if (!(c[i] >= 0 && c[i] <= 1)) return false;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

bool ParseVectorShape(const json& doc, FieldContext& c, VectorShape& out) {
    Ctx ctx{c};
    // The list may already hold errors from the caller; only growth beyond this count refuses the
    // shape.
    const size_t before = c.errors->size();
    // Built aside and moved to `out` at the very end, so a refused shape leaves the caller's
    // object untouched.
    VectorShape shape;
    if (!doc.is_object() || !doc.contains("parts") || !doc["parts"].is_array()) {
        ctx.Error("parts", "expected a list of parts");
        return false;
    }
    bool anyPoint = false;
    Vec2 lo{0}, hi{0};
    const json& parts = doc["parts"];
    for (size_t pi = 0; pi < parts.size(); ++pi) {
        const json& part = parts[pi];
        std::string field = "parts[" + std::to_string(pi) + "]";
        if (!part.is_object()) {
            ctx.Error(field, "expected an object");
            continue;
        }
        std::vector<Vec2> pts;
        bool closed = true;
        bool convex = false;
        // Failures clear `ok` and let the remaining fields of the part be checked too; `continue`
        // is used where the geometry gives nothing to go on with.
        bool ok = true;
        if (part.contains("polygon") || part.contains("polyline")) {
            const char* key = part.contains("polygon") ? "polygon" : "polyline";
            const json& list = part[key];
            if (!list.is_array()) {
                ctx.Error(field + "." + key, "expected a list of points");
                continue;
            }
            for (size_t i = 0; i < list.size(); ++i) {
                Vec2 p;
                if (!ParsePoint(list[i], p)) {
                    ctx.Error(field + "." + key + "[" + std::to_string(i) + "]", "expected [x, y]");
                    ok = false;
                    continue;
                }
                pts.push_back(p);
            }
            // The fifth letter tells the two keys apart: 'g' in "polygon", 'l' in "polyline". A
            // polyline is open unless it says otherwise; a polygon keeps closed = true.
            if (key[4] == 'l') closed = part.value("closed", false);
            size_t need = closed ? 3 : 2;
            if (ok && pts.size() < need) {
                ctx.Error(field + "." + key, "needs at least " + std::to_string(need) + " points");
                ok = false;
            }
            if (ok && key[4] == 'g') {
                // The triangles are thrown away. This trial run exists to report a bad outline
                // here, since FillPolygon returns nothing and just draws nothing for one.
                std::vector<int> tris;
                if (!TriangulatePolygon(pts, tris)) {
                    ctx.Error(field + ".polygon", "points do not form a simple polygon");
                    ok = false;
                }
            }
        } else if (part.contains("circle") || part.contains("roundedRect")) {
            bool circle = part.contains("circle");
            const char* key = circle ? "circle" : "roundedRect";
            const json& d = part[key];
            Vec2 centre{0};
            if (!d.is_object()) {
                ctx.Error(field + "." + key, "expected an object");
                continue;
            }
            if (d.contains("center") && !ParsePoint(d["center"], centre)) {
                ctx.Error(field + "." + key + ".center", "expected [x, y]");
                ok = false;
            }
            // A circle without a radius is one unit across; a rounded rectangle without one gets
            // square corners.
            float radius = circle ? 0.5f : 0.0f;
            if (!ReadNumber(d, "radius", radius, ctx, field + "." + key, circle)) ok = false;
            if (!circle && radius < 0) {
                ctx.Error(field + ".roundedRect.radius", "expected a number of at least 0");
                ok = false;
            }
            Vec2 size{1, 1};
            if (!circle) {
                // Unlike the centre and radius, the size is required. The order matters: `size` is
                // compared only after ParsePoint has accepted it.
                if (!d.contains("size") || !ParsePoint(d["size"], size) || !(size.x > 0 && size.y > 0)) {
                    ctx.Error(field + ".roundedRect.size", "expected [width, height] above 0");
                    ok = false;
                }
            }
            if (ok) pts = circle ? CirclePoints(centre, radius) : RoundedRectPoints(centre, size, radius);
            // Circles and rounded rectangles can be filled as a fan, which skips ear clipping.
            convex = true;
        } else {
            ctx.Error(field, "expected one of polygon, polyline, circle, roundedRect");
            continue;
        }

        Color fill, outline, glowColor;
        bool hasFill = part.contains("fill"), hasOutline = part.contains("outline"), hasGlow = part.contains("glow");
        if (hasFill && !ParseColor(part["fill"], fill)) {
            ctx.Error(field + ".fill", "expected a colour");
            ok = false;
        }
        if (hasFill && !closed) {
            ctx.Error(field + ".fill", "an open polyline cannot be filled");
            ok = false;
        }
        if (hasOutline && !ParseColor(part["outline"], outline)) {
            ctx.Error(field + ".outline", "expected a colour");
            ok = false;
        }
        float outlineWidth = 0.05f;
        if (!ReadNumber(part, "outlineWidth", outlineWidth, ctx, field, true)) ok = false;
        float glowWidth = 0.25f;
        if (hasGlow) {
            const json& g = part["glow"];
            if (!g.is_object() || !g.contains("color") || !ParseColor(g["color"], glowColor)) {
                ctx.Error(field + ".glow.color", "expected a colour");
                ok = false;
            }
            // The width is checked even when the colour was bad, so both problems show up in one
            // load.
            if (g.is_object() && !ReadNumber(g, "width", glowWidth, ctx, field + ".glow", true)) ok = false;
        }
        if (!hasFill && !hasOutline && !hasGlow) {
            ctx.Error(field, "draws nothing (no fill, outline or glow)");
            ok = false;
        }
        // Nothing of a faulty part reaches the meshes or the bounds.
        if (!ok) continue;

        // Fill, glow, outline is the draw order: the glow lies over the fill, and the outline
        // stays crisp on top.
        if (hasFill) {
            ColorMesh& m = Layer(shape, BlendMode::Alpha);
            if (convex) FillConvex(pts, fill, m);
            else FillPolygon(pts, fill, m);
        }
        if (hasGlow) GlowPolyline(pts, closed, glowWidth, glowColor, Layer(shape, BlendMode::Additive));
        if (hasOutline) StrokePolyline(pts, closed, outlineWidth, outline, Layer(shape, BlendMode::Alpha));
        // An outline is centred on the path and reaches out half its width, while a glow reaches
        // its full width. With an outline of 0.05 and a glow of 0.3 the pad is max(0.025, 0.3) =
        // 0.3.
        float pad = std::max(hasOutline ? outlineWidth * 0.5f : 0.0f, hasGlow ? glowWidth : 0.0f);
        for (auto p : pts) {
            // The first point seeds both corners; starting from the initial zeros would pull the
            // origin into the bounds of a shape that lies away from it.
            lo = anyPoint ? glm::min(lo, p - pad) : p - pad;
            hi = anyPoint ? glm::max(hi, p + pad) : p + pad;
            anyPoint = true;
        }
    }
    // Tested after the loop so that the errors of all parts are gathered first.
    if (c.errors->size() != before) return false;
    // Reached without errors when the parts list is empty.
    if (shape.layers.empty()) {
        ctx.Error("parts", "no parts");
        return false;
    }
    shape.boundsMin = lo;
    shape.boundsMax = hi;
    out = std::move(shape);
    return true;
}

// Everything goes into one mesh, so the order of the calls is the draw order: dark square, border,
// then the cross. The border reaches 0.5 + 0.08 / 2 = 0.54, which the bounds of 0.55 enclose.
VectorShape MakePlaceholderShape() {
    VectorShape s;
    s.placeholder = true;
    ColorMesh m;
    const Color magenta{1, 0, 1, 1};
    std::vector<Vec2> square = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    FillConvex(square, Color{0.2f, 0, 0.2f, 1}, m);
    StrokePolyline(square, true, 0.08f, magenta, m);
    std::vector<Vec2> d1 = {{-0.5f, -0.5f}, {0.5f, 0.5f}}, d2 = {{-0.5f, 0.5f}, {0.5f, -0.5f}};
    StrokePolyline(d1, false, 0.08f, magenta, m);
    StrokePolyline(d2, false, 0.08f, magenta, m);
    s.layers.push_back(std::move(m));
    s.boundsMin = {-0.55f, -0.55f};
    s.boundsMax = {0.55f, 0.55f};
    return s;
}

VectorShape LoadVectorShape(const std::string& path) {
    std::vector<LoadError> errors;
    FieldContext c(path, &errors);
    VectorShape shape;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        c.Error("cannot open shape file");
    } else {
        // The last argument turns exceptions off; malformed text then gives a discarded value,
        // tested next.
        json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded()) c.Error("not valid JSON");
        else ParseVectorShape(doc, c, shape);
    }
    if (!errors.empty()) {
        LogErrors(errors);
        return MakePlaceholderShape();
    }
    return shape;
}

}  // namespace tf
