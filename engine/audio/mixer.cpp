/*
 * Keeps a table of voices and turns the playing ones into sound or, without a device, into elapsed
 * time. Control calls find a voice by id under the mutex and change its state; Mix and Advance
 * take the same mutex and walk the table. Mix adds each voice into a cleared buffer with MixVoice,
 * then limits the sum, while Advance only shifts positions through MoveOn. A playing voice always
 * has a clip with at least one frame, which both paths rely on.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tf {

namespace {
// Positions are sums of many steps (and frame times arrive as floats); a clip counts as run out
// within a tenth of a sample of its end.
constexpr double kEndSlack = 0.1;
}  // namespace

Mixer::Mixer(int outputRate) : _rate(outputRate > 0 ? outputRate : kAudioRate) {}

int Mixer::OutputRate() const {
    std::lock_guard lock(_mutex);
    return _rate;
}

void Mixer::SetOutputRate(int rate) {
    std::lock_guard lock(_mutex);
    if (rate > 0) _rate = rate;
}

VoiceId Mixer::CreateVoice() {
    std::lock_guard lock(_mutex);
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_voices.size());
        _voices.emplace_back();
    }
    Voice& v = _voices[index];
    // Each reuse of a slot raises its generation, so ids from earlier owners stop matching. On
    // wrap-around it skips 0, which means no voice.
    const uint32_t generation = v.generation + 1 == 0 ? 1 : v.generation + 1;
    v = Voice{};
    v.generation = generation;
    v.alive = true;
    return {index, generation};
}

void Mixer::DestroyVoice(VoiceId id) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(id)) {
        v->alive = false;
        // Lets go of the clip now, not when the slot is reused.
        v->clip.reset();
        v->playing = false;
        _free.push_back(id.index);
    }
}

size_t Mixer::VoiceCount() const {
    std::lock_guard lock(_mutex);
    return _voices.size() - _free.size();
}

// The caller must hold the mutex, which is not recursive. The pointer is good only while it is
// held, since CreateVoice may grow the vector and move the voices.
Mixer::Voice* Mixer::Find(VoiceId id) {
    if (!id || id.index >= _voices.size()) return nullptr;
    Voice& v = _voices[id.index];
    return v.alive && v.generation == id.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const { return const_cast<Mixer*>(this)->Find(id); }

template <class F>
void Mixer::With(VoiceId id, F&& change) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(id)) change(*v);
}

template <class T, class F>
T Mixer::Read(VoiceId id, T fallback, F&& read) const {
    std::lock_guard lock(_mutex);
    const Voice* v = Find(id);
    // The result is returned by value, so nothing refers to the voice after the lock is released.
    return v ? read(*v) : fallback;
}

void Mixer::SetClip(VoiceId id, ClipPtr clip) {
    With(id, [&](Voice& v) {
        v.clip = std::move(clip);
        v.playing = v.paused = false;
        v.position = 0;
    });
}
void Mixer::SetVolume(VoiceId id, float volume) {
    // std::clamp lets NaN through, so values that are not finite are caught first and become
    // silence.
    With(id, [&](Voice& v) { v.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; });
}
void Mixer::SetPitch(VoiceId id, float pitch) {
    With(id, [&](Voice& v) { v.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 8.0f) : 0.0f; });
}
void Mixer::SetLoop(VoiceId id, bool loop) {
    With(id, [&](Voice& v) { v.loop = loop; });
}
void Mixer::SetMute(VoiceId id, bool mute) {
    With(id, [&](Voice& v) { v.mute = mute; });
}
void Mixer::SetGroup(VoiceId id, int group) {
    With(id, [&](Voice& v) { v.group = group >= 0 && group < kGroups ? group : 0; });
}
int Mixer::Group(VoiceId id) const {
    return Read(id, 0, [](const Voice& v) { return v.group; });
}
void Mixer::SetGroupGain(int group, float gain) {
    if (group < 0 || group >= kGroups) return;
    std::lock_guard lock(_mutex);
    _groupGains[group] = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
}
float Mixer::GroupGain(int group) const {
    if (group < 0 || group >= kGroups) return 1;
    std::lock_guard lock(_mutex);
    return _groupGains[group];
}
void Mixer::Play(VoiceId id) {
    With(id, [](Voice& v) {
        v.position = 0;
        v.paused = false;
        // Playing without a clip, or with an empty one, leaves the voice stopped; MoveOn would
        // otherwise dereference null or take fmod by zero.
        v.playing = v.clip && v.clip->Frames() > 0;
    });
}
void Mixer::Stop(VoiceId id) {
    With(id, [](Voice& v) {
        v.playing = v.paused = false;
        v.position = 0;
    });
}
void Mixer::Pause(VoiceId id) {
    // Pausing a stopped voice has no effect, so a later Play is not held back.
    With(id, [](Voice& v) { v.paused = v.playing; });
}
void Mixer::Unpause(VoiceId id) {
    With(id, [](Voice& v) { v.paused = false; });
}
void Mixer::SetTime(VoiceId id, double seconds) {
    With(id, [&](Voice& v) {
        if (!v.clip || !std::isfinite(seconds)) return;
        const double frames = static_cast<double>(v.clip->Frames());
        // Held to the last frame: asking for 2 s in a 48000-frame clip at 48000 Hz gives position
        // 47999.
        v.position = std::clamp(seconds * v.clip->sampleRate, 0.0, std::max(0.0, frames - 1));
    });
}

ClipPtr Mixer::Clip(VoiceId id) const {
    return Read(id, ClipPtr{}, [](const Voice& v) { return v.clip; });
}
float Mixer::Volume(VoiceId id) const {
    return Read(id, 0.0f, [](const Voice& v) { return v.volume; });
}
float Mixer::Pitch(VoiceId id) const {
    return Read(id, 1.0f, [](const Voice& v) { return v.pitch; });
}
bool Mixer::Loop(VoiceId id) const {
    return Read(id, false, [](const Voice& v) { return v.loop; });
}
bool Mixer::Muted(VoiceId id) const {
    return Read(id, false, [](const Voice& v) { return v.mute; });
}
bool Mixer::IsPlaying(VoiceId id) const {
    return Read(id, false, [](const Voice& v) { return v.playing; });
}
bool Mixer::IsPaused(VoiceId id) const {
    return Read(id, false, [](const Voice& v) { return v.playing && v.paused; });
}
double Mixer::Time(VoiceId id) const {
    return Read(id, 0.0, [](const Voice& v) {
        return v.clip && v.clip->sampleRate > 0 ? v.position / v.clip->sampleRate : 0.0;
    });
}

// Expects a clip with frames. A loop keeps its overshoot, so in a 100-frame clip 95 plus 10 lands
// on 5; a remainder within the slack of the end, such as 99.95, becomes 0.
void Mixer::MoveOn(Voice& v, double clipFrames) {
    const double length = static_cast<double>(v.clip->Frames());
    v.position += clipFrames;
    if (v.position < length - kEndSlack) return;
    if (v.loop) {
        v.position = std::fmod(v.position, length);
        if (v.position >= length - kEndSlack) v.position = 0;
    } else {
        v.playing = false;
        v.position = 0;
    }
}

void Mixer::Advance(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0)) return;
    std::lock_guard lock(_mutex);
    for (Voice& v : _voices)
        if (v.alive && v.playing && !v.paused) MoveOn(v, seconds * v.pitch * v.clip->sampleRate);
}

void Mixer::MixVoice(Voice& v, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const int64_t length = clip.Frames();
    // Clip frames per output frame: a 24000 Hz clip at pitch 1 into a 48000 Hz output steps by
    // 0.5, and pitch 2 makes that 1.
    const double step = static_cast<double>(v.pitch) * clip.sampleRate / _rate;
    const float gain = v.volume * _groupGains[v.group];
    // An inaudible voice still moves on, so it is in the right place when it is heard again. At
    // pitch 0 the step is 0 and the position holds.
    if (v.mute || gain <= 0.0f || step <= 0.0) {
        MoveOn(v, step * frames);
        return;
    }
    const float* s = clip.samples.data();
    const bool stereo = clip.channels == 2;
    const double end = static_cast<double>(length);
    double pos = v.position;
    for (int f = 0; f < frames; ++f) {
        if (pos >= end - kEndSlack) {
            if (!v.loop) {
                v.playing = false;
                v.position = 0;
                return;
            }
            pos = std::fmod(pos, end);
            if (pos >= end - kEndSlack) pos = 0;
        }
        const auto i = static_cast<int64_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(i));
        int64_t j = i + 1;
        // The loop blends its last frame into its first, which avoids a click at the seam.
        if (j >= length) j = v.loop ? 0 : i;  // the last frame holds rather than reading past the end
        if (stereo) {
            const float l = s[2 * i] + (s[2 * j] - s[2 * i]) * frac;
            const float r = s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * frac;
            out[2 * f] += l * gain;
            out[2 * f + 1] += r * gain;
        } else {
            const float m = (s[i] + (s[j] - s[i]) * frac) * gain;
            out[2 * f] += m;
            out[2 * f + 1] += m;
        }
        pos += step;
    }
    v.position = pos;
    // Settles a clip that ran out exactly with this block, so IsPlaying turns false now and not a
    // block later.
    if (pos >= end - kEndSlack) MoveOn(v, 0);
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    // Voices add to the buffer, so it has to start from silence.
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    std::lock_guard lock(_mutex);
    for (Voice& v : _voices)
        if (v.alive && v.playing && !v.paused) MixVoice(v, out, frames);
    Limit(out, frames);
}

void Mixer::Limit(float* out, int frames) {
    // The gain's distance below 1 decays; kept as a distance, so float steps never stall short of 1.
    const auto keep = static_cast<float>(std::exp(-1.0 / (kRelease * _rate)));
    float cut = _limiterCut;
    for (int f = 0; f < frames; ++f) {
        float& l = out[2 * f];
        float& r = out[2 * f + 1];
        cut = cut < 1e-6f ? 0.0f : cut * keep;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        // Sets the cut that puts this peak exactly on the ceiling: a peak of 1.588 gives 1 - 0.794
        // / 1.588 = 0.5. There is no look-ahead, so the loud frame itself is already turned down.
        if (peak * (1.0f - cut) > kCeiling) cut = 1.0f - kCeiling / peak;
        if (cut > 0.0f) {
            l *= 1.0f - cut;
            r *= 1.0f - cut;
        }
        if (!std::isfinite(l)) l = 0;
        if (!std::isfinite(r)) r = 0;
    }
    // Carried into the next block, so the release runs on smoothly across callbacks.
    _limiterCut = cut;
}

}  // namespace tf
