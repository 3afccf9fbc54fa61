/*
 * Plays silent clips through AudioManager in a headless world and checks what arrives at the
 * sources underneath: mute, volume, pitch, pause state and reuse. A typical test calls PlaySound
 * with clip, volume, loop, channel and real-time flag, moves the world on by frames or through a
 * simulated pause, then reads the source behind the returned ManagedAudioSource. Those pointers
 * stay in the manager's set, and a later PlaySound can return the same one once its sound has
 * ended. Channel levels are static settings, so the tests that lower them raise them again before
 * they finish.
 */
#include "game/audio/audio_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "game/data/game_settings.h"
#include "tests/game/audio/audio_fixture.h"

namespace tf {
namespace {

using test::AudioTest;
using ManagerTest = AudioTest;

// Pairs a channel with its setter so that one loop body serves all three. Where a setter takes a
// level, the bool converts on the call: false arrives as 0 and true as 1.
struct Channel {
    SoundType type;
    std::function<void(bool)> set;  // off and on: silent and full
};

TEST_F(ManagerTest, ChannelSwitchMutesAtPlayAndFlipsOnlyItsOwnSourcesAtOnce) {
    const Channel channels[] = {{SoundType::Music, GameSettings::SetMusicVolume},
                                {SoundType::Sound, GameSettings::SetSoundVolume},
                                {SoundType::UI, GameSettings::SetUISoundVolume}};
    for (const Channel& ch : channels) {
        SCOPED_TRACE(static_cast<int>(ch.type));
        ch.set(false);
        ManagedAudioSource* mine = AudioManager::PlaySound(Clip(5), 1, false, ch.type, false);
        // The control sound must sit on a channel that is still on: UI for the Music and Sound
        // rounds, Music for the UI round.
        ManagedAudioSource* other =
            AudioManager::PlaySound(Clip(5), 1, false, ch.type == SoundType::UI ? SoundType::Music : SoundType::UI);
        ManagedAudioSource* none = AudioManager::PlaySound(Clip(5), 1, false, SoundType::None, false);
        ASSERT_TRUE(mine && other && none);
        // A switched-off channel mutes the sound but does not refuse it, so it keeps its place in
        // the clip and can become audible midway.
        EXPECT_TRUE(mine->IsPlaying());
        EXPECT_TRUE(mine->Source()->mute());
        EXPECT_FALSE(other->Source()->mute());
        EXPECT_FALSE(none->Source()->mute());

        ch.set(true);  // during playback
        EXPECT_FALSE(mine->Source()->mute());
        ch.set(false);
        EXPECT_TRUE(mine->Source()->mute());
        EXPECT_FALSE(other->Source()->mute());
        EXPECT_FALSE(none->Source()->mute());
        // The channel has to be on again before the next round, because Music and UI also serve as
        // the control channel there.
        ch.set(true);
        for (auto& s : AudioManager::Sources()) s->Stop();
    }
}

TEST_F(ManagerTest, AChannelLevelScalesItsSoundsAtPlayAndDuringPlayback) {
    GameSettings::SetMusicVolume(0.5f);
    ManagedAudioSource* music = AudioManager::PlaySound(Clip(5), 0.8f, true, SoundType::Music, false);
    ManagedAudioSource* sound = AudioManager::PlaySound(Clip(5), 0.8f, false, SoundType::Sound, false);
    ASSERT_TRUE(music && sound);
    // The source gets the requested volume times the channel level, 0.8 * 0.5 = 0.4, while the
    // Sound channel is still full and leaves 0.8 alone.
    EXPECT_FLOAT_EQ(music->Source()->volume(), 0.4f);
    EXPECT_FLOAT_EQ(sound->Source()->volume(), 0.8f);
    GameSettings::SetMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(music->Source()->volume(), 0.2f);
    EXPECT_FLOAT_EQ(sound->Source()->volume(), 0.8f);
    GameSettings::SetSoundVolume(0.5f);
    EXPECT_FLOAT_EQ(sound->Source()->volume(), 0.4f);
    GameSettings::SetMusicVolume(1);
    GameSettings::SetSoundVolume(1);
    // The level is applied to the requested 0.8 and not to the source's current volume, so after
    // 0.5 and 0.25 a full level brings back exactly 0.8.
    EXPECT_FLOAT_EQ(music->Source()->volume(), 0.8f);
    for (auto& s : AudioManager::Sources()) s->Stop();
}

TEST_F(ManagerTest, OverlappingSoundsGrowTheSetAndFinishedSourcesAreReusedInOrder) {
    ManagedAudioSource* a = AudioManager::PlaySound(Clip(0.5));
    ManagedAudioSource* b = AudioManager::PlaySound(Clip(0.5));
    ManagedAudioSource* c = AudioManager::PlaySound(Clip(0.5));
    ASSERT_EQ(AudioManager::Sources().size(), 3u);
    EXPECT_TRUE(a != b && b != c && a != c);
    w.Frames(30);  // 0.6 s: all three are done
    EXPECT_FALSE(a->IsPlaying() || b->IsPlaying() || c->IsPlaying());
    // The first idle source in the set is taken. Now that a plays again, the next call moves on to
    // b, and c stays idle.
    EXPECT_EQ(AudioManager::PlaySound(Clip(0.5)), a);
    EXPECT_EQ(AudioManager::PlaySound(Clip(0.5)), b);
    EXPECT_EQ(AudioManager::Sources().size(), 3u);
    // nothing without a clip
    EXPECT_EQ(AudioManager::PlaySound(nullptr), nullptr);
    EXPECT_EQ(AudioManager::Sources().size(), 3u);
}

TEST_F(ManagerTest, PauseSilencesAndPausesScaledSoundsWhileUnscaledOnesPlayOn) {
    ManagedAudioSource* scaled = AudioManager::PlaySound(Clip(10), 0.8f, false, SoundType::Sound, false);
    ManagedAudioSource* unscaled = AudioManager::PlaySound(Clip(10), 0.6f, false, SoundType::UI, true);
    w.Frames(5);
    PauseSmoothly();
    EXPECT_FLOAT_EQ(scaled->Source()->volume(), 0.0f);
    EXPECT_FLOAT_EQ(scaled->Source()->pitch(), 0.0f);
    EXPECT_TRUE(scaled->Source()->isPaused());
    EXPECT_FLOAT_EQ(unscaled->Source()->volume(), 0.6f);
    EXPECT_FLOAT_EQ(unscaled->Source()->pitch(), 1.0f);
    EXPECT_FALSE(unscaled->Source()->isPaused());

    // Both positions are noted after the ramp down, since the clips still moved while the time
    // scale was falling.
    const float heldAt = scaled->Source()->time();
    const float unscaledAt = unscaled->Source()->time();
    w.Frames(50);  // one real second in the pause
    EXPECT_FLOAT_EQ(scaled->Source()->time(), heldAt);
    // Fifty frames of 0.02 s add one second to the real-time sound; the tolerance covers the
    // rounding summed over those frames.
    EXPECT_NEAR(unscaled->Source()->time(), unscaledAt + 1.0f, 1e-3f);

    ResumeSmoothly();
    EXPECT_FALSE(scaled->Source()->isPaused());
    EXPECT_FLOAT_EQ(scaled->Source()->volume(), 0.8f);
    EXPECT_FLOAT_EQ(scaled->Source()->pitch(), 1.0f);
    // A position beyond heldAt shows that the sound went on from where it was held and did not
    // start again at 0.
    EXPECT_GT(scaled->Source()->time(), heldAt);
}

TEST_F(ManagerTest, ASourceLeftAtAStoppedClockPlaysARealTimeSoundAtFullSpeed) {
    ManagedAudioSource* first = AudioManager::PlaySound(Clip(0.05));
    // Five frames are 0.1 s, twice the clip's length, so the source is idle before the pause
    // begins.
    w.Frames(5);
    ASSERT_FALSE(first->IsPlaying());
    PauseSmoothly();  // the idle source is left at pitch 0
    ASSERT_FLOAT_EQ(first->Source()->pitch(), 0.0f);

    // a click on the pause screen reuses it and must still run out
    ManagedAudioSource* click = AudioManager::PlaySound(Clip(0.1), 0.5f, false, SoundType::UI, true);
    ASSERT_EQ(click, first);
    // PlaySound has to set the pitch anew for a real-time sound. With the leftover 0 the clip
    // would never advance and the source would never become free.
    EXPECT_FLOAT_EQ(click->Source()->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(click->Source()->volume(), 0.5f);
    w.Frames(6);
    EXPECT_FALSE(click->IsPlaying());

    // a scaled sound started in the pause waits silently for the game
    ManagedAudioSource* thud = AudioManager::PlaySound(Clip(0.1), 0.5f, false, SoundType::Sound, false);
    EXPECT_FLOAT_EQ(thud->Source()->volume(), 0.0f);
    w.Frames(10);
    // Ten frames are 0.2 s, twice the clip's length, so a sound that is still playing proves that
    // its clock stands still.
    EXPECT_TRUE(thud->IsPlaying());
    ResumeSmoothly();
    // The ramp up averages about half speed over one second, some 0.5 s of game time, which is
    // ample for a clip of 0.1 s.
    EXPECT_FALSE(thud->IsPlaying());
}

TEST_F(ManagerTest, SceneLoadStopsEveryManagedSoundIncludingLoopingMusic) {
    ManagedAudioSource* music = AudioManager::PlaySound(Clip(2), 0.5f, true, SoundType::Music);
    ManagedAudioSource* click = AudioManager::PlaySound(Clip(2), 1, false, SoundType::UI, true);
    // 150 frames are 3 s against clips of 2 s: the looping music is in its second round and the
    // click has ended.
    w.Frames(150);  // the loop goes round
    ASSERT_TRUE(music->IsPlaying() && !click->IsPlaying());
    // The click takes over its finished source, so the set still holds two when the scene loads,
    // both of them playing.
    click = AudioManager::PlaySound(Clip(2), 1, false, SoundType::UI, true);
    ASSERT_TRUE(w.rt.LoadSceneNow("Demo"));
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FALSE(click->IsPlaying());
    EXPECT_EQ(AudioManager::Sources().size(), 2u);  // stopped, never removed
    // the manager survived the load and still works
    EXPECT_NE(AudioManager::PlaySound(Clip(1)), nullptr);
    EXPECT_EQ(AudioManager::Sources().size(), 2u);
}

TEST_F(ManagerTest, AudioEffectPlaysItsFieldsOnlyWhenEnabled) {
    AudioEffect* fx = GameObject::Create("Chime")->AddComponent<AudioEffect>();
    fx->Clip = Clip(1);
    fx->Volume = 0.4f;
    fx->Loop = true;
    fx->AudioType = SoundType::UI;
    fx->UnscaledTime = true;
    fx->Enable = false;
    fx->Play();
    // A disabled effect returns before it reaches the manager, so not even an idle source is
    // created.
    EXPECT_TRUE(AudioManager::Sources().empty());
    fx->Enable = true;
    fx->Play();
    ASSERT_EQ(AudioManager::Sources().size(), 1u);
    const ManagedAudioSource& s = *AudioManager::Sources()[0];
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(s.AudioType, SoundType::UI);
    EXPECT_TRUE(s.UnscaledTime);
    EXPECT_FLOAT_EQ(s.Source()->volume(), 0.4f);
    EXPECT_TRUE(s.Source()->loop());
    EXPECT_EQ(s.Source()->clip(), fx->Clip);
}

TEST_F(ManagerTest, BrokenOrMissingSoundsAreLoggedOnceAndPlayAsSilence) {
    LogCapture log;
    const std::string broken = test::FixtureDir("sound/broken_sound.json");
    const std::string missing = test::FixtureDir("sound/no_such_sound.wav");
    for (int i = 0; i < 3; ++i) {
        AudioEffect* fx = GameObject::Create("Bad")->AddComponent<AudioEffect>();
        // Rounds 0 and 2 ask for the broken file and round 1 for the missing one. With the extra
        // Get after the loop each path is requested twice, so a second log line would show up in
        // the counts.
        fx->Clip = AudioClips::Get(i % 2 ? missing : broken);
        // A clip that cannot be loaded comes back as an object with 0 frames and not as null, so
        // callers can play it without a check.
        ASSERT_NE(fx->Clip, nullptr);
        EXPECT_EQ(fx->Clip->Frames(), 0);
        fx->Play();
    }
    AudioClips::Get(missing);
    w.Frames(2);
    size_t brokenLines = 0, missingLines = 0;
    for (const auto& entry : log.Lines()) {
        const std::string& line = entry.text;
        if (line.find("Audio clip load error: ") == std::string::npos) continue;
        // The comparison adds 1 for a line that names the file and 0 otherwise.
        brokenLines += line.find("broken_sound.json") != std::string::npos;
        missingLines += line.find("no_such_sound.wav") != std::string::npos;
    }
    EXPECT_EQ(brokenLines, 1u);
    EXPECT_EQ(missingLines, 1u);
    for (auto& s : AudioManager::Sources()) EXPECT_FALSE(s->IsPlaying());
}

}  // namespace
}  // namespace tf
