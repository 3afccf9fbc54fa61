/*
 * Steps particle systems by hand, with no window or scene, and checks how many particles live,
 * where they are and how they look. A test sets the modules of a ParticleSimulation, then either
 * calls Play and steps it with Simulate or places particles at once with Emit, and reads them back
 * through Particles. Quiet gives a system that emits nothing by itself, so a count comes only from
 * the rate, burst or Emit the test adds. Random draws come from a seed given at construction,
 * which makes runs repeatable and lets two systems be compared particle by particle.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/particles.h"

namespace tf {
namespace {

// A system that only emits what a test asks for: no rate, long life, fixed step.
ParticleSimulation Quiet(float lifetime = 100) {
    ParticleSimulation ps(7);
    ps.main.startLifetime = lifetime;
    ps.main.duration = 10;
    // High enough that the cap does not cut the counts the tests expect; the cap's own test lowers
    // it.
    ps.main.maxParticles = 100000;
    ps.emission.rateOverTime = 0.0f;
    return ps;
}

// Runs whole steps of dt, so the time covered is the nearest multiple of dt to seconds.
void Advance(ParticleSimulation& ps, float seconds, float dt = 0.02f) {
    // Rounded, not truncated: a float quotient can land just under a whole number, and truncation
    // would then lose a step.
    int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) ps.Simulate(dt);
}

TEST(Particles, RateEmitsRateTimesTime) {
    struct Case {
        float rate, multiplier, seconds, dt;
        int expected;
    };
    // The fraction of a particle left by a step has to carry over. At 50/s × 0.5 and 1/60 s a step
    // owes about 0.42 of a particle, yet 120 steps must give 50; at 3/s and 0.5 s each step owes
    // 1.5 and two give 3.
    const Case cases[] = {
        {10, 1, 1, 0.02f, 10}, {10, 1, 2.5f, 0.1f, 25}, {50, 0.5f, 2, 1.0f / 60, 50}, {3, 1, 1, 0.5f, 3}, {0, 1, 2, 0.02f, 0},
    };
    for (const auto& c : cases) {
        ParticleSimulation ps = Quiet();
        ps.emission.rateOverTime = c.rate;
        ps.emission.rateOverTimeMultiplier = c.multiplier;
        ps.Play();
        Advance(ps, c.seconds, c.dt);
        EXPECT_EQ(ps.ParticleCount(), c.expected) << c.rate << "/s for " << c.seconds << " s";
    }
}

TEST(Particles, BurstsFireAtTheirTimesAndCycles) {
    struct Case {
        ParticleBurst burst;
        float seconds;
        int expected;
    };
    // A burst holds its time, count, cycles, interval and probability. Five particles in three
    // cycles 0.25 s apart have fired at 0 and 0.25 by 0.3 s, which gives 10, and stop at 15. The
    // endless one fires at 0, 1, 2 and 3 s by 3.5 s, which gives 20. All runs are shorter than the
    // 10 s duration, so no loop restarts a burst.
    const Case cases[] = {
        {{0, 20.0f, 1, 0.1f, 1}, 0.02f, 20},
        {{0.5f, 20.0f, 1, 0.1f, 1}, 0.4f, 0},
        {{0.5f, 20.0f, 1, 0.1f, 1}, 0.6f, 20},
        {{0, 5.0f, 3, 0.25f, 1}, 0.3f, 10},
        {{0, 5.0f, 3, 0.25f, 1}, 2, 15},
        {{0, 5.0f, 0, 1.0f, 1}, 3.5f, 20},  // endless cycles
        {{0, 5.0f, 1, 1.0f, 0}, 1, 0},      // never by probability
    };
    for (const auto& c : cases) {
        ParticleSimulation ps = Quiet();
        ps.emission.bursts = {c.burst};
        ps.Play();
        Advance(ps, c.seconds);
        EXPECT_EQ(ps.ParticleCount(), c.expected) << "burst at " << c.burst.time << " after " << c.seconds;
    }
}

TEST(Particles, LoopingRepeatsBurstsEachCycleAndOneShotsEnd) {
    ParticleSimulation loop = Quiet();
    loop.main.duration = 1;
    loop.emission.bursts = {{0, 4.0f, 1, 0.1f, 1}};
    loop.Play();
    Advance(loop, 3.5f);
    // The one-second cycle starts at 0, 1, 2 and 3 s, and each start fires 4. With a lifetime of
    // 100 s none has died, so 16 remain.
    EXPECT_EQ(loop.ParticleCount(), 16);

    ParticleSimulation once = Quiet(0.5f);
    once.main.duration = 1;
    once.main.loop = false;
    once.emission.bursts = {{0, 4.0f, 1, 0.1f, 1}};
    once.Play();
    Advance(once, 0.2f);
    EXPECT_TRUE(once.IsPlaying());
    // Now 1.2 s in: past the 1 s duration, and well past the 0.5 s lives of the particles born at
    // the start.
    Advance(once, 1.0f);
    EXPECT_EQ(once.ParticleCount(), 0);
    EXPECT_FALSE(once.IsEmitting());
    EXPECT_FALSE(once.IsAlive()) << "a finished one-shot system with no particles is dead";
}

TEST(Particles, ParticlesDieAtTheirLifetime) {
    ParticleSimulation ps = Quiet(1.0f);
    ps.emission.bursts = {{0, 10.0f, 1, 0.1f, 1}};
    ps.Play();
    // The burst at time 0 fires within this first step, and its particles age by the whole of it.
    ps.Simulate(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 10);
    ps.Simulate(0.45f);  // age 0.95
    EXPECT_EQ(ps.ParticleCount(), 10);
    ps.Simulate(0.1f);  // age 1.05
    EXPECT_EQ(ps.ParticleCount(), 0);

    // A steady stream settles at rate × lifetime.
    ParticleSimulation stream = Quiet(0.5f);
    stream.emission.rateOverTime = 40.0f;
    stream.Play();
    Advance(stream, 3);
    // 40/s × 0.5 s is 20; the slack of one allows for a birth or death falling on a step's edge.
    EXPECT_NEAR(stream.ParticleCount(), 20, 1);
}

TEST(Particles, StopKeepsLiveParticlesUntilTheyDie) {
    ParticleSimulation ps = Quiet(1.0f);
    ps.emission.rateOverTime = 20.0f;
    ps.Play();
    Advance(ps, 0.5f);
    int live = ps.ParticleCount();
    ASSERT_GT(live, 0);
    ps.Stop();
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsAlive());
    ps.Simulate(0.02f);
    // At most, not equal: stopping forbids births but leaves deaths free to happen.
    EXPECT_LE(ps.ParticleCount(), live) << "no new particles after stop";
    EXPECT_GT(ps.ParticleCount(), 0);
    // The last birth was no later than 0.5 s, so by now even the youngest is older than its 1 s
    // life.
    Advance(ps, 1.0f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());

    ParticleSimulation cleared = Quiet();
    cleared.emission.rateOverTime = 20.0f;
    cleared.Play();
    Advance(cleared, 0.5f);
    // With true the live particles go at once; at a 100 s lifetime they could not have died of
    // age.
    cleared.Stop(true);
    EXPECT_EQ(cleared.ParticleCount(), 0);
}

TEST(Particles, DisabledEmissionEmitsNothingButKeepsPlaying) {
    ParticleSimulation ps = Quiet();
    ps.emission.rateOverTime = 20.0f;
    ps.Play();
    Advance(ps, 0.5f);
    ps.emission.enabled = false;
    int n = ps.ParticleCount();
    Advance(ps, 0.5f);
    // Nothing dies within this run either, so the count must stand still exactly.
    EXPECT_EQ(ps.ParticleCount(), n);
    EXPECT_TRUE(ps.IsPlaying());
}

TEST(Particles, StartDelayHoldsEmissionBack) {
    ParticleSimulation ps = Quiet();
    ps.main.startDelay = 1.0f;
    ps.emission.rateOverTime = 10.0f;
    ps.Play();
    Advance(ps, 1.0f);
    // The rate must not build up a debt during the delay: the next second gives 10, not 20.
    EXPECT_EQ(ps.ParticleCount(), 0);
    Advance(ps, 1.0f);
    EXPECT_EQ(ps.ParticleCount(), 10);
}

TEST(Particles, SeededSystemsRepeatExactly) {
    // Speed, size, colour and the circle shape are all random here, so equal seeds are tested on
    // several kinds of draw at once.
    auto make = [](uint32_t seed) {
        ParticleSimulation ps(seed);
        ps.main.startSpeed = MinMaxCurve::Between(1, 5);
        ps.main.startSize = MinMaxCurve::Between(0.1f, 0.4f);
        ps.main.startColor = MinMaxGradient(Color{1, 0, 0, 1}, Color{0, 0, 1, 1});
        ps.emission.rateOverTime = 30.0f;
        ps.shape.shapeType = ParticleSimulation::ShapeType::Circle;
        ps.Play();
        return ps;
    };
    ParticleSimulation a = make(42), b = make(42), c = make(43);
    for (int i = 0; i < 60; ++i) {
        a.Simulate(1.0f / 60);
        b.Simulate(1.0f / 60);
        c.Simulate(1.0f / 60);
    }
    ASSERT_EQ(a.ParticleCount(), b.ParticleCount());
    ASSERT_GT(a.ParticleCount(), 0);
    bool differs = false;
    for (size_t i = 0; i < a.Particles().size(); ++i) {
        EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position);
        EXPECT_EQ(a.Particles()[i].startColor, b.Particles()[i].startColor);
        EXPECT_EQ(a.Particles()[i].startSize, b.Particles()[i].startSize);
        // Another seed may leave a different number alive, hence the bound check before reading c.
        // One differing position is enough.
        if (i < c.Particles().size() && c.Particles()[i].position != a.Particles()[i].position) differs = true;
    }
    EXPECT_TRUE(differs) << "another seed gives other particles";
    // Stopping and playing again starts over from the seed.
    std::vector<Vec3> first;
    for (const auto& p : a.Particles()) first.push_back(p.position);
    // Clearing matters: particles left over from the first run would mix with the new ones and
    // break the match by index.
    a.Stop(true);
    a.Play();
    for (int i = 0; i < 60; ++i) a.Simulate(1.0f / 60);
    ASSERT_EQ(a.Particles().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(a.Particles()[i].position, first[i]);
}

TEST(Particles, StartValuesStayWithinTheirRanges) {
    ParticleSimulation ps = Quiet();
    ps.main.startSize = MinMaxCurve::Between(0.2f, 0.5f);
    ps.main.startSizeMultiplier = 2;
    const Color lo{1, 0, 0, 1}, hi{0, 0, 1, 0.5f};
    ps.main.startColor = MinMaxGradient(lo, hi);
    ps.emission.bursts = {{0, 200.0f, 1, 0.1f, 1}};
    ps.Play();
    ps.Simulate(0.01f);
    ASSERT_EQ(ps.ParticleCount(), 200);
    for (const auto& p : ps.Particles()) {
        // The multiplier scales both ends of the range: 0.2 × 2 = 0.4 and 0.5 × 2 = 1.0.
        EXPECT_GE(p.startSize, 0.4f);
        EXPECT_LE(p.startSize, 1.0f);
        // A two-colour start is a blend of exactly those two colours.
        EXPECT_NEAR(p.startColor.r + p.startColor.b, 1.0f, 1e-5f);
        // Alpha must use the same blend amount as the colour. Blue 0.4 means 40% of the way to hi,
        // so red is 0.6 and alpha 1 - 0.5 × 0.4 = 0.8.
        EXPECT_NEAR(p.startColor.a, 1.0f - 0.5f * p.startColor.b, 1e-5f);
    }
}

TEST(Particles, ShapesEmitWhereAndWhereToTheySay) {
    ParticleSimulation cone = Quiet();
    cone.shape.shapeType = ParticleSimulation::ShapeType::Cone;
    cone.shape.angle = 20;
    cone.shape.radius = 0;
    cone.main.startSpeed = 1.0f;
    // Emit works without Play, and no step follows, so the positions and velocities read here are
    // the ones given at birth.
    cone.Emit(100);
    for (const auto& p : cone.Particles()) {
        // Measured from +Y, the cone's axis. The absolute x makes a lean to the left count the
        // same as one to the right.
        float angle = std::atan2(std::fabs(p.velocity.x), p.velocity.y) * kRad2Deg;
        EXPECT_LE(angle, 20.0f + 1e-3f);
        EXPECT_NEAR(glm::length(p.velocity), 1.0f, 1e-5f);
    }
    ParticleSimulation circle = Quiet();
    circle.shape.shapeType = ParticleSimulation::ShapeType::Circle;
    circle.shape.radius = 2;
    // Zero thickness leaves only the rim, so each particle starts exactly 2 from the centre.
    circle.shape.radiusThickness = 0;
    circle.Emit(50);
    for (const auto& p : circle.Particles()) EXPECT_NEAR(glm::length(p.position), 2.0f, 1e-4f);
    ParticleSimulation edge = Quiet();
    edge.shape.shapeType = ParticleSimulation::ShapeType::Edge;
    edge.shape.radius = 3;
    edge.Emit(50);
    // The edge runs along x from -3 to 3, and its particles leave at right angles to it.
    for (const auto& p : edge.Particles()) {
        EXPECT_LE(std::fabs(p.position.x), 3.0f);
        EXPECT_FLOAT_EQ(p.position.y, 0.0f);
        EXPECT_FLOAT_EQ(p.velocity.x, 0.0f);
    }
}

TEST(Particles, WorldSpaceParticlesStayBehindAMovingEmitterLocalOnesFollow) {
    for (auto space : {SimulationSpace::World, SimulationSpace::Local}) {
        ParticleSimulation ps = Quiet();
        ps.main.simulationSpace = space;
        ps.main.startSpeed = 0.0f;
        ps.shape.enabled = false;
        // Born with the emitter at x = 5; the emitter then stands at 8 for the step. With no speed
        // and no shape, the emitter's move alone decides where the particle ends up.
        ps.Emit(1, EmitterPose{{5, 0, 0}});
        ps.Simulate(0.1f, EmitterPose{{8, 0, 0}});
        Vec3 w = ps.WorldPosition(ps.Particles()[0]);
        EXPECT_NEAR(w.x, space == SimulationSpace::World ? 5.0f : 8.0f, 1e-5f);
    }
}

TEST(Particles, VelocityOverLifetimeUsesMultipliersAndSpeedModifier) {
    ParticleSimulation ps = Quiet();
    ps.shape.enabled = false;
    ps.main.startSpeed = 2.0f;  // along +Y
    ps.velocityOverLifetime.enabled = true;
    ps.velocityOverLifetime.x = 1.0f;
    ps.velocityOverLifetime.xMultiplier = 3;
    ps.velocityOverLifetime.speedModifier = 0.5f;
    ps.velocityOverLifetime.speedModifierMultiplier = 2;
    ps.Emit(1);
    // Velocity x is 1 × 3 = 3 and y is the start speed 2. The speed modifier is 0.5 × 2 = 1, so
    // one second moves the particle by (3, 2).
    ps.Simulate(1.0f);
    const Particle& p = ps.Particles()[0];
    EXPECT_NEAR(p.position.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 2.0f, 1e-4f);
    ps.velocityOverLifetime.speedModifierMultiplier = 4;
    // The modules are read anew at each step, so a live particle feels the change: the modifier is
    // now 0.5 × 4 = 2, and x gains 3 × 2 = 6.
    ps.Simulate(1.0f);
    EXPECT_NEAR(ps.Particles()[0].position.x, 3.0f + 6.0f, 1e-4f);
}

TEST(Particles, ColourAndSizeFollowTheParticleAge) {
    ParticleSimulation ps = Quiet(2.0f);
    ps.shape.enabled = false;
    ps.main.startColor = Color{1, 1, 1, 1};
    ps.main.startSize = 2.0f;
    ps.colorOverLifetime.enabled = true;
    // Key times run over the particle's life from 0 to 1, not over seconds.
    ps.colorOverLifetime.color = MinMaxGradient(Gradient({{Color{1, 1, 1}, 0}}, {{1, 0}, {0, 1}}));
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.size = MinMaxCurve::FromCurve(AnimationCurve::Linear(0, 1, 1, 0));
    ps.Emit(1);
    // Age 0.5 of a 2 s life is a quarter of the way, so alpha falls to 0.75 and size to 2 × 0.75 =
    // 1.5.
    ps.Simulate(0.5f);
    EXPECT_NEAR(ps.Particles()[0].color.a, 0.75f, 1e-4f);
    EXPECT_NEAR(ps.Particles()[0].size, 1.5f, 1e-4f);
}

// A system whose particles change with age only in place (no over-lifetime module) is stepped
// apart from the others; it must end where the full step takes it: the same system with a
// velocity module that adds nothing goes the full way. Both spaces, with and without gravity, the
// emitter moving and turning, particles born and dying all along.
TEST(Particles, AgeFreeSystemsStepAsTheFullStepDoes) {
    struct Case {
        SimulationSpace space;
        float gravity;
    };
    const Case cases[] = {{SimulationSpace::World, 0}, {SimulationSpace::World, 1.5f},
                          {SimulationSpace::Local, 0}, {SimulationSpace::Local, -0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.space == SimulationSpace::World ? "world" : "local") << " gravity "
                                        << c.gravity);
        // Both copies take the same seed and settings, so the particle at index k is the same one
        // in each, and a difference can come only from the way it was stepped.
        auto make = [&](bool full) {
            ParticleSimulation ps(11);
            ps.main.simulationSpace = c.space;
            ps.main.gravityModifier = c.gravity;
            ps.main.startLifetime = MinMaxCurve::Between(0.2f, 0.6f);
            ps.main.startSpeed = MinMaxCurve::Between(1, 3);
            ps.emission.rateOverTime = 40.0f;
            if (full) {
                ps.velocityOverLifetime.enabled = true;
                ps.velocityOverLifetime.space = c.space;
            }
            ps.Play();
            return ps;
        };
        ParticleSimulation lean = make(false), full = make(true);
        size_t most = 0;
        for (int i = 0; i < 90; ++i) {
            const float t = static_cast<float>(i) * 0.02f;
            // Position and turn both change at every step, so a particle born in any step sees a
            // pose of its own.
            const EmitterPose pose{{3 * t, 1 - t, 0}, glm::angleAxis(2 * t, Vec3(0, 0, 1))};
            lean.Simulate(0.02f, pose);
            full.Simulate(0.02f, pose);
            // Fatal, because the loop below indexes both lists with one counter.
            ASSERT_EQ(lean.ParticleCount(), full.ParticleCount()) << "step " << i;
            most = std::max(most, lean.Particles().size());
            for (size_t k = 0; k < lean.Particles().size(); ++k) {
                const Particle &a = lean.Particles()[k], &b = full.Particles()[k];
                // Compared exactly, without tolerance: the shorter path must give the very same
                // floats, not merely close ones.
                ASSERT_EQ(a.position, b.position) << "step " << i << " particle " << k;
                ASSERT_EQ(a.velocity, b.velocity);
                ASSERT_EQ(a.currentVelocity, b.currentVelocity);
                ASSERT_EQ(a.age, b.age);
                ASSERT_EQ(a.color, b.color);
                ASSERT_EQ(a.size, b.size);
            }
        }
        // Guards against a run that compares almost nothing. In 1.8 s at 40/s about 72 are born,
        // so fewer than 40 at the end shows that deaths were covered too.
        EXPECT_GT(most, 10u);
        EXPECT_LT(lean.ParticleCount(), 40) << "particles die along the way";
    }
}

TEST(Particles, MaxParticlesCapsTheCount) {
    ParticleSimulation ps = Quiet();
    ps.main.maxParticles = 25;
    ps.emission.bursts = {{0, 100.0f, 1, 0.1f, 1}};
    ps.Play();
    // The burst of 100 is cut at the cap within the step, not trimmed later.
    ps.Simulate(0.02f);
    EXPECT_EQ(ps.ParticleCount(), 25);
}

}  // namespace
}  // namespace tf
