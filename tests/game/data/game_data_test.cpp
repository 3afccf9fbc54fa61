/*
 * Checks the rules that open planets and levels, the choice of the next level, the last result and
 * the loading of the catalogue from JSON. The fixture builds a small catalogue in memory, and the
 * tests record level results in the player data, which the rules read back as star totals. Since
 * those results are global, a test that goes through several cases clears them first. The loading
 * test uses a second runtime with its own content folder.
 */
#include "game/data/game_data.h"

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "game/data/player_data.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// Two light planets and one dark planet whose parent is the second light planet.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = AssetDatabase::Create<GameData>("GameData");
        moon = MakePlanet("moon", 0, "", 0);
        mars = MakePlanet("mars", 5, "", 0);
        shade = MakePlanet("shade", 4, "mars", 3);
        game->LightPlanets = {moon, mars};
        game->DarkPlanets = {shade};
    }
    PlanetData* MakePlanet(const std::string& id, int lightStars, const std::string& parent, int parentStars) {
        auto* p = AssetDatabase::Create<PlanetData>(id);
        p->PlanetId = id;
        p->RequestLightStars = lightStars;
        p->ParentPlanetId = parent;
        p->RequestParentStars = parentStars;
        // Level ids are the planet id and an index, such as moon0, and the levels need 0, 2 and 4
        // stars to open.
        for (int i = 0; i < 3; ++i) p->Levels.push_back({id + std::to_string(i), "", "", "Scene", i * 2, {}});
        return p;
    }
    // Builds the same ids as MakePlanet, so entry i belongs to level i. Levels past the end of the
    // list get no result.
    void Stars(const std::string& planet, const std::vector<int>& perLevel) {
        for (size_t i = 0; i < perLevel.size(); ++i)
            PlayerData::AddLevelResult(planet, planet + std::to_string(i), perLevel[i]);
    }

    // Members are built in this order and destroyed in reverse, so the folder is there before the
    // runtime starts and outlives it.
    test::TempDataFolder folder;
    Runtime rt;
    GameData* game = nullptr;
    PlanetData *moon = nullptr, *mars = nullptr, *shade = nullptr;
};

TEST_F(GameDataTest, PlanetEntryRules) {
    struct Case {
        const char* what;
        std::vector<int> moonStars, marsStars;
        int planet;  // 0 moon, 1 mars, 2 shade
        LockType lock;
        const char* message;
        int missing;
    };
    // Stars on light planets are summed: 1 + 2 of the 5 for mars leaves 2 missing. Shade needs 4
    // of those and 3 on mars, and mars stars count for both. With 1 on moon and 2 on mars each
    // requirement is one short, and the light stars are reported first.
    const Case cases[] = {
        {"no requirement", {}, {}, 0, LockType::Unlock, "", 0},
        {"light stars missing", {1, 2}, {}, 1, LockType::StarsLock,
         "message.needlightstars.description", 2},
        {"light stars exactly met", {3, 2}, {}, 1, LockType::Unlock, "", 0},
        {"light met, parent short", {3, 2}, {}, 2, LockType::StarsLock,
         "message.darkplanet.description", 3},
        {"light short first", {1}, {2}, 2, LockType::StarsLock,
         "message.needlightstars.description", 1},
        {"both met", {3}, {1, 2}, 2, LockType::Unlock, "", 0},
    };
    const PlanetData* planets[] = {moon, mars, shade};
    for (const auto& c : cases) {
        // Stars from the previous case would otherwise add to this one.
        PlayerData::Clear();
        Stars("moon", c.moonStars);
        Stars("mars", c.marsStars);
        PlanetEntry entry = game->CheckPlanetEntry(*planets[c.planet]);
        EXPECT_EQ(entry.Lock, c.lock) << c.what;
        EXPECT_EQ(entry.MessageTextId, c.message) << c.what;
        EXPECT_EQ(entry.MissingStars, c.missing) << c.what;
        EXPECT_EQ(game->PlanetLock(*planets[c.planet]), c.lock) << c.what;
    }
    // The last case left both requirements of shade met, so there is nothing to confirm. After
    // clearing, mars is locked and offers its text.
    EXPECT_EQ(game->CheckPlanetEntry(*shade).ConfirmTextId, "");
    PlayerData::Clear();
    EXPECT_EQ(game->CheckPlanetEntry(*mars).ConfirmTextId, "message.needlightstars.confirm");
}

TEST_F(GameDataTest, LevelLockFollowsThePlanetStarsOnly) {
    // Levels need 0, 2 and 4 stars.
    EXPECT_FALSE(GameData::IsLevelLocked(*moon, moon->Levels[0]));
    EXPECT_TRUE(GameData::IsLevelLocked(*moon, moon->Levels[1]));
    // The total of 2 opens the level that needs 2, but not the one that needs 4.
    Stars("moon", {0, 0, 2});  // stars won on a later level count as well
    EXPECT_FALSE(GameData::IsLevelLocked(*moon, moon->Levels[1]));
    EXPECT_TRUE(GameData::IsLevelLocked(*moon, moon->Levels[2]));
    EXPECT_EQ(moon->MaxStarsCount(), 9);
}

TEST_F(GameDataTest, NextLevelAndContinue) {
    EXPECT_EQ(game->NextLevelData(), nullptr);
    game->SetSelectedPlanetData(moon);
    game->SetSelectedLevelData(&moon->Levels[0]);
    EXPECT_EQ(game->NextLevelData(), &moon->Levels[1]);
    EXPECT_EQ(game->ContinueLevel(), nullptr);  // level 2 needs 2 stars
    // Two stars meet the need of the second level, so the next level is now also the one to
    // continue with. NextLevelData ignores the lock and ContinueLevel respects it.
    Stars("moon", {2});
    EXPECT_EQ(game->ContinueLevel(), &moon->Levels[1]);
    // The last level has no successor, so both calls give null whatever the stars are.
    game->SetSelectedLevelData(&moon->Levels[2]);
    EXPECT_EQ(game->NextLevelData(), nullptr);
    EXPECT_EQ(game->ContinueLevel(), nullptr);
    game->SetSelectedLevelData(&mars->Levels[0]);  // not in the selected planet
    EXPECT_EQ(game->NextLevelData(), nullptr);
}

TEST_F(GameDataTest, ResultBeforeAnyWinIsEmptyAndNotStored) {
    EXPECT_EQ(game->Result().Score(), 0);
    EXPECT_FALSE(game->HasResult());
    int raised = 0;
    // Adding up the scores checks the number of calls too: two stars raised once give 2, raised
    // twice they would give 4.
    game->ResultChanged.Add([&](const LevelResult& r) { raised += r.Score(); });
    LevelResult result;
    result.LandingStar = true;
    result.TargetStar = true;
    game->SetResult(result);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(game->Result().Score(), 2);
}

TEST_F(GameDataTest, CatalogueLoadsFromContent) {
    auto dir = folder.Path() / "content";
    test::WriteText(dir / "data" / "moon.json",
                    R"({"type":"PlanetData","PlanetId":"moon","RequestLightStars":2,)"
                    R"("Levels":[{"LevelId":"m1","SceneName":"Moon1","UnlockStarsCount":0}]})");
    test::WriteText(dir / "data" / "GameData.json", R"({"type":"GameData","LightPlanets":["@data/moon"]})");
    test::WriteText(dir / "data" / "Broken.json", R"({"type":"PlanetData","Levels":[{"UnlockStarsCount":"x"}]})");
    RuntimeConfig config;
    config.contentDir = dir.string();
    // Becomes the runtime in use while the fixture's own is still alive, so the paths below
    // resolve in the folder just written.
    Runtime local(config);
    auto* data = AssetDatabase::Load<GameData>("data/GameData");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->LightPlanets.size(), 1u);
    EXPECT_EQ(data->LightPlanets[0]->PlanetId, "moon");
    // The JSON does not mention the image size, so this is the default of the type.
    EXPECT_EQ(data->LightPlanets[0]->ImageSize, 256);
    EXPECT_EQ(data->LightPlanets[0]->Levels.at(0).SceneName, "Moon1");
    // Text where a number belongs fails the whole asset: the result is null, not a planet with a
    // half filled level.
    EXPECT_EQ(AssetDatabase::Load<PlanetData>("data/Broken"), nullptr);
}

}  // namespace
}  // namespace tf
