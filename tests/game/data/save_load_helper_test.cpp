/*
 * Checks saving and loading of player records on real files, with the backup as the thread through
 * it: a save leaves the previous content beside the file, a failed save puts that content back,
 * and a safe load turns to it when the main file is damaged. Tests that touch the disk work inside
 * their own TempDataFolder. Where log lines are counted, LogCapture starts after the files are
 * prepared, so only the call being checked can add to it.
 */
#include "game/data/save_load_helper.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "engine/core/log.h"
#include "game/data/player_data.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

using test::ReadText;
using test::TempDataFolder;
using test::WriteText;

// The star count marks the version: 1 for the first save, 2 for the second, so a loaded record
// shows which copy it came from.
PlayerPlanetResult Record(const std::string& id, int stars) {
    PlayerPlanetResult r;
    r.PlanetId = id;
    r.LevelsResults.push_back({"l1", stars});
    return r;
}

TEST(SaveLoadHelperTest, BakPathAppendsToTheExtension) {
    EXPECT_EQ(SaveLoadHelper::BakPath("/d/Saves/Planets/moon.planet"),
              std::filesystem::path("/d/Saves/Planets/moon.planet_bak"));
    EXPECT_EQ(SaveLoadHelper::BakPath("a/b.json"), std::filesystem::path("a/b.json_bak"));
    EXPECT_EQ(SaveLoadHelper::BakPath("a/noext"), std::filesystem::path("a/noext_bak"));
}

TEST(SaveLoadHelperTest, SafeSaveKeepsThePreviousVersionAsBackup) {
    TempDataFolder folder;
    auto file = folder.Path() / "p.planet";
    ASSERT_TRUE(SaveLoadHelper::SafeSave(Record("p", 1), file));
    // The first save has no older file to copy, so a backup here would hold nothing worth
    // restoring.
    EXPECT_FALSE(std::filesystem::exists(SaveLoadHelper::BakPath(file)));
    std::string first = ReadText(file);
    ASSERT_TRUE(SaveLoadHelper::SafeSave(Record("p", 2), file));
    EXPECT_EQ(ReadText(SaveLoadHelper::BakPath(file)), first);
    std::optional<PlayerPlanetResult> loaded;
    ASSERT_TRUE(SaveLoadHelper::Load(loaded, file));
    EXPECT_EQ(loaded->LevelsResults.at(0).StarsCount, 2);
}

// Ways a write can fail after the backup was taken.
struct FailingWrite {
    const char* name;
    PlayerPlanetResult record;
    // When true the test caps the file size during the save; when false the record itself must
    // make the save fail.
    bool limitFileSize;
};

class SafeSaveFailureTest : public ::testing::TestWithParam<FailingWrite> {};

TEST_P(SafeSaveFailureTest, RestoresTheOldFileAndLeavesNoBackup) {
    TempDataFolder folder;
    auto file = folder.Path() / "p.planet";
    ASSERT_TRUE(SaveLoadHelper::SafeSave(Record("p", 1), file));
    std::string old = ReadText(file);

    LogCapture log;
    bool ok;
    if (GetParam().limitFileSize) {
        // Like a full disk: the backup copy fits, the bigger new file does not.
        std::signal(SIGXFSZ, SIG_IGN);
        // Passing RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; while it is
        // ignored, the write returns an error instead.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // Only the soft limit drops, because an unprivileged process could not raise a lowered
        // hard limit again.
        small.rlim_cur = old.size() + 1;
        setrlimit(RLIMIT_FSIZE, &small);
        ok = SaveLoadHelper::SafeSave(GetParam().record, file);
        // The limit covers the whole process, so it is lifted before anything else writes a file.
        setrlimit(RLIMIT_FSIZE, &saved);
    } else {
        ok = SaveLoadHelper::SafeSave(GetParam().record, file);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadText(file), old);
    EXPECT_FALSE(std::filesystem::exists(SaveLoadHelper::BakPath(file)));
    EXPECT_TRUE(log.Contains("Error on Save file - " + file.string()));
}

// 51 levels against the single one in the old file, well past the one spare byte.
PlayerPlanetResult Big() {
    PlayerPlanetResult r = Record("p", 3);
    for (int i = 0; i < 50; ++i) r.LevelsResults.push_back({"level" + std::to_string(i), 3});
    return r;
}

// The byte 0xFF cannot occur in UTF-8, so the second record fails as text, without any limit.
INSTANTIATE_TEST_SUITE_P(Failures, SafeSaveFailureTest,
                         ::testing::Values(FailingWrite{"DiskFull", Big(), true},
                                           FailingWrite{"NotSerialisable", Record("bad\xff", 2), false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SaveLoadHelperTest, LoadOfAMissingFileIsSilent) {
    TempDataFolder folder;
    LogCapture log;
    // Starts filled, so the empty result below proves that a failed load clears it.
    std::optional<PlayerPlanetResult> loaded = Record("x", 1);
    EXPECT_FALSE(SaveLoadHelper::Load(loaded, folder.Path() / "none.planet"));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(SaveLoadHelperTest, LoadSafeFallsBackToTheBackupWithTwoErrorLines) {
    TempDataFolder folder;
    auto file = folder.Path() / "p.planet";
    ASSERT_TRUE(SaveLoadHelper::SafeSave(Record("p", 1), file));
    ASSERT_TRUE(SaveLoadHelper::SafeSave(Record("p", 2), file));
    // Cuts the main file off inside a key; the backup still holds the version with 1 star.
    WriteText(file, R"({"PlanetId":"p","LevelsResults":[{"Lev)");

    LogCapture log;
    std::optional<PlayerPlanetResult> loaded;
    ASSERT_TRUE(SaveLoadHelper::LoadSafe(loaded, file));
    EXPECT_EQ(loaded->LevelsResults.at(0).StarsCount, 1);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, "Error on Load file - " + file.string());
    EXPECT_EQ(log.Lines()[1].level, LogLevel::Error);
    EXPECT_FALSE(log.Lines()[1].text.empty());
}

TEST(SaveLoadHelperTest, LoadSafeWithBothCopiesDamagedGivesNothing) {
    TempDataFolder folder;
    auto file = folder.Path() / "p.planet";
    WriteText(file, "");
    WriteText(SaveLoadHelper::BakPath(file), "[1,2]");
    LogCapture log;
    std::optional<PlayerPlanetResult> loaded;
    EXPECT_FALSE(SaveLoadHelper::LoadSafe(loaded, file));
    EXPECT_FALSE(loaded);
    // Two error lines for each damaged file: 2 x 2 = 4.
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
}

}  // namespace
}  // namespace tf
