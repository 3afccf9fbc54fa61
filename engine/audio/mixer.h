#pragma once
// Voices playing clips into one stereo float stream. A voice is what a scene's audio source
// drives: clip, volume, pitch (by resampling, so it changes speed and tone together), loop, mute
// (keeps playing silently) and pause (keeps the position).
//
// The real device mixes on SDL's audio thread; every call here locks, so the game thread may
// change voices at any time.
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace tf {

struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const VoiceId&, const VoiceId&) = default;
};

class Mixer {
public:
    explicit Mixer(int outputRate = kAudioRate);

    int OutputRate() const;
    void SetOutputRate(int rate);

    VoiceId CreateVoice();
    void DestroyVoice(VoiceId id);  // a stale id is ignored, here and everywhere below
    size_t VoiceCount() const;

    void SetClip(VoiceId id, ClipPtr clip);  // stops the voice
    ClipPtr Clip(VoiceId id) const;
    void SetVolume(VoiceId id, float volume);  // clamped to 0..1
    void SetPitch(VoiceId id, float pitch);    // clamped to 0..8; 0 holds the position
    void SetLoop(VoiceId id, bool loop);
    void SetMute(VoiceId id, bool mute);
    // Every voice is in one of kGroups groups (0 until moved); a group's gain, 0..1 and 1 until
    // set, scales all its voices on top of their own volume, so a player's level reaches sounds
    // that nothing else scales.
    static constexpr int kGroups = 4;
    void SetGroup(VoiceId id, int group);  // out of range: group 0
    int Group(VoiceId id) const;
    void SetGroupGain(int group, float gain);  // out of range: ignored
    float GroupGain(int group) const;
    float Volume(VoiceId id) const;
    float Pitch(VoiceId id) const;
    bool Loop(VoiceId id) const;
    bool Muted(VoiceId id) const;

    void Play(VoiceId id);     // from the start
    void Stop(VoiceId id);     // and back to the start
    void Pause(VoiceId id);    // keeps the position
    void Unpause(VoiceId id);
    // From Play until stopped or, without loop, until the clip has run out; paused voices count.
    bool IsPlaying(VoiceId id) const;
    bool IsPaused(VoiceId id) const;
    // Position in the clip, in seconds of the clip.
    double Time(VoiceId id) const;
    void SetTime(VoiceId id, double seconds);

    // Adds every voice into `frames` stereo frames (out holds 2 × frames floats, overwritten).
    // A sum that would go over kCeiling is turned down at once and let back up over kRelease
    // seconds, both channels together; anything quieter passes untouched.
    void Mix(float* out, int frames);
    static constexpr float kCeiling = 0.794f;  // -2 dBFS, room for the peaks between samples
    static constexpr double kRelease = 0.08;
    // Moves every voice on as if `seconds` of sound had been mixed, without making any.
    void Advance(double seconds);

private:
    struct Voice {
        uint32_t generation = 0;
        bool alive = false;
        ClipPtr clip;
        float volume = 1, pitch = 1;
        bool loop = false, mute = false, playing = false, paused = false;
        int group = 0;
        double position = 0;  // in clip frames
    };

    template <class F>
    void With(VoiceId id, F&& change);
    template <class T, class F>
    T Read(VoiceId id, T fallback, F&& read) const;
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void MixVoice(Voice& v, float* out, int frames);
    void MoveOn(Voice& v, double clipFrames);

    mutable std::mutex _mutex;
    void Limit(float* out, int frames);

    int _rate;
    float _limiterCut = 0;  // how far the limiter's gain stands below 1
    float _groupGains[kGroups] = {1, 1, 1, 1};
    std::vector<Voice> _voices;
    std::vector<uint32_t> _free;
};

}  // namespace tf
