#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"

namespace tf {
namespace {

ClipPtr ConstantClip(double seconds, float value = 0.5f, int channels = 1, int rate = kAudioRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "constant";
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples.assign(static_cast<size_t>(std::llround(seconds * rate)) * static_cast<size_t>(channels), value);
    return clip;
}

// A voice on its own mixer, advanced frame by frame through the null device.
struct NullRig {
    Mixer mixer;
    NullAudioDevice device{mixer};
    VoiceId voice = mixer.CreateVoice();

    explicit NullRig(ClipPtr clip, float pitch = 1.0f) {
        mixer.SetClip(voice, std::move(clip));
        mixer.SetPitch(voice, pitch);
        mixer.Play(voice);
    }
    // Frames of dt until the voice stops (or the limit), in seconds of playback.
    double SecondsUntilStopped(double dt, double limit = 100.0) {
        double t = 0;
        while (mixer.IsPlaying(voice) && t < limit) {
            device.Advance(dt);
            t += dt;
        }
        return t;
    }
};

struct StopCase {
    double length, pitch, dt;
};

class NullDeviceStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(NullDeviceStops, AfterLengthOverPitch) {
    const StopCase c = GetParam();
    NullRig rig(ConstantClip(c.length), static_cast<float>(c.pitch));
    const double expected = c.length / c.pitch;
    const double stoppedAt = rig.SecondsUntilStopped(c.dt);
    // stopped on the first frame that reaches the end, not one frame early or late
    EXPECT_GE(stoppedAt, expected - 1e-9);
    EXPECT_LT(stoppedAt, expected + c.dt - 1e-9);
    EXPECT_DOUBLE_EQ(rig.mixer.Time(rig.voice), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Audio, NullDeviceStops,
                         ::testing::Values(StopCase{1.25, 1.0, 1.0 / 60}, StopCase{1.25, 2.0, 1.0 / 60},
                                           StopCase{1.25, 1.0, 0.02}, StopCase{1.25, 2.0, 0.02},
                                           StopCase{1.25, 0.5, 0.01}, StopCase{0.3, 1.5, 0.05}));

TEST(NullDevice, PauseKeepsThePosition) {
    NullRig rig(ConstantClip(1.25));
    for (int i = 0; i < 25; ++i) rig.device.Advance(0.02);
    rig.mixer.Pause(rig.voice);
    for (int i = 0; i < 200; ++i) rig.device.Advance(0.02);
    EXPECT_TRUE(rig.mixer.IsPlaying(rig.voice));
    EXPECT_TRUE(rig.mixer.IsPaused(rig.voice));
    EXPECT_NEAR(rig.mixer.Time(rig.voice), 0.5, 1e-9);
    rig.mixer.Unpause(rig.voice);
    EXPECT_NEAR(rig.SecondsUntilStopped(0.05), 0.75, 1e-9);
}

TEST(NullDevice, MutedVoicePlaysOnSilently) {
    NullRig rig(ConstantClip(1.25));
    rig.mixer.SetMute(rig.voice, true);
    rig.device.Advance(0.5);
    EXPECT_TRUE(rig.mixer.IsPlaying(rig.voice));
    EXPECT_NEAR(rig.mixer.Time(rig.voice), 0.5, 1e-9);
    // and unmuting picks up where the clip has got to
    rig.mixer.SetMute(rig.voice, false);
    EXPECT_NEAR(rig.SecondsUntilStopped(0.25), 0.75, 1e-9);
}

TEST(NullDevice, LoopNeverEnds) {
    NullRig rig(ConstantClip(1.25), 1.5f);
    rig.mixer.SetLoop(rig.voice, true);
    for (int i = 0; i < 6000; ++i) {
        rig.device.Advance(1.0 / 60);
        ASSERT_TRUE(rig.mixer.IsPlaying(rig.voice)) << "frame " << i;
        ASSERT_LT(rig.mixer.Time(rig.voice), 1.25);
    }
    // 100 s at pitch 1.5 is 150 s of clip: 120 loops, back at the start
    const double t = rig.mixer.Time(rig.voice);
    EXPECT_LT(std::min(t, 1.25 - t), 1e-6);
}

TEST(NullDevice, StopRewindsAndPlayRestarts) {
    NullRig rig(ConstantClip(1.0));
    rig.device.Advance(0.4);
    rig.mixer.Stop(rig.voice);
    EXPECT_FALSE(rig.mixer.IsPlaying(rig.voice));
    EXPECT_DOUBLE_EQ(rig.mixer.Time(rig.voice), 0.0);
    rig.device.Advance(0.4);
    EXPECT_DOUBLE_EQ(rig.mixer.Time(rig.voice), 0.0);
    rig.mixer.Play(rig.voice);
    EXPECT_NEAR(rig.SecondsUntilStopped(0.1), 1.0, 1e-9);
}

std::vector<float> MixFrames(Mixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
    m.Mix(out.data(), frames);
    return out;
}

TEST(Mixer, MuteIsSilentWhileTimeRuns) {
    Mixer m;
    VoiceId loud = m.CreateVoice(), muted = m.CreateVoice();
    m.SetClip(loud, ConstantClip(1.0, 0.25f));
    m.SetClip(muted, ConstantClip(1.0, 0.5f));
    m.Play(loud);
    m.Play(muted);
    m.SetMute(muted, true);
    const auto out = MixFrames(m, 4800);
    for (float s : out) ASSERT_FLOAT_EQ(s, 0.25f);
    EXPECT_NEAR(m.Time(muted), 0.1, 1e-9);
    EXPECT_NEAR(m.Time(loud), 0.1, 1e-9);
}

TEST(Mixer, PitchResamplesAndVolumeScales) {
    // a ramp: sample i holds i / 1000
    auto ramp = std::make_shared<AudioClip>();
    ramp->sampleRate = kAudioRate;
    for (int i = 0; i < 1000; ++i) ramp->samples.push_back(static_cast<float>(i) / 1000.0f);
    Mixer m;
    VoiceId v = m.CreateVoice();
    m.SetClip(v, ramp);
    m.SetVolume(v, 0.5f);
    m.SetPitch(v, 0.5f);
    m.Play(v);
    auto out = MixFrames(m, 4);
    const float expected[] = {0.0f, 0.0005f, 0.001f, 0.0015f};  // halfway samples interpolated, halved
    for (int f = 0; f < 4; ++f) {
        EXPECT_NEAR(out[2 * static_cast<size_t>(f)], expected[f] * 0.5f, 1e-6) << f;
        EXPECT_FLOAT_EQ(out[2 * static_cast<size_t>(f)], out[2 * static_cast<size_t>(f) + 1]);
    }
    m.SetPitch(v, 2.0f);
    out = MixFrames(m, 2);
    EXPECT_NEAR(out[0], 0.002f * 0.5f, 1e-6);
    EXPECT_NEAR(out[2], 0.004f * 0.5f, 1e-6);
    // at pitch 2 the clip is used up in half the frames; the rest is silence
    out = MixFrames(m, 1000);
    EXPECT_FALSE(m.IsPlaying(v));
    EXPECT_FLOAT_EQ(out[1999], 0.0f);
}

TEST(Mixer, ClipRateAndStereoAreKept) {
    // 24 kHz stereo, left 0.2 right -0.4, played at 48 kHz: twice as many output frames
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 24000;
    clip->channels = 2;
    for (int i = 0; i < 2400; ++i) {
        clip->samples.push_back(0.2f);
        clip->samples.push_back(-0.4f);
    }
    Mixer m;
    VoiceId v = m.CreateVoice();
    m.SetClip(v, clip);
    m.Play(v);
    const auto out = MixFrames(m, 4799);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[1], -0.4f);
    EXPECT_TRUE(m.IsPlaying(v));
    MixFrames(m, 1);
    EXPECT_FALSE(m.IsPlaying(v));
}

TEST(Mixer, StaleVoicesAreIgnored) {
    Mixer m;
    VoiceId a = m.CreateVoice();
    m.DestroyVoice(a);
    VoiceId b = m.CreateVoice();  // reuses the slot
    EXPECT_EQ(a.index, b.index);
    m.SetClip(a, ConstantClip(1.0));
    m.Play(a);
    EXPECT_FALSE(m.IsPlaying(a));
    EXPECT_FALSE(m.IsPlaying(b));
    EXPECT_EQ(m.Clip(b), nullptr);
    EXPECT_EQ(m.VoiceCount(), 1u);
    // an empty clip never plays
    m.SetClip(b, MakeSilentClip("empty"));
    m.Play(b);
    EXPECT_FALSE(m.IsPlaying(b));
}

TEST(Mixer, ALoudSumIsHeldUnderTheCeilingAndAQuietOneIsUntouched) {
    Mixer m;
    VoiceId a = m.CreateVoice(), b = m.CreateVoice();
    m.SetClip(a, ConstantClip(0.5, 0.3f));
    m.SetClip(b, ConstantClip(0.25, 0.6f));
    m.SetLoop(a, true);
    m.Play(a);
    std::vector<float> quiet = MixFrames(m, 480);
    for (float x : quiet) ASSERT_EQ(x, 0.3f) << "under the ceiling the sum passes exactly";
    m.Play(b);  // 0.9 together, over the ceiling
    std::vector<float> loud = MixFrames(m, 4800);
    float peak = 0;
    for (float x : loud) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, Mixer::kCeiling);
    EXPECT_NEAR(loud[2 * 4799], Mixer::kCeiling, 1e-4) << "held at the ceiling, not pumped below it";
    // once the loud voice has gone the level comes back within a few release times
    MixFrames(m, 12000 - 4800);
    EXPECT_NEAR(MixFrames(m, 48000 / 2).back(), 0.3f, 1e-3);
    MixFrames(m, 48000 / 2);
    for (float x : MixFrames(m, 480)) ASSERT_EQ(x, 0.3f) << "and then passes exactly again";
    // one voice far over full scale and one with a broken sample cannot make the output unsafe
    Mixer hot;
    VoiceId h = hot.CreateVoice();
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(4800, 3.0f);
    clip->samples[10] = std::numeric_limits<float>::infinity();
    hot.SetClip(h, clip);
    hot.Play(h);
    for (float x : MixFrames(hot, 4800)) {
        ASSERT_TRUE(std::isfinite(x));
        ASSERT_LE(std::fabs(x), Mixer::kCeiling);
    }
}

}  // namespace
}  // namespace tf
