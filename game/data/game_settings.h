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
    // "key_left", "key_right", "key_pause", "key_restart": key names ("A", "Escape", "7").
    static std::string BindingKey(KeyAction action);

    static bool MusicVolume();
    static void SetMusicVolume(bool value);
    static bool SoundVolume();
    static void SetSoundVolume(bool value);
    static bool UISoundVolume();
    static void SetUISoundVolume(bool value);
    static bool InverseControl();
    static void SetInverseControl(bool value);
    static GameLanguage Language();
    static void SetLanguage(GameLanguage value);
    static TrackingCameraType TrackingType();
    static void SetTrackingType(TrackingCameraType value);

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

    static inline Event<bool> MusicVolumeChanged;
    static inline Event<bool> SoundVolumeChanged;
    static inline Event<bool> UISoundVolumeChanged;
    static inline Event<bool> InverseControlChanged;
    static inline Event<GameLanguage> LanguageChanged;
    static inline Event<TrackingCameraType> TrackingChanged;
    static inline Event<const KeyBindings&> BindingsChanged;

private:
    static IStorage& Storage();
    static void WriteBool(const char* key, bool def, bool value, Event<bool>& changed);
};

}  // namespace tf
