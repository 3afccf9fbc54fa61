#pragma once
// Sound as the mixer plays it: PCM floats, interleaved, one or two channels, at any rate (the
// mixer resamples). Clips are shared and never change once loaded.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tf {

constexpr int kAudioRate = 48000;

struct AudioClip {
    std::string name;
    int sampleRate = kAudioRate;
    int channels = 1;
    std::vector<float> samples;

    int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    double Length() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// A clip of silence lasting the given time (none: empty).
ClipPtr MakeSilentClip(const std::string& name, double seconds = 0.0);

// WAV (any format SDL reads) converted to float at its own channel count (more than two are
// mixed down to stereo) and to kAudioRate. On failure: false and the reason.
bool DecodeWav(const std::string& path, AudioClip& out, std::string* error);

// A ".wav" file, or a sound description (".json") synthesised into a clip. A file that cannot be
// read or described is logged ("Audio clip load error: <file>: <why>") and answered with an empty
// silent clip, so the game carries on without that sound.
// Synthesised samples are kept for the run by the description's hash, and, while a runtime with a
// data folder is up, on disk under "<data folder>/sound-cache", so later starts read them back
// instead of synthesising again (the files are written in the background). A cache file that
// does not check out is ignored and rewritten.
// When given, `error` receives the reason (empty when the clip loaded).
ClipPtr LoadAudioClip(const std::string& path, std::string* error = nullptr);

// The cache file a description's samples go to in `folder`.
std::filesystem::path SoundCacheFile(const std::filesystem::path& folder, const std::string& description);
// Drops the samples kept in memory by description (tests).
void ClearSynthesizedSounds();
// Returns once every cache file started so far is on disk (or failed).
void WaitForSoundCacheWrites();

// Loaded once per path and shared for the whole run.
class AudioClips {
public:
    static ClipPtr Get(const std::string& path, std::string* error = nullptr);
    static void Clear();
};

}  // namespace tf
