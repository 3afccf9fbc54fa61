/*
 * Runs particle, light and scale effects on small hand-built objects and checks what they look
 * like during and after a show or a hide. Each test fills in an effect's fields, calls Show, Hide,
 * ShowHide or one of the direct setters, and then steps the world by a counted number of frames. A
 * frame is 0.02 s, so the counts are chosen to land just before or after a configured duration.
 * Callbacks tell when an effect reports its end, and activeSelf tells whether the object was
 * switched off.
 */
#include <gtest/gtest.h>

#include "engine/core/gameobject.h"
#include "engine/render/components.h"
#include "game/effects/showhide/light_show_hide.h"
#include "game/effects/showhide/particle_emission_show_hide.h"
#include "game/effects/showhide/scale_show_hide.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

class EffectKinds : public ::testing::Test {
protected:
    test::TestWorld world;
};

TEST_F(EffectKinds, ParticleHideWaitsForTheParticlesInFlight) {
    GameObject* go = GameObject::Create("Flame");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 0.3f;
    auto* fx = go->AddComponent<ParticleEmissionShowHide>();
    fx->ParticleSystems = {ps};
    world.Frames(1);  // start-up: hidden
    EXPECT_FALSE(go->activeSelf());
    bool shown = false, hidden = false;
    fx->Show([&shown] { shown = true; });
    EXPECT_TRUE(shown) << "a stream is shown at once";
    EXPECT_TRUE(go->activeSelf());
    EXPECT_TRUE(ps->IsPlaying());
    world.Frames(5);
    fx->Hide([&hidden] { hidden = true; });
    EXPECT_FALSE(ps->emission.enabled);
    world.Frames(30);  // 0.6 s: less than the 0.8 s of duration and lifetime
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(go->activeSelf()) << "stays active while its particles live out";
    // Now 45 frames, or 0.9 s, have passed since Hide, which is just beyond the 0.8 s limit.
    world.Frames(15);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(fx->State(), ShowHideState::Hidden);
}

TEST_F(EffectKinds, ParticleBurstCompletesAfterItsLongestTime) {
    GameObject* go = GameObject::Create("Burst");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.duration = 0.2f;
    ps->main.startLifetime = 0.2f;
    auto* fx = go->AddComponent<ParticleEmissionShow>();
    fx->ParticleSystems = {ps};
    // A counter rather than a flag, so that a callback raised twice would fail the check for 1.
    int done = 0;
    fx->ShowHide([&done] { ++done; });
    EXPECT_TRUE(fx->IsShow());
    // 15 frames are 0.3 s, short of the 0.2 + 0.2 = 0.4 s of duration and lifetime; the next 10
    // bring it to 0.5 s.
    world.Frames(15);
    EXPECT_EQ(done, 0);
    world.Frames(10);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fx->IsShow());
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(EffectKinds, LightRampsItsDesignerIntensity) {
    GameObject* go = GameObject::Create("Glow");
    // Kept inactive until the intensity of 2 is set: activation darkens the light, and the 2 has
    // to be known by then as the level Show ramps back to.
    go->SetActive(false);
    auto* light = go->AddComponent<Light2D>();
    light->intensity = 2;
    auto* fx = go->AddComponent<LightShowHide>();
    fx->_light = light;
    fx->_intensityDuration = 0.2f;
    go->SetActive(true);
    EXPECT_EQ(light->intensity, 0) << "starts dark";
    bool shown = false;
    fx->Show([&shown] { shown = true; });
    // 0.1 s is half of the ramp. The bound of 0.5 is well under the 1 of an even ramp, so the test
    // does not fix the easing.
    world.Frames(5);
    EXPECT_GT(light->intensity, 0.5f);
    world.Frames(10);
    EXPECT_TRUE(shown);
    EXPECT_FLOAT_EQ(light->intensity, 2);
    fx->Hide();
    world.Frames(15);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(EffectKinds, LightFlashRunsItsCurveOnceAndTurnsOff) {
    GameObject* go = GameObject::Create("Flash");
    go->SetActive(false);
    auto* light = go->AddComponent<Light2D>();
    light->intensity = 4;
    auto* fx = go->AddComponent<LightShow>();
    fx->_light = light;
    fx->_intensityDuration = 0.2f;
    // The curve peaks at 1 half-way, which is 0.1 s or 5 frames here, and multiplies the light's
    // own intensity of 4. That is why more than 2 is expected after 5 frames.
    fx->_intensityCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    go->SetActive(true);
    int done = 0;
    fx->ShowHide([&done] { ++done; });
    EXPECT_EQ(light->intensity, 0) << "the first frame reports 0";
    world.Frames(5);
    EXPECT_GT(light->intensity, 2);
    world.Frames(10);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(EffectKinds, ScaleCurveScalesTheTargetOnTopOfTheStart) {
    GameObject* go = GameObject::Create("Grow");
    go->SetActive(false);
    GameObject* item = GameObject::Create("Item", go->transform());
    auto* fx = go->AddComponent<ScaleShowHide>();
    fx->Items = {item->transform()};
    fx->StartScale = {1, 1, 1};
    fx->TargetScale = {1, 1, 1};
    fx->ShowDuration = 0.1f;
    fx->HideDuration = 0.1f;
    go->SetActive(true);
    // No frames run in between, so SetShown and SetHidden must apply their end states at once,
    // whatever the durations. Shown is 1 + 1 = 2 on each axis, hidden is the start scale of 1.
    fx->SetShown();
    EXPECT_EQ(item->transform()->localScale(), Vec3(2, 2, 2));
    fx->SetHidden();
    EXPECT_EQ(item->transform()->localScale(), Vec3(1, 1, 1));
    EXPECT_FALSE(item->activeSelf());
}

}  // namespace
}  // namespace tf
