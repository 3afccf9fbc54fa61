/*
 * Checks Base64 coding, the system language, the choice of the data folder and the atomic file
 * write, largely by running tables of inputs through one call. Much of this depends on state of
 * the whole process: environment variables, the DataFolder path, the Preferences store and the
 * file size limit. ScopedEnv puts variables back when it leaves scope, and folder tests set or
 * reset the path before they depend on it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <csignal>

#include "engine/core/runtime.h"
#include "engine/platform/base64.h"
#include "engine/platform/preferences.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/file_io.h"
#include "engine/platform/system_language.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

struct Base64Case {
    std::string text;
    std::string encoded;
};

TEST(Base64Test, EncodesAndDecodesStandardForm) {
    // The last row gives its length, since building a string from the bare literal would stop at
    // the zero byte. Its bytes ff fe 00 split into the six-bit values 63, 63, 56 and 0, which are
    // /, /, 4 and A.
    const Base64Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {"Привет", "0J/RgNC40LLQtdGC"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.text), c.encoded) << c.encoded;
        EXPECT_EQ(Base64Decode(c.encoded), c.text) << c.encoded;
    }
}

// Padding is required and must end the text: Zg lacks it, Z=g= has it inside, and Zg==Zg== goes on
// after it. -_8A is the URL-safe spelling of +/8A, which the standard alphabet does not include.
TEST(Base64Test, RejectsMalformedText) {
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v!", "Zg==Zg==", "Z=g=", "-_8A"})
        EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
}

class ScopedEnv {
public:
    using Values = std::vector<std::pair<const char*, const char*>>;
    explicit ScopedEnv(const Values& values) {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            // The value is copied, as later setenv or unsetenv calls may invalidate getenv's
            // pointer. Only names in this list are put back, so a variable newly used in Values
            // must be added to it.
            _saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            if (std::string_view(name) != "HOME") unsetenv(name);
        }
        for (auto [name, value] : values) setenv(name, value, 1);
    }
    ~ScopedEnv() {
        for (auto& [name, value] : _saved) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};

TEST(SystemLanguageTest, ComesFromTheLocaleEnvironment) {
    struct Case {
        ScopedEnv::Values env;
        bool russian;
    };
    // LC_ALL and LC_MESSAGES outrank LANG, LANGUAGE=ru:en counts by its first entry, and RU
    // matches although it is in capitals.
    const Case cases[] = {
        {{{"LANG", "ru_RU.UTF-8"}}, true},
        {{{"LANG", "en_US.UTF-8"}}, false},
        {{{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, false},
        {{{"LANG", "en_GB"}, {"LC_MESSAGES", "ru_UA"}}, true},
        {{{"LANG", "en_GB"}, {"LANGUAGE", "ru:en"}}, true},
        {{{"LANG", "C"}}, false},
        {{{"LANG", "RU"}}, true},
        {{}, false},
    };
    for (const auto& c : cases) {
        ScopedEnv env(c.env);
        EXPECT_EQ(SystemLanguageIsRussian(), c.russian) << SystemLocaleName();
    }
}

TEST(DataFolderTest, DefaultFollowsXdgThenHome) {
    {
        ScopedEnv env(ScopedEnv::Values{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}});
        EXPECT_EQ(DataFolder::DefaultPath(), std::filesystem::path("/x/data/thrustfall"));
    }
    {
        ScopedEnv env(ScopedEnv::Values{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/p"}});
        EXPECT_EQ(DataFolder::DefaultPath(), std::filesystem::path("/home/p/.local/share/thrustfall"));
    }
}

TEST(DataFolderTest, CommandLineChoosesTheFolder) {
    const std::filesystem::path before = "/before";
    struct Case {
        std::vector<const char*> args;
        bool ok;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {{"tf", "--data-dir", "/tmp/a"}, true, "/tmp/a"},
        {{"tf", "--scene", "X", "--data-dir=/tmp/b"}, true, "/tmp/b"},
        {{"tf", "--data-dir"}, false, before},
        {{"tf", "--data-dir="}, false, before},
        {{"tf", "--headless"}, true, before},
    };
    for (const auto& c : cases) {
        // Rows that choose no folder expect /before, which would otherwise still be /tmp/b from
        // the second row.
        DataFolder::SetPath(before);
        EXPECT_EQ(DataFolder::ApplyCommandLine(static_cast<int>(c.args.size()), c.args.data()), c.ok);
        EXPECT_EQ(DataFolder::Path(), c.expected);
    }
    DataFolder::ResetPath();
}

TEST(DataFolderTest, ARuntimeWithoutDataFolderPersistsNothing) {
    DataFolder::ResetPath();
    Preferences::Reset();
    {
        Runtime rt(RuntimeConfig{});
        EXPECT_FALSE(DataFolder::Available());
        Preferences::SetInt("k", 1);
        EXPECT_TRUE(Preferences::Flush());
        EXPECT_TRUE(Preferences::FilePath().empty());
        EXPECT_EQ(Preferences::GetInt("k", 0), 1);
    }
    test::TempDataFolder folder;
    RuntimeConfig config;
    config.dataDir = (folder.Path() / "run").string();
    DataFolder::ResetPath();
    Preferences::Reset();
    Runtime rt(config);
    EXPECT_EQ(DataFolder::Path(), folder.Path() / "run");
    EXPECT_EQ(Preferences::FilePath(), folder.Path() / "run" / "preferences.json");
}

TEST(FileIoTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    test::TempDataFolder folder;
    auto file = folder.Path() / "f.txt";
    ASSERT_TRUE(WriteFileAtomic(file, "old"));
    // A file size limit makes the write fail like a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The 64 bytes exceed the 8 allowed. SIGXFSZ, which would end the process, is ignored, so the
    // write itself fails instead. Only the soft limit is lowered, since an unprivileged process
    // could not raise the hard one again.
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    bool ok = WriteFileAtomic(file, std::string(64, 'x'), &error);
    // Restored before the checks, because the limit would also cut off test output sent to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(test::ReadText(file), "old");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "f.txt.tmp"));
}

}  // namespace
}  // namespace tf
