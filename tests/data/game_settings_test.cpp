/*
 * Checks the player's options and key bindings: defaults, change events, what is written to the
 * preferences, and the mending of bad stored bindings. Each test works in a TempDataFolder, so it
 * neither reads nor leaves values in another test's preferences. A restart is imitated by opening
 * the preferences file again, which shows that a value reached the disk. The settings' events are
 * static while the handlers capture locals by reference, so each handler is removed before its
 * locals go.
 */
#include "game/data/game_settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/input/input.h"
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
    // The last option is off by default and the others on, so changes in both directions are
    // covered.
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
        // A new folder for each option, so that every pass starts from the defaults.
        TempDataFolder folder;
        std::vector<bool> raised;
        HandlerId id = o.changed->Add([&](bool v) { raised.push_back(v); });
        o.set(o.def);  // the default again: no change
        EXPECT_TRUE(raised.empty()) << o.key;
        // Set twice to the same value: the second call must raise nothing, so the list below holds
        // exactly one entry.
        o.set(!o.def);
        o.set(!o.def);
        EXPECT_EQ(raised, std::vector<bool>{!o.def}) << o.key;
        EXPECT_EQ(o.get(), !o.def) << o.key;
        // Saved at once: a fresh read of the file sees it, stored as 1 or 0.
        Preferences::Open(folder.Path() / Preferences::FileName);
        // The value is now the opposite of the default: 0 for an option that starts on, 1 for
        // inverse_control.
        EXPECT_EQ(Preferences::FindInt(o.key), o.def ? 0 : 1) << o.key;
        // The handler refers to this pass's list, which is gone after the loop body.
        o.changed->Remove(id);
    }
}

TEST(GameSettingsTest, AStoredValueOtherThanOneReadsAsOff) {
    TempDataFolder folder;
    // Music is on by default, so reading false shows that the 2 was taken as off and not replaced
    // by the default.
    Preferences::SetInt("music_volume", 2);
    EXPECT_FALSE(GameSettings::MusicVolume());
}

TEST(GameSettingsTest, LanguageAndTrackingRaiseTheirEvents) {
    TempDataFolder folder;
    std::vector<GameLanguage> languages;
    std::vector<TrackingCameraType> tracking;
    HandlerId a = GameSettings::LanguageChanged.Add([&](GameLanguage l) { languages.push_back(l); });
    HandlerId b = GameSettings::TrackingChanged.Add([&](TrackingCameraType t) { tracking.push_back(t); });
    // Each value is set twice and differs from its default, so each event is expected once.
    GameSettings::SetLanguage(GameLanguage::Russian);
    GameSettings::SetLanguage(GameLanguage::Russian);
    GameSettings::SetTrackingType(TrackingCameraType::Outrun);
    GameSettings::SetTrackingType(TrackingCameraType::Outrun);
    EXPECT_EQ(languages, std::vector<GameLanguage>{GameLanguage::Russian});
    EXPECT_EQ(tracking, std::vector<TrackingCameraType>{TrackingCameraType::Outrun});
    Preferences::Open(folder.Path() / Preferences::FileName);
    // Enumerations are stored as their numbers. Outrun is 0, yet it must still be written, since
    // the default is Look.
    EXPECT_EQ(Preferences::FindInt("language"), 1);
    EXPECT_EQ(Preferences::FindInt("tracking"), 0);
    GameSettings::LanguageChanged.Remove(a);
    GameSettings::TrackingChanged.Remove(b);
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// A damaged or clashing binding in the preferences: that action (or both clashing ones) goes
// back to its default with a warning, the rest keep the player's keys, and the mended set is saved.
struct BindingCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    KeyBindings expected;
    // Warnings expected from the first read, which is not the number of actions reset: a clash
    // resets two actions with one warning.
    size_t warnings;
};

// Sets all four actions. The defaults the cases below fall back to are A for left, D for right,
// Escape for pause and R for restart.
KeyBindings With(InputKey left, InputKey right, InputKey pause, InputKey restart) {
    KeyBindings b;
    b.left = left, b.right = right, b.pause = pause, b.restart = restart;
    return b;
}

TEST(GameSettingsBindings, BadStoredBindingsAreResetWithAWarning) {
    using K = InputKey;
    // In the last case left and right both hold D and return to A and D, one warning; pause on A
    // now clashes with left and both go to their defaults, a second warning. In the reserved case
    // each of the two keys is refused by itself, hence also two.
    const BindingCase cases[] = {
        {"Nothing stored", {}, KeyBindings{}, 0},
        {"Player's keys", {{"key_left", "Q"}, {"key_right", "E"}, {"key_pause", "P"}, {"key_restart", "9"}},
         With(K::Q, K::E, K::P, K::Num9), 0},
        {"Unknown name", {{"key_left", "Banana"}, {"key_right", "E"}}, With(K::A, K::E, K::Escape, K::R), 1},
        {"Empty name", {{"key_restart", ""}}, KeyBindings{}, 1},
        {"Reserved key", {{"key_right", "Space"}, {"key_left", "Left"}}, KeyBindings{}, 2},
        {"Two actions on one key", {{"key_left", "Q"}, {"key_pause", "Q"}, {"key_right", "E"}},
         With(K::A, K::E, K::Escape, K::R), 1},
        // Back to defaults can clash again with a third action: that one goes back too.
        {"Clash after the reset", {{"key_left", "D"}, {"key_right", "D"}, {"key_pause", "A"}}, KeyBindings{}, 2},
    };
    for (const BindingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder folder;
        for (const auto& [k, v] : c.stored) Preferences::SetString(k, v);
        // Capturing starts after the values are stored, so only messages from reading them are
        // counted.
        LogCapture log;
        EXPECT_EQ(GameSettings::Bindings(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        // Mended once: reading again is quiet and the same.
        log.Clear();
        EXPECT_EQ(GameSettings::Bindings(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    }
}

// Starting from A, D, Escape and R, left becomes J and pause P. Restart then takes D from right,
// which gets R in exchange. The refused Space raises no event, so three are expected.
TEST(GameSettingsBindings, ARebindingSurvivesARestartAndReachesTheInput) {
    TempDataFolder folder;
    std::vector<KeyBindings> raised;
    HandlerId id = GameSettings::BindingsChanged.Add([&](const KeyBindings& b) { raised.push_back(b); });
    EXPECT_TRUE(GameSettings::SetBinding(KeyAction::Left, InputKey::J));
    EXPECT_TRUE(GameSettings::SetBinding(KeyAction::Pause, InputKey::P));
    // A key another action has: the two swap.
    EXPECT_TRUE(GameSettings::SetBinding(KeyAction::Restart, InputKey::D));
    EXPECT_FALSE(GameSettings::SetBinding(KeyAction::Right, InputKey::Space));
    GameSettings::BindingsChanged.Remove(id);
    const KeyBindings want = With(InputKey::J, InputKey::R, InputKey::P, InputKey::D);
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised.back(), want);
    EXPECT_EQ(Input::State().Bindings(), want);

    // A new run reads the file again.
    Preferences::Open(folder.Path() / Preferences::FileName);
    // The input state outlives the reopened preferences, so it is put back to the defaults first;
    // otherwise the next check would pass without ApplyBindings doing anything.
    Input::State().SetBindings({});
    GameSettings::ApplyBindings();
    EXPECT_EQ(Input::State().Bindings(), want);

    // Must reach both the live input and the stored set; it also leaves the shared input state on
    // its defaults.
    GameSettings::ResetBindings();
    EXPECT_EQ(Input::State().Bindings(), KeyBindings{});
    EXPECT_EQ(GameSettings::Bindings(), KeyBindings{});
}

}  // namespace
}  // namespace tf
