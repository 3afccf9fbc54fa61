#pragma once
// The player's options over the preference store. Nothing is cached: every read goes to the
// store. A write that changes the value saves the store and raises the option's event.
#include <cstdint>

#include "engine/core/event.h"
#include "engine/input/input_state.h"
#include "game/data/storage.h"

namespace tf {

enum class GameLanguage : int32_t { English = 0, Russian = 1 };
enum class TrackingCameraType : int32_t { Outrun = 0, Look = 1 };

class GameSettings {
public:
    static constexpr const char* MusicVolumeKey = "music_volume";
    static constexpr const char* SoundVolumeKey = "sound_volume";
    static constexpr const char* UISoundVolumeKey = "ui_sound_volume";
    static constexpr const char* InverseControlKey = "inverse_control";
    static constexpr const char* LanguageKey = "language";
    static constexpr const char* TrackingKey = "tracking";
    static constexpr const char* FullscreenKey = "fullscreen";
    static constexpr const char* VibrationKey = "vibration";
    // "key_left", "key_right", "key_pause", "key_restart": key names ("A", "Escape", "7").
    static std::string BindingKey(KeyAction action);

    // Music and game sound levels, 0 (silent) to 1 (full). Stored as a float; an on/off switch
    // stored by an older version reads as full (1) or silent (0). A damaged value (another kind,
    // out of range) reads as full with a warning and is mended in the store.
    static float MusicVolume();
    static void SetMusicVolume(float value);
    static float SoundVolume();
    static void SetSoundVolume(float value);
    // A level moved by a slider's drag: heard at once like the setters', written to the file
    // only by Save (when the drag ends).
    static void DragMusicVolume(float value);
    static void DragSoundVolume(float value);
    static void Save();
    static bool UISoundVolume();
    static void SetUISoundVolume(bool value);
    static bool InverseControl();
    static void SetInverseControl(bool value);
    static GameLanguage Language();
    static void SetLanguage(GameLanguage value);
    static TrackingCameraType TrackingType();
    static void SetTrackingType(TrackingCameraType value);
    // The window fills the screen (desktop). Off by default.
    static bool Fullscreen();
    static void SetFullscreen(bool value);
    // Pads that can rumble do so on a crash and a hard landing. On by default.
    static bool Vibration();
    static void SetVibration(bool value);

    // The keys of the bindable actions. A stored name that is unknown, a key no action may take,
    // or two actions on one key: those actions go back to their defaults with a warning, and
    // the mended bindings are saved.
    static KeyBindings Bindings();
    // Gives the action a key; an action that had the key takes this one's old key instead.
    // False (nothing changes) for a key no action may take.
    static bool SetBinding(KeyAction action, InputKey key);
    static void ResetBindings();
    // Hands the bindings to the input module (at start-up and after every change).
    static void ApplyBindings();

    static inline Event<GameSettings, float> MusicVolumeChanged;
    static inline Event<GameSettings, float> SoundVolumeChanged;
    static inline Event<GameSettings, bool> UISoundVolumeChanged;
    static inline Event<GameSettings, bool> InverseControlChanged;
    static inline Event<GameSettings, GameLanguage> LanguageChanged;
    static inline Event<GameSettings, TrackingCameraType> TrackingChanged;
    static inline Event<GameSettings, bool> FullscreenChanged;
    static inline Event<GameSettings, bool> VibrationChanged;
    static inline Event<GameSettings, const KeyBindings&> BindingsChanged;

    // The ghost of the level's best flight, flown beside the craft (on by default), and the
    // overlay that draws the level's fields (off by default).
    static constexpr const char* GhostKey = "ghost";
    static constexpr const char* FieldOverlayKey = "field_overlay";
    static bool Ghost();
    static void SetGhost(bool value);
    static bool FieldOverlay();
    static void SetFieldOverlay(bool value);
    static inline Event<GameSettings, bool> GhostChanged;
    static inline Event<GameSettings, bool> FieldOverlayChanged;

private:
    static IStorage& Storage();
    static void WriteBool(const char* key, bool def, bool value, Event<GameSettings, bool>& changed);
    static float ReadVolume(const char* key);
    static void WriteVolume(const char* key, float value, bool save, Event<GameSettings, float>& changed);
    // A stored 1 or 0; anything else is mended to the default with a warning.
    static bool ReadSwitch(const char* key, bool def);
};

}  // namespace tf
