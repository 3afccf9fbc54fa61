#include "engine/physics/shape_overlap.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tf {
namespace {

b2PolygonShape Box(float hx, float hy) {
    b2PolygonShape s;
    s.SetAsBox(hx, hy);
    return s;
}

b2PolygonShape Triangle() {
    b2PolygonShape s;
    const b2Vec2 v[3] = {{-0.5f, -0.3f}, {0.6f, -0.2f}, {0.0f, 0.7f}};
    s.Set(v, 3);
    return s;
}

b2Transform At(float x, float y, float angle) { return b2Transform(b2Vec2(x, y), b2Rot(angle)); }

Verdict VerdictOf(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb) {
    return TestPolygons(a, xa, b, xb).verdict;
}

TEST(ShapeOverlap, DecidesClearCasesAndLeavesSkinContactOpen) {
    const b2PolygonShape zone = Box(1.5f, 0.8f);
    const b2PolygonShape part = Box(0.5f, 0.31f);
    const b2Transform origin = At(0, 0, 0);
    EXPECT_EQ(VerdictOf(zone, origin, part, At(0.2f, 0.1f, 0.4f)), Verdict::Overlap);  // well inside
    EXPECT_EQ(VerdictOf(zone, origin, part, At(0, 3, 0)), Verdict::Apart);             // well above
    // Cores 5 mm apart: the rounded skins (1 cm each) still touch, the solver has to say so.
    const b2Transform skinDeep = At(0, 0.8f + 0.31f + 0.005f, 0);
    EXPECT_EQ(VerdictOf(zone, origin, part, skinDeep), Verdict::Open);
    EXPECT_TRUE(b2TestOverlap(&zone, 0, &part, 0, origin, skinDeep));
    // Corner to corner on the diagonal: no face separates by more than the skins, yet the corners
    // are further apart than the skins reach.
    const b2Transform diagonal = At(1.5f + 0.5f + 0.018f, 0.8f + 0.31f + 0.018f, 0);
    EXPECT_NE(VerdictOf(zone, origin, part, diagonal), Verdict::Overlap);
    EXPECT_FALSE(b2TestOverlap(&zone, 0, &part, 0, origin, diagonal));
    // A part half in the zone: its corners inside carry the answer, as deep as the deepest one.
    const PolygonTest half = TestPolygons(zone, origin, part, At(1.5f, 0, 0));
    EXPECT_EQ(half.verdict, Verdict::Overlap);
    EXPECT_NEAR(half.slack, 0.8f - 0.31f, 1e-4f);  // the inner corners, nearest to the top and bottom faces
}

// The planes must never disagree with Box2D's distance test, also at grazing contact; and moving b
// by less than the slack (turning included) must never change the distance test's answer.
TEST(ShapeOverlap, AgreesWithTheDistanceSolverWithinItsSlack) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    const b2PolygonShape shapes[] = {Box(1.5f, 0.8f), Box(0.5f, 0.31f), Box(0.16f, 0.04f), Triangle()};
    int decided = 0, touching = 0, moved = 0;
    for (int n = 0; n < 20000; ++n) {
        const b2PolygonShape& a = shapes[rng() % 4];
        const b2PolygonShape& b = shapes[rng() % 4];
        const b2Transform xa = At(40 * unit(rng) - 20, 40 * unit(rng) - 20, 6.3f * unit(rng));
        // Half the pairs are pushed to grazing contact: b slides along a direction until the
        // solver's distance is about zero.
        const float dir = 6.3f * unit(rng);
        const float reach = 3 * unit(rng);
        b2Transform xb = At(xa.p.x + reach * std::cos(dir), xa.p.y + reach * std::sin(dir), 6.3f * unit(rng));
        if (n % 2) {
            b2DistanceInput in;
            in.proxyA.Set(&a, 0);
            in.proxyB.Set(&b, 0);
            in.transformA = xa;
            in.transformB = xb;
            in.useRadii = true;
            b2SimplexCache cache;
            cache.count = 0;
            b2DistanceOutput out;
            b2Distance(&out, &cache, &in);
            const b2Vec2 away = xb.p - xa.p;
            const float len = away.Length();
            if (len > 0 && out.distance > 0) {
                const float jitter = 0.004f * (unit(rng) - 0.5f);
                xb.p -= (out.distance + jitter) / len * away;
            }
        }
        const bool expected = b2TestOverlap(&a, 0, &b, 0, xa, xb);
        const PolygonTest t = TestPolygons(a, xa, b, xb);
        if (t.verdict == Verdict::Open) {
            ++touching;
            continue;
        }
        ++decided;
        ASSERT_EQ(t.verdict == Verdict::Overlap, expected) << "pair " << n;
        if (t.slack <= 0) continue;
        // A turn about b's origin and a shift that together move no point of b by the slack.
        float far = 0;
        for (int j = 0; j < b.m_count; ++j) far = std::max(far, b.m_vertices[j].Length());
        const float share = unit(rng);
        const float turn = (unit(rng) < 0.5f ? -1 : 1) * 0.999f * share * t.slack / far;
        const float shift = 0.999f * (1 - share) * t.slack;
        const float way = 6.3f * unit(rng);
        const b2Transform xm = At(xb.p.x + shift * std::cos(way), xb.p.y + shift * std::sin(way), xb.q.GetAngle() + turn);
        ++moved;
        ASSERT_EQ(b2TestOverlap(&a, 0, &b, 0, xa, xm), expected) << "moved pair " << n << " slack " << t.slack;
    }
    EXPECT_GT(decided, 15000);  // the point of it: most pairs never reach the solver
    EXPECT_GT(touching, 0);     // and the grazing ones were really tried
    EXPECT_GT(moved, 10000);
}

}  // namespace
}  // namespace tf
