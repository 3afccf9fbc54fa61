/*
 * Plays clips on a pool of sources that grows on the manager's object. PlaySound takes an idle
 * source or adds one, gives it its channel's level and starts it. The volume a source gets is the
 * clip's volume times a time-scale factor times the channel level, recomputed whenever a factor
 * changes. Settings, pause and time-scale announcements are passed on to the sources in the pool.
 * The pool and the last time scale are static, so Play can read the scale without an instance.
 */
#include "game/audio/audio_manager.h"

#include <iterator>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "game/audio/audio_pause_events.h"
#include "game/data/game_settings.h"

namespace tf {

// ---- ManagedAudioSource ----

void ManagedAudioSource::Play(ClipPtr clip, float volume, bool loop, SoundType audioType, bool unscaledTime) {
    AudioSource* s = _audioSource.Get();
    if (!s) return;
    UnscaledTime = unscaledTime;
    AudioType = audioType;
    _defaultVolume = volume;
    _defaultPitch = 1;
    // A reused source keeps the factors of its last sound; a sound on real time must not inherit a
    // stopped clock (pitch 0 would hold it silent and playing for ever), and a sound on scaled time
    // starts at the speed the game runs at now.
    const float scale = unscaledTime ? 1.0f : AudioManager::TimeScale();
    // The scale drives loudness as well as speed: a clip at volume 0.8, scale 0.5 and channel
    // level 0.5 gets volume 0.8 * 0.5 * 0.5 = 0.2 and pitch 0.5.
    _masterVolume = scale;
    _masterPitch = scale;
    s->SetClip(std::move(clip));
    ApplyVolume();
    ApplyPitch();
    s->SetLoop(loop);
    s->Play();
}

void ManagedAudioSource::Stop() {
    if (AudioSource* s = _audioSource.Get()) s->Stop();
}
void ManagedAudioSource::Mute(bool value) {
    if (AudioSource* s = _audioSource.Get()) s->SetMute(value);
}
void ManagedAudioSource::Pause() {
    if (AudioSource* s = _audioSource.Get()) s->Pause();
}
void ManagedAudioSource::UnPause() {
    if (AudioSource* s = _audioSource.Get()) s->UnPause();
}
bool ManagedAudioSource::IsPlaying() const {
    AudioSource* s = _audioSource.Get();
    // A source that is gone also counts as not playing, which is why TakeSource tests Source() as
    // well before reusing an entry.
    return s && s->isPlaying();
}

void ManagedAudioSource::SetMasterVolume(float value) {
    _masterVolume = value;
    ApplyVolume();
}
void ManagedAudioSource::SetMasterPitch(float value) {
    _masterPitch = value;
    ApplyPitch();
}
void ManagedAudioSource::SetChannelVolume(float value) {
    _channelVolume = value;
    // Nothing is stopped at level 0, so raising the channel again unmutes the sound already
    // started.
    Mute(value <= 0);
    ApplyVolume();
}
void ManagedAudioSource::ApplyVolume() {
    if (AudioSource* s = _audioSource.Get()) s->SetVolume(_defaultVolume * _masterVolume * _channelVolume);
}
void ManagedAudioSource::ApplyPitch() {
    if (AudioSource* s = _audioSource.Get()) s->SetPitch(_defaultPitch * _masterPitch);
}

// ---- AudioManager ----

ManagedAudioSource* AudioManager::PlaySound(ClipPtr audioClip, float volume, bool loop, SoundType audioType,
                                            bool unscaledTime) {
    if (!audioClip) return nullptr;
    AudioManager* manager = Instance();
    if (!manager) return nullptr;
    ManagedAudioSource* source = manager->TakeSource();
    if (!source) return nullptr;
    // Set on each play because OnChannelChanged reaches only entries of the matching type: one
    // last used for music has missed every change to the sound level since. It comes before Play,
    // so the clip starts at the right level.
    source->SetChannelVolume(SoundChannels::Volume(audioType));
    source->Play(std::move(audioClip), volume, loop, audioType, unscaledTime);
    return source;
}

ManagedAudioSource* AudioManager::TakeSource() {
    for (auto& s : _sources)
        if (s->Source() && !s->IsPlaying()) return s.get();
    AudioSource* added = gameObject()->AddComponent<AudioSource>();
    if (!added) return nullptr;
    SoundChannels::Route(added, SoundType::None);  // the managed source applies its channel itself
    // The entries are held by pointer so that growing the vector does not move them; a source
    // returned earlier by PlaySound keeps its address.
    _sources.push_back(std::make_unique<ManagedAudioSource>(added));
    return _sources.back().get();
}

void AudioManager::Initialize() {
    // A second run would add the handlers again and overwrite the links needed to remove the first
    // ones.
    if (_initialized) return;
    _initialized = true;
    SoundChannels::FollowSettings();
    const SoundType channels[] = {SoundType::Music, SoundType::Sound, SoundType::UI};
    for (size_t i = 0; i < std::size(channels); ++i) {
        const SoundType type = channels[i];
        // The type is captured by value because each handler outlives the loop. The links are
        // stored in channel order, and OnDestroy must list the channels in the same order to pair
        // them up.
        _channelLinks[i] = SoundChannels::Subscribe(type, this, [this, type](float v) { OnChannelChanged(type, v); });
    }
    AudioPauseEvents::Paused.Add(this, &AudioManager::OnPaused);
    AudioPauseEvents::TimeScaleChanged.Add(this, &AudioManager::OnTimeScaleChanged);
}

void AudioManager::OnEnable() {
    // This handler comes and goes with the enabled state, unlike those from Initialize, which stay
    // until OnDestroy.
    if (Runtime* rt = Runtime::Current()) rt->SceneLoaded.Add(this, &AudioManager::OnSceneLoaded);
}

void AudioManager::OnDisable() {
    if (Runtime* rt = Runtime::Current()) rt->SceneLoaded.Remove(this, &AudioManager::OnSceneLoaded);
}

void AudioManager::OnDestroy() {
    // The pool is shared by all instances, so one that never ran Initialize must not clear it.
    if (_initialized) {
        const SoundType channels[] = {SoundType::Music, SoundType::Sound, SoundType::UI};
        for (size_t i = 0; i < std::size(channels); ++i) SoundChannels::Unsubscribe(channels[i], _channelLinks[i]);
        AudioPauseEvents::Paused.Remove(this, &AudioManager::OnPaused);
        AudioPauseEvents::TimeScaleChanged.Remove(this, &AudioManager::OnTimeScaleChanged);
        // The sources were components of this object and die with it.
        _sources.clear();
        // Being static, the scale would otherwise carry over, and a manager made later could start
        // its sounds at a stopped clock's 0.
        _timeScale = 1;
    }
    MonoSingleton<AudioManager>::OnDestroy();
}

void AudioManager::OnChannelChanged(SoundType type, float volume) {
    // Idle entries of this type are updated too, which does no harm since the next PlaySound sets
    // the level anew.
    for (auto& s : _sources)
        if (s->AudioType == type) s->SetChannelVolume(volume);
}

void AudioManager::OnPaused(bool paused) {
    for (auto& s : _sources) {
        if (s->UnscaledTime) continue;
        if (paused) {
            s->Pause();
        } else {
            s->UnPause();
        }
    }
}

void AudioManager::OnTimeScaleChanged(float scale) {
    // Stored even when the pool is empty, because Play reads it for sounds started later.
    _timeScale = scale;
    for (auto& s : _sources) {
        // Real-time sounds keep the factor 1 that Play gave them.
        if (s->UnscaledTime) continue;
        s->SetMasterVolume(scale);
        s->SetMasterPitch(scale);
    }
}

void AudioManager::OnSceneLoaded(Scene& /*scene*/) {
    for (auto& s : _sources) s->Stop();
}

TF_REGISTER_COMPONENT(AudioManager);

// ---- AudioEffect ----

void AudioEffect::Fields(FieldList<AudioEffect>& f) {
    f.Add("Enable", &AudioEffect::Enable);
    f.Add("Clip", &AudioEffect::Clip);
    f.Add("Volume", &AudioEffect::Volume);
    f.Add("Loop", &AudioEffect::Loop);
    f.Add("AudioType", &AudioEffect::AudioType);
    f.Add("UnscaledTime", &AudioEffect::UnscaledTime);
}

void AudioEffect::Play() {
    // An empty Clip is turned away by PlaySound. The returned source is not kept, so this
    // component holds no handle for stopping a loop.
    if (Enable) AudioManager::PlaySound(Clip, Volume, Loop, AudioType, UnscaledTime);
}

TF_REGISTER_COMPONENT(AudioEffect);

}  // namespace tf
