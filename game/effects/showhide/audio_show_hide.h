#pragma once
// Sounds driven through the show/hide contract: a source faded in and out (playing while shown),
// a controller's volume faded the same way, and one-shot plays of a source or a controller.
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "game/audio/audio_source_controller.h"
#include "game/core/coroutine_manager.h"
#include "game/core/min_max_progress.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

// Fades a source's authored volume in as it shows and out as it hides, then stops it.
class AudioShowHide : public BaseShowHide {
public:
    static void Fields(FieldList<AudioShowHide>& f);

    void SetAudioSource(AudioSource* source);
    void SetVolumeDuration(float seconds);
    void Awake() override;

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;
    bool TurnsInPlace(bool) const override { return true; }  // its ramp takes the new target

private:
    MinMaxProgress& Progress();
    void SetProgress(float v);
    void Activate(bool active);
    void PlayIfSilent();

    Ref<AudioSource> _audioSource;
    AnimationCurve _volumeCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float _volumeDuration = 1;
    float _volume = 1;  // the source's authored volume
    std::unique_ptr<MinMaxProgress> _progress;
};

// Fades an AudioSourceController's own volume; the controller keeps its authored volume, random
// variation and time scale on top.
class AudioSourceControlledShowHide : public BaseShowHide {
public:
    bool ChangeActive = true;

    static void Fields(FieldList<AudioSourceControlledShowHide>& f);

    void SetAudio(AudioSourceController* audio) { _audio = audio; }
    void SetVolumeDuration(float seconds);
    void Awake() override;

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;
    bool TurnsInPlace(bool) const override { return true; }  // its ramp takes the new target

private:
    MinMaxProgress& Progress();
    void SetProgress(float v);
    void Activate(bool active);
    void PlayIfSilent();

    Ref<AudioSourceController> _audio;
    AnimationCurve _volumeCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float _volumeDuration = 1;
    std::unique_ptr<MinMaxProgress> _progress;
};

// Plays a source's clip once; done after the clip's length.
class AudioShow : public BaseShow {
public:
    static void Fields(FieldList<AudioShow>& f) { f.Add("_audioSource", &AudioShow::_audioSource); }
    void SetAudioSource(AudioSource* source) { _audioSource = source; }
    void OnDestroy() override { CoroutineManager::Stop(_delay); }

protected:
    void OnShowHide() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    Ref<AudioSource> _audioSource;
    CoroutineLink _delay;
};

// One play of an AudioSourceController; done when the controller reports the play finished.
class AudioSourceControlledShow : public BaseShow {
public:
    static void Fields(FieldList<AudioSourceControlledShow>& f) { f.Add("_audio", &AudioSourceControlledShow::_audio); }
    void SetAudio(AudioSourceController* audio) { _audio = audio; }

protected:
    void OnShowHide() override;
    void OnSetHidden() override;
    void OnStop() override {}

private:
    Ref<AudioSourceController> _audio;
};

}  // namespace tf
