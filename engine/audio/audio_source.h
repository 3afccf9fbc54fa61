#pragma once
// A scene's sound player: one mixer voice with its clip, volume, pitch, loop and mute. Nothing
// plays on creation unless PlayOnAwake is set; disabling the component (or its object) stops it.
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace tf {

// A clip field is a content path to a sound: "sounds/click.json" or "sounds/voice.wav".
std::optional<std::string> SoundFilePath(std::string_view contentPath);

// A recording that cannot be read is logged and plays as silence; a sound description is content
// like the scene naming it, so a faulty one refuses the scene.
template <>
struct FieldCodec<ClipPtr> {
    static bool Decode(ClipPtr& out, const Json& v, FieldContext& c);
};

class AudioSource : public Component {
public:
    // Designer-set, applied when the component wakes.
    ClipPtr Clip;
    float Volume = 1.0f;
    float Pitch = 1.0f;
    bool Loop = false;
    bool Mute = false;
    bool PlayOnAwake = false;

    static void Fields(FieldList<AudioSource>& f);
    // A source freed without its destroy hook (a scene let go outside the runtime) still gives its
    // voice back: the mixer is shared by every run of the process.
    ~AudioSource() override;

    const ClipPtr& clip() const { return Clip; }
    void SetClip(ClipPtr clip);  // stops what was playing
    float volume() const { return Volume; }
    void SetVolume(float volume);
    float pitch() const { return Pitch; }
    void SetPitch(float pitch);
    bool loop() const { return Loop; }
    void SetLoop(bool loop);
    bool mute() const { return Mute; }
    void SetMute(bool mute);
    // The mixer group whose gain it goes through (see Mixer::SetGroup); 0 unless moved.
    int group() const { return _group; }
    void SetGroup(int group);

    // Play restarts the clip; it needs an active, enabled source.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Started and not yet finished or stopped; a paused source is still playing.
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the clip.
    float time() const;
    void SetTime(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Apply();
    VoiceId _voice;
    int _group = 0;
};

}  // namespace tf
