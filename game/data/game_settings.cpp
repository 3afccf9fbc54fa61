#include "game/data/game_settings.h"

#include <cctype>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"

namespace tf {

IStorage& GameSettings::Storage() {
    static PlayerPrefsStorage storage;
    return storage;
}

void GameSettings::WriteBool(const char* key, bool def, bool value, Event<bool>& changed) {
    bool old = Storage().GetBool(key, def);
    Storage().SetBool(key, value);
    if (value == old) return;
    Storage().Save();
    changed.Raise(value);
}

bool GameSettings::MusicVolume() { return Storage().GetBool(MusicVolumeKey, true); }
void GameSettings::SetMusicVolume(bool value) { WriteBool(MusicVolumeKey, true, value, MusicVolumeChanged); }
bool GameSettings::SoundVolume() { return Storage().GetBool(SoundVolumeKey, true); }
void GameSettings::SetSoundVolume(bool value) { WriteBool(SoundVolumeKey, true, value, SoundVolumeChanged); }
bool GameSettings::UISoundVolume() { return Storage().GetBool(UISoundVolumeKey, true); }
void GameSettings::SetUISoundVolume(bool value) { WriteBool(UISoundVolumeKey, true, value, UISoundVolumeChanged); }
bool GameSettings::InverseControl() { return Storage().GetBool(InverseControlKey, false); }
void GameSettings::SetInverseControl(bool value) {
    WriteBool(InverseControlKey, false, value, InverseControlChanged);
}

GameLanguage GameSettings::Language() {
    return static_cast<GameLanguage>(Storage().GetInt(LanguageKey, static_cast<int32_t>(GameLanguage::English)));
}

void GameSettings::SetLanguage(GameLanguage value) {
    GameLanguage old = Language();
    Storage().SetInt(LanguageKey, static_cast<int32_t>(value));
    if (value == old) return;
    Storage().Save();
    LanguageChanged.Raise(value);
}

TrackingCameraType GameSettings::TrackingType() {
    return static_cast<TrackingCameraType>(
        Storage().GetInt(TrackingKey, static_cast<int32_t>(TrackingCameraType::Look)));
}

std::string GameSettings::BindingKey(KeyAction action) {
    std::string name(ActionName(action));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "key_" + name;
}

KeyBindings GameSettings::Bindings() {
    const KeyBindings defaults;
    KeyBindings b;
    bool mended = false;
    for (KeyAction a : kKeyActions) {
        const std::string key = BindingKey(a);
        if (!Storage().HasKey(key)) continue;
        const std::string name = Storage().GetString(key, "");
        const std::optional<InputKey> k = KeyFromName(name);
        if (k && (Bindable(*k) || *k == defaults[a])) {
            b[a] = *k;
            continue;
        }
        Log::Warning("Key binding " + key + " = \"" + name + "\" is not a key the game can use; back to " +
                     std::string(KeyName(defaults[a])));
        mended = true;
    }
    // Two actions on one key: both go back to their defaults, until no two share a key.
    for (bool clash = true; clash;) {
        clash = false;
        for (KeyAction a : kKeyActions)
            for (KeyAction o : kKeyActions) {
                if (a >= o || b[a] != b[o]) continue;
                Log::Warning("Key bindings " + BindingKey(a) + " and " + BindingKey(o) + " share " +
                             std::string(KeyName(b[a])) + "; both back to their defaults");
                b[a] = defaults[a];
                b[o] = defaults[o];
                clash = mended = true;
            }
    }
    if (mended) {
        for (KeyAction a : kKeyActions) Storage().SetString(BindingKey(a), std::string(KeyName(b[a])));
        Storage().Save();
    }
    return b;
}

bool GameSettings::SetBinding(KeyAction action, InputKey key) {
    if (!Bindable(key) && key != KeyBindings{}[action]) return false;
    KeyBindings b = Bindings();
    if (b[action] == key) return true;
    for (KeyAction o : kKeyActions)
        if (o != action && b[o] == key) b[o] = b[action];
    b[action] = key;
    for (KeyAction a : kKeyActions) Storage().SetString(BindingKey(a), std::string(KeyName(b[a])));
    Storage().Save();
    ApplyBindings();
    BindingsChanged.Raise(b);
    return true;
}

void GameSettings::ResetBindings() {
    for (KeyAction a : kKeyActions) Storage().DeleteKey(BindingKey(a));
    Storage().Save();
    ApplyBindings();
    BindingsChanged.Raise(KeyBindings{});
}

void GameSettings::ApplyBindings() { Input::State().SetBindings(Bindings()); }

void GameSettings::SetTrackingType(TrackingCameraType value) {
    TrackingCameraType old = TrackingType();
    Storage().SetInt(TrackingKey, static_cast<int32_t>(value));
    if (value == old) return;
    Storage().Save();
    TrackingChanged.Raise(value);
}

}  // namespace tf
