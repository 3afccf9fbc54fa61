// How loud the game plays: a flight's sound rendered offline, as the sound card would receive it,
// and read the way loudness meters read it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "game/autopilot/level_flight.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/level/level_manager.h"
#include "tests/support/loudness.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

using test::StereoSignal;

// The targets players of the genre expect.
constexpr double kTargetLufs = -16.0;
constexpr double kLufsTolerance = 2.0;
constexpr double kTruePeakCeiling = -1.0;  // dBTP
constexpr double kEngineOverAmbience = 6.0;  // LU

StereoSignal Tone(double frequency, double amplitude, double seconds, double phase = 0) {
    StereoSignal s;
    const auto frames = static_cast<size_t>(seconds * s.rate);
    s.samples.resize(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        const double x = amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / s.rate + phase);
        s.samples[2 * i] = s.samples[2 * i + 1] = static_cast<float>(x);
    }
    return s;
}

StereoSignal Join(const StereoSignal& a, const StereoSignal& b) {
    StereoSignal s = a;
    s.samples.insert(s.samples.end(), b.samples.begin(), b.samples.end());
    return s;
}

TEST(LoudnessMeter, ReadsReferenceSignalsAsTheMetersDo) {
    // a 1 kHz tone reads its own level in LUFS, on both channels
    EXPECT_NEAR(test::IntegratedLoudness(Tone(1000, 0.1, 5)), -20.0, 0.1);
    EXPECT_NEAR(test::IntegratedLoudness(Tone(1000, 0.5, 5)), -6.02, 0.1);
    // silence is gated away entirely; quiet passages 10 LU under the rest are gated too
    EXPECT_NEAR(test::IntegratedLoudness(Join(Tone(1000, 0.1, 5), Tone(1000, 0, 5))), -20.0, 0.2);
    EXPECT_NEAR(test::IntegratedLoudness(Join(Tone(1000, 0.1, 5), Tone(1000, 0.01, 5))), -20.0, 0.3);
    EXPECT_EQ(test::IntegratedLoudness(Tone(1000, 0, 2)), test::kSilence);
    // the K-weighting lifts the highs and drops the lows
    EXPECT_GT(test::IntegratedLoudness(Tone(4000, 0.1, 3)), -20.0 + 2.0);
    EXPECT_LT(test::IntegratedLoudness(Tone(40, 0.1, 3)), -20.0 - 0.5);
    // a quarter-rate tone sampled between its crests: samples 3 dB under the true peak
    const StereoSignal between = Tone(12000, 1.0, 0.5, std::numbers::pi / 4);
    EXPECT_NEAR(test::SamplePeak(between), -3.01, 0.05);
    EXPECT_NEAR(test::TruePeak(between), 0.0, 0.3);
    EXPECT_NEAR(test::TruePeak(Tone(1000, 0.5, 0.5)), -6.02, 0.1);
}

// Mixes each frame's real time into a buffer instead of a sound card.
class MixCapture final : public RuntimeService {
public:
    explicit MixCapture(std::vector<float>* out) : _out(out) {}
    void EndFrame() override {
        _due += Time::UnscaledDeltaTime() * kAudioRate;
        const int frames = static_cast<int>(_due);
        _due -= frames;
        if (frames <= 0) return;
        const size_t at = _out->size();
        _out->resize(at + 2 * static_cast<size_t>(frames));
        Audio::GetMixer().Mix(_out->data() + at, frames);
    }

private:
    std::vector<float>* _out;
    double _due = 0;
};

struct Rendered {
    StereoSignal sound;
    FlightReport report;
};

// Flies the request with the sound mixed offline; `frame` may act on the flight after each frame.
Rendered Render(FlightRequest rq, std::function<void(uint64_t)> frame = {}) {
    Rendered r;
    r.sound.rate = kAudioRate;
    rq.afterLoad = [&r](Runtime& rt) {
        Audio::UseNullDevice();
        rt.AddService(std::make_unique<MixCapture>(&r.sound.samples));
    };
    if (frame) rq.afterFrame = [&frame](Runtime&, uint64_t f) { frame(f); };
    r.report = FlyLevel(rq);
    EXPECT_EQ(r.report.error, "");
    return r;
}

// A replay of timed holds: (from, seconds, "Left" / "Right" / "Both"), at 50 frames a second.
struct Hold {
    double from, seconds;
    const char* control;
};
std::string WriteReplay(const std::string& path, const std::vector<Hold>& holds, double total) {
    std::ofstream out(path);
    out << R"({ "frames": )" << std::lround(total * 50) << R"(, "events": [)";
    const char* sep = "";
    for (const Hold& h : holds) {
        const long frame = 1 + std::lround(h.from * 50), frames = std::lround(h.seconds * 50);
        for (const char* side : {"Left", "Right"}) {
            if (std::string(h.control) != "Both" && std::string(h.control) != side) continue;
            out << sep << R"({ "frame": )" << frame << R"(, "frames": )" << frames << R"(, "hold": ")" << side << R"(" })";
            sep = ", ";
        }
    }
    out << "] }";
    return path;
}

void Print(const char* what, const StereoSignal& s) {
    std::printf("%-28s %6.1f s  %6.1f LUFS  true peak %6.1f dBTP  sample peak %6.1f dBFS\n", what,
                static_cast<double>(s.Frames()) / s.rate, test::IntegratedLoudness(s), test::TruePeak(s),
                test::SamplePeak(s));
}

TEST(GameLoudness, AFlightSitsAtTheLoudnessPlayersExpect) {
    // a new pilot's first seconds: lift off, turn, burn, turn again, burn into the ridge and crash
    test::TempDataFolder folder;
    FlightRequest rq;
    rq.scene = "Moon1";
    rq.autopilot = false;
    rq.seconds = 12;
    rq.replay = WriteReplay(folder.Path().string() + "/flight.json",
                            {{0.2, 1.2, "Both"}, {1.8, 0.4, "Right"}, {2.4, 0.9, "Both"}, {3.6, 0.5, "Left"},
                             {4.5, 1.0, "Both"}, {6.2, 0.3, "Right"}, {6.8, 1.4, "Both"}, {8.8, 0.4, "Left"},
                             {9.5, 1.0, "Both"}},
                            12);
    const Rendered flight = Render(rq);
    Print("Moon1, a scripted flight", flight.sound);
    EXPECT_NEAR(test::IntegratedLoudness(flight.sound), kTargetLufs, kLufsTolerance);
    EXPECT_LT(test::TruePeak(flight.sound), kTruePeakCeiling);
}

TEST(GameLoudness, TheAutopilotsLandingIsLevelledAndItsStarsDoNotClip) {
    // Moon1 under the level kit's music; Titan1 under its planet's own music, ambience and wind.
    for (const char* scene : {"Moon1", "Titan1"}) {
        SCOPED_TRACE(scene);
        test::TempDataFolder folder;
        FlightRequest rq;
        rq.scene = scene;
        rq.seconds = 90;
        const Rendered flight = Render(rq);
        ASSERT_EQ(flight.report.outcome, "won");
        Print((std::string(scene) + ", flown and landed").c_str(), flight.sound);
        EXPECT_NEAR(test::IntegratedLoudness(flight.sound), kTargetLufs, kLufsTolerance);
        EXPECT_LT(test::TruePeak(flight.sound), kTruePeakCeiling) << "touchdown and stars included";
    }
}

TEST(GameLoudness, TheEngineIsClearlyAboveTheAmbienceAndACrashDoesNotClip) {
    test::TempDataFolder folder;
    FlightRequest idle;
    idle.scene = "Moon1";
    idle.autopilot = false;
    idle.seconds = 6;
    const Rendered ambience = Render(idle);
    Print("Moon1, idle on the pad", ambience.sound);

    // the engine for three seconds, then the hull gives way with the engine still held
    FlightRequest burn;
    burn.scene = "Moon1";
    burn.autopilot = false;
    burn.seconds = 8;
    burn.replay = WriteReplay(folder.Path().string() + "/burn.json", {{0, 8, "Both"}}, 8);
    const Rendered crash = Render(burn, [](uint64_t f) {
        if (f != 150) return;
        if (auto* lm = FindObjectOfType<LevelManager>())
            if (Lander* l = lm->SpawnedLander()) l->Health->Kill();
    });
    Print("Moon1, engine then a crash", crash.sound);
    const double engine = test::LoudnessBetween(crash.sound, 1.0, 3.0);
    const double calm = test::LoudnessBetween(ambience.sound, 1.0, 5.0);
    std::printf("engine %.1f LUFS over ambience %.1f LUFS\n", engine, calm);
    EXPECT_GT(engine - calm, kEngineOverAmbience);
    EXPECT_LT(test::TruePeak(crash.sound), kTruePeakCeiling) << "engine, explosion and ambience at once";
    EXPECT_LT(test::SamplePeak(crash.sound), kTruePeakCeiling);
}

}  // namespace
}  // namespace tf
