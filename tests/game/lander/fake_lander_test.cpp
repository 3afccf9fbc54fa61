/*
 * Checks the display craft that hovers and fires its flames without any input. Probe effects stand
 * in for the flames and record their calls, while the height is sampled every frame. The second
 * half disables and re-enables the controller and expects both height and flames to stay frozen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "game/lander/lander_controller.h"
#include "tests/support/test_world.h"
#include "tests/game/effects/showhide/probe_effects.h"

namespace tf {
namespace {

TEST(FakeLander, HoversIdenticalCyclesAndCyclesItsFlames) {
    test::TestWorld world;
    GameObject* go = GameObject::Create("Display");
    go->SetActive(false);
    go->transform()->SetPosition({1, 2, 0});
    auto* engine = go->AddComponent<test::ProbeShowHide>();
    auto* side = GameObject::Create("Side", go->transform())->AddComponent<test::ProbeShowHide>();
    engine->instant = side->instant = true;
    auto* fake = go->AddComponent<LanderFakeController>();
    fake->Engine = engine;
    fake->Thrusters = {side};
    fake->EngineDuration = 0.2f;
    // With every noise at 0 the durations are exact; random variation would make the two cycles
    // differ.
    fake->EngineDurationNoise = 0;
    fake->ThrusterDuration = 0.1f;
    fake->ThrusterDurationNoise = 0;
    fake->HeightCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    // The curve's peak of 1 times 0.5, added to the starting height of 2, gives the highest point
    // of 2.5 checked below.
    fake->HeightDistance = 0.5f;
    fake->MoveDuration = 0.4f;
    fake->MoveDurationNoise = 0;
    go->SetActive(true);
    std::vector<float> heights;
    for (int i = 0; i < 40; ++i) {
        world.Frame();
        heights.push_back(go->transform()->position().y);
    }
    // A cycle of exactly 0.4 s (20 frames): the same heights again, peaking half-way.
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(heights[i], heights[i + 20], 1e-5f) << i;
    EXPECT_NEAR(*std::max_element(heights.begin(), heights.end()), 2.5f, 0.01f);
    EXPECT_EQ(go->transform()->position().x, 1);
    EXPECT_NE(std::count(engine->calls.begin(), engine->calls.end(), "OnShow"), 0);
    EXPECT_NE(std::count(side->calls.begin(), side->calls.end(), "OnShow"), 0);

    // Disabled and enabled again: it stays where it was, flames as they were.
    fake->SetEnabled(false);
    // Read after disabling, so these are the values that must survive.
    const float y = go->transform()->position().y;
    const ShowHideState e = engine->State(), s = side->State();
    fake->SetEnabled(true);
    // 30 frames are one and a half cycles. A whole number of cycles would end at the same height
    // even if the hover had gone on.
    world.Frames(30);
    EXPECT_EQ(go->transform()->position().y, y);
    EXPECT_EQ(engine->State(), e);
    EXPECT_EQ(side->State(), s);
}

}  // namespace
}  // namespace tf
