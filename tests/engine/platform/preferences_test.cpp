/*
 * Checks that preferences survive the trip through their JSON file, that a damaged file is moved
 * aside rather than lost, and that look-ups follow the data folder. The Preferences store is
 * static and shared, so each test starts with a TempDataFolder to work in. Set calls change memory
 * only, Flush writes the file, and Open replaces memory with what the disk holds, so calling Open
 * before a check proves the file and not the memory.
 */
#include "engine/platform/preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folder.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

using test::ReadText;
using test::TempDataFolder;
using test::WriteText;

TEST(PreferencesTest, ValuesSurviveFlushAndReopen) {
    TempDataFolder folder;
    Preferences::SetInt("music_volume", 0);
    Preferences::SetFloat("gain", 0.1f);
    // JSON has no number for NaN, so this value needs a form of its own in the file. NaN never
    // equals itself, hence isnan below, and the fallback 1.0f would show a lost key.
    Preferences::SetFloat("odd", std::nanf(""));
    Preferences::SetString("name", "Пилот, \"ace\"");
    ASSERT_TRUE(Preferences::Flush());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "preferences.json.tmp"));

    Preferences::Open(folder.Path() / Preferences::FileName);
    // FindInt gives an empty result for a missing key, so a stored 0 is told apart from no value.
    EXPECT_EQ(Preferences::FindInt("music_volume"), 0);
    EXPECT_EQ(Preferences::FindFloat("gain"), 0.1f);
    EXPECT_TRUE(std::isnan(Preferences::GetFloat("odd", 1.0f)));
    EXPECT_EQ(Preferences::GetString("name", ""), "Пилот, \"ace\"");
}

TEST(PreferencesTest, UnflushedChangesAreNotWritten) {
    TempDataFolder folder;
    Preferences::SetInt("a", 1);
    ASSERT_TRUE(Preferences::Flush());
    Preferences::SetInt("a", 2);
    // Deleting a key that is not there must not write the pending 2 either.
    Preferences::DeleteKey("missing");
    Preferences::Open(folder.Path() / Preferences::FileName);
    EXPECT_EQ(Preferences::GetInt("a", 0), 1);
}

TEST(PreferencesTest, AKeyHoldsOneKindOfValue) {
    TempDataFolder folder;
    Preferences::SetFloat("k", 2.5f);
    EXPECT_FALSE(Preferences::FindInt("k"));
    // The stored 2.5 is not converted; a look-up of the other kind acts as if the key were missing
    // and gives the fallback.
    EXPECT_EQ(Preferences::GetInt("k", 7), 7);
    Preferences::SetInt("k", 3);
    EXPECT_FALSE(Preferences::FindFloat("k"));
    EXPECT_EQ(Preferences::GetInt("k", 7), 3);
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("k"));
}

struct DamagedCase {
    const char* name;
    const char* content;
};

class DamagedPreferencesTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPreferencesTest, FileIsMovedAsideAndStoreStartsEmpty) {
    TempDataFolder folder;
    auto file = folder.Path() / Preferences::FileName;
    WriteText(file, GetParam().content);
    LogCapture log;
    Preferences::Open(file);
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_FALSE(std::filesystem::exists(file));
    auto aside = folder.Path() / "preferences.json.damaged";
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(ReadText(aside), GetParam().content);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.ContainsSubstring(file.string()));

    // The store keeps working and writes a good file again.
    Preferences::SetInt("a", 5);
    ASSERT_TRUE(Preferences::Flush());
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("a", 0), 5);
}

// Several rows are well-formed JSON and fail on their values: 4294967296 is 2^32, past the largest
// 32-bit int, and 1e300 is past the float maximum of about 3.4e38. The byte 0xff never occurs in
// UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedPreferencesTest,
    ::testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"Garbage", "\x01\x02garbage"},
                      DamagedCase{"Truncated", R"({"values":{"a":{"int":1)"},
                      DamagedCase{"NoValues", R"({"a":1})"},
                      DamagedCase{"WrongKind", R"({"values":{"a":{"int":"1"}}})"},
                      DamagedCase{"IntOutOfRange", R"({"values":{"a":{"int":4294967296}}})"},
                      DamagedCase{"FloatOutOfRange", R"({"values":{"a":{"float":1e300}}})"},
                      DamagedCase{"UnknownKind", R"({"values":{"a":{"bool":true}}})"},
                      DamagedCase{"NotUtf8", "{\"values\":{\"a\":{\"string\":\"\xff\"}}}"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PreferencesTest, SecondDamagedFileDoesNotReplaceTheFirstOneMovedAside) {
    TempDataFolder folder;
    auto file = folder.Path() / Preferences::FileName;
    WriteText(file, "one");
    LogCapture log;
    Preferences::Open(file);
    WriteText(file, "two");
    Preferences::Open(file);
    EXPECT_EQ(ReadText(folder.Path() / "preferences.json.damaged"), "one");
    EXPECT_EQ(ReadText(folder.Path() / "preferences.json.damaged2"), "two");
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// Look-ups keep the file they found while the folder stays; every change of folder is seen.
TEST(PreferencesTest, LookUpsFollowEveryChangeOfDataFolder) {
    test::TempDataFolder root;
    const std::filesystem::path a = root.Path() / "a", b = root.Path() / "b";
    // Both folders hold the same key with different values, so the number read back tells which
    // file was used.
    for (const auto& [dir, value] : {std::pair{a, 1}, std::pair{b, 2}}) {
        std::filesystem::create_directories(dir);
        Preferences::Open(dir / Preferences::FileName);
        Preferences::SetInt("k", value);
        ASSERT_TRUE(Preferences::Flush());
    }
    // Drops the store opened by hand; from here GetInt has to find the file through the data
    // folder.
    Preferences::Reset();
    struct Step {
        const char* what;
        std::filesystem::path set;  // empty: no folder set here, the runtime's
        std::string runtimeDir;
        int expected;
    };
    const Step steps[] = {
        {"set a", a, "", 1},          {"set b", b, "", 2},          {"a again", a, "", 1},
        {"a runtime's b", {}, b.string(), 2}, {"another runtime's a", {}, a.string(), 1},
        {"no folder at all", {}, "", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // ResetPath forgets the last step's folder so that runtimeDir alone decides; with neither,
        // only the fallback 0 is left.
        if (s.set.empty())
            DataFolder::ResetPath();
        else
            DataFolder::SetPath(s.set);
        RuntimeConfig config;
        config.dataDir = s.runtimeDir;
        Runtime rt(config);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Preferences::GetInt("k", 0), s.expected);
    }
    DataFolder::ResetPath();
}

}  // namespace
}  // namespace tf
