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
PolygonTest TestPolygons(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb) {
    const float skins = a.m_radius + b.m_radius + 1e-3f;
    const float gapA = FaceGap(a, xa, b, xb);
    if (gapA > skins) return {Verdict::Apart, gapA - skins};  // the distance shrinks no faster than they move
    const float gap = std::max(gapA, FaceGap(b, xb, a, xa));
    if (gap > skins) return {Verdict::Apart, gap - skins};
    if (gap > 0) return {Verdict::Open, 0};
    // Meeting: a point of b (its centroid or a corner) deep in a's core stays in it for as long as
    // it moves less than its depth.
    const b2Transform x = b2MulT(xa, xb);  // b in a's frame
    auto depthOf = [&](const b2Vec2& local) {
        const b2Vec2 p = b2Mul(x, local);
        float depth = b2_maxFloat;
        for (int i = 0; i < a.m_count; ++i) depth = std::min(depth, b2Dot(a.m_normals[i], a.m_vertices[i] - p));
        return depth;
    };
    float deepest = depthOf(b.m_centroid);
    for (int j = 0; j < b.m_count; ++j) deepest = std::max(deepest, depthOf(b.m_vertices[j]));
    return {Verdict::Overlap, std::max(deepest, 0.0f)};
}

}  // namespace tf
