// The ghost of the best flight: which flight is kept, how its file is read and refused, and that a
// kept flight is flown back step for step beside the craft.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/file_io.h"
#include "game/autopilot/level_flight.h"
#include "game/data/game_settings.h"
#include "game/data/ghost_store.h"
#include "game/ghost/ghost.h"
#include "game/lander/lander.h"
#include "game/level/level_types.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// Builds a flight whose numbers are awkward on purpose: a third and 359.93277 have no exact binary
// form, so rounding in the file would show up as a changed frame. The last field runs through 0 to
// 7, every combination of three bits.
GhostFlight Flight(int stars, float time, size_t frames = 3) {
    GhostFlight f;
    f.scene = "Moon1";
    f.stars = stars;
    f.time = time;
    for (size_t i = 0; i < frames; ++i)
        f.frames.push_back({0.1f * static_cast<float>(i), 1.0f / 3.0f, 359.93277f, static_cast<uint8_t>(i % 8)});
    return f;
}

TEST(GhostChoice, MoreStarsWinThenTheShorterTime) {
    // Stars are compared first, so 3 stars in 90 s beat the kept 2 in 20 s, while 1 star in 5 s
    // loses. Time decides between equal stars and must be strictly shorter: 19.9 wins, and another
    // 20 does not.
    const GhostFlight kept = Flight(2, 20);
    struct Case {
        int stars;
        float time;
        bool better;
    } cases[] = {{3, 90, true}, {2, 19.9f, true}, {2, 20, false}, {2, 21, false}, {1, 5, false}, {0, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsBetterFlight(c.stars, c.time, &kept), c.better) << c.stars << " stars in " << c.time << " s";
    EXPECT_TRUE(IsBetterFlight(0, 100, nullptr)) << "any won flight beats having none";
}

TEST(GhostFile, RoundTripsEveryFrameExactly) {
    // The comparisons below use plain equality with no tolerance, so the text form has to carry
    // each float without loss over all 50 frames.
    const GhostFlight f = Flight(3, 12.34f, 50);
    GhostFlight back;
    std::string why;
    ASSERT_EQ(GhostStore::Decode(GhostStore::Encode(f), "Moon1", &back, &why), GhostStore::Verdict::Ok) << why;
    EXPECT_EQ(back.stars, 3);
    EXPECT_EQ(back.time, 12.34f);
    EXPECT_EQ(back.frames, f.frames);
}

TEST(GhostFile, DamagedTruncatedForeignAndOtherVersionsAreRefused) {
    const std::string good = GhostStore::Encode(Flight(3, 10));
    std::string otherVersion = good;
    // Only the version text is swapped in a file that is otherwise good, so the verdict can hinge
    // on nothing else.
    otherVersion.replace(otherVersion.find(Application::Version()), Application::Version().size(), "0.0.1");
    // Every case but the last must be refused as Damaged, including well-formed files whose
    // content does not fit: a flight of Mars1 when Moon1 is asked for, 7 stars, or a text where a
    // frame needs a number. The bad frame comes second, after a good one, so checking the first
    // frame alone would miss it.
    struct Case {
        const char* what;
        std::string text;
        GhostStore::Verdict verdict;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2), GhostStore::Verdict::Damaged},
        {"garbage", "\x01\x02 not json", GhostStore::Verdict::Damaged},
        {"foreign JSON", R"({"events": []})", GhostStore::Verdict::Damaged},
        {"another format", R"({"format": 99, "version": "0.1.0"})", GhostStore::Verdict::Damaged},
        {"another level", GhostStore::Encode([] { GhostFlight f = Flight(3, 10); f.scene = "Mars1"; return f; }()),
         GhostStore::Verdict::Damaged},
        {"a frame that is no pose", R"({"format":1,"version":")" + Application::Version() +
                                         R"(","scene":"Moon1","stars":3,"time":1,"frames":[[0,0,0,0],[0,"x",0,0]]})",
         GhostStore::Verdict::Damaged},
        {"stars out of range", R"({"format":1,"version":")" + Application::Version() +
                                    R"(","scene":"Moon1","stars":7,"time":1,"frames":[[0,0,0,0]]})",
         GhostStore::Verdict::Damaged},
        {"another game version", otherVersion, GhostStore::Verdict::OtherVersion},
    };
    for (const Case& c : cases) {
        std::string why;
        // With no flight to fill in, Decode is asked for its verdict and reason alone and has to
        // cope with the null pointer.
        EXPECT_EQ(GhostStore::Decode(c.text, "Moon1", nullptr, &why), c.verdict) << c.what;
        EXPECT_FALSE(why.empty()) << c.what << " says why";
    }
}

TEST(GhostFile, ABadFileIsMovedAsideAndAnotherVersionDroppedWithALogLine) {
    test::TempDataFolder folder;
    const std::filesystem::path path = GhostStore::PathOf("Moon1");
    // The files are written here directly and not through the store, so the folder has to be made
    // first.
    std::filesystem::create_directories(path.parent_path());
    std::string otherVersion = GhostStore::Encode(Flight(3, 10));
    otherVersion.replace(otherVersion.find(Application::Version()), Application::Version().size(), "9.9.9");
    struct Case {
        const char* what;
        std::string text;
        bool keptAside;
        const char* logged;
    } cases[] = {{"damaged", "{\"format\": 1, \"frames\": [", true, "moved aside"},
                 {"another version", otherVersion, false, "dropped"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileAtomic(path, c.text));
        LogCapture log;
        EXPECT_FALSE(GhostStore::Load("Moon1").has_value()) << c.what;
        EXPECT_TRUE(log.ContainsSubstring(c.logged)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what << ": the file does not stay to fail again";
        std::filesystem::path aside = path;
        // Appends to the file name itself; joining with a slash would name a file inside a folder
        // instead.
        aside += "_bad";
        EXPECT_EQ(std::filesystem::exists(aside), c.keptAside) << c.what;
        // Clears the first case's leftover, since the second expects no file set aside under the
        // same name.
        std::filesystem::remove(aside);
    }
    EXPECT_FALSE(GhostStore::Load("Moon1").has_value()) << "no file, no ghost, no log line needed";
    EXPECT_TRUE(GhostStore::PathOf("../Saves/Planets/Moon").empty()) << "a scene name never reaches outside the folder";
}

TEST(GhostFile, OnlyABetterFlightReplacesTheKeptOne) {
    test::TempDataFolder folder;
    // The offers run in order against whatever is kept at that moment: 2 stars in 30 s go into the
    // empty store, 31 s and a single star lose to them, and 3 stars replace them despite taking 60
    // s. The last offer is much faster but has fewer stars than the flight now kept.
    EXPECT_TRUE(GhostStore::Offer(Flight(2, 30)));
    EXPECT_FALSE(GhostStore::Offer(Flight(2, 31)));
    EXPECT_FALSE(GhostStore::Offer(Flight(1, 5)));
    EXPECT_TRUE(GhostStore::Offer(Flight(3, 60)));
    EXPECT_FALSE(GhostStore::Offer(Flight(2, 10)));
    const auto kept = GhostStore::Load("Moon1");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->stars, 3);
    EXPECT_EQ(kept->time, 60.0f);

    // The best time is a record apart from the kept flight: 12 s is accepted although flights of 5
    // s and 10 s were offered before, so refused flights leave no time behind. Here the lower
    // number wins, whatever the stars.
    EXPECT_TRUE(GhostStore::OfferBestTime("Moon1", 12));
    EXPECT_FALSE(GhostStore::OfferBestTime("Moon1", 13));
    EXPECT_TRUE(GhostStore::OfferBestTime("Moon1", 11.5f));
    EXPECT_EQ(GhostStore::BestTime("Moon1").value_or(0), 11.5f);
    EXPECT_FALSE(GhostStore::BestTime("Mars1").has_value());
}

// Two flights of Moon1 in one data folder: the first is kept as the ghost, the second flies beside
// it. The autopilot flies both the same way, so the ghost must sit exactly on the craft every frame.
TEST(GhostFlightTest, AWonFlightIsKeptAndFlownBackStepForStep) {
    test::TempDataFolder folder;
    FlightRequest rq;
    rq.scene = "Moon1";
    rq.seconds = 60;
    // Both flights share this folder, which is how the second one finds the ghost that the first
    // left.
    rq.dataDir = folder.Path().string();
    const FlightReport first = FlyLevel(rq);
    ASSERT_EQ(first.outcome, "won") << first.error;
    const std::filesystem::path path = folder.Path() / "Ghosts" / "Moon1.ghost";
    ASSERT_TRUE(std::filesystem::exists(path));
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(path, kept));
    EXPECT_EQ(first.raw.value("best_time", 0.0), first.duration);

    // The frame check below returns early whenever there is nothing to compare, so a ghost that
    // never appeared would yield no mismatch. These counts prove that frames were compared and
    // that the engine burned in some of them.
    size_t compared = 0, flamesSeen = 0;
    std::string mismatch;
    // Set after the first flight, so it runs during the second one alone.
    rq.afterFrame = [&](Runtime&, uint64_t) {
        auto* view = FindObjectOfType<GhostView>();
        auto* play = view ? view->LevelData : nullptr;
        Lander* lander = play ? play->GetLander() : nullptr;
        // Skips frames before both the craft and its ghost are there, and those after the ghost
        // has run out of recorded frames.
        if (!view || !view->Flying() || !lander || !view->Craft() || view->Step() >= view->Flight().frames.size())
            return;
        const GhostFrame live = GhostFrameOf(*lander);
        const Vec3 g = view->Craft()->position();
        // The kept pose is the craft's to the bit; the drawn turn goes through a quaternion.
        float turn = std::fabs(view->Craft()->eulerAngles().z - live.angle);
        // Angles wrap at 360, so 359.9995 and 0.0003 look almost a full turn apart. Taking the
        // shorter way round gives 0.0008, inside the tolerance.
        turn = std::min(turn, 360.0f - turn);
        // The first step that differs is the one recorded, since later ones may merely follow from
        // it.
        if (mismatch.empty() && (!(view->ShownFrame() == live) || g.x != live.x || g.y != live.y || turn > 1e-3f))
            mismatch = "step " + std::to_string(view->Step());
        if (view->FlameShown(GhostEngine) != lander->EngineOn() && mismatch.empty())
            mismatch = "engine flame at step " + std::to_string(view->Step());
        flamesSeen += lander->EngineOn() ? 1 : 0;
        ++compared;
    };
    const FlightReport second = FlyLevel(rq);
    ASSERT_EQ(second.outcome, "won");
    EXPECT_TRUE(mismatch.empty()) << "the ghost left the craft at " << mismatch;
    EXPECT_GT(compared, 200u);
    EXPECT_GT(flamesSeen, 0u);
    // The whole file is compared, so even a rewrite holding the same stars and time but other
    // content would be noticed.
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, kept) << "an equal flight is not better: the kept ghost stays";
}

TEST(GhostFlightTest, TheSettingHidesTheGhost) {
    test::TempDataFolder folder;
    // Saved directly, without being weighed against a kept flight, so a ghost is there for both
    // rounds.
    GhostStore::Save(Flight(3, 10));
    FlightRequest rq;
    rq.scene = "Moon1";
    rq.seconds = 1;
    rq.dataDir = folder.Path().string();
    for (bool on : {true, false}) {
        // The saved flight has three frames and is over almost at once. The flag therefore stays
        // set once any frame has seen the ghost flying, instead of being read when the level ends.
        bool flying = false;
        // The setting goes in after the level has loaded and before the frames are watched. The
        // lambda copies the value of this round, and both callbacks are replaced in the next.
        rq.afterLoad = [on](Runtime&) { GameSettings::SetGhost(on); };
        rq.afterFrame = [&](Runtime&, uint64_t) {
            if (auto* view = FindObjectOfType<GhostView>()) flying = flying || view->Flying();
        };
        FlyLevel(rq);
        EXPECT_EQ(flying, on);
    }
}

}  // namespace
}  // namespace tf
