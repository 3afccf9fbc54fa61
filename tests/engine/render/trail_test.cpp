/*
 * Steps the trail simulation by hand and samples curves and gradients at fixed points, comparing
 * them with numbers worked out in advance. Advance takes a time step and a head position, so the
 * tests choose both ageing and movement. Widths, colours and min/max values are then read
 * directly, with no drawing.
 */
#include <gtest/gtest.h>

#include "engine/render/curves.h"
#include "engine/render/trail.h"

namespace tf {
namespace {

TEST(TrailSimulation, PointsFallOffAfterTheTrailTime) {
    TrailSimulation t;
    t.time = 1;
    t.minVertexDistance = 0.5f;
    // Each step is twice minVertexDistance, so distance holds no point back, and the run lasts
    // about two trail times, so early points must expire.
    for (int i = 0; i <= 20; ++i) t.Advance(0.1f, {static_cast<float>(i), 0, 0});  // 1 unit per 0.1 s
    // Only points younger than one second remain.
    ASSERT_FALSE(t.Points().empty());
    for (const auto& p : t.Points()) EXPECT_LT(p.age, 1.0f);
    EXPECT_EQ(t.Points().size(), 10u);
    // Small moves add no point.
    size_t n = t.Points().size();
    // A zero time step ages nothing, so only a new point could change the count.
    t.Advance(0.0f, {20.2f, 0, 0});
    EXPECT_EQ(t.Points().size(), n);
    // No longer emitting: the trail detaches and empties after its time.
    t.emitting = false;
    t.Advance(1.0f, {30, 0, 0});
    EXPECT_TRUE(t.Points().empty());
    EXPECT_FALSE(t.HasHead());
}

TEST(TrailSimulation, WidthAndColourFollowAge) {
    TrailSimulation t;
    t.time = 2;
    t.widthCurve = AnimationCurve::Linear(0, 1, 1, 0);
    t.widthMultiplier = 0.5f;
    t.colorGradient = TwoColorGradient(Color{1, 0, 0, 1}, Color{0, 0, 1, 0});
    // Age is taken as a share of time: age 1 of 2 gives curve value 0.5, times multiplier 0.5 is
    // 0.25.
    EXPECT_FLOAT_EQ(t.WidthAt(0), 0.5f);
    EXPECT_FLOAT_EQ(t.WidthAt(1), 0.25f);
    EXPECT_FLOAT_EQ(t.ColorAt(1).a, 0.5f);
    EXPECT_FLOAT_EQ(t.ColorAt(5).b, 1.0f);
}

TEST(Curves, MinMaxValuesPickConstantsCurvesAndColours) {
    MinMaxCurve two = MinMaxCurve::Between(2, 4);
    EXPECT_FLOAT_EQ(two.Evaluate(0, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(two.MaxValue(), 4);
    MinMaxCurve curve = MinMaxCurve::FromCurve(AnimationCurve::Linear(0, 0, 1, 10), 2);
    EXPECT_NEAR(curve.Evaluate(0.5f), 10, 1e-4);
    EXPECT_FLOAT_EQ(curve.MaxValue(), 20);
    MinMaxCurve curves = MinMaxCurve::BetweenCurves(AnimationCurve::Linear(0, 0, 1, 0), AnimationCurve::Linear(0, 2, 1, 2));
    EXPECT_NEAR(curves.Evaluate(0.3f, 0.75f), 1.5f, 1e-5);
    MinMaxGradient colours(Color{1, 0, 0, 1}, Color{0, 0, 1, 0});
    Color mid = colours.Evaluate(0, 0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    MinMaxGradient grads(TwoColorGradient(Color{1, 1, 1, 1}, Color{1, 1, 1, 0}), Gradient::Solid(Color{0, 0, 0, 1}));
    EXPECT_NEAR(grads.Evaluate(0.5f, 0).a, 0.5f, 1e-5);
    EXPECT_NEAR(grads.Evaluate(0.5f, 1).r, 0.0f, 1e-5);
}

}  // namespace
}  // namespace tf
