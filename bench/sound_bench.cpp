#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"

namespace {

tf::ClipPtr Sound(const char* name) { return tf::LoadAudioClip(std::string(TF_BENCH_CONTENT_DIR) + "/sounds/" + name + ".json"); }

// A busy moment of the game's own sounds: the main engine and both side thrusters, ten impacts,
// the music and five interface sounds, mixed at 48 kHz in 1024-frame blocks as the sound card
// asks for them. core_share is mixing time over the time the sound lasts: the mixer's share of
// one core.
void BusyMoment(benchmark::State& state) {
    tf::Mixer mixer(tf::kAudioRate);
    struct Voice {
        const char* clip;
        bool loop;
        float pitch;
    };
    const std::vector<Voice> voices = {
        {"engine", true, 1.0f},      {"thruster", true, 1.0f},  {"thruster", true, 1.07f},
        {"music_menu", true, 1.0f},  {"hit_heavy", true, 1.0f}, {"hit", true, 0.95f},
        {"hit", true, 1.1f},         {"hit_light", true, 1.0f}, {"hit_light", true, 1.2f},
        {"hit_heavy", true, 0.9f},   {"hit", true, 1.0f},       {"landing", true, 1.0f},
        {"hit_light", true, 0.85f},  {"hit", true, 1.05f},      {"click", true, 1.0f},
        {"toggle", true, 1.0f},      {"click", true, 1.1f},     {"whoosh", true, 1.0f},
        {"star", true, 1.0f}};
    std::vector<tf::ClipPtr> clips;
    for (const Voice& v : voices) {
        tf::VoiceId id = mixer.CreateVoice();
        clips.push_back(Sound(v.clip));
        mixer.SetClip(id, clips.back());
        mixer.SetLoop(id, v.loop);  // looped so the moment stays busy for the whole run
        mixer.SetPitch(id, v.pitch);
        mixer.Play(id);
    }
    constexpr int kBlock = 1024;
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / tf::kAudioRate;
    state.counters["core_share"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = static_cast<double>(voices.size());
}
BENCHMARK(BusyMoment)->Name("Sound/BusyMoment")->UseRealTime();

}  // namespace
