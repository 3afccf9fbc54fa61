/*
 * Pins down the arithmetic of flight: how far the engine and side thrusters are boosted, and how
 * speed and spin are measured. The LanderFlight functions get their parameters and motion as
 * arguments, so those tests need no world. The Speedometer tests either pass positions and angles
 * to Measure directly or move a transform and let the world's steps do the measuring.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "game/lander/lander_parameters.h"
#include "game/lander/speedometer.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

TEST(LanderFlightTest, EngineBoostWithTheDefaultCurves) {
    LanderParameters p;  // default curves and multipliers, divider 10
    // The boost is 1 plus a part that grows with falling speed and with how upright the craft is.
    // Falling at 10 with a divider of 10 adds 1 when upright, for 2. Tilted by 60 degrees
    // (1.0471976 radians) the cosine of 0.5 leaves 1.5, and on its side nothing is added.
    struct Case {
        const char* name;
        Vec2 velocity;
        Vec2 up;
        float boost;
    } cases[] = {
        {"at rest", {0, 0}, {0, 1}, 1},
        {"sideways", {7, 0}, {0, 1}, 1},
        {"rising", {0, 5}, {0, 1}, 1},
        {"falling 5 upright", {0, -5}, {0, 1}, 1.5f},
        {"falling 10 upright", {0, -10}, {0, 1}, 2},
        {"falling 30 upright: the curve holds its end", {0, -30}, {0, 1}, 2},
        {"falling 10 on its side", {0, -10}, {1, 0}, 1},
        {"falling 10 tilted 60 degrees", {0, -10}, {std::sin(1.0471976f), std::cos(1.0471976f)}, 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LanderFlight::EngineBoost(p, c.velocity, c.up), c.boost, 1e-5f) << c.name;
}

TEST(LanderFlightTest, ThrusterIsBoostedOnlyAgainstTheSpin) {
    LanderParameters p;
    p._thrusterTorque = 3;
    // Positive spin is counter-clockwise and the left thruster's torque is negative, so left
    // opposes positive spin and right opposes negative spin. At spin 0.5 the left one gives -3 ×
    // 1.5 = -4.5.
    struct Case {
        bool left;
        float spin;
        float torque;
    } cases[] = {
        {true, 0, -3},        // no spin, no boost
        {false, 0, 3},
        {true, 90, -6},       // against a counter-clockwise spin: 1 + curve(90) = 2
        {true, 0.5f, -4.5f},  // 1 + curve(0.5)
        {true, -90, -3},      // with the spin: plain
        {false, -90, 6},
        {false, 90, 3},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(LanderFlight::ThrusterTorque(p, c.left, c.spin), c.torque)
            << (c.left ? "left" : "right") << " at spin " << c.spin;
    // 90 / 180 gives the 0.5 fed to the curve. The spin passed is negative, yet the boost is 2:
    // without a side to compare with, only its size counts.
    p._rotationSpeedDivider = 180;
    p._thrusterTorqueBoostMultiplier = 2;
    EXPECT_FLOAT_EQ(LanderFlight::ThrusterBoost(p, -90), 2);  // 1 + 2 × curve(0.5)
}

TEST(LanderFlightTest, SideThrusterPushIsUpForcePlusSideForce) {
    LanderParameters p;
    p._thrusterUpForse = 4;
    p._thrusterSideForce = 1.5f;
    EXPECT_FLOAT_EQ(p.ThrusterForce(), 5.5f);
}

TEST(SpeedometerTest, ShortestAngleDeltaReadsTheSeamTheShortWay) {
    // From 359 to 1 the plain difference is -358, and adding a full turn gives 2. An exact half
    // turn could go either way and is read as -180, so results lie from -180 up to but not
    // including 180.
    struct Case {
        float from, to, delta;
    } cases[] = {{359, 1, 2}, {1, 359, -2}, {10, 40, 30}, {40, 10, -30}, {0, 0, 0}, {350, 170, 180 - 360}, {0, 180, -180}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ShortestAngleDelta(c.from, c.to), c.delta) << c.from << " → " << c.to;
}

TEST(SpeedometerTest, ASteadySpinReadsTheSameAcrossTheSeam) {
    test::TestWorld world;
    auto* s = GameObject::Create("Craft")->AddComponent<Speedometer>();
    const float dt = 0.02f;
    // Counter-clockwise at 100 degrees per second through 0/360, and clockwise back.
    float angle = 350;
    // The first reading is the base for the next. Each later step turns 2 degrees in 0.02 s, or
    // 100 degrees per second. The fifth one goes from 358 to 0, where a plain subtraction would
    // read -17900.
    s->Measure({0, 0}, angle, dt);
    for (int i = 0; i < 10; ++i) {
        angle += 2;
        s->Measure({0.1f * static_cast<float>(i), 0}, NormalizeAngle360(angle), dt);
        EXPECT_NEAR(s->RotationSpeed, 100, 1e-2f) << "at " << angle;
    }
    for (int i = 0; i < 10; ++i) {
        angle -= 2;
        s->Measure({0, 0}, NormalizeAngle360(angle), dt);
        EXPECT_NEAR(s->RotationSpeed, -100, 1e-2f) << "at " << angle;
    }
}

TEST(SpeedometerTest, MeasuresTheTransformEveryPhysicsStep) {
    test::TestWorld world;
    GameObject* go = GameObject::Create("Craft");
    go->transform()->SetEulerAngles({0, 0, 30});
    auto* s = go->AddComponent<Speedometer>();
    // Measuring from an assumed angle of 0 would report 30 / 0.02 = 1500 degrees per second here.
    world.Frame();  // one 0.02 s step at rest: no false spin from the starting angle
    EXPECT_NEAR(s->RotationSpeed, 0, 1e-3f);
    // One step of 0.02 s turns 0.2 into a speed of 10, -0.1 into -5, and the one degree from 30 to
    // 29 into a spin of -50.
    go->transform()->SetPosition({0.2f, -0.1f, 0});
    go->transform()->SetEulerAngles({0, 0, 29});
    world.Frame();
    EXPECT_NEAR(s->Velocity.x, 10, 1e-3f);
    EXPECT_NEAR(s->Velocity.y, -5, 1e-3f);
    EXPECT_NEAR(s->RotationSpeed, -50, 1e-2f);
}

}  // namespace
}  // namespace tf
