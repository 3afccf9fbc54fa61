// The achievement records: the device's (the truth), the online service's mirror and their merge,
// the catalogue, and what the shipped content holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "engine/platform/file_io.h"
#include "engine/platform/preferences.h"
#include "game/achievements/achievement_storage.h"
#include "game/achievements/achievements_manager.h"
#include "game/achievements/social_service.h"
#include "game/ui/localization_manager.h"
#include "tests/game/achievements/achievement_world.h"

namespace tf {
namespace {

using AchievementStorageTest = test::AchievementWorld;

// The disk is checked straight after the call, with no frame run in between, so a write put off to
// a later frame or to shutdown would fail here.
TEST_F(AchievementStorageTest, UnlockAndLockReachTheDiskAtOnce) {
    LocalAchievementStorage local;
    local.Unlock("ach_side_landing");
    EXPECT_TRUE(OnDisk("ach_side_landing", 1));
    EXPECT_TRUE(local.IsCompleted("ach_side_landing"));
    local.Lock("ach_side_landing");
    EXPECT_TRUE(OnDisk("ach_side_landing", 0));
    EXPECT_FALSE(local.IsCompleted("ach_side_landing"));
    // An id with nothing stored reads as not completed; it is neither an error nor a third state.
    EXPECT_FALSE(local.IsCompleted("ach_never_stored"));
}

// The child unlocks through the real manager, says so on the pipe and waits to be killed; the
// unlock must be on disk for the next start.
TEST_F(AchievementStorageTest, UnlockSurvivesAKillRightAfterIt) {
    // Taken before the fork, so that the parent looks for the unlock in the same file the child
    // had open.
    const std::filesystem::path prefs = Preferences::FilePath();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child keeps only the writing end; the parent reads from the other.
        close(fds[0]);
        AchievementsManager::Unlock("ach_roof_landing");
        const char done = 1;
        // The byte goes out only after Unlock has returned, so once the parent has read it the
        // unlock must already be on disk. _exit leaves without exit handlers or static
        // destructors, which might otherwise write something late.
        if (write(fds[1], &done, 1) != 1) _exit(3);
        // pause returns after a handled signal, hence the loop. The child must not fall out of
        // this block, or it would go on running the parent's half of the test.
        for (;;) pause();
    }
    // The parent has to drop its own writing end. With that end open, read would wait forever if
    // the child died before writing; with it closed, read returns 0 and the assertion fails.
    close(fds[1]);
    char done = 0;
    ASSERT_EQ(read(fds[0], &done, 1), 1);
    close(fds[0]);
    // SIGKILL cannot be caught, so nothing in the child gets a chance to flush or save on the way
    // out.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // waitpid also reaps the child. WIFSIGNALED then tells a death by the signal from an exit
    // through _exit(3).
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The child's unlock changed only the child's memory; the parent can learn of it through the
    // file alone, which is why the preferences are opened again before IsCompleted is asked.
    EXPECT_TRUE(OnDiskIn(prefs, "ach_roof_landing", 1));
    // A new start reads it back.
    Preferences::Open(prefs);
    EXPECT_TRUE(AchievementsManager::IsCompleted("ach_roof_landing"));
}

// ---- the stand-in service ----

using SocialServiceTest = test::AchievementWorld;

// By default an answer takes two updates: none inside the call, none after the first Update,
// exactly one after the second. Callers can therefore rely on Authenticate returning before their
// callback runs.
TEST_F(SocialServiceTest, AnswersComeFramesLaterNeverInsideTheCall) {
    int answers = 0;
    bool result = false;
    SocialAdapter::Authenticate([&](bool ok) {
        ++answers;
        result = ok;
    });
    EXPECT_EQ(answers, 0);
    SocialAdapter::Update();
    EXPECT_EQ(answers, 0);
    SocialAdapter::Update();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(result);
    EXPECT_TRUE(SocialAdapter::IsAuthenticated());
}

TEST_F(SocialServiceTest, ModesAnswerAsAServiceWould) {
    // What one service mode should lead to. A failing service does answer the sign-in, with a
    // refusal, while an offline one stays silent; neither answers a request for the list.
    struct Case {
        SocialServiceMode mode;
        int answers;  // to Authenticate
        bool signedIn;
        bool listed;  // LoadAchievements answered
    };
    for (const Case c : {Case{SocialServiceMode::Ok, 1, true, true}, Case{SocialServiceMode::Fail, 1, false, false},
                         Case{SocialServiceMode::Offline, 0, false, false}}) {
        // The Ok case leaves the adapter signed in and the next two expect it not to be, so each
        // case starts from a reset, and only then is its mode set.
        SocialAdapter::Reset();
        SocialAdapter::SetDefaultMode(c.mode);
        int answers = 0, lists = 0;
        SocialAdapter::Authenticate([&](bool) { ++answers; });
        // Five updates are more than the two an answer needs, so a count of 0 means that no answer
        // is coming and not that it is late.
        for (int i = 0; i < 5; ++i) SocialAdapter::Update();
        SocialAdapter::LoadAchievements([&](SocialAchievementList) { ++lists; });
        for (int i = 0; i < 5; ++i) SocialAdapter::Update();
        // The mode is printed as a number so that a failure tells which of the three cases it
        // belongs to.
        EXPECT_EQ(answers, c.answers) << static_cast<int>(c.mode);
        EXPECT_EQ(SocialAdapter::IsAuthenticated(), c.signedIn) << static_cast<int>(c.mode);
        EXPECT_EQ(lists, c.listed ? 1 : 0) << static_cast<int>(c.mode);
    }
}

TEST_F(SocialServiceTest, SlowServiceAnswersAfterItsLatency) {
    StandIn().SetLatency(30);
    bool answered = false;
    SocialAdapter::Authenticate([&](bool) { answered = true; });
    // The bound is exact: with a latency of 30, the 29th update still brings nothing and the 30th
    // brings the answer.
    for (int i = 0; i < 29; ++i) SocialAdapter::Update();
    EXPECT_FALSE(answered);
    SocialAdapter::Update();
    EXPECT_TRUE(answered);
}

TEST_F(SocialServiceTest, DamagedRecordIsMovedAsideAndRebuiltFromLocalUnlocks) {
    const auto file = LocalSocialService::FilePath();
    std::filesystem::create_directories(file.parent_path());
    // The text breaks off inside an object, as after a write cut short, so it cannot be parsed as
    // JSON.
    test::WriteText(file, "{\"achievements\": [ {\"id\": 12");
    AchievementsManager* m = AchievementsManager::Instance();
    ASSERT_NE(m, nullptr);
    AchievementsManager::Unlock("ach_soft_landing");  // offline of the service: not signed in
    // An empty callback is allowed: the caller may have no interest in the answer, while the
    // sign-in still sets off the sync.
    SocialAdapter::Authenticate({});
    // Room for the sign-in answer, the list that follows it and the report of the local unlock,
    // which come one after another.
    Frames(12);
    std::filesystem::path aside = file;
    // += appends to the file name itself; /= would have made \".damaged\" an entry inside a folder
    // of that name.
    aside += ".damaged";
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_TRUE(InRecord("ach_soft_landing"));
    // The rebuilt file reads back.
    const std::string text = test::ReadText(file);
    EXPECT_NE(text.find("ach_soft_landing"), std::string::npos);
}

// ---- the manager ----

using AchievementsManagerTest = test::AchievementWorld;

TEST_F(AchievementsManagerTest, CatalogueFaultsNameFileAndFieldAndTheFirstEntryWins) {
    AchievementData* a = MakeAchievement("ach_a");
    AchievementData* dup = MakeAchievement("ach_a");
    AchievementData* empty = MakeAchievement("");
    AchievementData* b = MakeAchievement("ach_b");
    std::vector<AchievementData*> kept;
    // The list has five entries and two survive. Faults come in list order: the duplicate at 1,
    // the null at 2, the empty id at 3. A null has no id to be named by, so its fault gives its
    // index in the list as passed in, with the duplicate before it counted.
    const auto faults = AchievementsManager::CheckCatalogue({a, dup, nullptr, empty, b}, &kept);
    ASSERT_EQ(kept.size(), 2u);
    // Pointers are compared, because a and dup share an id: only the address shows that the first
    // one was kept.
    EXPECT_EQ(kept[0], a);
    EXPECT_EQ(kept[1], b);
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_NE(faults[0].find("Achievement ID duplicate - ach_a"), std::string::npos);
    EXPECT_NE(faults[1].find("Achievements[2]: missing"), std::string::npos);
    EXPECT_NE(faults[2].find("AchievementID: missing"), std::string::npos);
}

// Achievement flags are stored under their ids in the same preferences as the game's own settings.
// An achievement called \"social_auth\" would overwrite the sign-in flag when unlocked, so such
// ids are dropped from the catalogue with a fault.
TEST_F(AchievementsManagerTest, ReservedPreferenceKeysAreRefused) {
    for (const char* key : {"music_volume", "tutorial_complete", "social_auth", "language_inited",
                                   "input_hints_complete"}) {
        std::vector<AchievementData*> kept;
        const auto faults = AchievementsManager::CheckCatalogue({MakeAchievement(key)}, &kept);
        EXPECT_TRUE(kept.empty()) << key;
        // Asserted, not just expected, since the next line indexes the first fault.
        ASSERT_EQ(faults.size(), 1u) << key;
        EXPECT_NE(faults[0].find("reserved preference key"), std::string::npos) << key;
    }
}

TEST_F(AchievementsManagerTest, ShippedCatalogueIsCompleteAndClean) {
    AchievementsManager* m = AchievementsManager::Instance();
    ASSERT_NE(m, nullptr);
    // A lower bound, so that content can grow without touching the test.
    EXPECT_GE(AchievementsManager::AchievementsCount(), 20u);
    EXPECT_TRUE(AchievementsManager::CheckCatalogue(m->Achievements).empty());
    // Every achievement is reachable by some task, and every task is sound content.
    std::set<const AchievementData*> reachable;
    // Collects what can be earned. Two sources fill the set, the tasks' targets here and the
    // artifacts in the levels below; an achievement found in neither fails the check further down.
    for (AchievementTask* task : m->Tasks) {
        ASSERT_NE(task, nullptr);
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list of faults.
        EXPECT_TRUE(task->ContentFaults().empty()) << task->path() << ": " << task->ContentFaults().front();
        for (const AchievementData* a : task->TargetAchievements()) reachable.insert(a);
    }
    // Artifacts placed in the levels unlock theirs.
    std::string levels;
    // The level files are joined into one text and searched as text, without loading a scene.
    for (const auto& f : std::filesystem::directory_iterator(test::ContentDir() + "/scenes/levels")) {
        std::string text;
        if (ReadWholeFile(f.path().string(), text)) levels += text;
    }
    // The quotes on both sides are part of the search, so an id that is the beginning of a longer
    // one does not match the longer one's reference.
    for (const AchievementData* a : AchievementsManager::EnumerateAchievements())
        if (levels.find("\"@data/achievements/" + a->AchievementID + "\"") != std::string::npos) reachable.insert(a);
    LocalizationManager::LoadTables({"localization/texts.csv"});
    for (const AchievementData* a : AchievementsManager::EnumerateAchievements()) {
        EXPECT_TRUE(reachable.count(a)) << a->AchievementID;
        // Both languages of every row are checked with the table itself.
        for (const std::string& key : {a->HeaderTextID, a->DescriptionTextID})
            EXPECT_TRUE(LocalizationManager::HasKey(key)) << key;
        for (const std::string& icon : {a->UnlockedIcon, a->LockedIcon})
            EXPECT_TRUE(std::filesystem::exists(test::ContentDir() + "/" + icon)) << icon;
    }
}

TEST_F(AchievementsManagerTest, UnlockIsLocalFirstAndAnnouncedOnEveryCall) {
    // Held by reference, so that announcements made after this line show up in it.
    auto& heard = Announcements();
    AchievementsManager::Unlock("ach_side_landing");
    AchievementsManager::Unlock("ach_side_landing");
    // The second unlock changes nothing in the record but is announced all the same; a listener
    // that wants news only once has to filter for itself.
    EXPECT_EQ(heard, (std::vector<std::string>{"ach_side_landing", "ach_side_landing"}));
    EXPECT_TRUE(AchievementsManager::IsCompleted("ach_side_landing"));
    // An unknown id gives null, so callers have to check before they use the result.
    EXPECT_EQ(AchievementsManager::GetAchievementData("ach_no_such"), nullptr);
    ASSERT_NE(AchievementsManager::GetAchievementData("ach_side_landing"), nullptr);
    AchievementsManager::Instance()->ClearAch();
    EXPECT_FALSE(AchievementsManager::IsCompleted("ach_side_landing"));
    EXPECT_TRUE(OnDisk("ach_side_landing", 0));
}

TEST_F(AchievementsManagerTest, SyncMergesBothRecordsWithoutAnnouncing) {
    // The four combinations of a flag in the local record and in the service's. After the sync
    // both hold the flag if either did: {true, false} sends one report, {false, true} completes it
    // locally without a report, {true, true} and {false, false} send nothing.
    struct Case {
        bool local, online;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        // The adapter, the preferences and both files of the online record are cleared, so that a
        // case sees only the flags it sets itself.
        SocialAdapter::Reset();
        Preferences::DeleteAll();
        const auto file = LocalSocialService::FilePath();
        std::filesystem::remove(file);
        std::filesystem::remove(file.string() + "_bak");
        std::filesystem::create_directories(file.parent_path());
        test::WriteText(file, c.online ? R"({"achievements":[{"id":"ach_tilt_landing","completed":true}]})"
                                       : R"({"achievements":[]})");
        // Written through the storage and not the manager, so the flag is there before the manager
        // starts and nothing has been announced or reported for it yet.
        if (c.local) LocalAchievementStorage().Unlock("ach_tilt_landing");

        // Its own world for each case, torn down at the end of the iteration. Frames are run on it
        // and not on the fixture's world.
        test::TestWorld run;  // a new start of the game
        auto* m = AchievementsManager::Instance();
        ASSERT_NE(m, nullptr);
        int heard = 0;
        m->AchievementReceived.Add([&](const std::string&) { ++heard; });
        SocialAdapter::Authenticate({});
        run.Frames(12);
        const bool both = c.local || c.online;
        EXPECT_EQ(AchievementsManager::IsCompleted("ach_tilt_landing"), both) << c.local << c.online;
        EXPECT_EQ(InRecord("ach_tilt_landing"), both) << c.local << c.online;
        // A report goes out only for what the service lacks. An unlock that came from the service
        // must not be sent back to it.
        EXPECT_EQ(StandIn().ReportCount("ach_tilt_landing"), c.local && !c.online ? 1 : 0) << c.local << c.online;
        EXPECT_EQ(heard, 0);
    }
}

TEST_F(AchievementsManagerTest, OfflineUnlockIsReportedAtTheNextSignInExactlyOnce) {
    SocialAdapter::SetDefaultMode(SocialServiceMode::Offline);
    ASSERT_NE(AchievementsManager::Instance(), nullptr);
    SocialAdapter::Authenticate({});
    AchievementsManager::Unlock("ach_spin_360");
    // The offline service never answers, so however many frames run, the unlock stays in the local
    // record alone.
    Frames(20);
    EXPECT_TRUE(AchievementsManager::IsCompleted("ach_spin_360"));
    EXPECT_FALSE(InRecord("ach_spin_360"));

    // The service starts answering in mid-run. Nothing is unlocked again after this, so whatever
    // gets reported comes out of the local record.
    StandIn().SetMode(SocialServiceMode::Ok);
    // Two sign-ins in a row: two lists may arrive before the service has taken the report.
    SocialAdapter::Authenticate({});
    SocialAdapter::Authenticate({});
    Frames(20);
    EXPECT_TRUE(InRecord("ach_spin_360"));
    EXPECT_EQ(StandIn().ReportCount("ach_spin_360"), 1);
    // A further sign-in brings a further list, which now holds the achievement, so the count stays
    // at 1.
    SocialAdapter::SignOut();
    SocialAdapter::Authenticate({});
    Frames(20);
    EXPECT_EQ(StandIn().ReportCount("ach_spin_360"), 1);
}

TEST_F(AchievementsManagerTest, FailingServiceNeverLosesALocalUnlock) {
    SocialAdapter::SetDefaultMode(SocialServiceMode::Fail);
    ASSERT_NE(AchievementsManager::Instance(), nullptr);
    SocialAdapter::Authenticate({});
    // Enough frames for the refusal to arrive, so the unlock below is made with the sign-in
    // already failed.
    Frames(5);
    AchievementsManager::Unlock("ach_spin_720");
    Frames(10);
    EXPECT_TRUE(AchievementsManager::IsCompleted("ach_spin_720"));
    EXPECT_TRUE(OnDisk("ach_spin_720", 1));
    EXPECT_FALSE(InRecord("ach_spin_720"));
    // A sync never locks: the service answering later brings it over.
    StandIn().SetMode(SocialServiceMode::Ok);
    SocialAdapter::Authenticate({});
    Frames(12);
    EXPECT_TRUE(AchievementsManager::IsCompleted("ach_spin_720"));
    EXPECT_TRUE(InRecord("ach_spin_720"));
}

TEST_F(AchievementsManagerTest, ManagerSurvivesSceneLoads) {
    AchievementsManager* m = AchievementsManager::Instance();
    ASSERT_NE(m, nullptr);
    // Loaded twice, to cover both the first load and a reload of the same scene. The manager has
    // to be the same object afterwards, with its tasks still running.
    ASSERT_TRUE(world.rt.LoadSceneNow("Demo"));
    Frames(2);
    ASSERT_TRUE(world.rt.LoadSceneNow("Demo"));
    Frames(2);
    EXPECT_EQ(AchievementsManager::Instance(), m);
    EXPECT_FALSE(m->ActiveTasks.empty());
}

}  // namespace
}  // namespace tf
