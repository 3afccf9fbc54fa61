/*
 * Flies real levels in a headless runtime and checks what the watch over level runs reports, when
 * it ends the run and what it does with a level that cannot be played. A test first calls Start,
 * which builds the runtime and adds the watch, then loads a scene and drives it by hand in frames
 * of 0.02 s, so times can be counted in frames. Analytics events are collected in a list of the
 * fixture instead of being sent. Player data is cleared before each test, so earlier results do
 * not carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/analytics.h"
#include "game/app/run_hooks.h"
#include "game/data/player_data.h"
#include "game/lander/lander_health.h"
#include "game/level/level_manager.h"
#include "game/ui/layers_manager.h"
#include "game/ui/result_menu_layer.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// Copies each event into a list it does not own. The list must outlive the service.
struct MemoryAnalytics : IAnalyticsService {
    std::vector<AnalyticsEvent>* out;
    explicit MemoryAnalytics(std::vector<AnalyticsEvent>* o) : out(o) {}
    void Send(const AnalyticsEvent& e) override { out->push_back(e); }
};

// A run's runtime with the game's watch over its levels, as the composition root adds it.
class LevelWatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerData::Clear();
        Analytics::SetService(std::make_unique<MemoryAnalytics>(&events));
    }
    // Takes the service away while the list it writes to still exists. The fixture's runtime may
    // still be alive here, and nothing it sends while closing down reaches the list.
    void TearDown() override { Analytics::SetService(nullptr); }

    // The launch scene decides whether a level later counts as run on its own. Tests that start
    // several runs reset rt first, since the assignment below would build the new runtime while
    // the old one still lived.
    void Start(const std::string& launchScene = "") {
        RuntimeConfig c;
        c.contentDir = test::ContentDir();
        c.dataDir = folder.Path().string();  // a won flight keeps its ghost there
        c.headless = true;
        c.launchScene = launchScene;
        rt = std::make_unique<Runtime>(c);
        ASSERT_TRUE(rt->Init());
        // The runtime owns the watch; the plain pointer kept here is good only as long as rt is.
        watch = rt->AddService(std::make_unique<LevelRunWatch>(*rt));
    }
    LevelManager* Load(const std::string& scene) {
        // Expected and not asserted, because a fatal assertion cannot be used in a function that
        // returns a value. Callers check the pointer.
        EXPECT_TRUE(rt->LoadSceneNow(scene));
        return FindObjectOfType<LevelManager>();
    }
    // The condition is asked before the first frame, so the result is 0 if it holds already. A
    // result of maxFrames does not tell whether it was met, so callers check it again.
    int FramesUntil(int maxFrames, const std::function<bool()>& done) {
        int n = 0;
        while (!done() && n < maxFrames) {
            rt->Frame(0.02f);
            ++n;
        }
        return n;
    }
    static bool EndScreenInPlay(const LevelManager& lm) {
        const std::vector<BaseLayer*> stack = lm.LayerManager->Stack();
        // The end screen may lie anywhere in the stack, and the cast also accepts classes derived
        // from ResultMenuLayer.
        return std::any_of(stack.begin(), stack.end(), [](BaseLayer* l) { return dynamic_cast<ResultMenuLayer*>(l); });
    }

    // Declared first and so destroyed last: the runtime, which writes into the folder, is gone
    // before it.
    test::TempDataFolder folder;
    std::vector<AnalyticsEvent> events;
    std::unique_ptr<Runtime> rt;
    LevelRunWatch* watch = nullptr;
};

TEST_F(LevelWatchRun, ALevelThatLacksAPartIsRefusedNeverFliesAndTheMenuComes) {
    Start();
    // Has to be in place before the load, which is when the refusal is logged.
    LogCapture log;
    // The load itself succeeds; the refusal shows in the log and in the controller left disabled.
    ASSERT_TRUE(rt->LoadSceneNow("LevelWithoutStart"));
    LevelManager* lm = FindObjectOfType<LevelManager>(true);
    ASSERT_NE(lm, nullptr);
    EXPECT_TRUE(log.Contains("content/scenes/test/LevelWithoutStart.json: the level lacks a start platform tagged \"Start\""))
        << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_FALSE(lm->Enabled()) << "the controller never starts";
    // One frame is enough for the way back to the menu.
    rt->Frame(0.02f);
    ASSERT_NE(rt->ActiveScene(), nullptr);
    EXPECT_EQ(rt->ActiveScene()->name(), "MainScene");
    EXPECT_TRUE(events.empty()) << "a refused level was never played: its leaving is not reported";
    EXPECT_EQ(watch->Report().outcome, "none");
}

TEST_F(LevelWatchRun, ALevelRunOnItsOwnSelectsItsCatalogueEntry) {
    struct Case {
        const char* scene;
        bool dark;
    };
    for (const Case& c : {Case{"Moon2", false}, Case{"Umbra1", true}, Case{"Mars3", false}}) {
        SCOPED_TRACE(c.scene);
        Start();
        LevelManager* lm = Load(c.scene);
        ASSERT_NE(lm, nullptr);
        const LevelData* level = lm->GameData->SelectedLevelData();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->SceneName, c.scene);
        ASSERT_NE(lm->GameData->SelectedPlanetData(), nullptr);
        const auto& levels = lm->GameData->SelectedPlanetData()->Levels;
        // Compares addresses: the selected level has to be an element of the selected planet's own
        // list and not merely an equal copy.
        EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [&](const LevelData& l) { return &l == level; }));
        EXPECT_EQ(lm->GameData->DarkSide(), c.dark);
        rt.reset();
    }
}

TEST_F(LevelWatchRun, TheReportKeepsTheFlightAsItEndedAtTheLanding) {
    Start();
    LevelManager* lm = Load("LandHere");
    ASSERT_NE(lm, nullptr);
    // At most 8 s of flight.
    FramesUntil(400, [&] { return lm->State() != LevelState::Other; });
    ASSERT_EQ(lm->State(), LevelState::Won);
    const LevelResult result = lm->GameData->Result();
    // Copied, so that later reports can be compared with the state at the landing.
    const LevelRunReport landed = watch->Report();
    EXPECT_EQ(landed.outcome, "won");
    EXPECT_EQ(landed.stars, result.Score());
    EXPECT_GE(landed.stars, 1);
    EXPECT_EQ(landed.health, result.HealthValue.Part);
    EXPECT_EQ(landed.maxHealth, result.HealthValue.Total);
    EXPECT_GT(landed.distance, 0.0f);
    EXPECT_GT(landed.duration, 0.0f);
    rt->Frame(0.02f);
    rt->Frame(0.02f);
    EXPECT_EQ(watch->Report().duration, landed.duration) << "the flight's time ends with its landing";
    // A rock on the resting craft wrecks it, but the flight was won: the hull is reported as it
    // was at the touchdown.
    lm->SpawnedLander()->Health->Kill();
    // A frame with the wrecked craft gives the watch the chance to overwrite its report, which it
    // must not do.
    rt->Frame(0.02f);
    ASSERT_EQ(lm->State(), LevelState::Won);
    EXPECT_EQ(watch->Report().outcome, "won");
    EXPECT_EQ(watch->Report().health, landed.health);
    EXPECT_EQ(watch->Report().stars, landed.stars);
    EXPECT_EQ(watch->Report().distance, landed.distance);
}

TEST_F(LevelWatchRun, AHeadlessRunOfTheLevelOnItsOwnEndsTwoSecondsAfterItsEndScreen) {
    struct Case {
        const char* launch;
        bool ends;
    };
    for (const Case& c : {Case{"LandHere", true}, Case{"MainScene", false}}) {
        SCOPED_TRACE(c.launch);
        Start(c.launch);
        LevelManager* lm = Load("LandHere");
        ASSERT_NE(lm, nullptr);
        // At most 12 s for the landing and the end screen.
        FramesUntil(600, [&] { return EndScreenInPlay(*lm); });
        ASSERT_TRUE(EndScreenInPlay(*lm));
        EXPECT_FALSE(rt->QuitRequested());
        // Counted from the frame in which the end screen came up: 2 s at 0.02 s make exactly 100
        // frames. The limit of 200 is twice that, so a run that should go on is watched well past
        // the moment.
        const int frames = FramesUntil(200, [&] { return rt->QuitRequested(); });
        if (c.ends) {
            EXPECT_TRUE(rt->QuitRequested());
            EXPECT_EQ(frames, 100) << "two seconds of 0.02 s frames";
        } else {
            EXPECT_FALSE(rt->QuitRequested()) << "a level reached from elsewhere leaves the run going";
        }
        rt.reset();
    }
}

}  // namespace
}  // namespace tf
