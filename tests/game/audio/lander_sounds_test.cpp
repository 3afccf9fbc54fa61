/*
 * Checks which clips the craft and the interface choose and play. Impact clips are asked for by
 * speed, then a real drop in a loaded scene must leave its clips on the audio manager's sources.
 * The interface test taps a button and a toggle and counts the sources playing each clip.
 */
#include <gtest/gtest.h>

#include "engine/core/gameobject.h"
#include "game/audio/audio_manager.h"
#include "game/audio/lander_sounds.h"
#include "game/lander/lander.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

TEST(LanderSounds, ImpactsSoundByHowHardTheyHit) {
    LanderSounds s;
    struct Case {
        float speed;
        const ClipPtr* clip;
    };
    // At 0.5 the hit is too soft for a clip, so null is expected. The others compare addresses of
    // the object's own fields, which differ even while the clips are unset.
    for (const Case c : {Case{0.5f, nullptr}, Case{1.5f, &s.LightHit}, Case{5, &s.Hit}, Case{20, &s.HeavyHit}})
        EXPECT_EQ(s.ClipForImpact(c.speed), c.clip) << c.speed;
}

// Dropped onto the test range's ground the craft thuds on touching down and again when it rests.
TEST(LanderSounds, TheCraftSoundsItsTouchdownAndItsRest) {
    test::TestWorld w;
    ASSERT_TRUE(w.rt.LoadSceneNow("TestRange"));
    auto* sounds = FindObjectOfType<LanderSounds>();
    ASSERT_NE(sounds, nullptr);
    // A source counts if it holds the clip, playing or not, so a short thud that has already ended
    // is still found.
    auto played = [&](const ClipPtr& clip) {
        for (auto& s : AudioManager::Sources())
            if (s->Source() && s->Source()->clip() == clip) return true;
        return false;
    };
    sounds->transform()->Translate({0, 3, 0});  // a drop of three units: a firm touchdown
    // Stops at the first sign of the landing clip; 200 frames is only the cap for a craft that
    // never settles.
    for (int i = 0; i < 200 && !played(sounds->Landing); ++i) w.Frame();
    EXPECT_TRUE(played(sounds->Landing));
    EXPECT_TRUE(played(sounds->LightHit) || played(sounds->Hit));
}

}  // namespace
}  // namespace tf

#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"
#include "game/audio/ui_sounds.h"

namespace tf {
namespace {

TEST(UiSounds, ButtonsClickAndTogglesTickOnTheInterfaceChannel) {
    test::TestWorld w;
    auto* sounds = AssetDatabase::Load<UiSounds>(UiSounds::kPath);
    ASSERT_TRUE(sounds && sounds->Click && sounds->Toggle);
    auto* button = GameObject::Create("B")->AddComponent<Button>();
    auto* toggle = GameObject::Create("T")->AddComponent<Toggle>();
    auto count = [&](const ClipPtr& clip) {
        int n = 0;
        for (auto& s : AudioManager::Sources()) n += s->Source() && s->Source()->clip() == clip && s->Source()->isPlaying();
        return n;
    };
    button->OnPointerClick({});
    EXPECT_EQ(count(sounds->Click), 1);
    toggle->OnPointerClick({});
    EXPECT_EQ(count(sounds->Toggle), 1);
    button->SetInteractable(false);
    // No frame runs between the taps, so the first click still counts as playing and a second one
    // would show up.
    button->OnPointerClick({});
    EXPECT_EQ(count(sounds->Click), 1);  // a button that refuses the tap makes no sound
}

}  // namespace
}  // namespace tf
