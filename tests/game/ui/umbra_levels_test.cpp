// The shipped menu's level list of the dark planet, opened by taps with the planet unlocked: every
// level of the catalogue has its card, in three rows. With TF_UI_SHOT_DIR set, the list is saved
// as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/ui/levels_panel.h"
#include "game/ui/localized_text.h"
#include "game/ui/menu_layers.h"
#include "game/ui/planets_panel.h"
#include "game/ui/side_toggle.h"
#include "tests/game/ui/menu_scene_support.h"

namespace tf {
namespace {

TEST(DarkPlanetLevels, EveryLevelOfTheCatalogueHasItsCard) {
    test::MenuSceneWorld w(1280, 720);
    auto* game = AssetDatabase::Load<GameData>("data/GameData");
    ASSERT_NE(game, nullptr);
    PlanetData* dark = nullptr;
    for (PlanetData* p : game->DarkPlanets)
        if (p && p->PlanetId == "umbra") dark = p;
    ASSERT_NE(dark, nullptr);
    // Every light level with three stars opens the dark side.
    for (PlanetData* p : game->LightPlanets)
        for (const LevelData& l : p->Levels) PlayerData::AddLevelResult(p->PlanetId, l.LevelId, 3);
    PlayerData::AddLevelResult(dark->PlanetId, dark->Levels.front().LevelId, 3);
    ASSERT_TRUE(w.ui.world.rt.LoadSceneNow("MainScene"));
    w.ui.world.Frame();
    w.Wait(1.5f);
    auto* menu = w.Layer<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(w.Tap(menu->PlayButton.Get()));
    w.Wait(2.0f);
    auto* planets = w.Layer<PlanetsMenuLayer>();
    ASSERT_NE(planets, nullptr);
    ASSERT_TRUE(w.Tap(planets->SideToggle->gameObject()->GetComponent<Button>()));
    w.Wait(2.0f);
    PlanetInfoView* card = nullptr;
    for (const auto& c : planets->DarkPlanetsPanel->Cards())
        if (c && c->PlanetName && c->PlanetName->TextId() == dark->PlanetNameTextId) card = c.Get();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(w.Tap(card->Button.Get()));
    w.Wait(4.0f);
    auto* levels = w.Layer<LevelsMenuLayer>();
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->ShownLevels(), nullptr);
    size_t cards = 0;
    for (const auto& row : levels->ShownLevels()->Rows())
        for (const auto& view : row)
            if (view && view->gameObject()->activeInHierarchy()) ++cards;
    EXPECT_EQ(cards, dark->Levels.size());
    EXPECT_GE(dark->Levels.size(), 9u);
    if (const char* dir = std::getenv("TF_UI_SHOT_DIR")) {
        w.ui.Draw();
        EXPECT_TRUE(w.ui.backend->SaveFrame(std::string(dir) + "/levels-" + dark->PlanetId + ".png"));
    }
}

}  // namespace
}  // namespace tf
