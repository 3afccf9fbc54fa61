#include "engine/audio/audio_clip.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/audio/sound_synth.h"
#include "engine/core/content_error.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/file_io.h"

namespace tf {

ClipPtr MakeSilentClip(const std::string& name, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    if (seconds > 0) clip->samples.assign(static_cast<size_t>(seconds * kAudioRate + 0.5), 0.0f);
    return clip;
}

bool DecodeWav(const std::string& path, AudioClip& out, std::string* error) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const int channels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, static_cast<Uint8>(channels),
                          kAudioRate) < 0) {
        if (error) *error = SDL_GetError();
        SDL_FreeWAV(buffer);
        return false;
    }
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
    out.sampleRate = kAudioRate;
    out.channels = channels;
    out.samples.resize(static_cast<size_t>(bytes) / sizeof(float) / static_cast<size_t>(channels) *
                       static_cast<size_t>(channels));
    std::memcpy(out.samples.data(), work.data(), out.samples.size() * sizeof(float));
    return true;
}

namespace {

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

// ---- synthesised sounds, cached ----

uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 0xcbf29ce484222325ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// The samples' checksum: the same mixing a word at a time, so a warm start reads its sounds at
// about the speed of the disk.
uint64_t SampleChecksum(const std::vector<float>& samples) {
    uint64_t h = 0xcbf29ce484222325ull;
    const auto* p = reinterpret_cast<const unsigned char*>(samples.data());
    const size_t bytes = samples.size() * sizeof(float);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    return Fnv1a(p + i, bytes - i, h);
}

// The cache file: a fixed header, then the samples as they are in memory.
constexpr char kCacheMagic[8] = {'T', 'F', 'S', 'O', 'U', 'N', 'D', '\n'};
struct CacheHeader {
    char magic[8];
    uint32_t version;
    uint32_t sampleRate;
    uint64_t description;  // hash of the description's text
    uint64_t samples;
    uint32_t channels;
    uint32_t floatSize;
    uint64_t checksum;  // of the sample bytes
};
// Longer than any description may last (60 s, stereo), so a damaged count cannot ask for more.
constexpr uint64_t kMaxCachedSamples = 2ull * 61 * kAudioRate;

// Clips by the hash of their description while anything holds them: the same sound under
// another name is not synthesised twice.
std::mutex g_synthMutex;
std::map<uint64_t, std::weak_ptr<const AudioClip>>& Synthesized() {
    static std::map<uint64_t, std::weak_ptr<const AudioClip>> kept;
    return kept;
}

bool ReadCached(const std::filesystem::path& file, uint64_t hash, std::vector<float>& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    const auto size = std::filesystem::file_size(file, ec);
    CacheHeader h{};
    if (ec || size < sizeof h || size > sizeof h + kMaxCachedSamples * sizeof(float)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0 || h.version != kSoundSynthVersion ||
        h.description != hash || h.sampleRate != kAudioRate || h.channels != 1 || h.floatSize != sizeof(float) ||
        h.samples > kMaxCachedSamples || size != sizeof h + h.samples * sizeof(float))
        return false;
    std::vector<float> samples(static_cast<size_t>(h.samples));
    if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float))))
        return false;
    if (SampleChecksum(samples) != h.checksum) return false;
    out = std::move(samples);
    return true;
}

// Written without flushing to the disk: a file cut short by a crash fails its checksum and is
// made again, which costs less than waiting for the disk at every cold start.
bool WriteCached(const std::filesystem::path& file, uint64_t hash, const std::vector<float>& samples) {
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof kCacheMagic);
    h.version = kSoundSynthVersion;
    h.sampleRate = kAudioRate;
    h.description = hash;
    h.samples = samples.size();
    h.channels = 1;
    h.floatSize = sizeof(float);
    h.checksum = SampleChecksum(samples);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    temp += ".tmp";
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
        ok = static_cast<bool>(out.flush());
    }
    if (ok) std::filesystem::rename(temp, file, ec);
    if (!ok || ec) std::filesystem::remove(temp, ec);
    return ok && !ec;
}

// Cache files are written beside the game's start, not in its way; what is still being written
// when the program ends is waited for. A file that could not be written is only missing: the
// next start synthesises that sound again.
class CacheWriter {
public:
    ~CacheWriter() { Wait(); }
    void Write(std::filesystem::path file, uint64_t hash, ClipPtr clip) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // The browser build has no threads (std::thread throws there): the file goes to memory at once.
        WriteCached(file, hash, clip->samples);
#else
        std::lock_guard lock(_mutex);
        _threads.emplace_back([file = std::move(file), hash, clip = std::move(clip)] { WriteCached(file, hash, clip->samples); });
#endif
    }
    void Wait() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(_mutex);
            threads.swap(_threads);
        }
        for (std::thread& t : threads) t.join();
    }
    static CacheWriter& Instance() {
        static CacheWriter writer;
        return writer;
    }

private:
    std::mutex _mutex;
    std::vector<std::thread> _threads;
};

// The folder synthesised sounds are kept in: only while a runtime runs with a data folder, so
// tools and tests without one write nothing.
std::filesystem::path CacheFolder() {
    if (!Runtime::Current()) return {};
    const std::filesystem::path data = DataFolder::Path();
    return data.empty() ? data : data / "sound-cache";
}

// A description under the content folder is named as the loader names content files.
std::string ShownName(const std::string& path) {
    const std::string dir = content::Dir() + "/";
    return path.compare(0, dir.size(), dir) == 0 ? "content/" + path.substr(dir.size()) : path;
}

// Null with `error` set (the file, the field, what is wrong) when the description cannot be read
// or synthesised.
ClipPtr SynthesizeCached(const std::string& path, std::string* error) {
    std::vector<LoadError> faults;
    FieldContext c(ShownName(path), &faults);
    std::string text;
    if (!ReadWholeFile(path, text)) {
        c.Error("cannot read the file");
        if (error) *error = JoinErrors(faults);
        return nullptr;
    }
    const uint64_t hash = Fnv1a(text.data(), text.size());
    std::lock_guard lock(g_synthMutex);
    auto& kept = Synthesized();
    auto clip = std::make_shared<AudioClip>();
    clip->name = path;
    if (auto it = kept.find(hash); it != kept.end()) {
        if (ClipPtr same = it->second.lock()) {
            if (same->name == path) return same;
            clip->samples = same->samples;
            return clip;
        }
    }
    const std::filesystem::path folder = CacheFolder();
    const std::filesystem::path file = folder.empty() ? folder : SoundCacheFile(folder, text);
    std::error_code ec;
    if (file.empty() || !ReadCached(file, hash, clip->samples)) {
        if (!file.empty() && std::filesystem::exists(file, ec))
            Log::Warning("Sound cache: " + file.string() + " does not check out; synthesising " + path + " again");
        if (!SynthesizeSound(text, *clip, c)) {
            if (error) *error = JoinErrors(faults);
            return nullptr;
        }
        if (!file.empty()) CacheWriter::Instance().Write(file, hash, clip);
    }
    kept[hash] = clip;
    return clip;
}

}  // namespace

std::filesystem::path SoundCacheFile(const std::filesystem::path& folder, const std::string& description) {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-v%d.pcm",
                  static_cast<unsigned long long>(Fnv1a(description.data(), description.size())), kSoundSynthVersion);
    return folder / name;
}

void WaitForSoundCacheWrites() { CacheWriter::Instance().Wait(); }

void ClearSynthesizedSounds() {
    std::lock_guard lock(g_synthMutex);
    Synthesized().clear();
}

ClipPtr LoadAudioClip(const std::string& path, std::string* why) {
    std::string error;
    if (EndsWith(path, ".json")) {
        if (ClipPtr clip = SynthesizeCached(path, &error)) {
            if (why) why->clear();
            return clip;
        }
        if (why) *why = error;
        Log::Error("Audio clip load error: " + error);  // the fault names the file
        return MakeSilentClip(path);
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = path;
    bool ok = false;
    if (EndsWith(path, ".wav"))
        ok = DecodeWav(path, *clip, &error);
    else
        error = "expected a .wav file or a .json sound description";
    if (why) *why = ok ? std::string() : error;
    if (!ok) {
        Log::Error("Audio clip load error: " + path + ": " + error);
        return MakeSilentClip(path);
    }
    return clip;
}

namespace {
std::mutex g_cacheMutex;
struct Cached {
    ClipPtr clip;
    std::string error;  // why it could not be loaded; empty when it was
};
std::map<std::string, Cached>& Cache() {
    static std::map<std::string, Cached> cache;
    return cache;
}
}  // namespace

ClipPtr AudioClips::Get(const std::string& path, std::string* error) {
    std::lock_guard lock(g_cacheMutex);
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it == cache.end()) {
        Cached entry;
        entry.clip = LoadAudioClip(path, &entry.error);
        it = cache.emplace(path, std::move(entry)).first;
    }
    if (error) *error = it->second.error;
    return it->second.clip;
}

void AudioClips::Clear() {
    std::lock_guard lock(g_cacheMutex);
    Cache().clear();
}

}  // namespace tf
