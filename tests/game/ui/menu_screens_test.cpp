// Every menu screen in both languages on desktop-shaped screens (1920 x 1080, 1280 x 720) and a
// wide phone-shaped one, reached by taps: the texts that belong there are shown, fit their boxes
// at a size their style allows, stay on the screen and never overlap, and the screens they
// replace are gone. With TF_MENU_SHOT_DIR set, each screen is also saved as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/display.h"
#include "game/level/loading_manager.h"
#include "game/ui/levels_panel.h"
#include "game/ui/localized_text.h"
#include "game/ui/menu_layers.h"
#include "game/ui/menu_panels.h"
#include "game/ui/message_box.h"
#include "game/ui/message_layer.h"
#include "game/ui/planets_panel.h"
#include "game/ui/side_toggle.h"
#include "tests/game/ui/menu_scene_support.h"
#include "tests/engine/ui/text_checks.h"

namespace tf {
namespace {

using test::MenuSceneWorld;

// Walks one player's path through the fixture menu for each language and screen size, and stops at
// each screen to check its texts. The stars and statistics stored before the scene loads decide
// which counters, locks and messages appear later, so the expected strings follow from that seed.
// Every stop goes through Check, which draws a frame and compares the visible texts with a wanted
// and an unwanted list. The stops form a chain: a tap succeeds only when its button is the topmost
// thing there, so each screen must have settled, and any box over it must be closed, before the
// next tap.
struct ScreenCase {
    GameLanguage language;
    const char* lang;
    int width, height;
};

// Uses the language current at the time of the call, so it gives the case's texts only after
// MenuSceneWorld's constructor has set that language.
std::string L(const std::string& key) { return LocalizationManager::GetLocalizableText(key); }

// Matches the card's text key rather than the words drawn, so the same lookup works in both
// languages. The panel must not be null, and the result is null when no card carries the key.
PlanetInfoView* CardOf(PlanetsPanel* panel, const std::string& planetNameKey) {
    for (const auto& card : panel->Cards())
        if (card && card->PlanetName && card->PlanetName->TextId() == planetNameKey) return card.Get();
    return nullptr;
}

class MenuScreens : public ::testing::TestWithParam<ScreenCase> {
protected:
    // Draws the screen, saves it when asked, and checks its texts.
    void Check(MenuSceneWorld& w, const std::string& screen, const std::vector<std::string>& shown,
               const std::vector<std::string>& gone) {
        const ScreenCase c = GetParam();
        SCOPED_TRACE(screen);
        SurfacePtr frame = w.ui.Draw();
        // A failed ASSERT here leaves only Check; the calling test carries on with its next step.
        ASSERT_NE(frame, nullptr);
        if (const char* dir = std::getenv("TF_MENU_SHOT_DIR")) {
            // For example menu-settings-ru-2340x1080.png; language and size in the name keep the
            // cases from overwriting each other.
            const std::string path = std::string(dir) + "/menu-" + screen + "-" + c.lang + "-" +
                                     std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
            EXPECT_TRUE(w.ui.backend->SaveFrame(path)) << path;
        }
        const std::vector<Text*> texts = test::VisibleTexts();
        test::CheckScreenTexts(texts, c.width, c.height);
        // Compares whole strings, so "16" on the level list is not satisfied by a text such as
        // "16/18".
        auto has = [&](const std::string& s) {
            for (Text* t : texts)
                if (t->text == s) return true;
            return false;
        };
        for (const auto& s : shown) EXPECT_TRUE(has(s)) << "missing text: " << s;
        for (const auto& s : gone) EXPECT_FALSE(has(s)) << "text still shown: " << s;
    }
};

TEST_P(MenuScreens, EveryScreenShowsItsTextsOnScreen) {
    const ScreenCase c = GetParam();
    MenuSceneWorld w(c.width, c.height, c.language);
    // 4 stars on the first planet, 16 on the third: 20 on the light side.
    const std::pair<const char*, int> results[] = {{"test_alpha_1", 3}, {"test_alpha_2", 1}, {"test_delta_1", 3},
                                                   {"test_delta_2", 3}, {"test_delta_3", 3}, {"test_delta_4", 3},
                                                   {"test_delta_5", 3}, {"test_delta_6", 1}};
    // Cutting at the last underscore gives the planet id: "test_alpha_1" becomes "test_alpha".
    // Cutting at the first would leave just "test".
    for (const auto& [level, stars] : results)
        PlayerData::AddLevelResult(std::string(level).substr(0, std::string(level).rfind('_')), level, stars);
    // These come back on the level list as "3" and, with 1500 shown in thousands, "1.50" plus the
    // unit.
    PlayerData::IncrementPlanetStatistic("test_delta", 3, 1500);
    ASSERT_TRUE(w.Load());
    w.Wait(1.5f);
    auto* menu = w.Layer<MainMenuLayer>();
    Check(w, "main", {L("menu.play"), L("menu.settings"), L("menu.subtitle")}, {L("menu.planets.header")});

    // A desktop window and a pad with motors: every settings row is shown.
    struct Pad : RumbleDevice {
        bool CanRumble() const override { return true; }
        void Rumble(float, float, float) override {}
    } pad;
    // Both the pad and the display are in place before the tap that opens the panel.
    Input::SetRumbleDevice(&pad);
    Display::Attach([](bool) { return true; }, false);
    ASSERT_TRUE(w.Tap(menu->SettingsButton.Get()));
    w.Wait(1.2f);
    auto* settings = dynamic_cast<SettingsPanel*>(menu->SettingsPanel.Get());
    ASSERT_NE(settings, nullptr);
    Check(w, "settings",
          {L("settings.header"), L("settings.music"), L("settings.sound"), L("settings.trackingcamera"),
           L("settings.fullscreen"), L("settings.vibration"), L("settings.language.russian"),
           settings->VersionNumber->text},
          {L("menu.play")});
    // The pad is a local object, so Input has to let go of it before the test returns.
    Input::SetRumbleDevice(nullptr);
    Display::Reset();
    // rfind with start position 0 can match only at the beginning, so this tests the prefix "v. ".
    EXPECT_EQ(settings->VersionNumber->text.rfind("v. ", 0), 0u);
    ASSERT_TRUE(w.Tap(settings->CloseButton.Get()));
    w.Wait(1.2f);

    ASSERT_TRUE(w.Tap(menu->PlayButton.Get()));
    w.Wait(2.0f);
    auto* planets = w.Layer<PlanetsMenuLayer>();
    Check(w, "planets-light",
          {L("menu.planets.header"), L("planet.moon.name"), L("planet.mars.name"), L("planet.ice.name"),
           L("menu.side.light"), "4/9", "16/18", "20"},
          {L("menu.play"), L("planet.dark.name")});

    // This planet needs 25 light stars and the seed gives 20, so the message must name 5.
    ASSERT_TRUE(w.Tap(CardOf(planets->LightPlanetsPanel.Get(), "planet.mars.name")->Button.Get()));
    w.Wait(1.5f);
    auto* message = w.Layer<MessageLayer>();
    ASSERT_NE(message->CurrentBox(), nullptr);
    Check(w, "message-missing-stars",
          {FormatMessage(L("message.needlightstars.description"), "5"), L("message.needlightstars.confirm")}, {});
    // The box has to close before the side toggle beneath it can be tapped.
    ASSERT_TRUE(w.Tap(message->CurrentBox()->YesButton.Get()));
    w.Wait(1.5f);
    EXPECT_EQ(message->CurrentBox()->State(), PanelState::Closed);

    // No result was stored for the dark planet, hence its "0/3".
    ASSERT_TRUE(w.Tap(planets->SideToggle->gameObject()->GetComponent<Button>()));
    w.Wait(2.0f);
    Check(w, "planets-dark", {L("planet.dark.name"), L("menu.side.dark"), "0/3"},
          {L("planet.moon.name"), L("planet.ice.name")});

    // Back to the light side, because the next card to tap is in that panel.
    ASSERT_TRUE(w.Tap(planets->SideToggle->gameObject()->GetComponent<Button>()));
    w.Wait(2.0f);
    ASSERT_TRUE(w.Tap(CardOf(planets->LightPlanetsPanel.Get(), "planet.ice.name")->Button.Get()));
    w.Wait(2.0f);
    auto* levels = w.Layer<LevelsMenuLayer>();
    // Six levels; the last needs 20 stars and the planet holds 16.
    Check(w, "levels", {L("planet.ice.name"), L("level.name.1"), L("level.name.5"), "20", "16", "3", "1.50 " + L("unit.km")},
          {L("planet.moon.name"), L("menu.planets.header")});
    // No empty placeholder tile beside the grid.
    ASSERT_NE(levels->ShownLevels(), nullptr);
    // A panel without a placeholder is fine; one that has it must keep it hidden.
    if (GameObject* empty = levels->ShownLevels()->EmptyLevel()) {
        EXPECT_FALSE(empty->activeInHierarchy());
    }

    ASSERT_TRUE(w.Tap(levels->ShownLevels()->Rows()[0][0]->Button.Get()));
    LoadingManager* loading = LoadingManager::Instance();
    // The load takes a varying number of frames, so this polls, up to 400 of them, and the
    // assertion after it tells a timeout from success.
    for (int i = 0; i < 400 && !loading->PlayButton->interactable(); ++i) w.ui.world.Frame();
    ASSERT_TRUE(loading->PlayButton->interactable());
    w.Wait(0.5f);
    Check(w, "loading",
          {L("planet.ice.name") + " - " + L("level.name.1"), L("level.task.landing"), L("planet.ice.dispatcher"),
           L("loading.play")},
          {L("loading.loading"), L("level.name.2")});
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, MenuScreens,
                         ::testing::Values(ScreenCase{GameLanguage::English, "en", 1920, 1080},
                                           ScreenCase{GameLanguage::Russian, "ru", 1920, 1080},
                                           ScreenCase{GameLanguage::English, "en", 2340, 1080},
                                           ScreenCase{GameLanguage::Russian, "ru", 2340, 1080},
                                           ScreenCase{GameLanguage::English, "en", 1280, 720},
                                           ScreenCase{GameLanguage::Russian, "ru", 1280, 720}),
                         [](const auto& p) {
                             // Gives names such as en_1920. Test names must be unique within the
                             // suite, so a case that repeats a language and width with another
                             // height would need the height added here.
                             return std::string(p.param.lang) + "_" + std::to_string(p.param.width);
                         });

}  // namespace
}  // namespace tf
