/*
 * Puts the real craft into and beside a burning area and checks the hull damage, putting the fire
 * out with foam, and the fire's recovery once the craft is wrecked. SetUp loads the assets and
 * places both objects; the tests then teleport the craft, step frames and compare health, fire
 * strength and foam. The foam level sits in a loaded asset that the tests set and the extinguisher
 * draws from, so the order of filling, moving and waiting decides the outcome.
 */
#include <gtest/gtest.h>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/float_variable.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/lander/lander_modules.h"
#include "game/level/level_types.h"
#include "game/status/burning_area.h"
#include "tests/game/lander/lander_world.h"

namespace tf {
namespace {

// The shipped fire zone and the real craft, floating where the test puts it.
class FireZone : public test::LanderWorld {
protected:
    void SetUp() override {
        tank = AssetDatabase::Load<FloatVariable>("data/lander/TankVolume");
        ASSERT_NE(tank, nullptr);
        const Template* t = AssetDatabase::LoadTemplate("templates/hazards/FireZone");
        ASSERT_NE(t, nullptr);
        GameObject* go = Instantiate(t, {0, 0, 0}, Quat(1, 0, 0, 0));
        fire = go->GetComponent<BurningArea>();
        target = go->GetComponent<LevelTarget>();
        ASSERT_NE(fire, nullptr);
        ASSERT_NE(target, nullptr);
        lander = Spawn({-12, 2.3f, 0});
        ASSERT_NE(lander, nullptr);
        // Without gravity the craft stays where a test puts it; otherwise it would fall out of
        // place during the waits.
        Body(lander)->SetGravityScale(0);
        extinguisher = lander->gameObject()->GetComponentInChildren<ExtinguisherModuleController>();
        ASSERT_NE(extinguisher, nullptr);
        Frames(2);
    }
    float Health() const { return lander->Health->Health(); }
    // Clears the velocity as well, so motion left from before does not carry the craft away from
    // p.
    void MoveTo(Vec2 p) {
        Body(lander)->SetPosition(p);
        Body(lander)->SetVelocity({0, 0});
    }
    // A frame is 0.02 s. Adding 0.5 rounds to the nearest frame, so 1.3 s gives 65 frames even if
    // the division lands just below 65.
    void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }

    FloatVariable* tank = nullptr;
    BurningArea* fire = nullptr;
    LevelTarget* target = nullptr;
    Lander* lander = nullptr;
    ExtinguisherModuleController* extinguisher = nullptr;
};

TEST_F(FireZone, BurnsTheHullEverySecondUntilTheExtinguisherPutsItOut) {
    EXPECT_FLOAT_EQ(tank->Value(), tank->MinValue) << "a new craft carries no foam";
    MoveTo({0, 2.3f});  // in the flames
    Frames(1);
    const float start = Health();
    Seconds(1);
    const float burnt = start - Health();
    EXPECT_NEAR(burnt, 25.0f, 1.0f) << "the zone's 25 per second";
    Seconds(1);
    EXPECT_NEAR(start - Health(), 50.0f, 1.5f) << "and again the next second: it keeps burning";
    EXPECT_LT(Health(), 0.75f * lander->Health->MaxHealth()) << "the health star is gone";

    // Out of the flames but inside the zone the extinguisher reaches; foam on board puts it out.
    MoveTo({-2.6f, 2.3f});
    Frames(2);
    const float outside = Health();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Health(), outside) << "beside the flames nothing burns";
    EXPECT_FLOAT_EQ(fire->Strength(), 1.0f) << "an empty extinguisher does nothing";
    tank->SetValue(tank->MaxValue);
    // A two-second fade from 1 stands at 1 - 1.3 / 2 = 0.35 here; the wide bounds leave room for a
    // delay before the foam flows.
    Seconds(1.3f);
    EXPECT_GT(fire->Strength(), 0.2f);
    EXPECT_LT(fire->Strength(), 0.8f) << "dying down over the two-second back duration";
    EXPECT_LT(tank->Value(), tank->MaxValue) << "drawing foam";
    Seconds(1.5f);
    EXPECT_TRUE(fire->IsExtinguished());
    EXPECT_TRUE(target->IsComplete()) << "the put-out fire is a level target done";
    MoveTo({0, 2.3f});
    const float after = Health();
    Seconds(1);
    EXPECT_FLOAT_EQ(Health(), after) << "a put-out fire burns nothing";
    Seconds(1);
    EXPECT_EQ(extinguisher->Module->State(), ModuleState::Deactivated) << "the extinguisher is back in";
    const float left = tank->Value();
    Seconds(1);
    EXPECT_FLOAT_EQ(tank->Value(), left) << "no foam spent on a dead fire";
}

TEST_F(FireZone, CraftWreckedInTheFlamesLeavesTheFireBurning) {
    LogCapture log;
    tank->SetValue(tank->MaxValue);
    MoveTo({-2.6f, 2.3f});
    // Shorter than the two-second fade, so the fire is weakened but not yet out.
    Seconds(0.8f);
    ASSERT_LT(fire->Strength(), 1.0f) << "being put out";
    // At 25 per second, 10 health lasts 0.4 s, so the craft is dead well within the next second.
    lander->Health->SetHealth(10);
    MoveTo({0, 2.3f});  // drifts into the flames while the foam runs
    Seconds(1);
    EXPECT_LE(Health(), 0.0f) << "burnt to death";
    EXPECT_EQ(extinguisher->Module->State(), ModuleState::Deactivated) << "a wreck's extinguisher is off";
    EXPECT_FALSE(fire->IsExtinguished());
    Seconds(6);
    EXPECT_FLOAT_EQ(fire->Strength(), 1.0f) << "the fire flares up again to full";
    EXPECT_FALSE(target->IsComplete());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace tf
