/*
 * Builds coloured triangles for filled polygons, lines, glows and circles, appending them to a
 * ColorMesh the caller owns. Polygon fills go through TriangulatePolygon, which cleans the ring,
 * checks it and clips ears; strokes and glows clean their path and lay strips along it with Band,
 * which takes its mitred directions from JoinOffsets. Point generators such as CirclePoints return
 * plain outlines that can be passed to either route. Indices are offset by the vertex count found
 * on entry, so several shapes can share one mesh.
 */
#include "engine/render/tessellate.h"

#include <algorithm>
#include <cmath>

namespace tf {
namespace {

// Positive when `b` points to the left of `a`, that is, counter-clockwise from it; the orientation
// tests below rest on this sign.
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Each segment must have the other's ends strictly on opposite sides. Segments that merely touch,
// or lie on one line, give a zero and do not count as crossing.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
    float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Counter-clockwise triangle; points on the edge count as inside so ears never swallow a vertex.
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Indices of points with consecutive duplicates (and a closing duplicate) removed.
std::vector<int> DistinctRing(std::span<const Vec2> points) {
    std::vector<int> ring;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        // One bad coordinate empties the ring, which TriangulatePolygon then refuses as having
        // fewer than three points.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return {};
        if (!ring.empty() && points[ring.back()] == points[i]) continue;
        ring.push_back(i);
    }
    while (ring.size() > 1 && points[ring.front()] == points[ring.back()]) ring.pop_back();
    return ring;
}

// Per-vertex offset direction scaled so a band of half-width 1 keeps its width through joins.
std::vector<Vec2> JoinOffsets(std::span<const Vec2> pts, bool closed) {
    const size_t n = pts.size();
    std::vector<Vec2> normals(n);  // normal of the segment leaving each point
    // An open path has one segment fewer than points; it needs at least two points here, which
    // Band makes sure of.
    size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        Vec2 d = pts[(i + 1) % n] - pts[i];
        float len = glm::length(d);
        // The normal points to the left of the direction of travel, so on a counter-clockwise ring
        // positive offsets go inwards.
        normals[i] = len > 0 ? Vec2(-d.y, d.x) / len : Vec2(0);
    }
    // No segment leaves the last point of an open path, so it borrows the one arriving there and
    // the end is cut square.
    if (!closed) normals[n - 1] = normals[n - 2];
    std::vector<Vec2> out(n);
    constexpr float kMiterLimit = 3.0f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 nIn = (i == 0) ? (closed ? normals[n - 1] : normals[0]) : normals[i - 1];
        Vec2 nOut = normals[i];
        Vec2 m = nIn + nOut;
        float ml = glm::length(m);
        // The path doubles straight back, the two normals cancel and there is no direction between
        // them to normalise.
        if (ml < 1e-6f) {
            out[i] = nOut;
            continue;
        }
        m /= ml;
        float cosHalf = glm::dot(m, nOut);
        // Dividing by the cosine of half the turn keeps the band's width through the join: a
        // right-angle corner has cosHalf 0.707 and scale 1.414. Sharper turns would shoot far out,
        // so the scale stops at 3.
        float scale = cosHalf > 1.0f / kMiterLimit ? 1.0f / cosHalf : kMiterLimit;
        out[i] = m * scale;
    }
    return out;
}

void Band(std::span<const Vec2> pts, bool closed, float inner, float outer, const Color& cIn, const Color& cOut,
          ColorMesh& mesh) {
    // A strip between offsets `inner` and `outer` (in widths along the join offsets).
    if (pts.size() < 2) return;
    auto offsets = JoinOffsets(pts, closed);
    const int n = static_cast<int>(pts.size());
    // Point i owns two vertices, the inner at base + 2i and the outer right after it. With base 0
    // the first segment uses 0, 1, 2 and 3 as triangles (0, 1, 3) and (0, 3, 2).
    int base = static_cast<int>(mesh.positions.size());
    for (int i = 0; i < n; ++i) {
        mesh.AddVertex(pts[i] + offsets[i] * inner, cIn);
        mesh.AddVertex(pts[i] + offsets[i] * outer, cOut);
    }
    int segs = closed ? n : n - 1;
    for (int i = 0; i < segs; ++i) {
        int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
        mesh.AddTriangle(a, a + 1, b + 1);
        mesh.AddTriangle(a, b + 1, b);
    }
}

// Like DistinctRing but returning the points themselves; an open path keeps an end that equals its
// start. A non-finite point empties the result, so strokes and glows draw nothing.
std::vector<Vec2> CleanPath(std::span<const Vec2> points, bool closed) {
    std::vector<Vec2> out;
    for (auto p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
        if (out.empty() || out.back() != p) out.push_back(p);
    }
    if (closed) {
        while (out.size() > 1 && out.front() == out.back()) out.pop_back();
    }
    return out;
}

}  // namespace

// The shoelace sum: the unit square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, halved to
// 1.
float SignedArea(std::span<const Vec2> points) {
    float a = 0;
    for (size_t i = 0, n = points.size(); i < n; ++i) a += Cross(points[i], points[(i + 1) % n]);
    return a * 0.5f;
}

bool IsSimplePolygon(std::span<const Vec2> points) {
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = points[i], b = points[(i + 1) % n];
        // Starts two edges on, because the next edge shares a corner with this one. On a square
        // that leaves the pairs (0, 2) and (1, 3).
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (SegmentsCross(a, b, points[j], points[(j + 1) % n])) return false;
        }
    }
    return true;
}

bool TriangulatePolygon(std::span<const Vec2> points, std::vector<int>& out) {
    std::vector<int> ring = DistinctRing(points);
    if (ring.size() < 3) return false;
    std::vector<Vec2> pts;
    pts.reserve(ring.size());
    for (int i : ring) pts.push_back(points[i]);
    float area = SignedArea(pts);
    // The negated comparison also refuses a NaN area.
    if (!(std::fabs(area) > 1e-9f) || !IsSimplePolygon(pts)) return false;
    // The ear tests expect counter-clockwise order. `ring` is reversed along with `pts` because
    // position k in one must go on matching position k in the other.
    if (area < 0) {
        std::reverse(ring.begin(), ring.end());
        std::reverse(pts.begin(), pts.end());
    }
    // Ear clipping over a shrinking list of positions in `pts`.
    std::vector<int> idx(pts.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    std::vector<int> tris;
    // Each clipped ear removes one vertex, so n points give at most n - 2 triangles.
    tris.reserve((pts.size() - 2) * 3);
    size_t guard = 0;
    size_t i = 0;
    while (idx.size() > 3) {
        const size_t n = idx.size();
        int ia = idx[(i + n - 1) % n], ib = idx[i % n], ic = idx[(i + 1) % n];
        Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
        // Only a strictly convex corner can be an ear; a flat or reflex one is passed over.
        bool ear = Cross(b - a, c - b) > 0;
        if (ear) {
            for (size_t k = 0; k < n && ear; ++k) {
                int ip = idx[k];
                if (ip == ia || ip == ib || ip == ic) continue;
                // An outline may touch itself at a point. Such a twin of a corner would count as
                // inside, as edges do, and block the ear for good.
                if (pts[ip] == a || pts[ip] == b || pts[ip] == c) continue;
                if (PointInTriangle(pts[ip], a, b, c)) ear = false;
            }
        }
        if (ear) {
            tris.insert(tris.end(), {ia, ib, ic});
            // Removing the tip moves the next vertex into position i, so the search carries on
            // from there, back at 0 if that was the end.
            idx.erase(idx.begin() + static_cast<long>(i % n));
            guard = 0;
            if (i >= idx.size()) i = 0;
        } else {
            i = (i + 1) % n;
            // A full pass without an ear: only collinear leftovers remain; drop a flat vertex.
            if (++guard > n) {
                bool dropped = false;
                for (size_t k = 0; k < n; ++k) {
                    Vec2 p0 = pts[idx[(k + n - 1) % n]], p1 = pts[idx[k]], p2 = pts[idx[(k + 1) % n]];
                    if (std::fabs(Cross(p1 - p0, p2 - p1)) <= 1e-9f) {
                        idx.erase(idx.begin() + static_cast<long>(k));
                        dropped = true;
                        break;
                    }
                }
                if (!dropped) return false;
                guard = 0;
                i = 0;
            }
        }
    }
    Vec2 a = pts[idx[0]], b = pts[idx[1]], c = pts[idx[2]];
    // A flat last triangle covers nothing and is left out; the call still succeeds.
    if (std::fabs(Cross(b - a, c - b)) > 0) tris.insert(tris.end(), {idx[0], idx[1], idx[2]});
    // `tris` refers to the cleaned ring, so `ring` maps it back to the caller's numbering.
    // Appending only now keeps `out` unchanged on the failing returns above.
    for (int t : tris) out.push_back(ring[t]);
    return true;
}

void FillPolygon(std::span<const Vec2> points, const Color& color, ColorMesh& mesh) {
    std::vector<int> tris;
    if (!TriangulatePolygon(points, tris)) return;
    int base = static_cast<int>(mesh.positions.size());
    // Repeated points are added as well, because the triangle indices count positions in the
    // caller's full list.
    for (auto p : points) mesh.AddVertex(p, color);
    for (int t : tris) mesh.indices.push_back(base + t);
}

void StrokePolyline(std::span<const Vec2> points, bool closed, float width, const Color& color, ColorMesh& mesh) {
    auto pts = CleanPath(points, closed);
    if (pts.size() < 2 || !(width > 0)) return;
    float h = width * 0.5f;
    // With two points left, a closed path would run back over itself, so it is drawn as an open
    // line.
    Band(pts, closed && pts.size() > 2, -h, h, color, color, mesh);
}

void GlowPolyline(std::span<const Vec2> points, bool closed, float width, const Color& color, ColorMesh& mesh) {
    auto pts = CleanPath(points, closed);
    if (pts.size() < 2 || !(width > 0)) return;
    bool c = closed && pts.size() > 2;
    // Two strips share the line as their inner edge, one to each side, and each fades from full
    // colour to zero alpha.
    Band(pts, c, 0, width, color, color.WithAlpha(0), mesh);
    Band(pts, c, 0, -width, color, color.WithAlpha(0), mesh);
}

std::vector<Vec2> CirclePoints(Vec2 centre, float radius, int segments) {
    // Without an explicit count, 24 segments per unit of radius, kept within 16 to 64: radius 0.5
    // asks for 12 and gets 16, radius 1 gets 24, radius 3 asks for 72 and gets 64.
    if (segments <= 0) segments = std::clamp(static_cast<int>(std::ceil(radius * 24.0f)), 16, 64);
    std::vector<Vec2> pts(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        pts[static_cast<size_t>(i)] = centre + Vec2(std::cos(a), std::sin(a)) * radius;
    }
    return pts;
}

std::vector<Vec2> RoundedRectPoints(Vec2 centre, Vec2 size, float radius, int segmentsPerCorner) {
    Vec2 h = glm::abs(size) * 0.5f;
    // A radius above half the shorter side would make the arcs overlap; size 2 by 1 allows 0.5 at
    // most.
    float r = std::clamp(radius, 0.0f, std::min(h.x, h.y));
    if (r <= 0 || segmentsPerCorner < 1) {
        return {centre + Vec2(-h.x, -h.y), centre + Vec2(h.x, -h.y), centre + Vec2(h.x, h.y), centre + Vec2(-h.x, h.y)};
    }
    // Arc centres counter-clockwise from the bottom right, with y up; `start` holds the angle
    // where each quarter turn begins. The straight sides arise from joining one arc's end to the
    // next one's start.
    const Vec2 corners[4] = {{h.x - r, -h.y + r}, {h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}};
    const float start[4] = {-kPi / 2, 0, kPi / 2, kPi};
    std::vector<Vec2> pts;
    for (int c = 0; c < 4; ++c) {
        // Both ends of the arc are included, so 6 segments give 7 points a corner and 28 in total.
        for (int s = 0; s <= segmentsPerCorner; ++s) {
            float a = start[c] + (kPi / 2) * static_cast<float>(s) / static_cast<float>(segmentsPerCorner);
            pts.push_back(centre + corners[c] + Vec2(std::cos(a), std::sin(a)) * r);
        }
    }
    // Neighbouring arcs can meet in the same point when the radius uses up a whole side; exact
    // repeats are dropped here.
    return CleanPath(pts, true);
}

// Triangles fan out from the first point, which covers the outline correctly only if it is convex;
// this is not checked.
void FillConvex(std::span<const Vec2> points, const Color& color, ColorMesh& mesh) {
    if (points.size() < 3) return;
    int base = static_cast<int>(mesh.positions.size());
    for (auto p : points) mesh.AddVertex(p, color);
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) mesh.AddTriangle(base, base + i, base + i + 1);
}

void RadialGlow(Vec2 centre, float radius, const Color& color, ColorMesh& mesh, int segments) {
    if (!(radius > 0) || segments < 3) return;
    // Rings at fixed fractions give a smooth quadratic falloff with few triangles.
    constexpr float kRings[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    int centreIndex = mesh.AddVertex(centre, color);
    // -1 marks the innermost ring, which joins to the centre by single triangles; later rings join
    // the previous one by two per segment. With 32 segments that makes 32 + 3 * 64 = 224
    // triangles.
    int prevRing = -1;
    for (size_t r = 1; r < std::size(kRings); ++r) {
        float f = kRings[r];
        // Half way out the alpha is a quarter of the centre's, and at the rim it is zero.
        float k = (1.0f - f) * (1.0f - f);
        int ring = static_cast<int>(mesh.positions.size());
        for (int s = 0; s < segments; ++s) {
            float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            mesh.AddVertex(centre + Vec2(std::cos(a), std::sin(a)) * (radius * f), color.WithAlpha(color.a * k));
        }
        for (int s = 0; s < segments; ++s) {
            int s1 = (s + 1) % segments;
            if (prevRing < 0) {
                mesh.AddTriangle(centreIndex, ring + s, ring + s1);
            } else {
                mesh.AddTriangle(prevRing + s, ring + s, ring + s1);
                mesh.AddTriangle(prevRing + s, ring + s1, prevRing + s1);
            }
        }
        prevRing = ring;
    }
}

}  // namespace tf
