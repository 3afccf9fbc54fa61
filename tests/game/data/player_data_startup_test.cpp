/*
 * Drives PlayerData through the runtime's lifecycle instead of calling it directly: Init loads the
 * planet files, and losing focus or quitting saves what changed. The data folder has to be
 * configured before Init, and without one progress stays in memory.
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/platform/data_folder.h"
#include "game/data/player_data.h"
#include "game/data/save_load_helper.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

TEST(PlayerDataStartupTest, LoadsAtStartAndSavesOnFocusLossAndQuit) {
    test::TempDataFolder folder;
    auto data = folder.Path() / "run";
    test::WriteText(data / "Saves" / "Planets" / "moon.planet",
                    R"({"PlanetId":"moon","LevelsResults":[{"LevelId":"m1","StarsCount":2}]})");
    DataFolder::ResetPath();  // follow the runtime's folder
    RuntimeConfig config;
    config.dataDir = data.string();
    Runtime rt(config);
    std::string error;
    ASSERT_TRUE(rt.Init(&error)) << error;
    // The two stars come from the file written above, so Init loaded it without an explicit Load.
    EXPECT_EQ(PlayerData::GetPlanetsStars({"moon"}), 2);

    auto file = PlayerData::PlanetSavePath("moon");
    EXPECT_EQ(file, data / "Saves" / "Planets" / "moon.planet");
    PlayerData::AddLevelResult("moon", "m2", 3);
    rt.NotifyFocus(true);
    EXPECT_TRUE(PlayerData::GetPlanetData("moon").IsDirty());
    rt.NotifyFocus(false);
    EXPECT_FALSE(PlayerData::GetPlanetData("moon").IsDirty());
    // This save replaced an existing file, whose earlier content is kept as the backup.
    EXPECT_TRUE(std::filesystem::exists(SaveLoadHelper::BakPath(file)));

    PlayerData::IncrementPlanetStatistic("moon", 1, 2.0f);
    rt.NotifyQuit();
    EXPECT_FALSE(PlayerData::GetPlanetData("moon").IsDirty());
    std::optional<PlayerPlanetResult> saved;
    // Reads the file itself, not the record in memory. Its two levels are m1 from the start and m2
    // added here.
    ASSERT_TRUE(SaveLoadHelper::Load(saved, file));
    EXPECT_EQ(saved->PlayerStatistic.Deaths, 1);
    EXPECT_EQ(saved->LevelsResults.size(), 2u);
}

TEST(PlayerDataStartupTest, WithoutADataFolderNothingIsWritten) {
    DataFolder::ResetPath();
    Runtime rt;
    std::string error;
    ASSERT_TRUE(rt.Init(&error)) << error;
    PlayerData::AddLevelResult("moon", "m1", 3);
    PlayerData::Save();
    // With nowhere to write, the planet must not be marked as saved.
    EXPECT_TRUE(PlayerData::GetPlanetData("moon").IsDirty());
    EXPECT_FALSE(std::filesystem::exists("Saves"));
    // PlayerData is static, so this progress would otherwise outlive the test.
    PlayerData::Clear();
}

}  // namespace
}  // namespace tf
