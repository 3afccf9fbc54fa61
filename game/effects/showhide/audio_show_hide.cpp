/*
 * Maps show/hide transitions onto sound. The two fading kinds run a ramp between 0 and 1 through a
 * volume curve: showing activates, starts playback if silent and ramps up, while hiding ramps down
 * and stops playback when the ramp completes. The ramp is built on first use from the current
 * duration, so changing the duration discards it. The two one-shot kinds start a play and call
 * OnCompleted when a delay or the controller's callback fires.
 */
#include "game/effects/showhide/audio_show_hide.h"

#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace tf {

// ---- AudioShowHide ----

void AudioShowHide::Fields(FieldList<AudioShowHide>& f) {
    f.Inherit<BaseShowHide>();
    f.Add("_audioSource", &AudioShowHide::_audioSource);
    f.Add("_volumeCurve", &AudioShowHide::_volumeCurve);
    f.Add("_volumeDuration", &AudioShowHide::_volumeDuration);
}

void AudioShowHide::Awake() { SetAudioSource(_audioSource.Get()); }

void AudioShowHide::SetAudioSource(AudioSource* source) {
    _audioSource = source;
    // Read before the ramp is touched, because SetProgress overwrites the source's volume and a
    // later read could return a faded level instead of the full one.
    if (source) _volume = source->volume();
    Progress().SetValue(0);
}

void AudioShowHide::SetVolumeDuration(float seconds) {
    _volumeDuration = seconds;
    // The ramp takes its durations at construction, so a new duration needs a new ramp, which
    // starts from 0.
    _progress.reset();
    Progress().SetValue(0);
}

MinMaxProgress& AudioShowHide::Progress() {
    if (!_progress)
        _progress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, _volumeDuration, _volumeDuration,
                                                     [this](float v) { SetProgress(v); });
    return *_progress;
}

void AudioShowHide::SetProgress(float v) {
    // With a stored volume of 0.8 and the default linear curve, a ramp value of 0.5 sets 0.4.
    if (AudioSource* s = _audioSource.Get()) s->SetVolume(_volume * _volumeCurve.Evaluate(v));
}

void AudioShowHide::Activate(bool active) {
    if (AudioSource* s = _audioSource.Get()) s->gameObject()->SetActive(active);
}

void AudioShowHide::PlayIfSilent() {
    // A show that reverses a hide keeps the sound going rather than restarting it.
    AudioSource* s = _audioSource.Get();
    if (s && !s->isPlaying()) s->Play();
}

void AudioShowHide::OnShow(Callback onCompleted) {
    Activate(true);
    PlayIfSilent();
    Progress().Front(std::move(onCompleted));
}

void AudioShowHide::OnHide(Callback onCompleted) {
    Progress().Back(BindWeak(this, [this, done = std::move(onCompleted)] {
        // Stopping waits for the ramp to finish so the fade-out stays audible; done runs last,
        // after the source is stopped.
        if (AudioSource* s = _audioSource.Get()) s->Stop();
        Activate(false);
        if (done) done();
    }));
}

void AudioShowHide::OnSetShown() {
    Activate(true);
    Progress().SetMax();
    PlayIfSilent();
}

void AudioShowHide::OnSetHidden() {
    Progress().SetMin();
    if (AudioSource* s = _audioSource.Get()) s->Stop();
    Activate(false);
}

void AudioShowHide::OnStop() {
    if (_progress) _progress->Stop();
}

TF_REGISTER_COMPONENT(AudioShowHide);

// ---- AudioSourceControlledShowHide ----

void AudioSourceControlledShowHide::Fields(FieldList<AudioSourceControlledShowHide>& f) {
    f.Inherit<BaseShowHide>();
    f.Add("_audio", &AudioSourceControlledShowHide::_audio);
    f.Add("ChangeActive", &AudioSourceControlledShowHide::ChangeActive);
    f.Add("_volumeCurve", &AudioSourceControlledShowHide::_volumeCurve);
    f.Add("_volumeDuration", &AudioSourceControlledShowHide::_volumeDuration);
}

void AudioSourceControlledShowHide::Awake() { Progress().SetValue(0); }

void AudioSourceControlledShowHide::SetVolumeDuration(float seconds) {
    _volumeDuration = seconds;
    _progress.reset();
    Progress().SetValue(0);
}

MinMaxProgress& AudioSourceControlledShowHide::Progress() {
    if (!_progress)
        _progress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, _volumeDuration, _volumeDuration,
                                                     [this](float v) { SetProgress(v); });
    return *_progress;
}

void AudioSourceControlledShowHide::SetProgress(float v) {
    if (AudioSourceController* a = _audio.Get()) a->SetVolume(_volumeCurve.Evaluate(v));
}

void AudioSourceControlledShowHide::Activate(bool active) {
    if (!ChangeActive) return;
    if (AudioSourceController* a = _audio.Get()) a->gameObject()->SetActive(active);
}

void AudioSourceControlledShowHide::PlayIfSilent() {
    AudioSourceController* a = _audio.Get();
    if (!a) return;
    AudioSource* s = a->Source();
    // A controller that has no source counts as silent and is told to play.
    if (!s || !s->isPlaying()) a->Play();
}

void AudioSourceControlledShowHide::OnShow(Callback onCompleted) {
    Activate(true);
    PlayIfSilent();
    Progress().Front(std::move(onCompleted));
}

void AudioSourceControlledShowHide::OnHide(Callback onCompleted) {
    Progress().Back(BindWeak(this, [this, done = std::move(onCompleted)] {
        if (AudioSourceController* a = _audio.Get()) a->Stop();
        Activate(false);
        if (done) done();
    }));
}

void AudioSourceControlledShowHide::OnSetShown() {
    Activate(true);
    Progress().SetMax();
    PlayIfSilent();
}

void AudioSourceControlledShowHide::OnSetHidden() {
    Progress().SetMin();
    if (AudioSourceController* a = _audio.Get()) a->Stop();
    Activate(false);
}

void AudioSourceControlledShowHide::OnStop() {
    if (_progress) _progress->Stop();
}

TF_REGISTER_COMPONENT(AudioSourceControlledShowHide);

// ---- AudioShow ----

void AudioShow::OnShowHide() {
    AudioSource* s = _audioSource.Get();
    // Without a source the play ends at once; otherwise it would stay marked as shown and ShowHide
    // would ignore later calls.
    if (!s) {
        OnCompleted();
        return;
    }
    s->gameObject()->SetActive(true);
    s->Play();
    // A source without a clip waits 0 seconds. A 3 second clip waits 6 seconds at pitch 0.5 and
    // 1.5 at pitch 2; a pitch of zero or below keeps the bare length.
    float length = s->clip() ? static_cast<float>(s->clip()->Length()) : 0.0f;
    // The clip plays for its length at pitch 1; slower or faster playback lasts that much longer
    // or shorter, and completing on the bare length would cut a slowed sound off.
    if (s->pitch() > 0) length /= s->pitch();
    _delay = CoroutineManager::Delay(length, this, [this] {
        // Cleared first because OnCompleted reaches OnStop, which would otherwise stop the very
        // delay that is running. The completion callback may also start a new play, and clearing
        // afterwards would lose its link.
        _delay.clear();
        OnCompleted();
    });
}

void AudioShow::OnSetHidden() {
    if (AudioSource* s = _audioSource.Get()) s->gameObject()->SetActive(false);
}

void AudioShow::OnStop() {
    CoroutineManager::Stop(_delay);
    _delay.clear();
}

TF_REGISTER_COMPONENT(AudioShow);

// ---- AudioSourceControlledShow ----

void AudioSourceControlledShow::OnShowHide() {
    AudioSourceController* a = _audio.Get();
    if (!a) {
        OnCompleted();
        return;
    }
    a->Play(BindWeak(this, [this] { OnCompleted(); }));
}

void AudioSourceControlledShow::OnSetHidden() {
    // The base class drops its shown flag before calling this, so a completion fired from inside
    // Stop is ignored by OnCompleted.
    if (AudioSourceController* a = _audio.Get()) a->Stop();
}

TF_REGISTER_COMPONENT(AudioSourceControlledShow);

}  // namespace tf
