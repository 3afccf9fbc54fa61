/*
 * Checks that player options travel from GameSettings into the Preferences store and back, with
 * the right events and warnings on the way. A TempDataFolder gives a test an empty store, values
 * go in through a setter or as a raw Preferences write, and the getter, the option's event or a
 * LogCapture shows the outcome. Opening Preferences again on the same folder plays the part of a
 * restart. The events are static and the handlers capture local vectors by reference, so handlers
 * are removed before those vectors go out of scope.
 */
#include "game/data/game_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/preferences.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

using test::TempDataFolder;

// Nothing is stored yet, so the getters answer with built-in defaults. Later cases use the same
// values as their "no change" starting point.
TEST(GameSettingsTest, DefaultsOnAFreshInstall) {
    TempDataFolder folder;
    EXPECT_EQ(GameSettings::MusicVolume(), 1.0f);
    EXPECT_EQ(GameSettings::SoundVolume(), 1.0f);
    EXPECT_TRUE(GameSettings::UISoundVolume());
    EXPECT_FALSE(GameSettings::Fullscreen());
    EXPECT_TRUE(GameSettings::Vibration());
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
    // A pointer, so handlers are added to the static event itself.
    EventView<bool>* changed;
};

// For vibration, which starts true, the calls are true, false, false: only the first false is a
// change, so one event carrying false is expected and 0 is stored.
TEST(GameSettingsTest, BoolOptionsRaiseOnceAndSaveOnRealChange) {
    const BoolOption options[] = {
        {"ui_sound_volume", true, GameSettings::UISoundVolume, GameSettings::SetUISoundVolume,
         &GameSettings::UISoundVolumeChanged},
        {"inverse_control", false, GameSettings::InverseControl, GameSettings::SetInverseControl,
         &GameSettings::InverseControlChanged},
        {"fullscreen", false, GameSettings::Fullscreen, GameSettings::SetFullscreen, &GameSettings::FullscreenChanged},
        {"vibration", true, GameSettings::Vibration, GameSettings::SetVibration, &GameSettings::VibrationChanged},
    };
    for (const auto& o : options) {
        TempDataFolder folder;
        std::vector<bool> raised;
        HandlerId id = o.changed->Add([&](bool v) { raised.push_back(v); });
        o.set(o.def);  // the default again: no change
        EXPECT_TRUE(raised.empty()) << o.key;
        o.set(!o.def);
        o.set(!o.def);
        // The braces build a vector with one element, the new value. Parentheses would pass the
        // bool as a size.
        EXPECT_EQ(raised, std::vector<bool>{!o.def}) << o.key;
        EXPECT_EQ(o.get(), !o.def) << o.key;
        // Saved at once: a fresh read of the file sees it, stored as 1 or 0.
        Preferences::Open(folder.Path() / Preferences::FileName);
        EXPECT_EQ(Preferences::FindInt(o.key), o.def ? 0 : 1) << o.key;
        o.changed->Remove(id);
    }
}

// The default here is true, so a false answer can only come from the stored 2. Fullscreen and
// vibration differ: they fall back to their default on such a value.
TEST(GameSettingsTest, AStoredValueOtherThanOneReadsAsOff) {
    TempDataFolder folder;
    Preferences::SetInt("ui_sound_volume", 2);
    EXPECT_FALSE(GameSettings::UISoundVolume());
}

// One volume: its key, accessors and event.
struct VolumeOption {
    const char* key;
    std::function<float()> get;
    std::function<void(float)> set;
    EventView<float>* changed;
};

// Both volume tests loop over this table, so a row added here gets the event, restart and damaged
// value checks. Full volume is taken as the default of each row.
const VolumeOption kVolumes[] = {
    {"music_volume", GameSettings::MusicVolume, GameSettings::SetMusicVolume, &GameSettings::MusicVolumeChanged},
    {"sound_volume", GameSettings::SoundVolume, GameSettings::SetSoundVolume, &GameSettings::SoundVolumeChanged},
};

// Starting from 1, the calls give: 1 no event, 0.4 an event, 0.4 again none, 7 held at 1 and
// raised, -3 held at 0 and raised. That makes three events.
TEST(GameSettingsVolumes, ALevelIsSavedRaisedOnceAndSurvivesARestart) {
    for (const VolumeOption& o : kVolumes) {
        SCOPED_TRACE(o.key);
        TempDataFolder folder;
        std::vector<float> raised;
        HandlerId id = o.changed->Add([&](float v) { raised.push_back(v); });
        o.set(1);  // full is the default: no change
        o.set(0.4f);
        o.set(0.4f);
        o.set(7);  // beyond the ends: held at them
        o.set(-3);
        // NaN compares unequal even to itself, so a plain "has it changed" test would let it
        // through. The level must stay at 0 with no fourth event.
        o.set(std::numeric_limits<float>::quiet_NaN());  // ignored
        EXPECT_EQ(raised, (std::vector<float>{0.4f, 1.0f, 0.0f}));
        // Differs from both the default 1 and the 0 before it, so the check after reopening cannot
        // pass on a fallback or a stale level. It is also exact in binary.
        o.set(0.25f);
        o.changed->Remove(id);
        // A new run reads the file again.
        Preferences::Open(folder.Path() / Preferences::FileName);
        EXPECT_EQ(Preferences::FindFloat(o.key), 0.25f);
        EXPECT_EQ(o.get(), 0.25f);
    }
}

// What older versions stored (on/off as 1/0) reads as full or silent; anything else that is not a
// level from 0 to 1 reads as full with one warning and is mended in the store.
TEST(GameSettingsVolumes, OldSwitchesAndDamagedValues) {
    struct Case {
        const char* name;
        // Writes to Preferences directly, because the setter would clamp or drop the bad values
        // before they reached the store.
        std::function<void(const char*)> store;
        float expected;
        size_t warnings;
    };
    // Reading does not clamp as the setter does: a stored -0.1 comes back as full, while setting
    // -3 gives silence. Integers count only as old switches, so 2 is damage.
    const Case cases[] = {
        {"Old switch on", [](const char* k) { Preferences::SetInt(k, 1); }, 1, 0},
        {"Old switch off", [](const char* k) { Preferences::SetInt(k, 0); }, 0, 0},
        {"A level", [](const char* k) { Preferences::SetFloat(k, 0.3f); }, 0.3f, 0},
        {"Other integer", [](const char* k) { Preferences::SetInt(k, 2); }, 1, 1},
        {"Above full", [](const char* k) { Preferences::SetFloat(k, 1.5f); }, 1, 1},
        {"Below silent", [](const char* k) { Preferences::SetFloat(k, -0.1f); }, 1, 1},
        {"Not a number", [](const char* k) { Preferences::SetFloat(k, std::numeric_limits<float>::quiet_NaN()); }, 1, 1},
        {"Text", [](const char* k) { Preferences::SetString(k, "loud"); }, 1, 1},
    };
    for (const VolumeOption& o : kVolumes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(o.key) + ": " + c.name);
            TempDataFolder folder;
            c.store(o.key);
            // Created after the store call, so only warnings from reading are counted.
            LogCapture log;
            EXPECT_EQ(o.get(), c.expected);
            EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
            if (c.warnings) {
                EXPECT_TRUE(log.ContainsSubstring(o.key));
            }
            // Drops the first read's warning, so the count below belongs to the second read alone.
            log.Clear();
            EXPECT_EQ(o.get(), c.expected);
            EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "mended once";
        }
}

// Fullscreen and vibration: a stored value other than 1 or 0 reads as the default with a warning.
TEST(GameSettingsSwitches, DamagedValuesFallBackToTheDefault) {
    struct Switch {
        const char* key;
        bool def;
        std::function<bool()> get;
    };
    const Switch switches[] = {{"fullscreen", false, GameSettings::Fullscreen},
                               {"vibration", true, GameSettings::Vibration}};
    for (const Switch& sw : switches) {
        SCOPED_TRACE(sw.key);
        // One of the two values is the opposite of the default, which proves that a valid stored
        // value wins over it.
        for (int stored : {0, 1}) {
            TempDataFolder folder;
            Preferences::SetInt(sw.key, stored);
            LogCapture log;
            EXPECT_EQ(sw.get(), stored == 1);
            EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        }
        // The stored type matters as well as the value: a float 1.0 is not accepted as on, which
        // shows for fullscreen, where the answer must still be false.
        const std::function<void()> damaged[] = {[&] { Preferences::SetInt(sw.key, 5); },
                                                 [&] { Preferences::SetString(sw.key, "yes"); },
                                                 [&] { Preferences::SetFloat(sw.key, 1.0f); }};
        // A new folder for each kind of damage, since the first read mends the store.
        for (const auto& store : damaged) {
            TempDataFolder folder;
            store();
            LogCapture log;
            EXPECT_EQ(sw.get(), sw.def);
            EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
            log.Clear();
            EXPECT_EQ(sw.get(), sw.def);
            EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "mended once";
        }
    }
}

// Each value is set twice and differs from the default, so the second call must be silent and each
// vector ends with one entry.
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
    // The enums are stored as integers, Russian as 1 and Outrun as 0. Renumbering them would
    // change what existing preference files mean.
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
    // A clash counts once for the pair, not once per action: Q on both left and pause gives 1,
    // while two reserved keys give 2.
    size_t warnings;
};

// Sets all four actions, in the order left, right, pause, restart. The arguments share one type,
// so a swapped pair still compiles.
KeyBindings With(InputKey left, InputKey right, InputKey pause, InputKey restart) {
    KeyBindings b;
    b.left = left, b.right = right, b.pause = pause, b.restart = restart;
    return b;
}

TEST(GameSettingsBindings, BadStoredBindingsAreResetWithAWarning) {
    using K = InputKey;
    // The defaults are A, D, Escape and R. In the last case left and right share D, so both are
    // reset with one warning; left is now A, which clashes with pause on A, and the second warning
    // sends pause back to Escape.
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
        // Stored as raw names, because SetBinding refuses reserved keys and swaps clashing ones,
        // so it could not create these states.
        for (const auto& [k, v] : c.stored) Preferences::SetString(k, v);
        LogCapture log;
        EXPECT_EQ(GameSettings::Bindings(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        // Mended once: reading again is quiet and the same.
        log.Clear();
        EXPECT_EQ(GameSettings::Bindings(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    }
}

TEST(GameSettingsBindings, ARebindingSurvivesARestartAndReachesTheInput) {
    TempDataFolder folder;
    std::vector<KeyBindings> raised;
    HandlerId id = GameSettings::BindingsChanged.Add([&](const KeyBindings& b) { raised.push_back(b); });
    // From A, D, Escape, R the calls lead to J, D, Escape, R, then J, D, P, R. Restart then takes
    // D from right, which receives R in exchange: J, R, P, D.
    EXPECT_TRUE(GameSettings::SetBinding(KeyAction::Left, InputKey::J));
    EXPECT_TRUE(GameSettings::SetBinding(KeyAction::Pause, InputKey::P));
    // A key another action has: the two swap.
    EXPECT_TRUE(GameSettings::SetBinding(KeyAction::Restart, InputKey::D));
    EXPECT_FALSE(GameSettings::SetBinding(KeyAction::Right, InputKey::Space));
    GameSettings::BindingsChanged.Remove(id);
    const KeyBindings want = With(InputKey::J, InputKey::R, InputKey::P, InputKey::D);
    // The swap moves two actions but raises one event, and the refused Space raises none. The
    // assertion also guards back(), which needs a non-empty vector.
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised.back(), want);
    EXPECT_EQ(Input::State().Bindings(), want);

    // A new run reads the file again.
    Preferences::Open(folder.Path() / Preferences::FileName);
    // Puts the input back to defaults first; otherwise the next check would pass on the bindings
    // left from before the reopening.
    Input::State().SetBindings({});
    GameSettings::ApplyBindings();
    EXPECT_EQ(Input::State().Bindings(), want);

    // A reset must reach both the live input and the stored set, so both are read.
    GameSettings::ResetBindings();
    EXPECT_EQ(Input::State().Bindings(), KeyBindings{});
    EXPECT_EQ(GameSettings::Bindings(), KeyBindings{});
}

}  // namespace
}  // namespace tf
