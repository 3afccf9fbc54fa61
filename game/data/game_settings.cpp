#include "game/data/game_settings.h"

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

void GameSettings::SetTrackingType(TrackingCameraType value) {
    TrackingCameraType old = TrackingType();
    Storage().SetInt(TrackingKey, static_cast<int32_t>(value));
    if (value == old) return;
    Storage().Save();
    TrackingChanged.Raise(value);
}

}  // namespace tf
