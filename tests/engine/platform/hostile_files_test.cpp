// Files planted in the data folder by someone else: links at the names the game writes, pipes
// and unreadable files at the names it reads. None may hang the game, make it write outside the
// folder, or cost the player the file that was there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/analytics.h"
#include "engine/platform/file_io.h"
#include "engine/platform/preferences.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/child.h"

namespace tf {
namespace {

using test::ReadText;
using test::RunInChild;
using test::TempDataFolder;
using test::WriteText;

// A folder beside the data folder that nothing may write into.
struct Outside {
    TempDataFolder other;
    // target is built from other, so other must stay declared first; members are initialised in
    // declaration order, and the constructor body writes the file once both exist.
    std::filesystem::path target = other.Path() / "victim.txt";
    Outside() { WriteText(target, "untouched"); }
};

// Each round plants a different leftover at the .tmp name: a link to the outside file, then a
// plain file. The second round also finds the first round's preferences.json in place, so
// replacing an existing file is covered too.
TEST(HostileFilesTest, ALinkAtTheTemporaryNameIsNotFollowed) {
    TempDataFolder folder;
    Outside outside;
    const auto file = folder.Path() / "preferences.json";
    for (const char* stale : {"link", "file"}) {
        std::filesystem::path temp = file;
        temp += ".tmp";
        if (std::string(stale) == "link") std::filesystem::create_symlink(outside.target, temp);
        else WriteText(temp, "left by a crash");
        std::string error;
        ASSERT_TRUE(WriteFileAtomic(file, "saved", &error)) << stale << ": " << error;
        EXPECT_EQ(ReadText(outside.target), "untouched") << stale;
        EXPECT_EQ(ReadText(file), "saved") << stale;
        EXPECT_TRUE(IsPlainFile(file)) << stale;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp))) << stale;
    }
}

TEST(HostileFilesTest, LogAndAnalyticsNeverAppendThroughALink) {
    TempDataFolder folder;
    Outside outside;
    const auto log = folder.Path() / "thrustfall.log";
    const auto analytics = folder.Path() / "analytics.jsonl";
    std::filesystem::create_symlink(outside.target, log);
    std::filesystem::create_symlink(outside.target, analytics);
    {
        LogCapture capture;
        Log::SetFile(log.string());
        Log::Info("a line for the log");
        Log::SetFile("");
        EXPECT_TRUE(capture.ContainsSubstring("Cannot open log file " + log.string()));
    }
    {
        RuntimeConfig c;
        c.dataDir = folder.Path().string();
        Runtime rt(c);
        LogCapture capture;
        Analytics::LevelQuit("Moon1", 1);
        EXPECT_TRUE(capture.ContainsSubstring("Analytics: cannot write " + analytics.string()));
    }
    EXPECT_EQ(ReadText(outside.target), "untouched");
    // A plain file is appended to as before.
    std::filesystem::remove(log);
    Log::SetFile(log.string());
    Log::Info("first");
    // Setting the same file a second time must keep what it holds: the expected text has both
    // lines, so opening may not truncate.
    Log::SetFile(log.string());
    Log::Info("second");
    Log::SetFile("");
    EXPECT_EQ(ReadText(log), "[info] first\n[info] second\n");
}

TEST(HostileFilesTest, PipesAreRefusedWithoutWaitingForAWriter) {
    TempDataFolder folder;
    const auto pipe = folder.Path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // Opening a FIFO normally blocks until the other end is opened too, and nobody opens it here,
    // so the calls run in a child process. Each failed check returns its own number, and rc then
    // tells which one it was.
    const int rc = RunInChild([&] {
        std::string text, error;
        if (ReadWholeFile(pipe, text, &error)) return 1;
        if (error.find("not a regular file") == std::string::npos) return 2;
        if (AppendToFile(pipe, "x")) return 3;
        if (CopyFileAtomic(pipe, folder.Path() / "copy")) return 4;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "copy"));
}

TEST(HostileFilesTest, APipeAsThePreferenceFileIsSkippedNotWaitedOn) {
    TempDataFolder folder;
    const auto file = folder.Path() / Preferences::FileName;
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    const int rc = RunInChild([&] {
        LogCapture log;
        Preferences::Open(file);
        if (Preferences::HasKey("a")) return 1;
        if (!log.ContainsSubstring(file.string())) return 2;
        // Saving must still work with the pipe at the name: after Flush the parent finds a plain
        // file there. Only the disk carries this over, as the child's store is not the parent's.
        Preferences::SetInt("a", 1);
        return Preferences::Flush() ? 0 : 3;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(IsPlainFile(file));
}

// Root reads every file, so the unreadable file is met by a child that gave up root.
TEST(HostileFilesTest, AnUnreadablePreferenceFileIsKeptAsideAndNotOverwritten) {
    TempDataFolder folder;
    const auto file = folder.Path() / Preferences::FileName;
    const std::string saved = R"({"values":{"music_volume":{"int":0}}})";
    WriteText(file, saved);
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    const bool root = geteuid() == 0;
    if (root) {
        // Moving a file aside needs write access to its folder, not to the file, so the child's
        // new user is given the folder while the file stays at mode 0 and owned by root.
        ASSERT_EQ(chown(folder.Path().c_str(), 65534, 65534), 0);
    }
    const int rc = RunInChild([&] {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. 9 marks a failed drop, apart from the checks' own 1 to 3.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) return 9;
        LogCapture log;
        Preferences::Open(file);
        if (Preferences::HasKey("music_volume")) return 1;
        if (!log.ContainsSubstring("Preference file " + file.string() + " cannot be read")) return 2;
        Preferences::SetInt("music_volume", 1);
        return Preferences::Flush() ? 0 : 3;
    });
    EXPECT_EQ(rc, 0);
    auto aside = folder.Path() / "preferences.json.damaged";
    ASSERT_TRUE(std::filesystem::exists(aside));
    // A rename keeps mode 0, so a test not run as root has to make the file readable before
    // comparing it.
    chmod(aside.c_str(), 0600);
    EXPECT_EQ(ReadText(aside), saved);
}

}  // namespace
}  // namespace tf
