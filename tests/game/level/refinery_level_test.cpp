/*
 * Loads the main scene, selects Mars in the game data, opens the levels layer and measures the
 * screen box of each level card. The planet is selected before the layer is shown, and the
 * measuring waits for 150 frames and a layout pass. The selection and the player data are reset at
 * the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/data/game_data.h"
#include "game/data/player_data.h"
#include "game/ui/layers_manager.h"
#include "game/ui/levels_panel.h"
#include "game/ui/menu_layers.h"
#include "tests/engine/ui/ui_support.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// Mars holds nine levels: its level list shows every card whole, on the screen, none over another.
TEST(RefineryLevel, MarsLevelListShowsAllNineCards) {
    test::TempDataFolder folder;
    PlayerData::Clear();
    test::UiWorld ui(1280, 720, test::ContentDir());
    ASSERT_TRUE(ui.Load("scenes/MainScene.json"));
    auto* game = AssetDatabase::Load<GameData>("data/GameData");
    ASSERT_NE(game, nullptr);
    PlanetData* mars = nullptr;
    // Null entries are skipped. If no planet has the id, mars stays null and the assertion below
    // ends the test before it is used.
    for (PlanetData* p : game->LightPlanets)
        if (p && p->PlanetId == "mars") mars = p;
    ASSERT_NE(mars, nullptr);
    ASSERT_EQ(mars->Levels.size(), 9u);
    EXPECT_EQ(mars->Levels.back().SceneName, "Mars9");
    game->SetSelectedPlanetData(mars);
    auto* layers = FindObjectOfType<LayersManager>();
    ASSERT_NE(layers, nullptr);
    layers->Show<LevelsMenuLayer>();
    ui.world.Frames(150);
    LevelsPanel* shown = layers->GetLayer<LevelsMenuLayer>()->ShownLevels();
    ASSERT_NE(shown, nullptr);
    Canvas::LayoutAll();
    std::vector<std::pair<Vec2, Vec2>> boxes;
    for (const auto& row : shown->Rows())
        for (const auto& card : row) {
            ASSERT_TRUE(card);
            auto* rt = RectTransform::Of(card->transform());
            const Vec2 lo = rt->ScreenMin(), hi = rt->ScreenMax();
            EXPECT_GE(lo.x, 0.0f);
            EXPECT_GE(lo.y, 0.0f);
            EXPECT_LE(hi.x, 1920.0f) << "cards are laid out in reference pixels";
            EXPECT_LE(hi.y, 1080.0f);
            // Boxes overlap only if their ranges cross on both axes. The comparisons are strict,
            // so cards ending and starting at x = 100 may touch. Checking against earlier boxes
            // covers each pair once.
            for (const auto& [blo, bhi] : boxes)
                EXPECT_FALSE(lo.x < bhi.x && blo.x < hi.x && lo.y < bhi.y && blo.y < hi.y) << "two cards overlap";
            boxes.emplace_back(lo, hi);
        }
    // Without this count, an empty list would pass, as the loops would check nothing.
    EXPECT_EQ(boxes.size(), 9u);
    game->SetSelectedPlanetData(nullptr);
    PlayerData::Clear();
}

}  // namespace
}  // namespace tf
