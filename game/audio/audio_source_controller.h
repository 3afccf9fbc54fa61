#pragma once
// A scene's audio source under the game's control: its authored volume and pitch scaled by the
// controller's own factors, a random variation per play, the time scale, the pause and its
// channel's switch; and a callback when a play has finished.
#include "engine/audio/audio_source.h"
#include "engine/core/asset.h"
#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "game/audio/sound_type.h"
#include "game/camera/effect_power_controller.h"
#include "game/core/callback.h"
#include "game/core/coroutine_manager.h"

namespace tf {

// How far each play may stray from the authored volume and pitch.
class AudioSourceRandomData : public DataAsset {
public:
    float MinVolumeMultiplier = 1;
    float MaxVolumeMultiplier = 1;
    float MinPitchMultiplier = 1;
    float MaxPitchMultiplier = 1;

    static void Fields(FieldList<AudioSourceRandomData>& f);
};

class AudioSourceController : public Component {
public:
    static void Fields(FieldList<AudioSourceController>& f);

    // Starts the source with fresh random factors; onCompleted runs once it no longer plays,
    // checked every 0.1 s of scaled time (so it waits while the game is paused).
    void Play(Callback onCompleted = {});
    // Stops the source; a running watch still reports at its next check.
    void Stop();
    void UpdateRandomMultipliers();

    float StartVolume() const { return _startVolume; }
    float StartPitch() const { return _startPitch; }
    float Volume() const { return _volume; }
    void SetVolume(float value);
    float Pitch() const { return _pitch; }
    void SetPitch(float value);
    bool UnscaledTime() const { return _unscaleTime; }
    void SetUnscaledTime(bool value);
    SoundType AudioType() const { return _audioType; }
    // Moves the channel subscription and applies the new channel's level.
    void SetAudioType(SoundType type);
    // Takes another source (for controllers made in code) and reads its authored values.
    void SetAudioSource(AudioSource* source);
    AudioSource* Source() const { return _audioSource.Get(); }
    void SetRandomData(AudioSourceRandomData* data) { _randomData = data; }

    void Awake() override;
    void OnDestroy() override;

private:
    Routine Watch(Callback onCompleted);
    void ApplyVolume();
    void ApplyPitch();
    void SubscribeTime();
    void UnsubscribeTime();
    void SubscribeChannel();
    void UnsubscribeChannel();
    void OnTimeScaleChanged(float scale);
    void OnPaused(bool paused);
    void OnChannelChanged(float volume);

    CoroutineLink _coroutineLink;
    float _startVolume = 1;
    float _startPitch = 1;
    float _volume = 1;
    float _pitch = 1;
    float _masterVolume = 1;
    float _masterPitch = 1;
    float _volumeMultiplier = 1;
    float _pitchMultiplier = 1;
    float _channelVolume = 1;
    Ref<AudioSource> _audioSource;
    AudioSourceRandomData* _randomData = nullptr;
    SoundType _audioType = SoundType::Sound;
    bool _unscaleTime = false;
    bool _awake = false;
    HandlerId _channelLink = 0;
    SoundType _channelType = SoundType::None;
};

// Effect power mapped through a curve onto a controller's volume (a hazard's hum, a wind's howl).
class AudioSourcePowerController : public EffectPowerController {
public:
    AnimationCurve VolumeCurve = AnimationCurve::Linear(0, 0, 1, 1);

    static void Fields(FieldList<AudioSourcePowerController>& f);

    float Power() const override { return _power; }
    void SetPower(float power) override;
    void SetAudio(AudioSourceController* audio) { _audio = audio; }

private:
    float _power = 0;
    Ref<AudioSourceController> _audio;
};

}  // namespace tf
