/*
 * Checks how WAV files and JSON sound descriptions become audio clips. The WAV tests write a small
 * file by hand, load it and compare rate, channels, length and peak with what was written. The
 * synthesis tests pass a description straight to the synthesiser, which collects its faults in a
 * list, while LoadAudioClip logs a failure and still returns a clip without frames. Two
 * parameterised suites hold the WAV formats and the faulty descriptions, so a new case is one more
 * row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/log.h"

namespace tf {
namespace {

// Synthesises a description as if read from "sound.json"; its faults come back in `faults`.
bool Synthesize(const std::string& text, AudioClip& clip, std::vector<LoadError>* faults = nullptr) {
    // Takes the faults when the caller wants none, so the context has a list to write to either
    // way.
    std::vector<LoadError> local;
    FieldContext c("sound.json", faults ? faults : &local);
    return SynthesizeSound(text, clip, c);
}

// Low byte first, as WAV requires: 0x1234 is written as 34 12.
void Put16(std::ofstream& f, uint16_t v) { f.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& f, uint32_t v) {
    // The low half goes first for the same reason.
    Put16(f, static_cast<uint16_t>(v & 0xffff));
    Put16(f, static_cast<uint16_t>(v >> 16));
}

// A PCM WAV of a sine at a quarter of the amplitude scale.
std::string WriteWav(const std::string& name, int rate, int channels, int bits, double seconds) {
    const std::string path = ::testing::TempDir() + name;
    const auto frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t bytesPerSample = static_cast<uint32_t>(bits / 8);
    const uint32_t data = frames * static_cast<uint32_t>(channels) * bytesPerSample;
    std::ofstream f(path, std::ios::binary);
    f.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples.
    Put32(f, 36 + data);
    f.write("WAVEfmt ", 8);
    // A PCM format chunk has a body of 16 bytes, and the format tag 1 that follows means PCM.
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, static_cast<uint16_t>(channels));
    Put32(f, static_cast<uint32_t>(rate));
    // Bytes per second; 16-bit stereo at 44100 gives 176400. The next field is the size of one
    // frame, 4 bytes in that case.
    Put32(f, static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels) * bytesPerSample);
    Put16(f, static_cast<uint16_t>(static_cast<uint32_t>(channels) * bytesPerSample));
    Put16(f, static_cast<uint16_t>(bits));
    f.write("data", 4);
    Put32(f, data);
    for (uint32_t i = 0; i < frames; ++i) {
        // One value per frame, written to every channel, so stereo carries the same tone on both
        // sides.
        const double s = 0.25 * std::sin(6.283185307 * 440.0 * i / rate);
        for (int c = 0; c < channels; ++c) {
            // 16-bit samples are signed, 8-bit ones unsigned around 128: a value of 0.25 becomes
            // 8191 or 159.
            if (bits == 16)
                Put16(f, static_cast<uint16_t>(static_cast<int16_t>(s * 32767)));
            else
                f.put(static_cast<char>(static_cast<uint8_t>(128 + s * 127)));
        }
    }
    return path;
}

struct WavCase {
    std::string name;
    int rate, channels, bits;
};

class WavLoading : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavLoading, ConvertsToFloatAtTheMixRate) {
    const WavCase c = GetParam();
    const std::string path = WriteWav("tf_" + c.name + ".wav", c.rate, c.channels, c.bits, 0.5);
    LogCapture log;
    ClipPtr clip = LoadAudioClip(path);
    // The clip is already in memory, so the file can go before the checks, and a failed check
    // leaves nothing behind.
    std::remove(path.c_str());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Whatever the file's rate, the clip comes out at the mix rate, while the channel count stays
    // as written.
    EXPECT_EQ(clip->sampleRate, kAudioRate);
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_NEAR(clip->Length(), 0.5, 0.01);
    float peak = 0;
    for (float s : clip->samples) peak = std::max(peak, std::abs(s));
    // The tolerance leaves room for 8-bit rounding and for the change of rate.
    EXPECT_NEAR(peak, 0.25f, 0.03f);
}

// The case name is also part of the temporary file's name, so the cases do not share a file.
// GoogleTest accepts only letters, digits and underscores in it.
INSTANTIATE_TEST_SUITE_P(Audio, WavLoading,
                         ::testing::Values(WavCase{"Mono16At48k", 48000, 1, 16}, WavCase{"Stereo16At44k", 44100, 2, 16},
                                           WavCase{"Mono8At22k", 22050, 1, 8}),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST(AudioClipErrors, UnreadableFilesGiveASilentClipAndNameTheFile) {
    const std::string garbage = ::testing::TempDir() + "tf_garbage.wav";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is loaded.
    std::ofstream(garbage) << "this is not a wave file";
    const std::string badSound = ::testing::TempDir() + "tf_bad.json";
    // Well-formed JSON whose frequency is out of range, so this fails in the description and not
    // in the parser.
    std::ofstream(badSound) << R"({ "duration": 1, "layers": [ { "source": "tone", "frequency": -3 } ] })";
    for (const std::string& path : {garbage, badSound, std::string("/nonexistent/thrust.wav"),
                                    ::testing::TempDir() + "tf_missing.json", std::string("sound.mp3")}) {
        LogCapture log;
        ClipPtr clip = LoadAudioClip(path);
        // A failed load still gives a clip object, so callers can use the result without a null
        // check.
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Frames(), 0) << path;
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << path;
        EXPECT_TRUE(log.ContainsSubstring("Audio clip load error: " + path)) << path;
    }
    std::remove(garbage.c_str());
    std::remove(badSound.c_str());
}

TEST(AudioClips, LoadedOncePerPath) {
    // Empties the cache so that an earlier load of the same path cannot hide the error counted
    // below.
    AudioClips::Clear();
    LogCapture log;
    ClipPtr a = AudioClips::Get("/nonexistent/a.wav");
    ClipPtr b = AudioClips::Get("/nonexistent/a.wav");
    EXPECT_EQ(a, b);
    // Failures are cached too: the second Get returns the same silent clip without reading, or
    // logging, again.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    AudioClips::Clear();
}

TEST(SoundSynth, DescriptionGivesADeterministicClipOfItsLength) {
    const std::string text = R"({ "duration": 0.5, "volume": 0.9, "layers": [
        { "source": "noise", "color": "pink", "seed": 4,
          "envelope": { "attack": 0.01, "decay": 0.1, "sustain": 0.5, "release": 0.2 },
          "filter": { "type": "lowpass", "cutoff": 3000, "cutoff_end": 200 } },
        { "source": "tone", "wave": "square", "frequency": 200, "frequency_end": 100, "delay": 0.1, "length": 0.2 } ] })";
    AudioClip a, b;
    std::vector<LoadError> faults;
    ASSERT_TRUE(Synthesize(text, a, &faults)) << JoinErrors(faults);
    ASSERT_TRUE(Synthesize(text, b, &faults)) << JoinErrors(faults);
    // The noise layer has a fixed seed, so two runs must agree sample for sample.
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NEAR(a.Length(), 0.5, 1e-9);
    EXPECT_EQ(a.sampleRate, kAudioRate);
    float peak = 0;
    for (float s : a.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_FLOAT_EQ(a.samples.front(), 0.0f);  // the attack starts from silence
    // the release brings it back to silence at the end
    EXPECT_LT(std::abs(a.samples.back()), 1e-3f);
}

TEST(SoundSynth, ToneHasItsFrequency) {
    AudioClip clip;
    ASSERT_TRUE(Synthesize(R"({ "duration": 1, "layers": [ { "source": "tone", "frequency": 250 } ] })", clip));
    // A tone changes sign twice in each cycle, so 250 Hz over one second gives about 500; the
    // margin of 2 covers the edges of the clip.
    int crossings = 0;
    for (size_t i = 1; i < clip.samples.size(); ++i)
        if ((clip.samples[i - 1] < 0) != (clip.samples[i] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 500, 2);
}

struct BadSound {
    // The last string is how the error must begin: the path of the field, in some cases followed
    // by the start of the message.
    std::string name, text, field;
};

class SoundSynthErrors : public ::testing::TestWithParam<BadSound> {};

TEST_P(SoundSynthErrors, NameTheFileAndTheFieldAtFault) {
    AudioClip clip;
    std::vector<LoadError> faults;
    EXPECT_FALSE(Synthesize(GetParam().text, clip, &faults));
    // Exactly one fault: an error must not bring further ones after it.
    ASSERT_EQ(faults.size(), 1u);
    const LoadError& e = faults[0];
    EXPECT_EQ(e.file, "sound.json");
    // A fault of the whole text, such as broken JSON, has no field path, so its message alone is
    // compared.
    const std::string at = e.path.empty() ? e.message : e.path + ": " + e.message;
    // A search that may start only at position 0 is a test for a prefix.
    EXPECT_EQ(at.rfind(GetParam().field, 0), 0u) << e.ToString();
}

// ToneWithoutFrequency puts its fault in the second layer, so the index in the path is checked as
// well. DelayPastTheEnd starts a layer at 2 s in a sound of 1 s.
INSTANTIATE_TEST_SUITE_P(
    Audio, SoundSynthErrors,
    ::testing::Values(
        BadSound{"BrokenJson", "{ \"duration\": ", "not valid JSON"},
        BadSound{"NoDuration", R"({ "layers": [ { "source": "noise" } ] })", "duration: missing"},
        BadSound{"ZeroDuration", R"({ "duration": 0, "layers": [ { "source": "noise" } ] })", "duration: expected"},
        BadSound{"NoLayers", R"({ "duration": 1, "layers": [] })", "layers: expected"},
        BadSound{"UnknownSource", R"({ "duration": 1, "layers": [ { "source": "drum" } ] })", "layers[0].source"},
        BadSound{"ToneWithoutFrequency", R"({ "duration": 1, "layers": [ {"source": "noise"}, {"source": "tone"} ] })",
                 "layers[1].frequency: missing"},
        BadSound{"FrequencyAboveNyquist",
                 R"({ "duration": 1, "layers": [ { "source": "tone", "frequency": 30000 } ] })", "layers[0].frequency"},
        BadSound{"BadSustain",
                 R"({ "duration": 1, "layers": [ { "source": "noise", "envelope": { "sustain": 2 } } ] })",
                 "layers[0].envelope.sustain"},
        BadSound{"BadFilterType",
                 R"({ "duration": 1, "layers": [ { "source": "noise", "filter": { "type": "comb", "cutoff": 9 } } ] })",
                 "layers[0].filter.type"},
        BadSound{"MisspelledField", R"({ "duration": 1, "layers": [ { "source": "noise", "colour": "pink" } ] })",
                 "layers[0].colour: unknown field"},
        BadSound{"DelayPastTheEnd", R"({ "duration": 1, "layers": [ { "source": "noise", "delay": 2 } ] })",
                 "layers[0].delay"}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST(SoundSynth, EveryShippedSoundLoads) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TF_TEST_CONTENT_DIR) + "/sounds")) {
        if (entry.path().extension() != ".json") continue;
        // A new capture for each file, so an error is reported against the sound that caused it.
        LogCapture log;
        ClipPtr clip = LoadAudioClip(entry.path().string());
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << entry.path() << (log.Lines().empty() ? "" : log.Lines()[0].text);
        EXPECT_GT(clip->Frames(), 0) << entry.path();
        ++count;
    }
    // Without this, a folder with no descriptions would pass, since the loop would check nothing.
    EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace tf
