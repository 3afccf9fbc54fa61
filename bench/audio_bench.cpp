/*
 * Times the mixer alone under a steady load of 64 looping voices. Clips and voices are built once;
 * each pass then moves the pitches off the clock, mixes one block on it, and adds to two running
 * sums whose quotient is the reported ratio.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/audio/mixer.h"

namespace {

// 64 voices of mixed clips (mono and stereo, several rates) with pitches moving every block,
// mixed at 48 kHz in 512-frame blocks: the time it takes over the time the sound lasts.
void Mix64Voices(benchmark::State& state) {
    tf::Mixer mixer(48000);
    std::vector<tf::ClipPtr> clips;
    for (int c = 0; c < 4; ++c) {
        auto clip = std::make_shared<tf::AudioClip>();
        clip->sampleRate = c % 2 ? 44100 : 48000;
        clip->channels = c < 2 ? 1 : 2;
        // The four clips last 1, 2, 3 and 4 seconds: mono at 48000 and 44100, then stereo at 48000
        // and 44100.
        const int frames = clip->sampleRate * (1 + c);
        for (int i = 0; i < frames * clip->channels; ++i) clip->samples.push_back(std::sin(0.01f * static_cast<float>(i)));
        clips.push_back(clip);
    }
    std::vector<tf::VoiceId> voices;
    for (int v = 0; v < 64; ++v) {
        tf::VoiceId id = mixer.CreateVoice();
        mixer.SetClip(id, clips[static_cast<size_t>(v) % clips.size()]);
        mixer.SetLoop(id, true);
        mixer.SetVolume(id, 0.5f);
        mixer.Play(id);
        voices.push_back(id);
    }
    constexpr int kBlock = 512;
    // Two floats for each output frame.
    std::vector<float> out(2 * kBlock);
    double mixSeconds = 0, audioSeconds = 0;
    int block = 0;
    for (auto _ : state) {
        // Pitches swing between 0.5 and 2, each voice 7 steps ahead of the one before, so they do
        // not move in unison.
        for (size_t v = 0; v < voices.size(); ++v)
            mixer.SetPitch(voices[v], 0.5f + 1.5f * (0.5f + 0.5f * std::sin(0.05f * static_cast<float>(block + 7 * static_cast<int>(v)))));
        const auto t0 = std::chrono::steady_clock::now();
        mixer.Mix(out.data(), kBlock);
        mixSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(out.data());
        audioSeconds += static_cast<double>(kBlock) / 48000.0;
        ++block;
    }
    // Below 1 is faster than real time: a 512-frame block lasts about 10.67 ms, so mixing it in
    // 1.067 ms gives 0.1.
    state.counters["ratio"] = audioSeconds > 0 ? mixSeconds / audioSeconds : 0.0;
    state.SetItemsProcessed(state.iterations() * kBlock * 64);
}
BENCHMARK(Mix64Voices)->Name("Audio/Mix64Voices");

}  // namespace
