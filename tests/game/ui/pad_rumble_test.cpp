// The gamepad rumbles when the craft is knocked hard and when it is wrecked, only while vibration
// is on, and never for scrapes.
#include "game/ui/pad_rumble.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/input/input.h"
#include "game/damage/damageable.h"
#include "game/data/game_settings.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/level/level_manager.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

struct FakePad : RumbleDevice {
    bool can = true;
    bool CanRumble() const override { return can; }
    void Rumble(float low, float high, float seconds) override { rumbles.push_back({low, high, seconds}); }
    std::vector<std::array<float, 3>> rumbles;
};

class PadRumbleTest : public ::testing::Test {
protected:
    void SetUp() override { Input::SetRumbleDevice(&pad); }
    void TearDown() override { Input::SetRumbleDevice(nullptr); }
    test::TempDataFolder folder;
    FakePad pad;
};

TEST_F(PadRumbleTest, KnocksAndTheWreckRumbleScrapesDoNot) {
    test::TestWorld w;
    auto* hull = AssetDatabase::Create<FloatVariable>("Hull");
    hull->MinValue = 0;
    hull->MaxValue = 200;
    hull->SetValue(200);
    auto* rumble = GameObject::Create("Rumble")->AddComponent<PadRumble>();
    rumble->Hull = hull;
    rumble->gameObject()->SetActive(false);
    rumble->gameObject()->SetActive(true);
    struct Step {
        float hull;    // new value, of 200
        size_t count;  // rumbles so far
        float low;     // of the last one
        float seconds;
    };
    const Step steps[] = {
        {196, 0, 0, 0},                                   // a scrape (2 %)
        {190, 0, 0, 0},                                   // 3 % more: each change counts on its own
        {200, 0, 0, 0},                                   // repaired
        {180, 1, rumble->MinHitStrength, rumble->HitSeconds},  // a hard landing (10 %): the weakest rumble
        {60, 2, 0.6f, rumble->HitSeconds},                // a heavy knock (60 %)
        {0, 3, rumble->CrashStrength, rumble->CrashSeconds},   // the wreck
        {0, 3, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hull);
        hull->SetValue(s.hull);
        ASSERT_EQ(pad.rumbles.size(), s.count);
        if (s.count && s.seconds > 0) {
            EXPECT_FLOAT_EQ(pad.rumbles.back()[0], s.low);
            EXPECT_FLOAT_EQ(pad.rumbles.back()[2], s.seconds);
        }
    }

    // Vibration off, or no pad that can rumble: nothing.
    hull->SetValue(200);
    GameSettings::SetVibration(false);
    hull->SetValue(0);
    hull->SetValue(200);
    GameSettings::SetVibration(true);
    pad.can = false;
    hull->SetValue(0);
    EXPECT_EQ(pad.rumbles.size(), 3u);
}

// In a level: the in-game screens carry the rumble, wired to the craft's hull.
TEST_F(PadRumbleTest, AWreckInALevelRumblesThePad) {
    test::TestWorld w;
    ASSERT_TRUE(w.rt.LoadSceneNow("Moon1"));
    w.Frames(3);
    auto* level = FindObjectOfType<LevelManager>();
    ASSERT_TRUE(level && level->SpawnedLander());
    LanderHealth* health = level->SpawnedLander()->Health.Get();
    ASSERT_NE(health, nullptr);
    health->SetHealth(health->MaxHealth() * 0.5f);
    ASSERT_EQ(pad.rumbles.size(), 1u) << "a knock of half the hull";
    health->Kill();
    w.Frames(3);
    ASSERT_EQ(pad.rumbles.size(), 2u);
    EXPECT_FLOAT_EQ(pad.rumbles.back()[0], 1.0f);
}

}  // namespace
}  // namespace tf
