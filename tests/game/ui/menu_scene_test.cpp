// The menu scene as a player meets it: planet taps against the stars in the progress store, the
// lock screens that match them, and the way back from a level onto that planet's level list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/effects/showhide/base_show_hide.h"
#include "game/level/loading_manager.h"
#include "game/ui/levels_panel.h"
#include "game/ui/localized_text.h"
#include "game/ui/menu_layers.h"
#include "game/ui/message_box.h"
#include "game/ui/message_layer.h"
#include "game/ui/planets_panel.h"
#include "game/ui/side_toggle.h"
#include "tests/game/ui/menu_scene_support.h"

namespace tf {
namespace {

using test::MenuSceneWorld;

void AddStars(const std::string& planetId, int stars) {
    for (int level = 1; stars > 0; ++level) {
        const int s = std::min(stars, 3);
        PlayerData::AddLevelResult(planetId, planetId + "_" + std::to_string(level), s);
        stars -= s;
    }
}

PlanetInfoView* CardOf(PlanetsPanel* panel, const std::string& planetNameKey) {
    if (!panel) return nullptr;
    for (const auto& card : panel->Cards())
        if (card && card->PlanetName && card->PlanetName->TextId() == planetNameKey) return card.Get();
    return nullptr;
}

// ---- planet taps ----

struct PlanetTapCase {
    const char* name;
    int alphaStars, deltaStars;  // the light side holds alpha + delta (beta is locked)
    const char* planetNameKey;   // the card tapped
    bool dark;
    const char* messageKey;      // null: the level list opens
    int missing;
};

class PlanetTap : public ::testing::TestWithParam<PlanetTapCase> {};

TEST_P(PlanetTap, TheMessageOrTheLevelsFollowTheStars) {
    const PlanetTapCase c = GetParam();
    MenuSceneWorld w;
    AddStars("test_alpha", c.alphaStars);
    AddStars("test_delta", c.deltaStars);
    PlayerData::Save();
    ASSERT_EQ(PlayerData::GetPlanetsStars({"test_alpha", "test_beta", "test_delta"}), c.alphaStars + c.deltaStars);
    ASSERT_TRUE(w.Load());
    w.Wait(1.5f);
    auto* menu = w.Layer<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(w.Tap(menu->PlayButton.Get()));
    w.Wait(2.0f);
    auto* planets = w.Layer<PlanetsMenuLayer>();
    ASSERT_EQ(w.Top(), planets);

    // Each card's lock screen says what its tap will say: locked exactly when a message comes.
    const int lightStars = c.alphaStars + c.deltaStars;
    const int alphaStars = c.alphaStars;
    struct Expect {
        PlanetsPanel* panel;
        const char* key;
        bool locked;
    } const cards[] = {
        {planets->LightPlanetsPanel.Get(), "planet.moon.name", false},
        {planets->LightPlanetsPanel.Get(), "planet.mars.name", lightStars < 25},
        {planets->LightPlanetsPanel.Get(), "planet.ice.name", false},
        {planets->DarkPlanetsPanel.Get(), "planet.dark.name", lightStars < 20 || alphaStars < 6},
    };
    for (const auto& e : cards) {
        PlanetInfoView* card = CardOf(e.panel, e.key);
        ASSERT_NE(card, nullptr) << e.key;
        EXPECT_EQ(card->LockScreen->activeSelf(), e.locked) << e.key;
        EXPECT_EQ(card->LockState() == LockType::StarsLock, e.locked) << e.key;
    }

    if (c.dark) {
        ASSERT_TRUE(w.Tap(planets->SideToggle->gameObject()->GetComponent<Button>()));
        w.Wait(1.5f);
        EXPECT_TRUE(MenuSceneWorld::Catalogue()->DarkSide());
    }
    PlanetInfoView* card = CardOf(c.dark ? planets->DarkPlanetsPanel.Get() : planets->LightPlanetsPanel.Get(),
                                  c.planetNameKey);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(w.Tap(card->Button.Get()));
    w.Wait(1.5f);

    GameData* catalogue = MenuSceneWorld::Catalogue();
    if (c.messageKey) {
        auto* message = w.Layer<MessageLayer>();
        EXPECT_EQ(w.Top(), message);
        ASSERT_NE(message->CurrentBox(), nullptr);
        EXPECT_EQ(message->CurrentBox()->State(), PanelState::Opened);
        const std::string expected =
            FormatMessage(LocalizationManager::GetLocalizableText(c.messageKey), std::to_string(c.missing));
        EXPECT_EQ(message->CurrentBox()->MessageText->text, expected);
        EXPECT_NE(expected.find(std::to_string(c.missing)), std::string::npos);
        EXPECT_EQ(catalogue->SelectedPlanetData(), nullptr);
        // The planet list stays under the box.
        EXPECT_TRUE(planets->gameObject()->activeSelf());
    } else {
        auto* levels = w.Layer<LevelsMenuLayer>();
        EXPECT_EQ(w.Top(), levels);
        ASSERT_NE(catalogue->SelectedPlanetData(), nullptr);
        EXPECT_EQ(catalogue->SelectedPlanetData()->PlanetNameTextId, c.planetNameKey);
        EXPECT_EQ(levels->Header->TextId(), c.planetNameKey);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stars, PlanetTap,
    ::testing::Values(
        // 20 light stars against 25: five missing.
        PlanetTapCase{"LightShort", 4, 16, "planet.mars.name", false, "message.needlightstars.description", 5},
        // Light side met (20 of 20), parent at 4 of 6: two missing.
        PlanetTapCase{"ParentShort", 4, 16, "planet.dark.name", true, "message.darkplanet.description", 2},
        // The light rule comes first even for a dark planet whose parent is also short.
        PlanetTapCase{"DarkLightShort", 4, 15, "planet.dark.name", true, "message.needlightstars.description", 1},
        // Both met: the levels open.
        PlanetTapCase{"BothMet", 6, 14, "planet.dark.name", true, nullptr, 0},
        PlanetTapCase{"OpenLight", 0, 0, "planet.moon.name", false, nullptr, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- back from a level ----

TEST(MenuSceneTest, BackFromALevelOpensItsLevelListWithoutATransition) {
    MenuSceneWorld w;
    PlayerData::AddLevelResult("test_alpha", "test_alpha_1", 3);
    ASSERT_TRUE(w.Load());
    // No level chosen yet: the main menu, at once.
    EXPECT_EQ(w.Top(), w.Layer<MainMenuLayer>());
    EXPECT_EQ(w.Layer<MainMenuLayer>()->Header->State(), ShowHideState::Shown);

    w.Wait(1.5f);
    ASSERT_TRUE(w.Tap(w.Layer<MainMenuLayer>()->PlayButton.Get()));
    w.Wait(2.0f);
    PlanetInfoView* alpha = CardOf(w.Layer<PlanetsMenuLayer>()->LightPlanetsPanel.Get(), "planet.moon.name");
    ASSERT_TRUE(w.Tap(alpha->Button.Get()));
    w.Wait(2.0f);
    LevelsPanel* levels = w.Layer<LevelsMenuLayer>()->ShownLevels();
    ASSERT_NE(levels, nullptr);
    ASSERT_FALSE(levels->Rows()[0].empty());
    ASSERT_TRUE(w.Tap(levels->Rows()[0][0]->Button.Get()));

    // The full load ends on Play; the level runs under the loading screen until then.
    LoadingManager* loading = LoadingManager::Instance();
    ASSERT_NE(loading, nullptr);
    for (int i = 0; i < 400 && !loading->PlayButton->interactable(); ++i) w.ui.world.Frame();
    ASSERT_TRUE(loading->PlayButton->interactable());
    EXPECT_EQ(w.SceneName(), test::kMenuLevelScene);
    ASSERT_TRUE(w.Tap(loading->PlayButton.Get()));
    for (int i = 0; i < 200 && loading->IsBusy(); ++i) w.ui.world.Frame();
    EXPECT_FALSE(loading->gameObject()->activeSelf());

    // The pause menu's way home: a fast load of the menu scene.
    LoadingManager::LoadScene(test::kMenuScene);
    for (int i = 0; i < 200 && w.SceneName() != test::kMenuScene; ++i) w.ui.world.Frame();
    ASSERT_EQ(w.SceneName(), test::kMenuScene);
    w.ui.world.Frame();  // the menu's first frame
    auto* levelsLayer = w.Layer<LevelsMenuLayer>();
    EXPECT_EQ(w.Top(), levelsLayer);
    EXPECT_FALSE(w.Layer<MainMenuLayer>()->gameObject()->activeSelf());
    EXPECT_EQ(levelsLayer->HeaderEffect->State(), ShowHideState::Shown);
    EXPECT_EQ(levelsLayer->Header->TextId(), "planet.moon.name");
    LevelsPanel* shown = levelsLayer->ShownLevels();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->State(), ShowHideState::Shown);
    size_t cards = 0;
    for (const auto& row : shown->Rows())
        for (const auto& card : row) {
            ++cards;
            EXPECT_EQ(card->Effect->State(), ShowHideState::Shown);
        }
    EXPECT_EQ(cards, MenuSceneWorld::Catalogue()->SelectedPlanetData()->Levels.size());
    for (int i = 0; i < 200 && loading->IsBusy(); ++i) w.ui.world.Frame();
    EXPECT_FALSE(loading->IsBusy());
}

}  // namespace
}  // namespace tf
