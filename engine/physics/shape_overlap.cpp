#include "engine/physics/shape_overlap.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>

namespace tf {
namespace {

// The widest gap between b's core and the planes of a's faces; not above zero when no face of a
// separates them.
float FaceGap(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb) {
    const b2Transform x = b2MulT(xa, xb);  // b in a's frame
    b2Vec2 v[b2_maxPolygonVertices];
    for (int j = 0; j < b.m_count; ++j) v[j] = b2Mul(x, b.m_vertices[j]);
    float gap = -b2_maxFloat;
    for (int i = 0; i < a.m_count; ++i) {
        float nearest = b2_maxFloat;
        for (int j = 0; j < b.m_count; ++j) nearest = std::min(nearest, b2Dot(a.m_normals[i], v[j] - a.m_vertices[i]));
        gap = std::max(gap, nearest);
    }
    return gap;
}

}  // namespace

// A face gap never exceeds the true distance of the cores, and when no face of either separates
// them the cores meet (two convex polygons). The solver's own tolerance is far below the margin.
Verdict PolygonsOverlap(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb) {
    const float skins = a.m_radius + b.m_radius + 1e-3f;
    const float gapA = FaceGap(a, xa, b, xb);
    if (gapA > skins) return Verdict::Apart;
    const float gap = std::max(gapA, FaceGap(b, xb, a, xa));
    if (gap > skins) return Verdict::Apart;
    return gap <= 0 ? Verdict::Overlap : Verdict::Open;
}

bool ShapesOverlap(const b2Shape* a, int childA, const b2Transform& xa, const b2Shape* b, int childB,
                   const b2Transform& xb) {
    if (a->GetType() == b2Shape::e_polygon && b->GetType() == b2Shape::e_polygon) {
        const Verdict v =
            PolygonsOverlap(*static_cast<const b2PolygonShape*>(a), xa, *static_cast<const b2PolygonShape*>(b), xb);
        if (v != Verdict::Open) return v == Verdict::Overlap;
    }
    return b2TestOverlap(a, childA, b, childB, xa, xb);
}

}  // namespace tf
