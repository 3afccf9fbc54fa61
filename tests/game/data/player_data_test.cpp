/*
 * Checks how player progress is kept in memory, written to one JSON file per planet and read back.
 * Adding results or statistics marks a planet dirty, Save writes the dirty planets and clears the
 * mark, and Clear followed by Load imitates a restart by dropping the memory and reading the
 * files. PlayerData is static, while the folder belongs to the fixture, so its files last for one
 * test. Many cases write planet files by hand to see how damaged, duplicate or misplaced records
 * are read.
 */
#include "game/data/player_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "engine/core/log.h"
#include "game/data/save_load_helper.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/child.h"

namespace tf {
namespace {

using test::ReadText;
using test::TempDataFolder;
using test::WriteText;

class PlayerDataTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    // Joins the name to the save folder as it is, so tests can also place files whose name does
    // not match the planet id inside.
    std::filesystem::path Planet(const std::string& name) { return PlayerData::SavePath() / (name + ".planet"); }
};

TEST_F(PlayerDataTest, FilesLiveUnderSavesPlanets) {
    EXPECT_EQ(PlayerData::SavePath(), folder.Path() / "Saves" / "Planets");
    EXPECT_EQ(PlayerData::PlanetSavePath("moon"), folder.Path() / "Saves" / "Planets" / "moon.planet");
}

TEST_F(PlayerDataTest, BestResultRule) {
    struct Case {
        // With no entry, even a result of 0 stars adds one and marks the planet dirty. With an
        // entry, only a higher count does.
        int stored;  // -1: no entry yet
        int added;
        int kept;
        bool dirty;
    };
    const Case cases[] = {
        {-1, 1, 1, true}, {-1, 0, 0, true}, {0, 1, 1, true}, {2, 3, 3, true},
        {3, 2, 3, false}, {2, 2, 2, false},
    };
    for (const auto& c : cases) {
        PlayerPlanetResult record;
        record.PlanetId = "p";
        if (c.stored >= 0) record.LevelsResults.push_back({"l", c.stored});
        // A planet built from a record starts clean, so the mark seen later comes from
        // AddLevelResult alone.
        PlayerPlanetData planet(record);
        EXPECT_FALSE(planet.IsDirty());
        planet.AddLevelResult({"l", c.added});
        EXPECT_EQ(planet.GetLevelResult("l").StarsCount, c.kept) << c.stored << " then " << c.added;
        EXPECT_EQ(planet.IsDirty(), c.dirty) << c.stored << " then " << c.added;
    }
}

TEST_F(PlayerDataTest, WorseWinKeepsStarsButStatisticStillMarksDirty) {
    PlayerData::AddLevelResult("p", "l", 3);
    // Saving clears the dirty mark from the first win; without it the check after the worse win
    // would prove nothing.
    PlayerData::Save();
    PlayerData::AddLevelResult("p", "l", 2);
    EXPECT_FALSE(PlayerData::GetPlanetData("p").IsDirty());
    PlayerData::IncrementPlanetStatistic("p", 1, 12.5f);
    EXPECT_TRUE(PlayerData::GetPlanetData("p").IsDirty());
    EXPECT_EQ(PlayerData::GetPlanetStatistic("p").Deaths, 1);
    EXPECT_EQ(PlayerData::GetPlanetStatistic("p").Distance, 12.5f);
    EXPECT_EQ(PlayerData::GetLevelResult("p", "l").StarsCount, 3);
}

TEST_F(PlayerDataTest, EmptyLevelIdIsIgnored) {
    PlayerData::AddLevelResult("p", "", 3);
    EXPECT_FALSE(PlayerData::GetPlanetData("p").IsDirty());
    // Reads the list and not GetLevelResult, which would add the entry it is asked for.
    EXPECT_TRUE(PlayerData::GetPlanetData("p").LevelsResults().empty());
}

// The lookup adds "shown" with 0 stars but leaves the planet clean, so it alone would not cause a
// write. Winning "won" marks the planet dirty, and the whole record is then saved in the order the
// entries were added.
TEST_F(PlayerDataTest, AskingForALevelAddsAZeroStarEntryThatIsSavedLater) {
    PlayerData::GetLevelResult("p", "shown");
    EXPECT_FALSE(PlayerData::GetPlanetData("p").IsDirty());
    PlayerData::AddLevelResult("p", "won", 1);
    PlayerData::Save();
    PlayerData::Clear();
    PlayerData::Load();
    auto levels = PlayerData::GetPlanetData("p").LevelsResults();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].LevelId, "shown");
    EXPECT_EQ(levels[0].StarsCount, 0);
    EXPECT_EQ(levels[1].LevelId, "won");
}

TEST_F(PlayerDataTest, StarLookups) {
    PlayerData::AddLevelResult("a", "1", 3);
    PlayerData::AddLevelResult("a", "2", 2);
    PlayerData::AddLevelResult("b", "1", 1);
    EXPECT_EQ(PlayerData::GetPlanetsStars({"a"}), 5);
    // A repeated id is counted again: 5 + 5 + 1 = 11. The total below counts each planet once, 5 +
    // 1 = 6.
    EXPECT_EQ(PlayerData::GetPlanetsStars({"a", "a", "b"}), 11);
    EXPECT_EQ(PlayerData::GetTotalStars(), 6);
    EXPECT_EQ(PlayerData::GetPlanetsStars({"new"}), 0);
    // Asking about an unknown planet must not mark it dirty, or every id looked up would leave an
    // empty file behind.
    EXPECT_FALSE(PlayerData::GetPlanetData("new").IsDirty());
    PlayerData::Save();
    EXPECT_FALSE(std::filesystem::exists(Planet("new")));
}

// With one id the result points at the planet's own record, so writing 7 through it shows up in
// later reads. With several ids it is a separate sum, here 7 + 1 = 8 deaths, and changing it
// leaves the planets alone.
TEST_F(PlayerDataTest, PlanetsStatisticWithOneIdIsTheLiveRecord) {
    PlayerData::IncrementPlanetStatistic("a", 2, 10.0f);
    PlayerData::IncrementPlanetStatistic("b", 1, 5.0f);
    auto live = PlayerData::GetPlanetsStatistic({"a"});
    live->Deaths = 7;
    EXPECT_EQ(PlayerData::GetPlanetStatistic("a").Deaths, 7);

    auto sum = PlayerData::GetPlanetsStatistic({"a", "b"});
    EXPECT_EQ(sum->Deaths, 8);
    EXPECT_EQ(sum->Distance, 15.0f);
    sum->Deaths = 0;
    EXPECT_EQ(PlayerData::GetPlanetStatistic("a").Deaths, 7);
    // An empty list gives a zeroed statistic, not null.
    auto none = PlayerData::GetPlanetsStatistic({});
    EXPECT_EQ(none->Deaths, 0);
    EXPECT_EQ(none->Distance, 0.0f);
}

TEST_F(PlayerDataTest, SameLevelTwiceInAFileKeepsTheHigherStars) {
    WriteText(Planet("p"),
              R"({"PlanetId":"p","LevelsResults":[{"LevelId":"l","StarsCount":1},{"LevelId":"l","StarsCount":3},)"
              R"({"LevelId":"l","StarsCount":2}],"PlayerStatistic":{"Distance":1.5,"Deaths":4}})");
    PlayerData::Load();
    auto levels = PlayerData::GetPlanetData("p").LevelsResults();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].StarsCount, 3);
    EXPECT_EQ(PlayerData::GetPlanetStatistic("p").Deaths, 4);
    // Merging the duplicates does not count as a change, so loading alone never causes this file
    // to be written again.
    EXPECT_FALSE(PlayerData::GetPlanetData("p").IsDirty());
}

TEST_F(PlayerDataTest, RecordsWithoutStatisticOrLevelsReadAsEmpty) {
    WriteText(Planet("a"), R"({"PlanetId":"a"})");
    WriteText(Planet("b"), R"({"PlanetId":"b","LevelsResults":null,"PlayerStatistic":null,"Extra":1})");
    PlayerData::Load();
    for (const char* id : {"a", "b"}) {
        EXPECT_TRUE(PlayerData::GetPlanetData(id).LevelsResults().empty());
        EXPECT_EQ(PlayerData::GetPlanetStatistic(id).Deaths, 0);
    }
}

TEST_F(PlayerDataTest, HostileNumbersAreKeptInRange) {
    WriteText(Planet("p"),
              R"({"PlanetId":"p","LevelsResults":[{"LevelId":"a","StarsCount":2147483647},)"
              R"({"LevelId":"b","StarsCount":-5},{"LevelId":"c","StarsCount":99999999999999999999}],)"
              R"("PlayerStatistic":{"Distance":1e300,"Deaths":-3}})");
    PlayerData::Load();
    // The two oversized counts are held at 3 and the negative one at 0, giving 3 + 0 + 3. Adding
    // them unchecked would overflow a 32-bit integer.
    EXPECT_EQ(PlayerData::GetPlanetsStars({"p"}), 6);
    EXPECT_EQ(PlayerData::GetPlanetStatistic("p").Deaths, 0);
    // 1e300 is beyond the range of float, and converting it directly is undefined in C++, so the
    // largest float is expected.
    EXPECT_EQ(PlayerData::GetPlanetStatistic("p").Distance, std::numeric_limits<float>::max());
}

TEST_F(PlayerDataTest, MainFileMissingWithBackupReadsAsUnplayed) {
    PlayerData::AddLevelResult("p", "l", 2);
    PlayerData::Save();
    // A second save is needed, since the backup is made from the file that the save replaces.
    PlayerData::AddLevelResult("p", "l", 3);
    PlayerData::Save();
    std::filesystem::remove(Planet("p"));
    ASSERT_TRUE(std::filesystem::exists(SaveLoadHelper::BakPath(Planet("p"))));
    PlayerData::Clear();
    PlayerData::Load();
    // The backup stands in only for a main file that exists but cannot be read. When the main file
    // is absent, the planet counts as unplayed.
    EXPECT_EQ(PlayerData::GetPlanetsStars({"p"}), 0);
}

TEST_F(PlayerDataTest, DamagedMainFileIsAnsweredWithTheBackup) {
    PlayerData::AddLevelResult("p", "l", 2);
    PlayerData::Save();
    PlayerData::AddLevelResult("p", "l", 3);
    PlayerData::Save();
    // Cut off in the middle of a member name, as a partly written file would be.
    WriteText(Planet("p"), "{\"PlanetId\":\"p\",\"Lev");
    PlayerData::Clear();
    LogCapture log;
    PlayerData::Load();
    // The backup holds the save before the last one, so 2 stars return and not 3.
    EXPECT_EQ(PlayerData::GetPlanetsStars({"p"}), 2);
    EXPECT_TRUE(log.Contains("Error on Load file - " + Planet("p").string()));
}

TEST_F(PlayerDataTest, RecordsThatCouldSteerAPathAreSkipped) {
    const std::pair<const char*, const char*> files[] = {
        {"empty", R"({"PlanetId":""})"},
        {"noid", R"({"LevelsResults":[]})"},
        {"up", R"({"PlanetId":"../../outside"})"},
        {"abs", R"({"PlanetId":"/tmp/outside"})"},
        {"dot", R"({"PlanetId":".hidden"})"},
        {"sep", R"({"PlanetId":"a\\b"})"},
        {"a_first", R"({"PlanetId":"moon","LevelsResults":[{"LevelId":"l","StarsCount":1}]})"},
        {"b_again", R"({"PlanetId":"moon","LevelsResults":[{"LevelId":"l","StarsCount":3}]})"},
    };
    for (const auto& [name, content] : files) WriteText(Planet(name), content);
    LogCapture log;
    PlayerData::Load();
    // One warning per file. The last two carry a valid id, but their file names do not match it.
    EXPECT_EQ(log.Count(LogLevel::Warning), 8u);
    EXPECT_EQ(PlayerData::GetTotalStars(), 0);  // "moon" is read from moon.planet only
    for (const char* id : {"", "../../outside", "/tmp/outside", ".hidden", "a\\b"})
        EXPECT_FALSE(PlayerData::IsValidPlanetId(id)) << id;
    // Letters, digits, underscores, hyphens and dots are accepted, though a leading dot is refused
    // above.
    for (const char* id : {"moon", "Planet_2", "dark-side.v2"}) EXPECT_TRUE(PlayerData::IsValidPlanetId(id)) << id;
}

// A copy kept under another name sorts before the real file and holds older progress.
TEST_F(PlayerDataTest, AStrayCopyOfAPlanetFileIsIgnoredAndNeverSavedOver) {
    const std::string real = R"({"PlanetId":"moon","LevelsResults":[{"LevelId":"l","StarsCount":3}]})";
    const std::string old = R"({"PlanetId":"moon","LevelsResults":[{"LevelId":"l","StarsCount":1}]})";
    // The second round has only the copy, to show that it is not used even when no real file
    // exists.
    for (bool withReal : {true, false}) {
        // The first round leaves moon.planet behind, which would defeat the round without it.
        std::filesystem::remove_all(PlayerData::SavePath());
        if (withReal) WriteText(Planet("moon"), real);
        WriteText(Planet("moon-old"), old);
        PlayerData::Clear();
        LogCapture log;
        PlayerData::Load();
        EXPECT_TRUE(log.ContainsSubstring("Skipping planet file " + Planet("moon-old").string())) << withReal;
        EXPECT_EQ(PlayerData::GetPlanetsStars({"moon"}), withReal ? 3 : 0) << withReal;
        // Marks the planet dirty so that Save really writes. The one death must land in
        // moon.planet, with the stars of the real file or 0, and never the copy's 1 star.
        PlayerData::IncrementPlanetStatistic("moon", 1, 1.0f);
        PlayerData::Save();
        PlayerData::Clear();
        PlayerData::Load();
        EXPECT_EQ(PlayerData::GetPlanetsStars({"moon"}), withReal ? 3 : 0) << withReal;
        EXPECT_EQ(PlayerData::GetPlanetStatistic("moon").Deaths, 1) << withReal;
        EXPECT_EQ(ReadText(Planet("moon-old")), old) << withReal;
    }
}

// A pipe has no writer, so reading it for the backup would wait for ever.
TEST_F(PlayerDataTest, APipeInPlaceOfAPlanetFileIsSkippedAndTheSaveDoesNotHang) {
    ASSERT_TRUE(std::filesystem::create_directories(PlayerData::SavePath()));
    ASSERT_EQ(mkfifo(Planet("moon").c_str(), 0644), 0);
    // Runs in a child process so that a blocked read does not hang the whole test run. The exit
    // code tells the steps apart: 1 means the warning was not logged, 2 that the save failed.
    const int rc = test::RunInChild([&] {
        LogCapture log;
        PlayerData::Load();
        if (!log.ContainsSubstring("Skipping planet file " + Planet("moon").string() + ": not a regular file"))
            return 1;
        PlayerData::AddLevelResult("moon", "l", 2);
        PlayerData::Save();
        return PlayerData::GetPlanetData("moon").IsDirty() ? 2 : 0;
    });
    EXPECT_EQ(rc, 0);
    // The child's progress lived in its own memory, so the two stars can only come from a regular
    // file that took the pipe's place.
    PlayerData::Clear();
    PlayerData::Load();
    EXPECT_EQ(PlayerData::GetPlanetsStars({"moon"}), 2);
}

TEST_F(PlayerDataTest, AnInvalidIdFromCodeIsNeverWritten) {
    PlayerData::AddLevelResult("../x", "l", 3);
    LogCapture log;
    PlayerData::Save();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // From Saves/Planets the id "../x" leads one folder up, so this is where a careless write
    // would land.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Saves" / "x.planet"));
    // The progress stays in memory and is still marked as unsaved.
    EXPECT_TRUE(PlayerData::GetPlanetData("../x").IsDirty());
}

TEST_F(PlayerDataTest, FailedSaveKeepsThePlanetDirtyAndRetries) {
    PlayerData::AddLevelResult("p", "l", 1);
    // A folder in place of the file makes the write fail.
    std::filesystem::create_directories(Planet("p"));
    {
        LogCapture log;
        PlayerData::Save();
        EXPECT_GE(log.Count(LogLevel::Error), 1u);
    }
    EXPECT_TRUE(PlayerData::GetPlanetData("p").IsDirty());
    // The folder is empty, so a plain remove is enough to clear the way.
    std::filesystem::remove(Planet("p"));
    // No new progress is added before this call: the dirty mark kept from the failed save is what
    // makes it try again.
    PlayerData::Save();
    EXPECT_FALSE(PlayerData::GetPlanetData("p").IsDirty());
    PlayerData::Clear();
    PlayerData::Load();
    EXPECT_EQ(PlayerData::GetPlanetsStars({"p"}), 1);
}

TEST_F(PlayerDataTest, OnlyDirtyPlanetsAreWrittenAndLosingFocusSaves) {
    PlayerData::AddLevelResult("a", "l", 1);
    PlayerData::AddLevelResult("b", "l", 1);
    PlayerData::Save();
    // Both planets have been written once by now, so neither has a backup yet.
    auto before = std::filesystem::last_write_time(Planet("b"));
    PlayerData::AddLevelResult("a", "l", 2);
    PlayerData::OnFocusChanged(true);
    EXPECT_TRUE(PlayerData::GetPlanetData("a").IsDirty());
    PlayerData::OnFocusChanged(false);
    EXPECT_FALSE(PlayerData::GetPlanetData("a").IsDirty());
    EXPECT_EQ(std::filesystem::last_write_time(Planet("b")), before);
    // A second guard beside the time stamp, which may be too coarse to show a quick rewrite:
    // writing b again would have left a backup.
    EXPECT_FALSE(std::filesystem::exists(SaveLoadHelper::BakPath(Planet("b"))));
    EXPECT_TRUE(std::filesystem::exists(SaveLoadHelper::BakPath(Planet("a"))));
}

// The planet file must be plain JSON that another parser reads into the three members in order.
TEST_F(PlayerDataTest, PlanetFileIsReadByPythonJson) {
    PlayerData::AddLevelResult("moon", "m1", 3);
    PlayerData::AddLevelResult("moon", "m2", 1);
    PlayerData::IncrementPlanetStatistic("moon", 2, 0.1f);
    PlayerData::Save();
    // Objects are read as lists of pairs, so member order and duplicates stay visible. The
    // distance is compared after rounding both sides to 32-bit floats, because 0.1 has no exact
    // binary form. Strings are removed before the search for whitespace, so only spacing between
    // tokens counts.
    const char* script = R"PY(
import json, re, sys
text = open(sys.argv[1], encoding="utf-8").read()
pairs = lambda p: p
doc = json.loads(text, object_pairs_hook=pairs)
assert [k for k, _ in doc] == ["PlanetId", "LevelsResults", "PlayerStatistic"], doc
d = dict(doc)
assert d["PlanetId"] == "moon"
levels = [dict(l) for l in d["LevelsResults"]]
assert [[k for k, _ in l] for l in d["LevelsResults"]] == [["LevelId", "StarsCount"]] * 2
assert levels == [{"LevelId": "m1", "StarsCount": 3}, {"LevelId": "m2", "StarsCount": 1}], levels
assert [k for k, _ in d["PlayerStatistic"]] == ["Distance", "Deaths"]
stat = dict(d["PlayerStatistic"])
assert type(stat["Deaths"]) is int and stat["Deaths"] == 2
import struct
assert struct.unpack("f", struct.pack("f", stat["Distance"]))[0] == struct.unpack("f", struct.pack("f", 0.1))[0]
assert not re.search(r"\s", re.sub(r'"(?:[^"\\]|\\.)*"', "", text)), "extra whitespace"
print("OK")
)PY";
    auto scriptPath = folder.Path() / "check.py";
    WriteText(scriptPath, script);
    // Error output is joined to the pipe, so a failed Python assertion appears in the test
    // message.
    std::string command = "python3 " + scriptPath.string() + " " + Planet("moon").string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // Called after the output has been read to its end. It waits for the script and returns its
    // status, 0 when every assertion held.
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, "OK\n");
}

}  // namespace
}  // namespace tf
