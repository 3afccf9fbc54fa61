/*
 * Plays the test range scene headless and checks what becomes of the craft: how it rises, turns,
 * rests, breaks, burns and scorches. Each test calls Load first, which installs the input script,
 * if there is one, loads the scene and finds the player's lander and body. It then steps the
 * world, 0.02 s a frame in the counts used here, and compares the state before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_service.h"
#include "engine/physics/rigidbody2d.h"
#include "game/damage/damageable.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/showhide/particle_emission_show_hide.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/lander/lander_thruster.h"
#include "game/lander/rigidbody_extension.h"
#include "game/lander/thruster_reacting.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

std::string Script(const std::string& name) { return test::FixtureDir("lander/" + name); }

// The test range, flown by an input script.
class TestRange : public ::testing::Test {
protected:
    void Load(const std::string& script) {
        // An empty name means no scripted input, for the tests where the craft is only placed and
        // left alone.
        if (!script.empty()) {
            AppOptions options;
            options.headless = true;
            options.input = Script(script);
            std::string error;
            ASSERT_TRUE(SetUpInputForRun(options, world.rt, &error)) << error;
        }
        std::vector<LoadError> errors;
        ASSERT_TRUE(world.rt.LoadSceneFile("scenes/TestRange.json", "TestRange", 0, &errors))
            << (errors.empty() ? "" : errors.front().ToString());
        GameObject* go = GameObject::FindWithTag("Player");
        ASSERT_NE(go, nullptr);
        lander = go->GetComponent<Lander>();
        ASSERT_NE(lander, nullptr);
        body = go->GetComponent<Rigidbody2D>();
    }
    // The input session outlives the fixture, so it is reset here to keep one test's script out of
    // the next. This body runs before the members are destroyed, while the world still exists.
    ~TestRange() override { InputSession::Reset(); }

    test::TempDataFolder folder;
    test::TestWorld world;
    Lander* lander = nullptr;
    Rigidbody2D* body = nullptr;
};

TEST_F(TestRange, HoldingBothRises) {
    Load("hold_both.json");
    world.Frames(30);  // settle on the ground
    const float y0 = body->position().y;
    world.Frames(50);  // one second of both held
    EXPECT_GT(body->position().y - y0, 2.0f);
    EXPECT_NEAR(body->rotation(), 0, 2);
    EXPECT_TRUE(lander->EngineOn());
}

// 0.8 s of one side held, from rest on the ground: a quarter turn and more.
TEST_F(TestRange, HoldingLeftTurnsClockwise) {
    Load("hold_left.json");
    world.Frames(30 + 40);
    // Clockwise is negative rotation, in degrees, so the right-hand test below expects the
    // opposite sign.
    EXPECT_LT(body->rotation(), -90);
}

TEST_F(TestRange, HoldingRightTurnsCounterClockwise) {
    Load("hold_right.json");
    world.Frames(30 + 40);
    EXPECT_GT(body->rotation(), 90);
}

TEST_F(TestRange, RestingWithNoInputReportsTheBodyAsleep) {
    Load("");
    std::vector<bool> landed;
    lander->LandedEvent.Add([&landed](const LandedArgs& a) { landed.push_back(a.Landed); });
    world.Frames(150);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_TRUE(lander->_rigidbodyExtension->IsSleeping());
    // One landing report over the whole three seconds: a repeated report, or a false one from a
    // bounce, would fail here.
    EXPECT_EQ(landed, std::vector<bool>{true});
    EXPECT_TRUE(lander->Health->IsAlive());
}

TEST_F(TestRange, AHardFallIntoTheRocksKillsBreaksAndExplodes) {
    Load("");
    int deaths = 0;
    lander->Death.Add([&deaths] { ++deaths; });
    // Remembered before the crash, because the lander's Body reference is expected to point at
    // another object afterwards.
    Transform* intact = lander->Body.Get();
    bool blastShown = false;
    // Looked up at the moment of death, so the result does not depend on the blast still being
    // there when the 150 steps end.
    lander->Death.Add([&blastShown] { blastShown = GameObject::Find("DeathBlast") != nullptr; });
    lander->transform()->SetPosition({7.2f, 12, 0});
    world.Frames(150);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(lander->Health->IsAlive());
    ASSERT_TRUE(lander->Body);
    EXPECT_NE(lander->Body.Get(), intact) << "the wreck replaced the hull";
    EXPECT_EQ(lander->Body->gameObject()->name(), "Wreck");
    // The old hull must be gone from the scene by name, not merely replaced in the lander's
    // reference.
    EXPECT_EQ(GameObject::Find("Body"), nullptr);
    EXPECT_TRUE(blastShown) << "the blast effect plays from the pool";
}

TEST_F(TestRange, ExhaustRaisesDustNearTheGroundAndBurnsTheBlock) {
    Load("hover_block.json");
    // Over the block, engine firing, low enough for the exhaust to reach it.
    lander->transform()->SetPosition({-5, -0.6f, 0});
    body->SetBodyType(RigidbodyType2D::Kinematic);  // held in place, thrusters still firing
    auto* block = GameObject::Find("Block")->GetComponent<Damageable>();
    // Read before any step runs, so that all the exhaust's damage falls between the two readings.
    const float before = block->Health();
    world.Frames(60);
    EXPECT_LT(block->Health(), before);
    // Moved over bare ground: dust comes up under the nozzle.
    lander->transform()->SetPosition({3, -1.2f, 0});
    world.Frames(20);
    auto* dust = GameObject::Find("Ground")->GetComponent<DustReacting>();
    EXPECT_GE(dust->ActiveDustCount(), 1u);
    auto* cloud = FindObjectOfType<ParticleEmissionShowHide>();
    ASSERT_NE(cloud, nullptr);
}

TEST_F(TestRange, LavaBurnsTheHullEveryStep) {
    Load("");
    lander->transform()->SetPosition({-9, -2.2f, 0});
    world.Frames(20);
    // Measured after 20 steps in the lava, so the start of the contact stays out of the count.
    const float h0 = lander->Health->Health();
    world.Frames(50);
    // A loss of 25 over 50 steps is 0.5 a step; the tolerance of 1.5 allows for three steps more
    // or fewer.
    EXPECT_NEAR(h0 - lander->Health->Health(), 25, 1.5f);
}

}  // namespace
}  // namespace tf
