/*
 * Checks the game's own texts table, first row by row through the CSV reader and then loaded
 * through the localization manager, as a scene would name it. The first test guards the content
 * itself: unique keys, both languages filled in and matching placeholders. The second expects a
 * load without a single log line.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/file_io.h"
#include "game/ui/csv_reader.h"
#include "game/ui/localization_manager.h"

namespace tf {
namespace {

const std::string kTable = std::string(TF_TEST_CONTENT_DIR) + "/localization/texts.csv";

TEST(LocalizationContentTest, EveryRowHasAnEnglishAndARussianText) {
    std::string text;
    ASSERT_TRUE(ReadWholeFile(kTable, text));
    std::set<std::string> keys;
    // Language names are written in their own language in both columns.
    const std::set<std::string> sameInBoth = {"settings.language.english", "settings.language.russian"};
    for (const auto& row : CsvReader::Read(text)) {
        // A row is key, English, Russian. The assertion ends the test before a shorter row could
        // be indexed below.
        ASSERT_EQ(row.size(), 3u) << row.front();
        EXPECT_TRUE(keys.insert(row[0]).second) << "duplicate " << row[0];
        EXPECT_FALSE(row[1].empty()) << row[0];
        EXPECT_FALSE(row[2].empty()) << row[0];
        if (!sameInBoth.count(row[0])) {
            EXPECT_NE(row[1], row[2]) << row[0] << " is not translated";
        }
        // Placeholders must survive translation.
        EXPECT_EQ(row[1].find("{0}") != std::string::npos, row[2].find("{0}") != std::string::npos) << row[0];
    }
    // The row checks cannot notice a key that is absent altogether, so these are asked for by
    // name.
    for (const char* key : {"message.exit.description", "message.exit.yes", "message.exit.no",
                            "message.needlightstars.description", "message.needlightstars.confirm",
                            "message.darkplanet.description", "message.darkplanet.confirm"})
        EXPECT_TRUE(keys.count(key)) << key;
}

TEST(LocalizationContentTest, LoadsThroughTheManagerWithoutComplaint) {
    Runtime rt;
    // Capturing begins before the load, and a line of any level fails the check.
    LogCapture log;
    LocalizationManager::LoadTables({"localization/texts.csv"});
    EXPECT_TRUE(log.Lines().empty());
    LocalizationManager::ChangeLanguage(GameLanguage::Russian);
    EXPECT_EQ(LocalizationManager::GetLocalizableText("menu.play"), "Играть");
    LocalizationManager::ChangeLanguage(GameLanguage::English);
    EXPECT_EQ(LocalizationManager::GetLocalizableText("message.needlightstars.description"),
              "Collect {0} more stars on the light side to open this planet.");
    // The manager's tables are static and would outlive this test's Runtime.
    LocalizationManager::Clear();
}

}  // namespace
}  // namespace tf
