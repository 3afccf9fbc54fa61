#pragma once
// One-shot and looping clips played on a growing set of reusable sources that live on the
// manager's object for the whole run. Sources follow their channel's level, the game's pause and
// its time scale; a scene load stops them all.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "game/audio/sound_type.h"
#include "game/core/singleton.h"

namespace tf {

class Scene;

// One audio source on the manager's object, with the factors the time scale puts on it.
class ManagedAudioSource {
public:
    explicit ManagedAudioSource(AudioSource* source) : _audioSource(source) {}

    // Plays the clip from its start at `volume`, times the current slow-down when on scaled time.
    void Play(ClipPtr clip, float volume, bool loop, SoundType audioType, bool unscaledTime);
    void Stop();
    void Mute(bool value);
    void Pause();
    void UnPause();
    bool IsPlaying() const;

    float MasterVolume() const { return _masterVolume; }
    void SetMasterVolume(float value);
    float MasterPitch() const { return _masterPitch; }
    void SetMasterPitch(float value);
    // The channel's level from the settings (silent mutes).
    float ChannelVolume() const { return _channelVolume; }
    void SetChannelVolume(float value);

    AudioSource* Source() const { return _audioSource.Get(); }

    SoundType AudioType = SoundType::None;
    bool UnscaledTime = false;

private:
    void ApplyVolume();
    void ApplyPitch();

    float _defaultVolume = 1;
    float _defaultPitch = 1;
    float _masterVolume = 1;
    float _masterPitch = 1;
    float _channelVolume = 1;
    Ref<AudioSource> _audioSource;
};

class AudioManager : public MonoSingleton<AudioManager> {
public:
    // Plays on the first source that is free, adding one when all play. Returns the source (null
    // without a clip or without a running game), so a caller may stop a loop it started.
    static ManagedAudioSource* PlaySound(ClipPtr audioClip, float volume = 1.0f, bool loop = false,
                                         SoundType audioType = SoundType::Sound, bool unscaledTime = false);

    // Every source made so far, in the order made.
    static const std::vector<std::unique_ptr<ManagedAudioSource>>& Sources() { return _sources; }
    // The time scale last announced (1 until the first change).
    static float TimeScale() { return _timeScale; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void Initialize() override;

private:
    ManagedAudioSource* TakeSource();
    void OnChannelChanged(SoundType type, float volume);
    void OnPaused(bool paused);
    void OnTimeScaleChanged(float scale);
    void OnSceneLoaded(Scene& scene);

    static inline std::vector<std::unique_ptr<ManagedAudioSource>> _sources;
    static inline float _timeScale = 1;
    bool _initialized = false;
    HandlerId _channelLinks[3] = {0, 0, 0};
};

// A clip a designer attaches to an object and wires to an event.
class AudioEffect : public Component {
public:
    bool Enable = true;
    ClipPtr Clip;
    float Volume = 1;
    bool Loop = false;
    SoundType AudioType = SoundType::Sound;
    bool UnscaledTime = false;

    static void Fields(FieldList<AudioEffect>& f);

    void Play();
};

}  // namespace tf
