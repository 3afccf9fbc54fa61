/*
 * Plays audio sources on a null device and checks how they start, stop, pause, loop, load from
 * scenes and leave the mixer. The fixture sets audio up on a test world, MakeSource gives each
 * source a silent clip of known length, and time passes only through the world's frames of 0.02 s.
 * Expected times are therefore frame counts and do not depend on the real clock.
 */
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/core/gameobject.h"
#include "engine/core/loader.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppOptions headless;
        headless.headless = true;
        std::string error;
        ASSERT_TRUE(SetUpAudioForRun(headless, w.rt, &error));
        ASSERT_TRUE(SetUpAudioForRun(headless, w.rt, &error));  // once per runtime
        ASSERT_TRUE(Audio::Device().IsNull());
    }
    AudioSource* MakeSource(double seconds, float pitch = 1.0f) {
        AudioSource* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->SetClip(MakeSilentClip("tone", seconds));
        s->SetPitch(pitch);
        return s;
    }
    // Frames of 0.02 s until the source stops.
    int FramesUntilStopped(AudioSource* s) {
        int n = 0;
        // The limit, 200 s of frames, ends the loop for a source that never stops, so the test
        // fails on the count instead of hanging.
        while (s->isPlaying() && n < 10000) {
            w.Frame(0.02f);
            ++n;
        }
        return n;
    }
    test::TestWorld w;
};

TEST_F(AudioSourceTest, NothingPlaysOnCreation) {
    AudioSource* s = MakeSource(1.0);
    EXPECT_FALSE(s->PlayOnAwake);
    w.Frames(3);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, ClipStopsAfterItsLengthOverPitch) {
    // 1.25 s: the frame ending at 1.26 s is the first at or past the end; at pitch 2, 0.64 s
    AudioSource* normal = MakeSource(1.25);
    AudioSource* fast = MakeSource(1.25, 2.0f);
    normal->Play();
    fast->Play();
    // 31 frames are 0.62 s, which is 1.24 s of clip at pitch 2. The next frame would bring it to
    // 1.28 s, past the end.
    w.Frames(31);
    EXPECT_TRUE(fast->isPlaying());
    EXPECT_NEAR(fast->time(), 1.24f, 1e-4f);
    w.Frame();
    EXPECT_FALSE(fast->isPlaying());
    // Together with the 32 frames before, this makes 62 frames or 1.24 s, one frame short of the
    // end at normal pitch.
    w.Frames(30);
    EXPECT_TRUE(normal->isPlaying());
    EXPECT_NEAR(normal->time(), 1.24f, 1e-4f);
    w.Frame();
    EXPECT_FALSE(normal->isPlaying());
}

TEST_F(AudioSourceTest, PauseUnpauseStopAndDisable) {
    AudioSource* s = MakeSource(1.0);
    s->SetLoop(true);
    s->Play();
    w.Frames(10);
    s->Pause();
    // Two seconds pass while paused and must not move the time from 0.2 s. A paused source still
    // counts as playing.
    w.Frames(100);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
    s->UnPause();
    w.Frames(200);  // 4.2 s of a looping 1 s clip
    EXPECT_TRUE(s->isPlaying());
    // Four whole turns of the clip drop out of 4.2 s, leaving the same 0.2 s as before.
    EXPECT_NEAR(s->time(), 0.2f, 1e-3f);

    // Deactivating ends playback rather than pausing it, so isPlaying turns false here, unlike
    // after Pause.
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();  // an inactive source stays silent
    EXPECT_FALSE(s->isPlaying());
    s->gameObject()->SetActive(true);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, MutedSourceKeepsItsTime) {
    AudioSource* s = MakeSource(0.5);
    s->SetMute(true);
    s->Play();
    // 0.5 s in frames of 0.02 s: muting silences the source but does not hold its clock.
    EXPECT_EQ(FramesUntilStopped(s), 25);
}

TEST_F(AudioSourceTest, ScenesSetTheFieldsAndPlayOnAwake) {
    Scene scene("T", -1);
    SceneBuilder b(&scene);
    LogCapture log;
    // The build succeeds although the second clip does not exist; a missing sound is logged and
    // does not fail the scene.
    ASSERT_TRUE(b.BuildSceneJson(Json::parse(R"({"objects": [
        {"name": "Music", "components": [{"type": "AudioSource", "Clip": "sounds/click.json", "Volume": 0.5,
                                           "Pitch": 1.5, "Loop": true, "PlayOnAwake": true}]},
        {"name": "Missing", "components": [{"type": "AudioSource", "Clip": "sounds/nothing.wav", "PlayOnAwake": true}]}
    ]})"),
                                 "content/scenes/T.json"));
    b.Commit();
    // The roots stand in the order of the objects in the JSON.
    AudioSource* music = b.Roots()[0]->GetComponent<AudioSource>();
    AudioSource* missing = b.Roots()[1]->GetComponent<AudioSource>();
    ASSERT_TRUE(music && missing);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 0.5f);
    EXPECT_FLOAT_EQ(music->pitch(), 1.5f);
    EXPECT_TRUE(music->loop());
    ASSERT_NE(music->clip(), nullptr);
    EXPECT_GT(music->clip()->Length(), 0.0);
    // a sound that cannot be read is reported and plays as silence of no length
    EXPECT_TRUE(log.ContainsSubstring("Audio clip load error: "));
    EXPECT_TRUE(log.ContainsSubstring("sounds/nothing.wav"));
    EXPECT_FALSE(missing->isPlaying());
}

// A scene let go without the runtime's teardown runs no destroy hooks; its playing sources must
// still leave the process-wide mixer, or the next test (or run) hears them.
TEST_F(AudioSourceTest, ASourceFreedWithoutItsDestroyHookLeavesTheMixer) {
    // The mixer is shared by the whole process, so the test compares with the count found here and
    // not with zero.
    const size_t before = Audio::GetMixer().VoiceCount();
    {
        // The scene lives only in this inner block, and its clip loops, so the voice cannot have
        // ended by itself when the count is taken again.
        Scene scene("T", -1);
        SceneBuilder b(&scene);
        ASSERT_TRUE(b.BuildSceneJson(Json::parse(R"({"objects": [
            {"name": "Loop", "components": [{"type": "AudioSource", "Clip": "sounds/click.json", "Loop": true,
                                              "PlayOnAwake": true}]}]})"),
                                     "content/scenes/T.json"));
        b.Commit();
        ASSERT_TRUE(b.Roots()[0]->GetComponent<AudioSource>()->isPlaying());
        EXPECT_EQ(Audio::GetMixer().VoiceCount(), before + 1);
    }
    EXPECT_EQ(Audio::GetMixer().VoiceCount(), before);
}

TEST_F(AudioSourceTest, ClipPathsStayInsideTheContentFolder) {
    Scene scene("T", -1);
    SceneBuilder b(&scene);
    // A path that climbs out of the content folder fails the build itself, with an error naming
    // the field, whereas a missing file inside it is only logged.
    EXPECT_FALSE(b.BuildSceneJson(
        Json::parse(R"({"objects": [{"components": [{"type": "AudioSource", "Clip": "../../etc/passwd.wav"}]}]})"),
        "content/scenes/T.json"));
    ASSERT_FALSE(b.errors.empty());
    EXPECT_NE(b.errors[0].ToString().find("Clip: expected a content path to a sound"), std::string::npos);
    b.Abort();
}

}  // namespace
}  // namespace tf
