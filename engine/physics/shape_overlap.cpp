#include "engine/physics/shape_overlap.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>

namespace tf {
namespace {

// b's corners against the planes of a's faces, in a's frame: the widest gap between b's core and a
// face (not above zero when no face of a separates them), and how deep b's deepest corner lies
// inside a's core (negative when none does).
struct FaceMeasure {
    float gap;
    float deepest;
};
FaceMeasure MeasureFaces(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b,
                         const b2Transform& xb) {
    const b2Transform x = b2MulT(xa, xb);  // b in a's frame
    b2Vec2 v[b2_maxPolygonVertices];
    float outside[b2_maxPolygonVertices];  // of each corner: its distance out of the plane it is farthest out of
    for (int j = 0; j < b.m_count; ++j) {
        v[j] = b2Mul(x, b.m_vertices[j]);
        outside[j] = -b2_maxFloat;
    }
    float gap = -b2_maxFloat;
    for (int i = 0; i < a.m_count; ++i) {
        float nearest = b2_maxFloat;
        for (int j = 0; j < b.m_count; ++j) {
            const float d = b2Dot(a.m_normals[i], v[j] - a.m_vertices[i]);
            nearest = std::min(nearest, d);
            outside[j] = std::max(outside[j], d);
        }
        gap = std::max(gap, nearest);
    }
    float deepest = -b2_maxFloat;
    for (int j = 0; j < b.m_count; ++j) deepest = std::max(deepest, -outside[j]);
    return {gap, deepest};
}

// How deep b's centroid lies inside a's core (negative when outside).
float CentroidDepth(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb) {
    const b2Vec2 c = b2MulT(xa, b2Mul(xb, b.m_centroid));
    float depth = b2_maxFloat;
    for (int i = 0; i < a.m_count; ++i) depth = std::min(depth, -b2Dot(a.m_normals[i], c - a.m_vertices[i]));
    return depth;
}

}  // namespace

// A face gap never exceeds the true distance of the cores, and when no face of either separates
// them the cores meet (two convex polygons); so do they when a corner of b is inside a. The
// solver's own tolerance is far below the margins.
PolygonTest TestPolygons(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b,
                         const b2Transform& xb) {
    const float skins = a.m_radius + b.m_radius + 1e-3f;
    const FaceMeasure m = MeasureFaces(a, xa, b, xb);
    if (m.gap > skins) return {Verdict::Apart, m.gap - skins};  // the distance shrinks no faster than they move
    // Meeting: a point of b (its centroid or a corner) deep in a's core stays in it for as long as
    // it moves less than its depth.
    if (m.deepest > 1e-4f) return {Verdict::Overlap, std::max(m.deepest, CentroidDepth(a, xa, b, xb))};
    const float gap = std::max(m.gap, MeasureFaces(b, xb, a, xa).gap);
    if (gap > skins) return {Verdict::Apart, gap - skins};
    if (gap > 0) return {Verdict::Open, 0};
    return {Verdict::Overlap, std::max(std::max(m.deepest, CentroidDepth(a, xa, b, xb)), 0.0f)};
}

}  // namespace tf
