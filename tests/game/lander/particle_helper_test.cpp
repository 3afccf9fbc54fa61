/*
 * Checks the longest delay, duration and lifetime found over several particle systems, and the
 * total time built from them, against values worked out by hand.
 */
#include "game/effects/visual/particle_helper.h"

#include <gtest/gtest.h>

#include "engine/core/gameobject.h"
#include "engine/render/components.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

TEST(ParticleHelperTest, MaximaOverSystemsAndTheirSum) {
    test::TestWorld world;
    auto* a = GameObject::Create("A")->AddComponent<ParticleSystem>();
    auto* b = GameObject::Create("B")->AddComponent<ParticleSystem>();
    a->main.startDelay = MinMaxCurve::Between(0.5f, 0.2f);  // the larger constant counts
    a->main.duration = 1;
    a->main.startLifetime = 2;
    b->main.startDelay = 0.1f;
    b->main.duration = 3;
    b->main.startLifetime = MinMaxCurve::Between(0.5f, 1.5f);
    // The null entry must be passed over, not dereferenced.
    const std::vector<ParticleSystem*> both{a, b, nullptr};
    EXPECT_FLOAT_EQ(ParticleHelper::ParticlesMaxDelay(both), 0.5f);
    EXPECT_FLOAT_EQ(ParticleHelper::ParticlesMaxDuration(both), 3);
    EXPECT_FLOAT_EQ(ParticleHelper::ParticlesMaxLifetime(both), 2);
    // Each maximum is taken on its own and then added: 0.5 from a, 3 from b and 2 from a. The
    // longest single system, b, would give only 4.6.
    EXPECT_FLOAT_EQ(ParticleHelper::ParticleMaxTime(both, ParticleHelper::ParticleTimeSettings::All()), 5.5f);
    EXPECT_FLOAT_EQ(ParticleHelper::ParticleMaxTime(both, false, false, true), 2);
    EXPECT_EQ(ParticleHelper::ParticleMaxTime(both, false, false, false), 0);
    EXPECT_EQ(ParticleHelper::ParticleMaxTime({}, true, true, true), 0);
}

}  // namespace
}  // namespace tf
