#include "engine/audio/audio_clip.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <map>
#include <mutex>

#include "engine/audio/sound_synth.h"
#include "engine/core/log.h"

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

}  // namespace

ClipPtr LoadAudioClip(const std::string& path, std::string* why) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = path;
    std::string error;
    bool ok = false;
    if (EndsWith(path, ".wav"))
        ok = DecodeWav(path, *clip, &error);
    else if (EndsWith(path, ".json"))
        ok = SynthesizeSoundFile(path, *clip, &error);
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
