/*
 * Drives the per-source and group audio controllers and checks the volume, pitch, mute and pause
 * state they write to their sources. A controller multiplies the authored values by its own
 * factor, the channel level and the time scale, so the expected numbers are products of these.
 * Tests change one factor at a time through the controller, GameSettings or the simulated pause,
 * and then read the source. The end-of-play callbacks are timed in scaled game time, which stands
 * still in a pause.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/asset.h"
#include "engine/core/routine.h"
#include "game/audio/audio_controller.h"
#include "game/audio/audio_source_controller.h"
#include "game/data/game_settings.h"
#include "tests/game/audio/audio_fixture.h"
#include "tests/support/event_access.h"

namespace tf {
namespace {

using test::AudioTest;
using ControllerTest = AudioTest;

// The source must have its volume and pitch before this call, because the controller takes them as
// its start values, the base for later products.
AudioSourceController* Control(AudioSource* s) { return s->gameObject()->AddComponent<AudioSourceController>(); }

TEST_F(ControllerTest, SourceVolumeAndPitchMultiplyAuthoredOwnRandomAndTimeFactors) {
    AudioSource* s = MakeSource(3, 0.8f, 1.2f);
    AudioSourceController* c = Control(s);
    EXPECT_FLOAT_EQ(c->StartVolume(), 0.8f);
    EXPECT_FLOAT_EQ(c->StartPitch(), 1.2f);
    c->SetVolume(0.5f);
    c->SetPitch(1.5f);
    // Authored times own factor: 0.8 * 0.5 = 0.4 for the volume and 1.2 * 1.5 = 1.8 for the pitch.
    // Half time scale then halves both, to 0.2 and 0.9.
    EXPECT_FLOAT_EQ(s->volume(), 0.4f);
    EXPECT_FLOAT_EQ(s->pitch(), 1.8f);
    Scale(0.5f);
    EXPECT_FLOAT_EQ(s->volume(), 0.2f);
    EXPECT_FLOAT_EQ(s->pitch(), 0.9f);
    Scale(1);

    auto* random = AssetDatabase::Create<AudioSourceRandomData>("Variation");
    random->MinVolumeMultiplier = 0.5f;
    random->MaxVolumeMultiplier = 0.75f;
    random->MinPitchMultiplier = 0.9f;
    random->MaxPitchMultiplier = 1.1f;
    c->SetRandomData(random);
    std::vector<float> volumes;
    for (int i = 0; i < 20; ++i) {
        c->Play();
        // Dividing by the products without variation, 0.4 and 1.8, leaves just the random factor
        // of this Play. If factors piled up from one Play to the next, they would soon leave the
        // range.
        const float v = s->volume() / 0.4f;
        const float p = s->pitch() / 1.8f;
        EXPECT_GE(v, 0.5f - 1e-5f);
        EXPECT_LE(v, 0.75f + 1e-5f);
        EXPECT_GE(p, 0.9f - 1e-5f);
        EXPECT_LE(p, 1.1f + 1e-5f);
        volumes.push_back(v);
    }
    EXPECT_NE(volumes.front(), volumes.back());  // drawn anew, not once
}

TEST_F(ControllerTest, PlayCallbackComesWithinATenthOfScaledTimeAfterTheEndAndWaitsInAPause) {
    for (bool pauseMidway : {false, true}) {
        SCOPED_TRACE(pauseMidway);
        AudioSourceController* c = Control(MakeSource(1.25));
        int calls = 0;
        double calledAt = -1;
        // This clock follows the time scale, as the held value in the pause shows, so the pause
        // adds nothing to calledAt.
        const double start = Time::TimeSinceStart();
        c->Play([&] {
            ++calls;
            calledAt = Time::TimeSinceStart() - start;
        });
        if (pauseMidway) {
            w.Frames(25);  // 0.5 s
            PauseSmoothly();
            const double held = Time::TimeSinceStart();
            // 200 frames are 4 s of real time, far more than the rest of the clip, so a watch that
            // ran on real time would have reported by now.
            w.Frames(200);
            EXPECT_EQ(calls, 0);
            EXPECT_TRUE(c->Source()->isPaused());
            EXPECT_DOUBLE_EQ(Time::TimeSinceStart(), held);
            ResumeSmoothly();
        }
        // The frame limit ends the loop if the callback never comes; the assertion after it then
        // fails instead of the test hanging.
        for (int i = 0; i < 400 && calls == 0; ++i) w.Frame(0.02f);
        ASSERT_EQ(calls, 1);
        EXPECT_FALSE(c->Source()->isPlaying());
        // the clip ran at the game's speed, so it ends after 1.25 s of scaled time, pause or not;
        // the watch looks every 0.1 s of scaled time
        EXPECT_GE(calledAt, 1.25 - 1e-4);
        // The latest moment is one check interval of 0.1 s plus one frame of 0.02 s after the end,
        // 1.37 s in all, with a little for rounding.
        EXPECT_LE(calledAt, 1.25 + 0.1 + 0.02 + 1e-4);
        w.Frames(20);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(ControllerTest, StopReportsAtTheNextCheckAndANewPlayDropsTheOldWatch) {
    AudioSourceController* c = Control(MakeSource(5));
    int first = 0, second = 0;
    c->Play([&] { ++first; });
    // Three frames are 0.06 s, less than the check interval, so the first watch is still pending
    // when the second Play replaces it.
    w.Frames(3);
    c->Play([&] { ++second; });
    w.Frames(3);
    c->Stop();
    // Stop does not call back itself; the watch finds the source silent at its next look.
    EXPECT_EQ(second, 0);
    w.Frames(6);  // the next check, 0.1 s on
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(ControllerTest, ChannelSwitchAndRealTimeSwitchMoveTheSubscriptions) {
    GameSettings::SetSoundVolume(0);
    AudioSource* s = MakeSource(3);
    AudioSourceController* c = Control(s);
    EXPECT_TRUE(s->mute());
    GameSettings::SetSoundVolume(1);
    EXPECT_FALSE(s->mute());
    c->SetAudioType(SoundType::Music);
    // The sound level stays at 0 for the rest of the test. The controller now listens to Music, so
    // this must not mute it, not even in the final volume check.
    GameSettings::SetSoundVolume(0);
    EXPECT_FALSE(s->mute());
    GameSettings::SetMusicVolume(0);
    EXPECT_TRUE(s->mute());
    GameSettings::SetMusicVolume(1);

    c->Play();
    c->SetUnscaledTime(true);
    PauseSmoothly();
    EXPECT_FLOAT_EQ(s->pitch(), 1.0f);
    EXPECT_FALSE(s->isPaused());
    c->SetUnscaledTime(false);
    // The pause is announced again after the switch, since the first announcement came while the
    // controller ran on real time and ignored it.
    test::RaiseAsOwner(AudioPauseEvents::Paused, true);
    Scale(0);
    EXPECT_TRUE(s->isPaused());
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
    ResumeSmoothly();
    EXPECT_FALSE(s->isPaused());
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
}

// A channel level between silent and full scales the sources; silent mutes them.
TEST_F(ControllerTest, TheChannelLevelScalesTheVolume) {
    AudioSource* s = MakeSource(3, 0.8f);
    AudioSourceController* c = Control(s);
    AudioSource* a = MakeSource(3, 0.5f);
    AudioController* g = GameObject::Create("Group")->AddComponent<AudioController>();
    g->SetSources({a});
    // The group applies its channel in its first frame, so it needs one before the level changes;
    // the single controller works as soon as it is added.
    w.Frame();
    GameSettings::SetSoundVolume(0.5f);
    EXPECT_FLOAT_EQ(s->volume(), 0.4f);
    EXPECT_FLOAT_EQ(a->volume(), 0.25f);
    EXPECT_FALSE(s->mute() || a->mute());
    c->SetVolume(0.5f);
    // Three factors meet here: authored 0.8, channel 0.5 and own 0.5 give 0.2.
    EXPECT_FLOAT_EQ(s->volume(), 0.2f);
    GameSettings::SetSoundVolume(0);
    EXPECT_TRUE(s->mute() && a->mute());
    GameSettings::SetSoundVolume(1);
    // The controller's own 0.5 outlives the mute: at full level the result is 0.8 * 0.5 = 0.4, not
    // the authored 0.8.
    EXPECT_FLOAT_EQ(s->volume(), 0.4f);
    EXPECT_FLOAT_EQ(a->volume(), 0.5f);
    // A controller made while the channel is turned down starts turned down.
    GameSettings::SetSoundVolume(0.25f);
    AudioSource* late = MakeSource(3, 0.8f);
    Control(late);
    // 0.8 * 0.25 = 0.2 without any further change of the setting, so the level is read when the
    // controller is added.
    EXPECT_FLOAT_EQ(late->volume(), 0.2f);
    GameSettings::SetSoundVolume(1);
}

TEST_F(ControllerTest, PowerFollowsTheVolumeCurve) {
    AudioSource* s = MakeSource(3, 0.6f);
    AudioSourceController* c = Control(s);
    auto* power = s->gameObject()->AddComponent<AudioSourcePowerController>();
    power->SetAudio(c);
    struct Case {
        float power, volume;
    };
    // The powers jump up and down and touch both ends, so each result has to come from the curve
    // and not from the volume before it.
    for (Case k : {Case{0.5f, 0.5f}, Case{0, 0}, Case{1, 1}, Case{0.25f, 0.25f}}) {
        power->SetPower(k.power);
        EXPECT_FLOAT_EQ(power->Power(), k.power);
        EXPECT_FLOAT_EQ(c->Volume(), k.volume);
        EXPECT_FLOAT_EQ(s->volume(), 0.6f * k.volume);
    }
    power->VolumeCurve = AnimationCurve::Linear(0, 1, 1, 0);  // a designer's falling curve
    // The loop also ended on 0.25, so SetPower must evaluate the curve even when the power is
    // unchanged. The falling line gives 1 - 0.25 = 0.75.
    power->SetPower(0.25f);
    EXPECT_FLOAT_EQ(s->volume(), 0.6f * 0.75f);
}

TEST_F(ControllerTest, GroupFollowsTimeScaleSilencedButNotPausedUntilSwitchedBackFromRealTime) {
    // The two sources differ in volume and pitch, so a group factor that replaced the authored
    // values instead of scaling them would show.
    AudioSource* a = MakeSource(10, 0.5f, 1.0f, true);
    AudioSource* b = MakeSource(10, 1.0f, 2.0f, true);
    AudioController* g = GameObject::Create("Group")->AddComponent<AudioController>();
    g->SetSources({a, b});
    a->Play();
    b->Play();
    w.Frame();  // its first frame: channel applied

    g->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(a->volume(), 0.25f);
    EXPECT_FLOAT_EQ(b->volume(), 0.5f);
    PauseSmoothly();
    EXPECT_FLOAT_EQ(a->volume(), 0.0f);
    EXPECT_FLOAT_EQ(b->pitch(), 0.0f);
    EXPECT_FALSE(a->isPaused());  // silenced, not paused
    ResumeSmoothly();
    EXPECT_FLOAT_EQ(b->volume(), 0.5f);
    EXPECT_FLOAT_EQ(b->pitch(), 2.0f);

    g->SetUnscaledTime(true);
    Scale(0.5f);
    EXPECT_FLOAT_EQ(b->pitch(), 2.0f);
    g->SetUnscaledTime(false);
    test::RaiseAsOwner(AudioPauseEvents::Paused, true);
    // After the switch back from real time the group also obeys Paused, where the earlier pause
    // only silenced it.
    EXPECT_TRUE(a->isPaused() && b->isPaused());
    test::RaiseAsOwner(AudioPauseEvents::Paused, false);
    Scale(1);

    // Set writes the factors as they are, over the authored values
    g->Set(0.3f, 1.5f);
    // Neither the authored volume of 0.5 nor the group's own 0.5 enters here, and b's pitch
    // becomes 1.5 instead of 2.0 * 1.5 = 3.
    EXPECT_FLOAT_EQ(a->volume(), 0.3f);
    EXPECT_FLOAT_EQ(b->pitch(), 1.5f);

    GameSettings::SetSoundVolume(0);
    EXPECT_TRUE(a->mute() && b->mute());
    g->SetAudioType(SoundType::UI);
    // The UI channel is on, so changing the type lifts the mute at once, although the sound level
    // is still 0.
    EXPECT_FALSE(a->mute() || b->mute());
    GameSettings::SetSoundVolume(1);
    GameSettings::SetUISoundVolume(false);
    // Sound is full again at this point, so the mute can come only from the UI switch.
    EXPECT_TRUE(a->mute() && b->mute());
}

}  // namespace
}  // namespace tf
