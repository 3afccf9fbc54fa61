#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/gameobject.h"
#include "engine/input/input.h"
#include "game/lander/lander.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// The craft's engine and side thrusters sound while they fire and fall silent when they stop.
TEST(ThrusterSound, LoopsFollowTheControls) {
    InputSession::Reset();
    test::TestWorld w;
    ASSERT_TRUE(w.rt.LoadSceneNow("TestRange"));
    Lander* lander = FindObjectOfType<Lander>();
    ASSERT_NE(lander, nullptr);
    auto sound = [&](const char* thruster) {
        Transform* t = lander->transform()->Find(std::string(thruster) + "/Fire/Sound");
        return t ? t->gameObject()->GetComponent<AudioSource>() : nullptr;
    };
    AudioSource* engine = sound("Engine");
    AudioSource* left = sound("LeftThruster");
    ASSERT_TRUE(engine && left);
    auto frames = [&](ButtonState holds, int n) {
        for (int i = 0; i < n; ++i) {
            Input::State().SetScriptedHolds(holds);
            InputSession::BeginFrame(0.02);
            w.Frame();
        }
    };
    frames({}, 5);
    EXPECT_FALSE(engine->isPlaying());
    frames({true, true, false}, 20);  // both: the main engine alone
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_FALSE(left->isPlaying());
    frames({}, 30);
    EXPECT_FALSE(engine->isPlaying());
    frames({true, false, false}, 10);
    EXPECT_TRUE(left->isPlaying() || sound("RightThruster")->isPlaying());
    InputSession::Reset();
}

}  // namespace
}  // namespace tf

#include "game/level/pause_manager.h"

namespace tf {
namespace {

// The pause slows the engine's loop to silence and pauses it; the resume brings it back.
TEST(ThrusterSound, APauseSilencesAndPausesTheLoopAndTheResumeBringsItBack) {
    InputSession::Reset();
    test::TestWorld w;
    ASSERT_TRUE(w.rt.LoadSceneNow("TestRange"));
    Lander* lander = FindObjectOfType<Lander>();
    AudioSource* engine = lander->transform()->Find("Engine/Fire/Sound")->gameObject()->GetComponent<AudioSource>();
    auto frames = [&](ButtonState holds, int n) {
        for (int i = 0; i < n; ++i) {
            Input::State().SetScriptedHolds(holds);
            InputSession::BeginFrame(0.02);
            w.Frame();
        }
    };
    frames({true, true, false}, 10);
    ASSERT_TRUE(engine->isPlaying());
    GamePauseManager::SetPause(true, PauseType::Smooth);
    frames({true, true, false}, 15);  // the fall takes 0.1 s of real time
    EXPECT_TRUE(GamePauseManager::IsPause());
    EXPECT_TRUE(engine->isPaused());
    GamePauseManager::SetPause(false, PauseType::Smooth);
    frames({true, true, false}, 60);  // the rise takes 1 s
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_FALSE(engine->isPaused());
    InputSession::Reset();
}

}  // namespace
}  // namespace tf
