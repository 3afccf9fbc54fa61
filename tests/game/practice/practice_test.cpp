// Practice: a level flown at a slower rate that keeps nothing: no stars, no statistic, no best
// time, no ghost, no achievement. Normal play afterwards keeps everything again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/time.h"
#include "game/autopilot/level_flight.h"
#include "game/data/player_data.h"
#include "game/level/pause_manager.h"
#include "game/practice/practice_mode.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// Counts regular files at any depth. A folder that was never created counts as 0, so a test can
// ask about Saves or Ghosts whether or not the flight made them.
size_t FilesUnder(const std::filesystem::path& dir) {
    size_t n = 0;
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

class Practice : public ::testing::Test {
protected:
    // The rate is static and outlives a test. Putting it back here also covers a test that an
    // ASSERT ended early, and the normal flight below relies on starting at 1.
    void TearDown() override { PracticeMode::SetRate(1.0f); }
};

// A refused rate leaves the current one as it was. Cycling goes 1, 0.5, 0.25 and back to 1, where
// practice no longer counts as active.
TEST_F(Practice, OnlyTheListedRatesAreTaken) {
    EXPECT_FALSE(PracticeMode::SetRate(0.3f));
    EXPECT_FALSE(PracticeMode::SetRate(0));
    EXPECT_EQ(PracticeMode::Rate(), 1.0f);
    PracticeMode::CycleRate();
    EXPECT_EQ(PracticeMode::Rate(), 0.5f);
    PracticeMode::CycleRate();
    EXPECT_EQ(PracticeMode::Rate(), 0.25f);
    PracticeMode::CycleRate();
    EXPECT_EQ(PracticeMode::Rate(), 1.0f);
    EXPECT_FALSE(PracticeMode::Active());
}

TEST_F(Practice, AFlightAtEachRateRunsAtItAndKeepsNothing) {
    for (float rate : {0.5f, 0.25f}) {
        SCOPED_TRACE(rate);
        // A fresh folder for each rate, so the file counts below see this flight alone.
        test::TempDataFolder folder;
        FlightRequest rq;
        rq.scene = "Moon1";
        rq.seconds = 120;
        rq.dataDir = folder.Path().string();
        float scaleInFlight = -1, scaleAfterPause = -1;
        rq.afterLoad = [rate](Runtime&) { PracticeMode::SetRate(rate); };
        // The pause lasts from frame 60 to frame 61. The scale is read right after the resume, in
        // the same callback, so it shows what SetPause itself restored.
        rq.afterFrame = [&](Runtime&, uint64_t frame) {
            if (frame == 50) scaleInFlight = Time::TimeScale();
            if (frame == 60) GamePauseManager::SetPause(true, PauseType::Instance);
            if (frame == 61) {
                GamePauseManager::SetPause(false, PauseType::Instance);
                scaleAfterPause = Time::TimeScale();
            }
        };
        const FlightReport r = FlyLevel(rq);
        ASSERT_EQ(r.outcome, "won") << r.error;
        EXPECT_EQ(scaleInFlight, rate);
        EXPECT_EQ(scaleAfterPause, rate) << "resuming goes back to the practice rate, not full speed";
        // Fixed steps follow scaled time: the flight took 1 / rate frames per step.
        EXPECT_NEAR(static_cast<double>(r.fixedSteps), static_cast<double>(r.frames) * rate, 2.0);
        // The fallback is the opposite of the expected value, so a report without the key fails
        // too.
        EXPECT_EQ(r.raw.value("practice", false), true);
        EXPECT_EQ(r.stars, 0) << "nothing is rated";
        // The key must be present and null; a missing key does not pass.
        EXPECT_TRUE(r.raw.contains("best_time") && r.raw["best_time"].is_null());
        EXPECT_EQ(FilesUnder(folder.Path() / "Saves"), 0u) << "no planet file written";
        EXPECT_EQ(FilesUnder(folder.Path() / "Ghosts"), 0u) << "no ghost kept";
        const std::string prefs = test::ReadText(folder.Path() / "preferences.json");
        EXPECT_EQ(prefs.find("best_time"), std::string::npos) << prefs;
        EXPECT_EQ(prefs.find("ach_"), std::string::npos) << "no achievement: " << prefs;
    }
}

// The counterpart of the practice flights: the same level at the normal rate does leave files in
// Saves and Ghosts, which gives the zero counts above their meaning.
TEST_F(Practice, NormalPlayKeepsTheFlightAgain) {
    test::TempDataFolder folder;
    FlightRequest rq;
    rq.scene = "Moon1";
    rq.seconds = 60;
    rq.dataDir = folder.Path().string();
    const FlightReport r = FlyLevel(rq);
    ASSERT_EQ(r.outcome, "won") << r.error;
    EXPECT_EQ(r.raw.value("practice", true), false);
    EXPECT_EQ(r.stars, 3);
    EXPECT_GT(FilesUnder(folder.Path() / "Saves"), 0u);
    EXPECT_EQ(FilesUnder(folder.Path() / "Ghosts"), 1u);
    // The folder started empty, so there is no earlier time to beat and this flight's duration has
    // to be the best time.
    EXPECT_EQ(r.raw.value("best_time", 0.0), r.duration);
}

}  // namespace
}  // namespace tf
