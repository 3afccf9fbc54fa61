/*
 * Ties a scene component to one voice of the shared mixer and decodes its clip field from content.
 * The public fields hold the wanted settings; Awake creates the voice, Apply copies the fields to
 * it, and the setters update both sides. Playback state lives in the mixer alone, so queries go
 * there.
 */
#include "engine/audio/audio_source.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_device.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"

namespace tf {

std::optional<std::string> SoundFilePath(std::string_view contentPath) {
    std::optional<std::string> n = content::Normalize(contentPath);
    if (!n || n->empty()) return std::nullopt;
    const std::string& s = *n;
    // Only paths with something before ".wav" are placed under the content folder here; the rest
    // go through content::FilePath.
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".wav") == 0) return content::Dir() + "/" + s;
    return content::FilePath(s);
}

bool FieldCodec<ClipPtr>::Decode(ClipPtr& out, const Json& v, FieldContext& c) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    std::optional<std::string> path = v.is_string() ? SoundFilePath(v.get<std::string>()) : std::nullopt;
    if (!path) {
        c.Error("expected a content path to a sound");
        return false;
    }
    std::string error;
    ClipPtr clip = AudioClips::Get(*path, &error);
    // Only a ".json" path turns a load error into a refusal; for a ".wav" the silent clip is
    // accepted.
    if (!error.empty() && path->size() > 5 && path->compare(path->size() - 5, 5, ".json") == 0) {
        c.Error("sound description " + error);
        return false;
    }
    out = std::move(clip);
    return true;
}

void AudioSource::Fields(FieldList<AudioSource>& f) {
    f.Add("Clip", &AudioSource::Clip);
    f.Add("Volume", &AudioSource::Volume);
    f.Add("Pitch", &AudioSource::Pitch);
    f.Add("Loop", &AudioSource::Loop);
    f.Add("Mute", &AudioSource::Mute);
    f.Add("PlayOnAwake", &AudioSource::PlayOnAwake);
}

void AudioSource::Awake() {
    _voice = Audio::GetMixer().CreateVoice();
    Apply();
}

// SetClip stops and rewinds the voice, so applying the fields also ends whatever it was playing.
void AudioSource::Apply() {
    Mixer& m = Audio::GetMixer();
    m.SetClip(_voice, Clip);
    m.SetVolume(_voice, Volume);
    m.SetPitch(_voice, Pitch);
    m.SetLoop(_voice, Loop);
    m.SetMute(_voice, Mute);
    m.SetGroup(_voice, _group);
}

void AudioSource::OnEnable() {
    // Fields are filled after the component is created; pick them up now.
    Apply();
    // Must follow Apply, which would stop the voice again and may have only just given it its
    // clip.
    if (PlayOnAwake) Play();
}

void AudioSource::OnDisable() { Audio::GetMixer().Stop(_voice); }

AudioSource::~AudioSource() { Audio::GetMixer().DestroyVoice(_voice); }

void AudioSource::OnDestroy() {
    Audio::GetMixer().DestroyVoice(_voice);
    // With the id cleared, the destructor's second DestroyVoice and later calls through this
    // source do nothing.
    _voice = {};
}

void AudioSource::SetClip(ClipPtr clip) {
    Clip = std::move(clip);
    Audio::GetMixer().SetClip(_voice, Clip);
}
// The field keeps the number as given and the mixer clamps its own copy: SetVolume(2) reads back
// as 2 but plays at 1.
void AudioSource::SetVolume(float volume) {
    Volume = volume;
    Audio::GetMixer().SetVolume(_voice, volume);
}
void AudioSource::SetPitch(float pitch) {
    Pitch = pitch;
    Audio::GetMixer().SetPitch(_voice, pitch);
}
void AudioSource::SetLoop(bool loop) {
    Loop = loop;
    Audio::GetMixer().SetLoop(_voice, loop);
}
void AudioSource::SetMute(bool mute) {
    Mute = mute;
    Audio::GetMixer().SetMute(_voice, mute);
}

void AudioSource::SetGroup(int group) {
    // Checked here as well as in the mixer, so group() reports the group really used.
    _group = group >= 0 && group < Mixer::kGroups ? group : 0;
    Audio::GetMixer().SetGroup(_voice, _group);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;
    Audio::GetMixer().Play(_voice);
}
void AudioSource::Stop() { Audio::GetMixer().Stop(_voice); }
void AudioSource::Pause() { Audio::GetMixer().Pause(_voice); }
void AudioSource::UnPause() { Audio::GetMixer().Unpause(_voice); }
bool AudioSource::isPlaying() const { return Audio::GetMixer().IsPlaying(_voice); }
bool AudioSource::isPaused() const { return Audio::GetMixer().IsPaused(_voice); }
float AudioSource::time() const { return static_cast<float>(Audio::GetMixer().Time(_voice)); }
void AudioSource::SetTime(float seconds) { Audio::GetMixer().SetTime(_voice, seconds); }

TF_REGISTER_COMPONENT(AudioSource);

}  // namespace tf
