/*
 * Scales a group of audio sources as one, from the volume and pitch each had when recorded. Awake
 * records those defaults and Start joins the sound channel; after that, channel, time-scale and
 * volume changes store a factor and reapply the product. OnDestroy takes back the subscriptions
 * that are in force.
 */
#include "game/audio/audio_controller.h"

#include <utility>

#include "engine/core/registry.h"
#include "game/audio/audio_pause_events.h"

namespace tf {

void AudioController::Fields(FieldList<AudioController>& f) {
    f.Add("_audioSources", &AudioController::_audioSources);
    f.Add("_audioType", &AudioController::_audioType);
    f.Add("_unscaleTime", &AudioController::_unscaleTime);
    f.Add("Volume", &AudioController::_volume);
    f.Add("Pitch", &AudioController::_pitch);
}

// The defaults line up with _audioSources by index, so an empty slot gets 1 instead of being
// skipped. The sources must still have their own levels here: one recorded at an already scaled
// 0.4 would be scaled from 0.4 from then on.
void AudioController::Record() {
    _defaultVolumes.clear();
    _defaultPitches.clear();
    for (const auto& s : _audioSources) {
        SoundChannels::Route(s.Get(), SoundType::None);  // the level is applied here, not in the mixer
        _defaultVolumes.push_back(s ? s->volume() : 1.0f);
        _defaultPitches.push_back(s ? s->pitch() : 1.0f);
    }
}

void AudioController::Awake() {
    Record();
    _awake = true;
    if (!_unscaleTime) {
        AudioPauseEvents::TimeScaleChanged.Add(this, &AudioController::OnTimeScaleChanged);
        _timeSubscribed = true;
    }
}

void AudioController::Start() { SubscribeChannel(); }

void AudioController::SetSources(std::vector<AudioSource*> sources) {
    _audioSources.clear();
    for (AudioSource* s : sources) _audioSources.emplace_back(s);
    Record();
}

void AudioController::SubscribeChannel() {
    // Leaves the old channel by its remembered type, because SetAudioType has already overwritten
    // _audioType.
    SoundChannels::Unsubscribe(_channelType, _channelLink);
    _channelType = _audioType;
    _channelLink = SoundChannels::Subscribe(_audioType, this, [this](float v) { OnChannelChanged(v); });
    _channelSubscribed = true;
    // Fetches the present level, so the sources need not wait for the first change.
    OnChannelChanged(SoundChannels::Volume(_audioType));
}

void AudioController::OnChannelChanged(float volume) {
    _channelVolume = volume;
    EnableSounds(volume > 0);
    ApplyVolumes();
}

void AudioController::SetAudioType(SoundType type) {
    if (type == _audioType) return;
    _audioType = type;
    if (_channelSubscribed) SubscribeChannel();  // only once subscribed before the first frame
}

void AudioController::SetUnscaledTime(bool value) {
    if (value == _unscaleTime) return;
    _unscaleTime = value;
    // Before Awake the flag alone is enough; Awake reads it to decide on the subscription.
    if (!_awake) return;
    if (value) {
        AudioPauseEvents::TimeScaleChanged.Remove(this, &AudioController::OnTimeScaleChanged);
        AudioPauseEvents::Paused.Remove(this, &AudioController::OnPaused);
        _timeSubscribed = _pauseSubscribed = false;
    } else {
        AudioPauseEvents::TimeScaleChanged.Add(this, &AudioController::OnTimeScaleChanged);
        AudioPauseEvents::Paused.Add(this, &AudioController::OnPaused);
        _timeSubscribed = _pauseSubscribed = true;
    }
}

void AudioController::OnDestroy() {
    if (_timeSubscribed) AudioPauseEvents::TimeScaleChanged.Remove(this, &AudioController::OnTimeScaleChanged);
    if (_pauseSubscribed) AudioPauseEvents::Paused.Remove(this, &AudioController::OnPaused);
    SoundChannels::Unsubscribe(_channelType, _channelLink);
    _timeSubscribed = _pauseSubscribed = _channelSubscribed = false;
    _channelLink = 0;
}

void AudioController::SetVolume(float value) {
    _volume = value;
    ApplyVolumes();
}

void AudioController::SetPitch(float value) {
    _pitch = value;
    ApplyPitches();
}

void AudioController::ApplyVolumes() {
    for (size_t i = 0; i < _audioSources.size() && i < _defaultVolumes.size(); ++i)
        if (AudioSource* s = _audioSources[i].Get()) s->SetVolume(_defaultVolumes[i] * _volume * _masterVolume * _channelVolume);
}

void AudioController::ApplyPitches() {
    for (size_t i = 0; i < _audioSources.size() && i < _defaultPitches.size(); ++i)
        if (AudioSource* s = _audioSources[i].Get()) s->SetPitch(_defaultPitches[i] * _pitch * _masterPitch);
}

// Leaves out the recorded defaults: with master and channel at 1, Set(0.5, 1) gives 0.5 on a
// source recorded at 0.8, where SetVolume(0.5) gives 0.4.
void AudioController::Set(float volume, float pitch) {
    _volume = volume;
    _pitch = pitch;
    for (const auto& r : _audioSources) {
        if (AudioSource* s = r.Get()) {
            s->SetPitch(_masterPitch * pitch);
            s->SetVolume(_masterVolume * volume * _channelVolume);
        }
    }
}

void AudioController::EnableSounds(bool value) {
    for (const auto& r : _audioSources)
        if (AudioSource* s = r.Get()) s->SetMute(!value);
}

// The time scale drives both factors: at 0.5 volume and pitch are halved, and at 0 the sources
// fall silent.
void AudioController::OnTimeScaleChanged(float scale) {
    _masterPitch = scale;
    ApplyPitches();
    _masterVolume = scale;
    ApplyVolumes();
}

void AudioController::OnPaused(bool paused) {
    for (const auto& r : _audioSources) {
        AudioSource* s = r.Get();
        if (!s) continue;
        if (paused) {
            s->Pause();
        } else {
            s->UnPause();
        }
    }
}

TF_REGISTER_COMPONENT(AudioController);

}  // namespace tf
