/*
 * Fades audio sources in and out with the show/hide effects and checks volume, playback, the
 * active state of the source's object and the callbacks. Each test puts an effect on an object of
 * its own, hands it a source or a controller, and counts frames of 0.02 s to see when a fade or a
 * one-shot ends. A faded source must loop to outlast its ramp, whereas a one-shot takes its length
 * from the clip and the pitch.
 */
#include "game/effects/showhide/audio_show_hide.h"

#include <gtest/gtest.h>

#include "tests/game/audio/audio_fixture.h"

namespace tf {
namespace {

using test::AudioTest;
using AudioShowHideTest = AudioTest;

// Runs frames until done or the limit; the frames it took.
template <class F>
int FramesUntil(test::TestWorld& w, F&& done, int limit = 500) {
    // The condition is asked before each frame, so one that already holds costs 0 frames. One that
    // never holds returns the limit, which is why callers also check the flag or the count.
    int n = 0;
    while (!done() && n < limit) {
        w.Frame(0.02f);
        ++n;
    }
    return n;
}

TEST_F(AudioShowHideTest, SourceFadesInPlayingAndFadesOutThenStopsAndDeactivates) {
    AudioSource* s = MakeSource(1, 0.8f, 1, true);
    auto* fx = GameObject::Create("Fade")->AddComponent<AudioShowHide>();
    fx->SetVolumeDuration(0.5f);
    fx->SetAudioSource(s);
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);  // the ramp starts at 0
    w.Frame();                           // start-up: hidden
    EXPECT_FALSE(s->gameObject()->activeSelf());

    bool shown = false;
    fx->Show([&] { shown = true; });
    EXPECT_TRUE(s->gameObject()->activeSelf());
    EXPECT_TRUE(s->isPlaying());
    w.Frames(12);  // about half-way
    // 12 frames are 0.24 s of the 0.5 s ramp, so the volume is near 0.8 * 0.48 = 0.384, inside the
    // tolerance around 0.4.
    EXPECT_NEAR(s->volume(), 0.4f, 0.05f);
    EXPECT_EQ(FramesUntil(w, [&] { return shown; }) + 12, 25);  // 0.5 s in frames of 0.02 s
    EXPECT_FLOAT_EQ(s->volume(), 0.8f);
    EXPECT_EQ(fx->State(), ShowHideState::Shown);

    bool hidden = false;
    fx->Hide([&] { hidden = true; });
    w.Frames(5);
    // The source must go on sounding through the fade; it stops only when the ramp has reached the
    // end.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(s->volume(), 0.8f);
    FramesUntil(w, [&] { return hidden; });
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->gameObject()->activeSelf());

    // SetShown and SetHidden skip the ramp and take effect within the call, so no frame runs
    // before the checks.
    fx->SetShown();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume(), 0.8f);
    fx->SetHidden();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->gameObject()->activeSelf());
}

TEST_F(AudioShowHideTest, ControlledFadeDrivesTheControllerVolumeAndAShowReversingAHideKeepsTheLoop) {
    AudioSource* s = MakeSource(1, 0.5f, 1, true);
    auto* c = s->gameObject()->AddComponent<AudioSourceController>();
    auto* fx = GameObject::Create("Flame sound")->AddComponent<AudioSourceControlledShowHide>();
    fx->SetVolumeDuration(0.2f);
    fx->SetAudio(c);
    w.Frame();
    ASSERT_FALSE(s->gameObject()->activeSelf());

    fx->Show();
    EXPECT_TRUE(s->isPlaying());
    // The fade of 0.2 s takes 10 frames; the eleventh leaves room for rounding.
    w.Frames(11);
    EXPECT_EQ(fx->State(), ShowHideState::Shown);
    EXPECT_FLOAT_EQ(c->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);  // the authored volume stays under the fade

    fx->Hide();
    // Five frames are half of the fade, so the source is still playing when Show turns it round.
    w.Frames(5);
    const float at = s->time();
    fx->Show();  // back on before it went quiet
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), at, 1e-4f);  // not restarted
    w.Frames(11);
    fx->Hide();
    w.Frames(12);
    EXPECT_EQ(fx->State(), ShowHideState::Hidden);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->gameObject()->activeSelf());

    fx->ChangeActive = false;
    fx->SetShown();
    // With ChangeActive off the effect no longer switches the object, which the last Hide left
    // inactive.
    EXPECT_FALSE(s->gameObject()->activeSelf());  // left to its owner
}

TEST_F(AudioShowHideTest, OneShotsEndWithTheirSound) {
    AudioSource* raw = MakeSource(0.3);
    auto* shot = GameObject::Create("Shot")->AddComponent<AudioShow>();
    shot->SetAudioSource(raw);
    AudioSource* controlled = MakeSource(0.5);
    auto* c = controlled->gameObject()->AddComponent<AudioSourceController>();
    auto* cshot = GameObject::Create("Controlled shot")->AddComponent<AudioSourceControlledShow>();
    cshot->SetAudio(c);

    int rawDone = 0, controlledDone = 0;
    shot->ShowHide([&] { ++rawDone; });
    cshot->ShowHide([&] { ++controlledDone; });
    EXPECT_TRUE(shot->IsShow() && cshot->IsShow());
    EXPECT_TRUE(raw->isPlaying() && controlled->isPlaying());
    const int rawFrames = FramesUntil(w, [&] { return rawDone > 0; });
    // 0.3 s are 15 frames, and up to two more are allowed for noticing the end.
    EXPECT_GE(rawFrames, 15);
    EXPECT_LE(rawFrames, 17);
    EXPECT_FALSE(shot->IsShow());
    EXPECT_FALSE(raw->gameObject()->activeSelf());  // hidden when done
    FramesUntil(w, [&] { return controlledDone > 0; });
    EXPECT_EQ(controlledDone, 1);
    EXPECT_FALSE(cshot->IsShow());
    // Another 0.6 s is longer than either clip, so a callback that repeated would be counted here.
    w.Frames(30);
    EXPECT_EQ(rawDone, 1);
    EXPECT_EQ(controlledDone, 1);

    // hidden early: the source stops at once
    raw->gameObject()->SetActive(true);
    // The callback is optional, and a one-shot can be started again after it has finished.
    shot->ShowHide();
    cshot->ShowHide();
    shot->SetHidden();
    cshot->SetHidden();
    EXPECT_FALSE(raw->isPlaying());
    EXPECT_FALSE(controlled->isPlaying());
}

TEST_F(AudioShowHideTest, OneShotAtHalfPitchEndsWithItsSlowedSound) {
    AudioSource* raw = MakeSource(0.3, 1, 0.5f);
    auto* shot = GameObject::Create("Slow shot")->AddComponent<AudioShow>();
    shot->SetAudioSource(raw);
    int done = 0;
    shot->ShowHide([&] { ++done; });
    const int frames = FramesUntil(w, [&] { return done > 0; });
    // 0.3 s at pitch 0.5 last 0.6 s, or 30 frames. A length taken from the clip alone would end
    // after 15 frames and miss the tolerance.
    EXPECT_NEAR(frames * 0.02, 0.6, 0.05) << "the clip lasts twice as long at half pitch";
    EXPECT_FALSE(raw->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tf
