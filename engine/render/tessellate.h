#pragma once
// Turns vector art into coloured triangles in the art's own 2D space: filled polygons (ear clipping),
// outlines with a width, circles, rounded rectangles, soft glow and light falloff.
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_types.h"

namespace tf {

struct ColorMesh {
    BlendMode blend = BlendMode::Alpha;
    std::vector<Vec2> positions;
    std::vector<Color> colors;
    std::vector<int> indices;

    void Clear() {
        positions.clear();
        colors.clear();
        indices.clear();
    }
    int AddVertex(Vec2 p, const Color& c) {
        positions.push_back(p);
        colors.push_back(c);
        return static_cast<int>(positions.size()) - 1;
    }
    void AddTriangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
    size_t TriangleCount() const { return indices.size() / 3; }
};

// Signed area, positive for counter-clockwise points.
float SignedArea(std::span<const Vec2> points);

// Triangulates a simple polygon (either winding; repeated neighbours are tolerated). Appends indices
// into `points` to `out` and returns false, appending nothing, for fewer than three distinct points,
// zero area or a self-intersecting outline.
bool TriangulatePolygon(std::span<const Vec2> points, std::vector<int>& out);

// True when no two non-adjacent edges cross.
bool IsSimplePolygon(std::span<const Vec2> points);

void FillPolygon(std::span<const Vec2> points, const Color& color, ColorMesh& mesh);
// A line of the given width centred on the points, mitred joins (bevelled past a limit).
void StrokePolyline(std::span<const Vec2> points, bool closed, float width, const Color& color, ColorMesh& mesh);
// A soft band around the line: full colour on the line fading to transparent at `width` on both sides.
// Meant for additive meshes.
void GlowPolyline(std::span<const Vec2> points, bool closed, float width, const Color& color, ColorMesh& mesh);

// Points around a circle (counter-clockwise), enough segments for `radius` to look round.
std::vector<Vec2> CirclePoints(Vec2 centre, float radius, int segments = 0);
// Outline of a rectangle with rounded corners (counter-clockwise).
std::vector<Vec2> RoundedRectPoints(Vec2 centre, Vec2 size, float radius, int segmentsPerCorner = 6);
// A convex fan: fast path for circles and rounded rectangles.
void FillConvex(std::span<const Vec2> points, const Color& color, ColorMesh& mesh);

// Radial falloff from `color` at the centre to transparent at `radius` (lights, particle glows).
void RadialGlow(Vec2 centre, float radius, const Color& color, ColorMesh& mesh, int segments = 32);

}  // namespace tf
