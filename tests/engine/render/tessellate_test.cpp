/*
 * Checks the geometry helpers by area: triangles made from a polygon, a stroke or a rounded
 * outline must cover what plain arithmetic says they should. TrianglesArea adds up a mesh's
 * triangles, and SignedArea gives the reference for outlines, positive when the points run
 * counter-clockwise. Polygons that cannot be filled must be refused with no indices left behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/tessellate.h"

namespace tf {
namespace {

// Each triangle counts as positive whatever its winding, so overlapping triangles raise the sum
// above the polygon's area and are caught. Indices are read in threes.
float TrianglesArea(const std::vector<Vec2>& pts, const std::vector<int>& idx) {
    float a = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vec2 p = pts[static_cast<size_t>(idx[i])], q = pts[static_cast<size_t>(idx[i + 1])],
             r = pts[static_cast<size_t>(idx[i + 2])];
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
    }
    return a;
}

// An outline and whether it can be triangulated; name also labels the test.
struct PolygonCase {
    const char* name;
    std::vector<Vec2> points;
    bool ok;
};

class TriangulateTest : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(TriangulateTest, CoversTheAreaOrRefuses) {
    const auto& c = GetParam();
    std::vector<int> idx;
    ASSERT_EQ(TriangulatePolygon(c.points, idx), c.ok) << c.name;
    if (!c.ok) {
        EXPECT_TRUE(idx.empty());
        return;
    }
    // A clockwise outline has a negative signed area, hence the absolute value.
    EXPECT_NEAR(TrianglesArea(c.points, idx), std::fabs(SignedArea(c.points)), 1e-4f) << c.name;
    for (int i : idx) EXPECT_LT(static_cast<size_t>(i), c.points.size());
}

// Both windings, concave outlines, repeated points and a vertex on a straight side must all work.
// Refused are too few points, an outline with no area, one that crosses itself and one with a NaN
// coordinate.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TriangulateTest,
    ::testing::Values(PolygonCase{"square_ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
                      PolygonCase{"square_cw", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
                      PolygonCase{"concave_L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, true},
                      PolygonCase{"arrow", {{0, 0}, {2, 1}, {0, 2}, {1, 1}}, true},
                      PolygonCase{"repeated_points", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true},
                      PolygonCase{"collinear_vertex", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, true},
                      PolygonCase{"two_points", {{0, 0}, {1, 0}}, false},
                      PolygonCase{"flat", {{0, 0}, {1, 0}, {2, 0}}, false},
                      PolygonCase{"bowtie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
                      PolygonCase{"nan", {{0, 0}, {1, NAN}, {1, 1}}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Tessellate, StrokeHasTheWidthAlongStraightSegments) {
    ColorMesh m;
    std::vector<Vec2> line = {{0, 0}, {4, 0}};
    StrokePolyline(line, false, 0.5f, Color::White(), m);
    // Two triangles make a single quad, so an open line ends flat, with no caps to add area.
    ASSERT_EQ(m.TriangleCount(), 2u);
    EXPECT_NEAR(TrianglesArea(m.positions, m.indices), 4.0f * 0.5f, 1e-4f);

    // A closed square outline of width w covers outer² - inner² exactly (mitred corners).
    ColorMesh sq;
    std::vector<Vec2> box = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    StrokePolyline(box, true, 0.2f, Color::White(), sq);
    // Half the width lies on each side of the line: the side of 2 becomes 2.2 outside and 1.8
    // inside, and 4.84 - 3.24 = 1.6.
    EXPECT_NEAR(TrianglesArea(sq.positions, sq.indices), 2.2f * 2.2f - 1.8f * 1.8f, 1e-3f);
}

TEST(Tessellate, GlowFadesFromTheLineOutwards) {
    ColorMesh m;
    std::vector<Vec2> line = {{0, 0}, {1, 0}};
    GlowPolyline(line, false, 0.3f, Color{1, 0, 0, 1}, m);
    ASSERT_FALSE(m.positions.empty());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        // The line lies on the x axis, so y alone tells its vertices from the faded outer ones.
        bool onLine = std::fabs(m.positions[i].y) < 1e-6f;
        EXPECT_FLOAT_EQ(m.colors[i].a, onLine ? 1.0f : 0.0f);
    }
}

TEST(Tessellate, RoundedRectAndCircleApproachTheirArea) {
    auto rr = RoundedRectPoints({0, 0}, {4, 2}, 0.5f, 16);
    // Four square corners of side 0.5 become quarter circles, which together lose (4 - π) × 0.25,
    // about 0.21 of the 8.
    float expected = 4 * 2 - (4 - kPi) * 0.25f;
    EXPECT_NEAR(SignedArea(rr), expected, 0.01f);
    auto sharp = RoundedRectPoints({0, 0}, {4, 2}, 0, 4);
    // With no radius each corner is one point, whatever number of segments is asked for.
    EXPECT_EQ(sharp.size(), 4u);
    auto circle = CirclePoints({1, 1}, 2, 64);
    // The polygon lies inside the circle, so its area falls a little short: with 64 points about
    // 12.55 against 12.57.
    EXPECT_NEAR(SignedArea(circle), kPi * 4, 0.05f);
}

}  // namespace
}  // namespace tf
