/*
 * Checks how a Trail adds and drops points and how width and colour follow their age, then the
 * curves and gradients behind them. Time passes only through the step given to Update, so the
 * expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/render/curves.h"
#include "engine/render/trail.h"

namespace tf {
namespace {

TEST(Trail, PointsFallOffAfterTheTrailTime) {
    Trail t;
    t.time = 1;
    t.minVertexDistance = 0.5f;
    for (int i = 0; i <= 20; ++i) t.Update(0.1f, {static_cast<float>(i), 0, 0});  // 1 unit per 0.1 s
    // Only points younger than one second remain.
    ASSERT_FALSE(t.Points().empty());
    for (const auto& p : t.Points()) EXPECT_LT(p.age, 1.0f);
    // The point at x = 20 has age 0, the one at 19 has 0.1, and so on to x = 11 with 0.9; x = 10
    // has reached one second and is gone.
    EXPECT_EQ(t.Points().size(), 10u);
    // Small moves add no point.
    size_t n = t.Points().size();
    t.Update(0.0f, {20.2f, 0, 0});
    EXPECT_EQ(t.Points().size(), n);
    // No longer emitting: the trail detaches and empties after its time.
    t.emitting = false;
    t.Update(1.0f, {30, 0, 0});
    EXPECT_TRUE(t.Points().empty());
    EXPECT_FALSE(t.HasHead());
}

TEST(Trail, WidthAndColourFollowAge) {
    Trail t;
    t.time = 2;
    t.widthCurve = RenderCurve::Linear(0, 1, 1, 0);
    t.widthMultiplier = 0.5f;
    t.colorGradient = RenderGradient::TwoColors(Color{1, 0, 0, 1}, Color{0, 0, 1, 0});
    EXPECT_FLOAT_EQ(t.WidthAt(0), 0.5f);
    // Age 1 of 2 is halfway: 0.5 on the curve times the multiplier 0.5.
    EXPECT_FLOAT_EQ(t.WidthAt(1), 0.25f);
    EXPECT_FLOAT_EQ(t.ColorAt(1).a, 0.5f);
    // Ages beyond the trail time take the end colour.
    EXPECT_FLOAT_EQ(t.ColorAt(5).b, 1.0f);
}

TEST(Curves, EvaluateBetweenAndBeyondKeys) {
    RenderCurve c({{1, 10}, {0, 0}, {2, 0}});  // unsorted on purpose
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 5);
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 5);
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(3), 0);
    EXPECT_FLOAT_EQ(RenderCurve().Evaluate(0.3f), 0);
    MinMaxCurve two = MinMaxCurve::Between(2, 4);
    // The second argument picks the place between the bounds: 2 + 0.25 * 2.
    EXPECT_FLOAT_EQ(two.Evaluate(0, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(two.MaxValue(), 4);
    MinMaxCurve curve = MinMaxCurve::FromCurve(c, 2);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 20);
    EXPECT_FLOAT_EQ(curve.MaxValue(), 20);
    RenderGradient g({{Color{1, 0, 0}, 0}, {Color{0, 1, 0}, 1}}, {{1, 0}, {0, 1}});
    Color mid = g.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
}

}  // namespace
}  // namespace tf
