/*
 * Pins down how three key-value storages behave: one over the shared preferences, one kept in an
 * XML file and one in memory. The bool a setter returns differs between them for a missing key:
 * the preferences storage compares with the zero value, the file storage answers false for the
 * added key, and the memory storage answers true. Value conversion, timestamps and the base64 text
 * coding are checked separately. Where a TempDataFolder is used it is declared before the storage,
 * so it is destroyed after it.
 */
#include "game/data/storage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/platform/preferences.h"
#include "game/data/encryption_manager.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

using test::ReadText;
using test::TempDataFolder;
using test::WriteText;

// One setter call on a key that is either missing or already holds a value.
struct ChangeCase {
    const char* name;
    // Left empty when the case needs the key to be missing.
    std::function<void(IStorage&)> prepare;
    std::function<bool(IStorage&)> set;
    // The answer expected from set, not from the calls in prepare.
    bool changed;
};

TEST(PlayerPrefsStorageTest, SettersReportWhetherTheStoredValueChanged) {
    // A missing key counts as 0, 0.0, an empty string or false, so writing that value reports no
    // change, while 5 does. A stored 2 reads as false, so writing true over it is a change and
    // writing false is not.
    const ChangeCase cases[] = {
        {"int 0 on missing", nullptr, [](IStorage& s) { return s.SetInt("k", 0); }, false},
        {"int 5 on missing", nullptr, [](IStorage& s) { return s.SetInt("k", 5); }, true},
        {"int same", [](IStorage& s) { s.SetInt("k", 5); }, [](IStorage& s) { return s.SetInt("k", 5); }, false},
        {"int other", [](IStorage& s) { s.SetInt("k", 5); }, [](IStorage& s) { return s.SetInt("k", 6); }, true},
        {"float 0 on missing", nullptr, [](IStorage& s) { return s.SetFloat("k", 0.0f); }, false},
        {"float other", [](IStorage& s) { s.SetFloat("k", 1.5f); }, [](IStorage& s) { return s.SetFloat("k", 2.f); },
         true},
        {"string empty on missing", nullptr, [](IStorage& s) { return s.SetString("k", ""); }, false},
        {"string on missing", nullptr, [](IStorage& s) { return s.SetString("k", "a"); }, true},
        {"string same", [](IStorage& s) { s.SetString("k", "a"); }, [](IStorage& s) { return s.SetString("k", "a"); },
         false},
        {"bool false on missing", nullptr, [](IStorage& s) { return s.SetBool("k", false); }, false},
        {"bool true on missing", nullptr, [](IStorage& s) { return s.SetBool("k", true); }, true},
        {"bool true over 2", [](IStorage& s) { s.SetInt("k", 2); }, [](IStorage& s) { return s.SetBool("k", true); },
         true},
        {"bool false over 2", [](IStorage& s) { s.SetInt("k", 2); }, [](IStorage& s) { return s.SetBool("k", false); },
         false},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps the key written by one case from being found by the
        // next.
        TempDataFolder folder;
        PlayerPrefsStorage storage;
        if (c.prepare) c.prepare(storage);
        EXPECT_EQ(c.set(storage), c.changed) << c.name;
        // The key must exist even after a setter that answered false: "no change" does not mean
        // that the write was skipped.
        EXPECT_TRUE(storage.HasKey("k")) << c.name;
    }
}

TEST(PlayerPrefsStorageTest, OnlyAStoredOneReadsAsTrue) {
    TempDataFolder folder;
    PlayerPrefsStorage storage;
    EXPECT_TRUE(storage.GetBool("k", true));
    EXPECT_FALSE(storage.GetBool("k", false));
    // The default passed below is true, so each false can only come from the stored number.
    for (auto [stored, expected] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
        storage.SetInt("k", stored);
        EXPECT_EQ(storage.GetBool("k", true), expected) << stored;
    }
}

TEST(PlayerPrefsStorageTest, TimeIsStoredAsTickText) {
    TempDataFolder folder;
    PlayerPrefsStorage storage;
    EXPECT_EQ(storage.GetTime("t"), Timestamp{});
    // The final 1 makes this value a precision check: a double near 6.38e17 moves in steps of 128
    // and would lose it, and a 32-bit int is far too small. Text keeps all digits.
    storage.SetTime("t", Timestamp{638000000000000001LL});
    EXPECT_EQ(storage.GetString("t", ""), "638000000000000001");
    EXPECT_EQ(storage.GetTime("t").Ticks, 638000000000000001LL);
    // Text that does not parse gives the zero timestamp and one warning, not a failure the caller
    // has to handle.
    storage.SetString("t", "not a number");
    LogCapture log;
    EXPECT_EQ(storage.GetTime("t"), Timestamp{});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST(PlayerPrefsStorageTest, InstancesShareTheStoreAndSaveFlushesIt) {
    TempDataFolder folder;
    PlayerPrefsStorage a, b;
    a.SetInt("x", 3);
    EXPECT_EQ(b.GetInt("x", 0), 3);
    a.Save();
    // Opening the preferences file again means that the 3 must have reached the disk through Save.
    Preferences::Open(folder.Path() / Preferences::FileName);
    EXPECT_EQ(b.GetInt("x", 0), 3);
}

TEST(TimestampTest, CountsFromYearOne) {
    // 1970-01-01 is 719162 days after 0001-01-01.
    EXPECT_EQ(Timestamp::UnixEpochTicks, 719162LL * 86400 * 10000000);
    // A default time_point of system_clock is the Unix epoch. With ticks of 100 ns the expected
    // value is 719162 x 86400 x 10000000 = 621355968000000000.
    EXPECT_EQ(Timestamp::FromSystemTime(std::chrono::system_clock::time_point{}).Ticks, Timestamp::UnixEpochTicks);
}

TEST(FileStorageTest, DictionaryRoundTripsThroughXml) {
    TempDataFolder folder;
    {
        // The inner scope ends this storage, so the one created later can know the values only
        // from the file.
        FileStorage storage;
        storage.Load("achievements.xml");
        // Load of a name that does not exist yet creates the file, before any Save.
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / "achievements.xml"));
        EXPECT_FALSE(storage.SetInt("i", 7));
        EXPECT_TRUE(storage.SetInt("i", 8));
        // 0.1 has no exact binary form and is compared exactly below, so the written text needs
        // enough digits to give back the same float.
        storage.SetFloat("f", 0.1f);
        // Outer spaces and the characters &, < and > are what XML handling would trim or misread
        // without care.
        storage.SetString("s", " <a & \"b\"> ");
        storage.SetBool("b", true);
        storage.SetTime("t", Timestamp{42});
        storage.Save();
    }
    std::string xml = ReadText(folder.Path() / "achievements.xml");
    EXPECT_NE(xml.find("<item>"), std::string::npos);
    EXPECT_NE(xml.find("<key>"), std::string::npos);
    EXPECT_NE(xml.find("<value>"), std::string::npos);

    FileStorage again;
    again.Load("achievements.xml");
    EXPECT_EQ(again.GetInt("i", 0), 8);
    EXPECT_EQ(again.GetFloat("f", 0), 0.1f);
    EXPECT_EQ(again.GetString("s", ""), " <a & \"b\"> ");
    EXPECT_TRUE(again.GetBool("b", false));
    EXPECT_EQ(again.GetTime("t").Ticks, 42);
    EXPECT_EQ(again.GetInt("missing", -1), -1);
    std::vector<std::string> order;
    for (const auto& [k, v] : again.DataMap) order.push_back(k);
    // Keys keep the order in which they were first added; overwriting "i" with 8 does not move it.
    EXPECT_EQ(order, (std::vector<std::string>{"i", "f", "s", "b", "t"}));
}

TEST(FileStorageTest, UnreadableFileLeavesTheDictionaryAsItWas) {
    // In order: an empty file, one cut off, an unknown element, a value that is not an int, and a
    // key that occurs twice.
    const char* contents[] = {
        "", "<dictionary><item><key><string>a</string></key>", "<dictionary><oops/></dictionary>",
        R"(<dictionary xmlns:xsi="x"><item><key><string>a</string></key><value><anyType xsi:type="xsd:int">x</anyType></value></item></dictionary>)",
        R"(<dictionary xmlns:xsi="x"><item><key><string>a</string></key><value><anyType xsi:type="xsd:int">1</anyType></value></item><item><key><string>a</string></key><value><anyType xsi:type="xsd:int">2</anyType></value></item></dictionary>)",
    };
    for (const char* content : contents) {
        TempDataFolder folder;
        WriteText(folder.Path() / "s.xml", content);
        FileStorage storage;
        // Set before Load to show that a failed read neither clears nor replaces the entries. In
        // the duplicate case the first "a" is valid by itself, yet it must not appear: a file is
        // taken whole or not at all.
        storage.SetInt("kept", 1);
        storage.Load("s.xml");
        EXPECT_EQ(storage.GetInt("kept", 0), 1) << content;
        EXPECT_FALSE(storage.HasKey("a")) << content;
    }
}

TEST(FileStorageTest, DeleteAllMovesTheFileToBak) {
    TempDataFolder folder;
    FileStorage storage;
    storage.Load("s.xml");
    storage.SetInt("a", 1);
    storage.Save();
    std::string saved = ReadText(folder.Path() / "s.xml");
    // Clears the entries in memory and renames the file, so the last saved content can still be
    // found under the longer name.
    storage.DeleteAll();
    EXPECT_FALSE(storage.HasKey("a"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "s.xml"));
    EXPECT_EQ(ReadText(folder.Path() / "s.xml.bak"), saved);
}

TEST(FileStorageTest, RefusesNamesOutsideTheDataFolder) {
    TempDataFolder folder;
    LogCapture log;
    for (const char* name : {"../escape.xml", "/tmp/escape.xml", "a/../../b.xml"}) {
        FileStorage storage;
        storage.Load(name);
        EXPECT_TRUE(storage.FullPath().empty()) << name;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

TEST(TemporaryStorageTest, SettersAddOrReportADifference) {
    TemporaryStorage s;
    EXPECT_TRUE(s.SetInt("k", 0));
    EXPECT_FALSE(s.SetInt("k", 0));
    EXPECT_TRUE(s.SetInt("k", 1));
    EXPECT_TRUE(s.SetString("k", "1"));  // another kind is a difference
    // The entry now holds the text "1", which is converted when it is read as an int.
    EXPECT_EQ(s.GetInt("k", 0), 1);
    s.SetTime("t", Timestamp{9});
    EXPECT_EQ(s.GetTime("t").Ticks, 9);
    EXPECT_EQ(s.GetTime("none"), Timestamp{});
    EXPECT_EQ(s.GetFloat("none", 2.5f), 2.5f);
    s.DeleteKey("k");
    EXPECT_FALSE(s.HasKey("k"));
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("t"));
}

TEST(StorageValueTest, ConvertsBetweenKinds) {
    EXPECT_EQ(StorageValueToInt(StorageValue{2.5f}, -1), 2);  // ties to even
    EXPECT_EQ(StorageValueToInt(StorageValue{3.5f}, -1), 4);
    // 1e20 does not fit an int, so the default comes back instead of an overflowing conversion.
    // "12x" below gets the default too, because the whole text must be a number.
    EXPECT_EQ(StorageValueToInt(StorageValue{1e20f}, -1), -1);
    EXPECT_EQ(StorageValueToInt(StorageValue{std::string("12")}, -1), 12);
    EXPECT_EQ(StorageValueToInt(StorageValue{std::string("12x")}, -1), -1);
    EXPECT_TRUE(StorageValueToBool(StorageValue{std::string("True")}, false));
    EXPECT_EQ(StorageValueToString(StorageValue{true}), "True");
    EXPECT_EQ(StorageValueToFloat(StorageValue{std::string("0.5")}, 0), 0.5f);
}

TEST(EncryptionManagerTest, IsBase64OfUtf8) {
    // The four Cyrillic letters take two bytes each, so with "-1" there are 10 bytes: four base64
    // groups, the last one padded with "==".
    EXPECT_EQ(EncryptionManager::Encrypt("Луна-1"), "0JvRg9C90LAtMQ==");
    EXPECT_EQ(EncryptionManager::Decrypt("0JvRg9C90LAtMQ=="), "Луна-1");
    LogCapture log;
    EXPECT_EQ(EncryptionManager::Decrypt("not base64"), "");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace tf
