#pragma once
// A group of a scene's audio sources under one volume and pitch, following the time scale and
// their channel's level. On scaled time the sources slow to silence with the game but are not
// paused (unless the controller was switched back from real time, which also listens to the pause).
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "game/audio/sound_type.h"

namespace tf {

class AudioController : public Component {
public:
    static void Fields(FieldList<AudioController>& f);

    float Volume() const { return _volume; }
    void SetVolume(float value);
    float Pitch() const { return _pitch; }
    void SetPitch(float value);
    SoundType AudioType() const { return _audioType; }
    void SetAudioType(SoundType type);
    bool UnscaledTime() const { return _unscaleTime; }
    void SetUnscaledTime(bool value);

    // Writes volume and pitch (times the time scale) to every source as they are.
    void Set(float volume, float pitch);
    void EnableSounds(bool value);

    // Sets the group (for controllers made in code) and reads its authored values.
    void SetSources(std::vector<AudioSource*> sources);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Record();
    void ApplyVolumes();
    void ApplyPitches();
    void SubscribeChannel();
    void OnTimeScaleChanged(float scale);
    void OnPaused(bool paused);
    void OnChannelChanged(float volume);

    std::vector<float> _defaultVolumes;
    std::vector<float> _defaultPitches;
    float _masterPitch = 1;
    float _masterVolume = 1;
    float _volume = 1;
    float _pitch = 1;
    float _channelVolume = 1;
    std::vector<Ref<AudioSource>> _audioSources;
    SoundType _audioType = SoundType::Sound;
    bool _unscaleTime = false;

    bool _awake = false;
    bool _timeSubscribed = false;
    bool _pauseSubscribed = false;
    HandlerId _channelLink = 0;
    SoundType _channelType = SoundType::None;
    bool _channelSubscribed = false;
};

}  // namespace tf
