/*
 * Checks the small data types behind a level: a result's score is its number of stars, and writing
 * an unchanged value to a target or to the play data raises no event.
 */
#include "game/level/level_types.h"

#include <gtest/gtest.h>

#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"

namespace tf {
namespace {

TEST(LevelResultTest, ScoreCountsTheStars) {
    // The three low bits of 0 to 7 cover every combination of stars. Mask 5, for example, sets
    // landing and target, so the score must be 2.
    for (int mask = 0; mask < 8; ++mask) {
        LevelResult r;
        r.LandingStar = mask & 1;
        r.HealthStar = mask & 2;
        r.TargetStar = mask & 4;
        EXPECT_EQ(r.Score(), __builtin_popcount(static_cast<unsigned>(mask)));
    }
    LevelResult fresh;
    EXPECT_EQ(fresh.HealthValue, (Fraction<float>{0, 0}));
    EXPECT_TRUE(fresh.TargetValues.Empty());
}

TEST(LevelTargetTest, CompletedIsRaisedOnlyOnChange) {
    Runtime rt;
    auto* target = GameObject::Create("Target")->AddComponent<LevelTarget>();
    std::vector<bool> raised;
    target->Completed.Add([&](LevelTarget* t, bool v) {
        EXPECT_EQ(t, target);
        EXPECT_EQ(t->IsComplete(), v);  // stored before raising
        raised.push_back(v);
    });
    // A new target is already uncompleted, so this is no change. The repeated completion is silent
    // too, which leaves true and then false.
    target->SetUncompleted();
    target->SetCompleted();
    target->SetCompleted();
    target->SetUncompleted();
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
}

TEST(LevelPlayDataTest, PropertyWritesRaiseTheirEvents) {
    Runtime rt;
    auto* data = AssetDatabase::Create<LevelPlayData>();
    int startRaised = 0;
    data->StartPlatformChanged.Add([&](StartPlatform*) { ++startRaised; });
    data->SetStartPlace(nullptr);  // same as before: nothing
    EXPECT_EQ(startRaised, 0);
    auto* t = GameObject::Create("T")->AddComponent<LevelTarget>();
    data->SetTargets({t});
    EXPECT_EQ(data->Targets().size(), 1u);
    int landerRaised = 0;
    data->LanderChanged.Add([&](Lander*) { ++landerRaised; });
    // The lander starts as null, so writing null again must not raise.
    data->SetLander(nullptr);
    EXPECT_EQ(landerRaised, 0);
}

}  // namespace
}  // namespace tf
