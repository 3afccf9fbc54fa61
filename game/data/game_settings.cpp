/*
 * Reads options from the preference store and writes them back, repairing damaged volumes,
 * switches and key bindings as they are read. Setters fetch the old value before writing, and only
 * a real change goes on to the save and the event. Slider drags raise the event but leave saving
 * to a separate call. Key bindings are handled as a whole set, because changing one may move
 * another, and are passed to the input module before listeners hear of them.
 */
#include "game/data/game_settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/platform/display.h"

namespace tf {

namespace {
// A stored value as a warning shows it, whatever its kind.
std::string Described(IStorage& storage, const char* key) {
    // A kind that is not stored reads as the default, so two different defaults tell the kind.
    if (storage.GetInt(key, 1) == storage.GetInt(key, 2)) return std::to_string(storage.GetInt(key, 0));
    if (storage.GetFloat(key, 1) == storage.GetFloat(key, 2)) return std::to_string(storage.GetFloat(key, 0));
    // What is neither a whole number nor a float is shown as text in quotes.
    return "\"" + storage.GetString(key, "") + "\"";
}
}  // namespace

IStorage& GameSettings::Storage() {
    // Built on first use, so it does not depend on the order in which other statics are
    // initialised.
    static PlayerPrefsStorage storage;
    return storage;
}

void GameSettings::WriteBool(const char* key, bool def, bool value, Event<GameSettings, bool>& changed) {
    bool old = Storage().GetBool(key, def);
    Storage().SetBool(key, value);
    // The value is already written by now, so a default the player chose explicitly has its key in
    // the store even though nothing is saved or raised.
    if (value == old) return;
    Storage().Save();
    changed.Raise(value);
}

float GameSettings::ReadVolume(const char* key) {
    constexpr float kFull = 1;
    if (!Storage().HasKey(key)) return kFull;
    // The fallback of -1 lies outside the range, so a value of another kind fails the next test
    // and goes on to the switch check.
    const float level = Storage().GetFloat(key, -1);
    if (std::isfinite(level) && level >= 0 && level <= 1) return level;
    // The on/off switch of older versions: 1 on, 0 off.
    const int32_t old = Storage().GetInt(key, -1);
    if (old == 0 || old == 1) return static_cast<float>(old);
    Log::Warning(std::string("Setting ") + key + " = " + Described(Storage(), key) +
                 " is not a volume from 0 to 1; back to full");
    // The repaired value replaces the damaged one, so the next read passes without a warning.
    Storage().SetFloat(key, kFull);
    Storage().Save();
    return kFull;
}

void GameSettings::WriteVolume(const char* key, float value, bool save, Event<GameSettings, float>& changed) {
    // NaN must be stopped here, since clamp would let it through. A finite value is pulled into
    // range: 1.4 becomes 1.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    const float old = ReadVolume(key);
    // Written even when the level is equal, which also turns an old on/off switch into a float.
    Storage().SetFloat(key, value);
    if (value == old) return;
    // After a drag, a setter called with the same level finds no change and does not save, so the
    // end of a drag has to call Save.
    if (save) Storage().Save();
    changed.Raise(value);
}

void GameSettings::Save() { Storage().Save(); }

bool GameSettings::ReadSwitch(const char* key, bool def) {
    if (!Storage().HasKey(key)) return def;
    // As with volumes, -1 stands for a value that is not a whole number and leads to the repair
    // below.
    const int32_t v = Storage().GetInt(key, -1);
    if (v == 0 || v == 1) return v == 1;
    Log::Warning(std::string("Setting ") + key + " = " + Described(Storage(), key) + " is not on (1) or off (0); back to " +
                 (def ? "on" : "off"));
    Storage().SetBool(key, def);
    Storage().Save();
    return def;
}

float GameSettings::MusicVolume() { return ReadVolume(MusicVolumeKey); }
void GameSettings::SetMusicVolume(float value) { WriteVolume(MusicVolumeKey, value, true, MusicVolumeChanged); }
void GameSettings::DragMusicVolume(float value) { WriteVolume(MusicVolumeKey, value, false, MusicVolumeChanged); }
float GameSettings::SoundVolume() { return ReadVolume(SoundVolumeKey); }
void GameSettings::SetSoundVolume(float value) { WriteVolume(SoundVolumeKey, value, true, SoundVolumeChanged); }
void GameSettings::DragSoundVolume(float value) { WriteVolume(SoundVolumeKey, value, false, SoundVolumeChanged); }

bool GameSettings::Fullscreen() { return ReadSwitch(FullscreenKey, false); }
void GameSettings::SetFullscreen(bool value) {
    const bool old = Fullscreen();
    Storage().SetBool(FullscreenKey, value);
    if (value == old) return;
    Storage().Save();
    // The window changes before the event, so listeners run after the request to the display.
    Display::SetFullscreen(value);
    FullscreenChanged.Raise(value);
}
bool GameSettings::Vibration() { return ReadSwitch(VibrationKey, true); }
void GameSettings::SetVibration(bool value) {
    const bool old = Vibration();
    Storage().SetBool(VibrationKey, value);
    if (value == old) return;
    Storage().Save();
    VibrationChanged.Raise(value);
}
// This option is read directly, without the check and repair that ReadSwitch gives fullscreen and
// vibration.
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
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "key_" + name;
}

KeyBindings GameSettings::Bindings() {
    const KeyBindings defaults;
    KeyBindings b;
    bool mended = false;
    for (KeyAction a : kKeyActions) {
        const std::string key = BindingKey(a);
        // A missing key is no fault: the action keeps its default, with no warning and nothing to
        // save.
        if (!Storage().HasKey(key)) continue;
        const std::string name = Storage().GetString(key, "");
        const std::optional<InputKey> k = KeyFromName(name);
        // A default is accepted even when Bindable refuses it; otherwise a default saved by this
        // class would be reported as damaged on the next read.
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
        // One pass may not be enough, because a default just restored can be a key that another
        // action holds. If left and pause share 7 and restart sits on left's default, sending left
        // back creates a new clash for the scan to settle.
        clash = false;
        for (KeyAction a : kKeyActions)
            for (KeyAction o : kKeyActions) {
                // Comparing only a below o looks at each pair once and skips an action against
                // itself.
                if (a >= o || b[a] != b[o]) continue;
                Log::Warning("Key bindings " + BindingKey(a) + " and " + BindingKey(o) + " share " +
                             std::string(KeyName(b[a])) + "; both back to their defaults");
                b[a] = defaults[a];
                b[o] = defaults[o];
                clash = mended = true;
            }
    }
    if (mended) {
        // The whole set is written, so actions that had no stored key now get one with their
        // default.
        for (KeyAction a : kKeyActions) Storage().SetString(BindingKey(a), std::string(KeyName(b[a])));
        Storage().Save();
    }
    return b;
}

bool GameSettings::SetBinding(KeyAction action, InputKey key) {
    if (!Bindable(key) && key != KeyBindings{}[action]) return false;
    KeyBindings b = Bindings();
    if (b[action] == key) return true;
    // The swap must come before the action takes its new key, while its old one is still known.
    // With left on A and right on D, giving D to left puts right on A.
    for (KeyAction o : kKeyActions)
        if (o != action && b[o] == key) b[o] = b[action];
    b[action] = key;
    for (KeyAction a : kKeyActions) Storage().SetString(BindingKey(a), std::string(KeyName(b[a])));
    Storage().Save();
    // Reads the bindings back from the store, so it has to follow the writes above. It precedes
    // the event so that listeners find the input module up to date.
    ApplyBindings();
    BindingsChanged.Raise(b);
    return true;
}

void GameSettings::ResetBindings() {
    // Keys are removed, not overwritten, because Bindings reads a missing key as the default.
    for (KeyAction a : kKeyActions) Storage().DeleteKey(BindingKey(a));
    Storage().Save();
    ApplyBindings();
    BindingsChanged.Raise(KeyBindings{});
}

void GameSettings::ApplyBindings() { Input::State().SetBindings(Bindings()); }

void GameSettings::SetTrackingType(TrackingCameraType value) {
    TrackingCameraType old = TrackingType();
    Storage().SetInt(TrackingKey, static_cast<int32_t>(value));
    // Choosing the current type again neither saves nor raises the event.
    if (value == old) return;
    Storage().Save();
    TrackingChanged.Raise(value);
}

// The default given here must match the one passed to WriteBool below, or a first change could be
// mistaken for no change.
bool GameSettings::Ghost() { return Storage().GetBool(GhostKey, true); }
void GameSettings::SetGhost(bool value) { WriteBool(GhostKey, true, value, GhostChanged); }
bool GameSettings::FieldOverlay() { return Storage().GetBool(FieldOverlayKey, false); }
void GameSettings::SetFieldOverlay(bool value) { WriteBool(FieldOverlayKey, false, value, FieldOverlayChanged); }

}  // namespace tf
