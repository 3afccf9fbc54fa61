#include "game/data/game_settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/platform/preferences.h"
#include "tests/data/temp_data_folder.h"

namespace tf {
namespace {

using test::TempDataFolder;

TEST(GameSettingsTest, DefaultsOnAFreshInstall) {
    TempDataFolder folder;
    EXPECT_TRUE(GameSettings::MusicVolume());
    EXPECT_TRUE(GameSettings::SoundVolume());
    EXPECT_TRUE(GameSettings::UISoundVolume());
    EXPECT_FALSE(GameSettings::InverseControl());
    EXPECT_EQ(GameSettings::Language(), GameLanguage::English);
    EXPECT_EQ(GameSettings::TrackingType(), TrackingCameraType::Look);
}

// One boolean option: its key, default, accessors and event.
struct BoolOption {
    const char* key;
    bool def;
    std::function<bool()> get;
    std::function<void(bool)> set;
    Event<bool>* changed;
};

TEST(GameSettingsTest, BoolOptionsRaiseOnceAndSaveOnRealChange) {
    const BoolOption options[] = {
        {"music_volume", true, GameSettings::MusicVolume, GameSettings::SetMusicVolume,
         &GameSettings::MusicVolumeChanged},
        {"sound_volume", true, GameSettings::SoundVolume, GameSettings::SetSoundVolume,
         &GameSettings::SoundVolumeChanged},
        {"ui_sound_volume", true, GameSettings::UISoundVolume, GameSettings::SetUISoundVolume,
         &GameSettings::UISoundVolumeChanged},
        {"inverse_control", false, GameSettings::InverseControl, GameSettings::SetInverseControl,
         &GameSettings::InverseControlChanged},
    };
    for (const auto& o : options) {
        TempDataFolder folder;
        std::vector<bool> raised;
        HandlerId id = o.changed->Add([&](bool v) { raised.push_back(v); });
        o.set(o.def);  // the default again: no change
        EXPECT_TRUE(raised.empty()) << o.key;
        o.set(!o.def);
        o.set(!o.def);
        EXPECT_EQ(raised, std::vector<bool>{!o.def}) << o.key;
        EXPECT_EQ(o.get(), !o.def) << o.key;
        // Saved at once: a fresh read of the file sees it, stored as 1 or 0.
        Preferences::Open(folder.Path() / Preferences::FileName);
        EXPECT_EQ(Preferences::FindInt(o.key), o.def ? 0 : 1) << o.key;
        o.changed->Remove(id);
    }
}

TEST(GameSettingsTest, AStoredValueOtherThanOneReadsAsOff) {
    TempDataFolder folder;
    Preferences::SetInt("music_volume", 2);
    EXPECT_FALSE(GameSettings::MusicVolume());
}

TEST(GameSettingsTest, LanguageAndTrackingRaiseTheirEvents) {
    TempDataFolder folder;
    std::vector<GameLanguage> languages;
    std::vector<TrackingCameraType> tracking;
    HandlerId a = GameSettings::LanguageChanged.Add([&](GameLanguage l) { languages.push_back(l); });
    HandlerId b = GameSettings::TrackingChanged.Add([&](TrackingCameraType t) { tracking.push_back(t); });
    GameSettings::SetLanguage(GameLanguage::Russian);
    GameSettings::SetLanguage(GameLanguage::Russian);
    GameSettings::SetTrackingType(TrackingCameraType::Outrun);
    GameSettings::SetTrackingType(TrackingCameraType::Outrun);
    EXPECT_EQ(languages, std::vector<GameLanguage>{GameLanguage::Russian});
    EXPECT_EQ(tracking, std::vector<TrackingCameraType>{TrackingCameraType::Outrun});
    Preferences::Open(folder.Path() / Preferences::FileName);
    EXPECT_EQ(Preferences::FindInt("language"), 1);
    EXPECT_EQ(Preferences::FindInt("tracking"), 0);
    GameSettings::LanguageChanged.Remove(a);
    GameSettings::TrackingChanged.Remove(b);
}

}  // namespace
}  // namespace tf
