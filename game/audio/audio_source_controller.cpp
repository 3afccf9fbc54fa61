/*
 * Drives one authored audio source by multiplying its starting volume and pitch with separate
 * factors for random variation, the controller's own setting, the time scale and, for volume, the
 * channel. Awake reads the starting values and subscribes to the channel, and to pause and time
 * scale unless on real time. Each change stores its factor and goes through ApplyVolume or
 * ApplyPitch. Play draws new random factors, starts the source and can run a coroutine that
 * reports the end. The power controller feeds a curve's value into SetVolume.
 */
#include "game/audio/audio_source_controller.h"

#include <utility>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "game/audio/audio_pause_events.h"

namespace tf {

void AudioSourceRandomData::Fields(FieldList<AudioSourceRandomData>& f) {
    f.Add("MinVolumeMultiplier", &AudioSourceRandomData::MinVolumeMultiplier);
    f.Add("MaxVolumeMultiplier", &AudioSourceRandomData::MaxVolumeMultiplier);
    f.Add("MinPitchMultiplier", &AudioSourceRandomData::MinPitchMultiplier);
    f.Add("MaxPitchMultiplier", &AudioSourceRandomData::MaxPitchMultiplier);
}

TF_REGISTER_ASSET(AudioSourceRandomData);

// ---- AudioSourceController ----

void AudioSourceController::Fields(FieldList<AudioSourceController>& f) {
    f.Add("_audioSource", &AudioSourceController::_audioSource);
    f.Add("_randomData", &AudioSourceController::_randomData);
    f.Add("_audioType", &AudioSourceController::_audioType);
    f.Add("_unscaleTime", &AudioSourceController::_unscaleTime);
    // Bound to the members directly, so a value filled in here bypasses SetVolume and reaches the
    // source at the next ApplyVolume.
    f.Add("Volume", &AudioSourceController::_volume);
    f.Add("Pitch", &AudioSourceController::_pitch);
}

void AudioSourceController::Awake() {
    if (!_audioSource) _audioSource = GetComponent<AudioSource>();
    if (AudioSource* s = _audioSource.Get()) {
        SoundChannels::Route(s, SoundType::None);  // the level is applied here, not in the mixer
        // Must be read before SubscribeChannel, which may already write a scaled volume: with 0.8
        // authored and a channel at 0.5 the source then holds 0.4, and reading that as the start
        // would apply the channel twice.
        _startVolume = s->volume();
        _startPitch = s->pitch();
    }
    _awake = true;
    SubscribeChannel();
    if (!_unscaleTime) SubscribeTime();
}

void AudioSourceController::OnDestroy() {
    // Without Awake nothing was subscribed, so there is nothing to undo.
    if (!_awake) return;
    if (!_unscaleTime) UnsubscribeTime();
    UnsubscribeChannel();
    CoroutineManager::Stop(_coroutineLink);
    _awake = false;
}

void AudioSourceController::SetAudioSource(AudioSource* source) {
    // The new source's current volume and pitch become the base for all factors, so it should not
    // already carry factors from elsewhere.
    _audioSource = source;
    if (source) {
        SoundChannels::Route(source, SoundType::None);
        _startVolume = source->volume();
        _startPitch = source->pitch();
        source->SetMute(_channelVolume <= 0);
    }
}

void AudioSourceController::SubscribeTime() {
    AudioPauseEvents::TimeScaleChanged.Add(this, &AudioSourceController::OnTimeScaleChanged);
    AudioPauseEvents::Paused.Add(this, &AudioSourceController::OnPaused);
}

void AudioSourceController::UnsubscribeTime() {
    AudioPauseEvents::TimeScaleChanged.Remove(this, &AudioSourceController::OnTimeScaleChanged);
    AudioPauseEvents::Paused.Remove(this, &AudioSourceController::OnPaused);
}

void AudioSourceController::SubscribeChannel() {
    // Remembers which channel the link belongs to. SetAudioType overwrites _audioType before
    // unsubscribing, so the old channel could not be found from that field.
    _channelType = _audioType;
    _channelLink = SoundChannels::Subscribe(_audioType, this, [this](float v) { OnChannelChanged(v); });
    _channelVolume = SoundChannels::Volume(_audioType);
    if (AudioSource* s = _audioSource.Get()) s->SetMute(_channelVolume <= 0);
    // Full level leaves the authored volume alone until the first play.
    if (_channelVolume < 1) ApplyVolume();
}

void AudioSourceController::UnsubscribeChannel() {
    SoundChannels::Unsubscribe(_channelType, _channelLink);
    _channelLink = 0;
}

void AudioSourceController::SetAudioType(SoundType type) {
    if (type == _audioType) return;
    _audioType = type;
    // Before Awake only the field changes; Awake then subscribes to the chosen channel.
    if (!_awake) return;
    UnsubscribeChannel();
    SubscribeChannel();
}

void AudioSourceController::SetUnscaledTime(bool value) {
    if (value == _unscaleTime) return;
    _unscaleTime = value;
    // Awake reads the flag itself, so subscribing here earlier would register the handlers twice.
    if (!_awake) return;
    if (value) {
        UnsubscribeTime();
    } else {
        SubscribeTime();
    }
}

void AudioSourceController::UpdateRandomMultipliers() {
    if (!_randomData) return;
    // The default range of 1 to 1 changes nothing; with 0.9 to 1.1, a start volume of 0.5 lands
    // between 0.45 and 0.55 before the other factors.
    _volumeMultiplier = Random::Range(_randomData->MinVolumeMultiplier, _randomData->MaxVolumeMultiplier);
    _pitchMultiplier = Random::Range(_randomData->MinPitchMultiplier, _randomData->MaxPitchMultiplier);
    ApplyVolume();
    ApplyPitch();
}

void AudioSourceController::Play(Callback onCompleted) {
    UpdateRandomMultipliers();
    if (AudioSource* s = _audioSource.Get()) s->Play();
    // A new play drops the previous watch, and the callback of that earlier play with it.
    CoroutineManager::Stop(_coroutineLink);
    _coroutineLink.clear();
    if (onCompleted) _coroutineLink = CoroutineManager::Start(Watch(std::move(onCompleted)));
}

Routine AudioSourceController::Watch(Callback onCompleted) {
    // A member routine: it dies with the controller.
    while (true) {
        AudioSource* s = _audioSource.Get();
        // A source that is gone ends the watch as well, so the callback still runs.
        if (!s || !s->isPlaying()) break;
        co_await WaitSeconds{0.1};
    }
    // Cleared before the callback, which may call Play again: that Play must not stop the routine
    // it is called from, and clearing afterwards would wipe the new watch's link.
    _coroutineLink.clear();
    onCompleted();
}

void AudioSourceController::Stop() {
    if (AudioSource* s = _audioSource.Get()) s->Stop();
}

void AudioSourceController::SetVolume(float value) {
    _volume = value;
    ApplyVolume();
}

void AudioSourceController::SetPitch(float value) {
    _pitch = value;
    ApplyPitch();
}

void AudioSourceController::ApplyVolume() {
    // Computed from the start volume and not from the source's current one, so repeated calls do
    // not compound. For example, start 0.8, random 1, own 0.5, time 0.5 and channel 1 give 0.2.
    if (AudioSource* s = _audioSource.Get())
        s->SetVolume(_startVolume * _volumeMultiplier * _volume * _masterVolume * _channelVolume);
}

void AudioSourceController::ApplyPitch() {
    if (AudioSource* s = _audioSource.Get()) s->SetPitch(_startPitch * _pitchMultiplier * _pitch * _masterPitch);
}

void AudioSourceController::OnTimeScaleChanged(float scale) {
    _masterPitch = scale;
    ApplyPitch();
    _masterVolume = scale;
    ApplyVolume();
}

void AudioSourceController::OnPaused(bool paused) {
    // No check for real time is needed here, since this handler is subscribed only while the
    // controller is on scaled time.
    AudioSource* s = _audioSource.Get();
    if (!s) return;
    if (paused) {
        s->Pause();
    } else {
        s->UnPause();
    }
}

void AudioSourceController::OnChannelChanged(float volume) {
    _channelVolume = volume;
    if (AudioSource* s = _audioSource.Get()) s->SetMute(volume <= 0);
    ApplyVolume();
}

TF_REGISTER_COMPONENT(AudioSourceController);

// ---- AudioSourcePowerController ----

void AudioSourcePowerController::Fields(FieldList<AudioSourcePowerController>& f) {
    f.Add("_audio", &AudioSourcePowerController::_audio);
    f.Add("VolumeCurve", &AudioSourcePowerController::VolumeCurve);
}

void AudioSourcePowerController::SetPower(float power) {
    // Kept even without a controller, so Power() reports the last value set. With the default
    // linear curve, power 0.5 gives volume 0.5.
    _power = power;
    if (AudioSourceController* a = _audio.Get()) a->SetVolume(VolumeCurve.Evaluate(power));
}

TF_REGISTER_COMPONENT(AudioSourcePowerController);

}  // namespace tf
