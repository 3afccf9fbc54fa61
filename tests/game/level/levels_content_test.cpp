// The shipped levels: every catalogue entry's scene is a complete, flyable level, the unlock
// numbers let progress open the next levels and planets, and each level is won by its script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_service.h"
#include "engine/physics/rigidbody2d.h"
#include "game/app/run_hooks.h"
#include "game/camera/tracking_camera.h"
#include "game/data/game_data.h"
#include "game/data/player_data.h"
#include "game/level/level_bounds.h"
#include "game/level/level_manager.h"
#include "game/level/level_route.h"
#include "game/level/level_types.h"
#include "game/level/platforms.h"
#include "game/level/terrain.h"
#include "game/ui/layers_manager.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// One level of the catalogue, held as copied strings so that it stays valid after the world it was
// read from is gone.
struct CatalogueLevel {
    std::string planet, levelId, scene;
};

// Supplies the parameters of both suites below, so it runs while gtest registers tests and needs a
// world of its own. Light planets come first, which makes the front entry the first level of the
// first light planet. If the game data does not load, the list is empty.
std::vector<CatalogueLevel> CatalogueLevels() {
    std::vector<CatalogueLevel> out;
    test::TestWorld world;
    auto* data = AssetDatabase::Load<GameData>("data/GameData");
    if (!data) return out;
    for (auto* list : {&data->LightPlanets, &data->DarkPlanets})
        for (const PlanetData* p : *list)
            if (p)
                for (const LevelData& l : p->Levels) out.push_back({p->PlanetId, l.LevelId, l.SceneName});
    return out;
}

std::string LevelFile(const std::string& scene) { return "scenes/levels/" + scene + ".json"; }

Vec2 Flat(const Vec3& v) { return {v.x, v.y}; }

// Two segments cross when the ends of each lie on different sides of the other. For (0,0)-(4,0)
// and (2,-1)-(2,1) the four values are -4, 4, 4 and -4, so both pairs differ. A value of 0 is
// grouped with the negative side.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    auto cross = [](Vec2 o, Vec2 p, Vec2 q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
    const float d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    // The position of the nearest point along the segment, held between its ends. For the point
    // (5,3) and the segment (0,0)-(4,0) it is 20/16 = 1.25, cut to 1, so the distance is taken
    // from the end (4,0). The small minimum avoids dividing by zero when both ends coincide.
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Solid rock outlines in world units.
std::vector<std::vector<Vec2>> SolidOutlines() {
    std::vector<std::vector<Vec2>> out;
    for (Terrain* t : FindObjectsOfType<Terrain>()) {
        // Terrain that is not solid cannot stop a craft, so a route may pass through it.
        if (!t->Solid) continue;
        std::vector<Vec2> world;
        // Points are stored relative to their terrain object. Route, pads and bounds are compared
        // in world units, so each point is moved there first.
        for (Vec2 p : t->Points) world.push_back(Flat(t->transform()->TransformPoint(Vec3(p, 0))));
        out.push_back(std::move(world));
    }
    return out;
}

class ShippedLevel : public ::testing::TestWithParam<CatalogueLevel> {
protected:
    test::TempDataFolder folder;
};

// Loads without a fault, holds every part a level needs, and its route is a flyable line from
// just above the start pad to just above the finish pad that never passes through rock.
TEST_P(ShippedLevel, IsACompleteLevelWithAClearRoute) {
    const CatalogueLevel& level = GetParam();
    test::TestWorld world;
    // Set up before the load, so errors logged while loading and during the first frames are both
    // counted at the end.
    LogCapture log;
    std::vector<LoadError> errors;
    ASSERT_TRUE(world.rt.LoadSceneFile(LevelFile(level.scene), level.scene, 0, &errors))
        << (errors.empty() ? "" : errors.front().ToString());

    GameObject* start = GameObject::FindWithTag("Start");
    ASSERT_NE(start, nullptr);
    auto* startPlatform = start->GetComponent<StartPlatform>();
    ASSERT_NE(startPlatform, nullptr);
    // The parts are checked with ASSERT because the lines below follow these references; a level
    // that lacks one stops here instead of crashing the test run.
    ASSERT_TRUE(startPlatform->SpawnPoint);
    GameObject* finish = GameObject::FindWithTag("Finish");
    ASSERT_NE(finish, nullptr);
    auto* finishPlatform = finish->GetComponent<FinishPlatform>();
    ASSERT_NE(finishPlatform, nullptr);
    ASSERT_TRUE(finishPlatform->LandingPlace);
    EXPECT_NE(GameObject::Find("Space"), nullptr);
    auto* tracking = FindObjectOfType<TrackingCamera>();
    ASSERT_NE(tracking, nullptr);
    EXPECT_TRUE(tracking->CurrentCamera);
    EXPECT_NE(FindObjectOfType<LayersManager>(), nullptr);
    // Targets show in the targets view and the result by their kind's icon.
    for (LevelTarget* target : FindObjectsOfType<LevelTarget>()) {
        ASSERT_NE(target->TargetType, nullptr) << target->gameObject()->name();
        EXPECT_NE(target->TargetType->IconPrefab, nullptr) << target->gameObject()->name();
    }

    auto* route = FindObjectOfType<LevelRoute>();
    ASSERT_NE(route, nullptr);
    ASSERT_GE(route->Waypoints.size(), 2u);
    const Vec2 spawn = Flat(startPlatform->SpawnPoint->position());
    const Vec2 first = route->Waypoints.front();
    // The route must begin where the craft appears: less than 1 to the side and less than 3 above
    // the spawn point.
    EXPECT_LT(std::fabs(first.x - spawn.x), 1.0f);
    EXPECT_GT(first.y, spawn.y);
    EXPECT_LT(first.y - spawn.y, 3.0f);
    const Vec2 pad = Flat(finish->transform()->position());
    const Vec2 last = route->Waypoints.back();
    EXPECT_LT(std::fabs(last.x - pad.x), 0.5f);
    // The last waypoint stays 2 to 3 above the pad, which leaves the final descent to whoever
    // flies the route.
    EXPECT_GE(last.y - pad.y, 2.0f);
    EXPECT_LE(last.y - pad.y, 3.0f);
    EXPECT_GT(route->CruiseSpeed, 0.0f);

    const auto rock = SolidOutlines();
    ASSERT_FALSE(rock.empty());
    for (size_t i = 0; i + 1 < route->Waypoints.size(); ++i) {
        const Vec2 a = route->Waypoints[i], b = route->Waypoints[i + 1];
        for (const auto& outline : rock)
            for (size_t k = 0; k < outline.size(); ++k) {
                // The remainder joins the last point back to the first, so the closing edge of the
                // outline is tested too.
                const Vec2 c = outline[k], d = outline[(k + 1) % outline.size()];
                EXPECT_FALSE(SegmentsCross(a, b, c, d)) << "leg " << i << " passes through rock";
                // The craft is about 1.5 wide: a waypoint hugging a wall is not a line to fly.
                EXPECT_GT(DistanceToSegment(a, c, d), 1.2f) << "waypoint " << i << " is too close to rock";
            }
    }

    // Its bounds hold the pads, the route and all its rock, and the rock beyond them is drawn.
    auto* bounds = FindObjectOfType<LevelBounds>();
    ASSERT_NE(bounds, nullptr) << "the level file gives its bounds";
    EXPECT_NE(bounds->Palette, nullptr);
    EXPECT_GT(bounds->Reach, 50.0f);
    EXPECT_FALSE(bounds->Mesh().indices.empty());
    EXPECT_TRUE(bounds->Contains(spawn));
    EXPECT_TRUE(bounds->Contains(pad));
    for (Vec2 w : route->Waypoints) EXPECT_TRUE(bounds->Contains(w)) << w.x << ", " << w.y;
    for (const auto& outline : rock)
        for (Vec2 p : outline) EXPECT_TRUE(bounds->Contains(p)) << "rock at " << p.x << ", " << p.y;
    EXPECT_GE(bounds->LostMargin, 10.0f) << "room to fly over the walls before contact is lost";
    auto* manager = FindObjectOfType<LevelManager>();
    ASSERT_NE(manager, nullptr);
    // The manager has to refer to this very object, since a level with bounds that its manager
    // does not know could not declare a craft lost.
    EXPECT_EQ(manager->Bounds.Get(), bounds);

    // The level runs: the controller is content, the lander is spawned on the start pad.
    world.Frames(10);
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    // Ten frames give the lander time to appear but hardly to move, so it must still be within 0.5
    // of the spawn point.
    EXPECT_LT(glm::length(Flat(player->transform()->position()) - spawn), 0.5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Gtest puts this into the test's name, so scene names must be unique and hold only letters,
// digits and underscores.
std::string ShortName(const ::testing::TestParamInfo<CatalogueLevel>& info) { return info.param.scene; }

INSTANTIATE_TEST_SUITE_P(Catalogue, ShippedLevel, ::testing::ValuesIn(CatalogueLevels()), ShortName);

// Flies one level with an input script, as `--headless --scene <level> --input <script>` does.
class ScriptedFlight : public ::testing::TestWithParam<CatalogueLevel> {
protected:
    // Input set up for a run is held outside the fixture. Resetting it here keeps one test's
    // script from reaching the next.
    ~ScriptedFlight() override { InputSession::Reset(); }

    // Input is set up before the level loads, so the script is ready from the first frame. The
    // loop then steps 0.02 s at a time until the flight is decided or maxFrames is used up; it
    // does not judge the outcome, which is left to the test.
    void Fly(const CatalogueLevel& level, const std::string& script, int maxFrames) {
        AppOptions options;
        options.headless = true;
        options.input = test::FixtureDir("flights/" + script);
        std::string error;
        ASSERT_TRUE(initialized);
        ASSERT_TRUE(SetUpInputForRun(options, *rt, &error)) << error;
        std::vector<LoadError> errors;
        ASSERT_TRUE(rt->LoadSceneFile(LevelFile(level.scene), level.scene, 0, &errors))
            << (errors.empty() ? "" : errors.front().ToString());
        manager = FindObjectOfType<LevelManager>();
        ASSERT_NE(manager, nullptr);
        for (int i = 0; i < maxFrames && manager->State() == LevelState::Other; ++i) rt->Frame(0.02f);
    }

    // The log holds one JSON object per line. Blank lines are skipped, since parsing an empty
    // string would throw.
    std::vector<nlohmann::json> AnalyticsLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(folder.Path() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    // Static because it is called while the fixture's members are still being initialised.
    static RuntimeConfig Config(const std::filesystem::path& data) {
        RuntimeConfig c;
        c.contentDir = test::ContentDir();
        c.dataDir = data.string();  // saves and the analytics log, as --data-dir gives them
        // A fixed seed, so a recorded script meets the same level each time.
        c.seed = 0;
        return c;
    }

    // The level reports to analytics as it closes, so the run is ended before the log is read.
    void EndRun() {
        // Destroying the runtime also ends the objects behind `manager` and `watch`. Anything a
        // test still needs from them must be copied before this call.
        rt->NotifyQuit();
        rt.reset();
    }

    // Members are initialised in the order written, and each relies on the one before: the folder
    // gives the runtime its path, the runtime is initialised, then the watch is added to it.
    test::TempDataFolder folder;
    // Held in an optional so that EndRun can destroy it in the middle of a test, before the log is
    // read.
    std::optional<Runtime> rt{std::in_place, Config(folder.Path())};
    // An initialiser cannot make a test fail, so the answer is kept here and asserted in Fly.
    bool initialized = rt->Init();
    // As a run has it: the level run on its own records its progress under its catalogue entry.
    LevelRunWatch* watch = rt->AddService(std::make_unique<LevelRunWatch>(*rt));
    LevelManager* manager = nullptr;
};

TEST_P(ScriptedFlight, TheLevelScriptWinsIt) {
    const CatalogueLevel& level = GetParam();
    // 50 frames a second for 120 seconds, 6000 frames in all, as the upper limit for a scripted
    // flight.
    Fly(level, level.scene + ".json", 50 * 120);
    ASSERT_EQ(manager->State(), LevelState::Won);
    EXPECT_EQ(watch->Report().outcome, "won");
    EXPECT_GE(watch->Report().stars, 1);
    EXPECT_GE(PlayerData::GetLevelResult(level.planet, level.levelId).StarsCount, 1);
    EXPECT_TRUE(std::filesystem::exists(PlayerData::PlanetSavePath(level.planet)));
    // Copied now because the watch does not outlast EndRun, while the log can only be read after
    // it.
    const int stars = watch->Report().stars;
    EndRun();
    const auto lines = AnalyticsLines();
    // Exactly one completion per flight: neither a lost report nor one sent both on winning and on
    // closing would pass.
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l["event"] == "level complete"; }), 1);
    EXPECT_EQ(lines.back()["scene"], level.scene);
    EXPECT_EQ(lines.back()["data"]["stars"], stars);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ScriptedFlight, ::testing::ValuesIn(CatalogueLevels()), ShortName);

// Uses the parameterised fixture as a plain one, so no parameter exists and GetParam must not be
// called here. The level is taken from the catalogue by hand instead.
TEST_F(ScriptedFlight, FlyingIntoTheHillFailsAndCountsADeath) {
    const auto levels = CatalogueLevels();
    ASSERT_FALSE(levels.empty());
    const CatalogueLevel& first = levels.front();
    Fly(first, first.scene + "_crash.json", 50 * 20);
    ASSERT_EQ(manager->State(), LevelState::Fail);
    EXPECT_EQ(watch->Report().outcome, "failed");
    EXPECT_EQ(PlayerData::GetPlanetStatistic(first.planet).Deaths, 1);
    EXPECT_EQ(PlayerData::GetLevelResult(first.planet, first.levelId).StarsCount, 0);
    EndRun();
    const auto lines = AnalyticsLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "level fail");
}

// The unlock numbers, played through with the game's own rules: a player who wins every open
// level with the given number of stars, again and again, until nothing new opens.
struct PlayThrough {
    // Only planets that opened get an entry. Asking for another with [] gives false, which is how
    // the tests read it.
    std::map<std::string, bool> planetOpen;
    size_t levelsOpened = 0;
};

// Goes round all planets until a full pass changes nothing, because stars won late in a pass may
// open a level or planet that was already skipped. It must end: a level that has its stars is not
// played again. Results go through PlayerData, so the player data must be empty at the start for
// the count to mean anything.
PlayThrough PlayEverything(GameData& data, int starsPerWin) {
    PlayThrough out;
    for (bool progress = true; progress;) {
        progress = false;
        for (auto* list : {&data.LightPlanets, &data.DarkPlanets})
            for (PlanetData* p : *list) {
                if (!p || data.CheckPlanetEntry(*p).Lock != LockType::Unlock) continue;
                out.planetOpen[p->PlanetId] = true;
                for (const LevelData& l : p->Levels) {
                    if (GameData::IsLevelLocked(*p, l)) continue;
                    if (PlayerData::GetLevelResult(p->PlanetId, l.LevelId).StarsCount >= starsPerWin) continue;
                    PlayerData::AddLevelResult(p->PlanetId, l.LevelId, starsPerWin);
                    progress = true;
                }
            }
    }
    // Counts from the saved results instead of during the passes, so a level is counted once
    // however many passes were needed.
    for (auto* list : {&data.LightPlanets, &data.DarkPlanets})
        for (PlanetData* p : *list)
            for (const LevelData& l : p->Levels)
                if (PlayerData::GetLevelResult(p->PlanetId, l.LevelId).StarsCount > 0) ++out.levelsOpened;
    return out;
}

class Unlocks : public ::testing::Test {
protected:
    test::TempDataFolder folder;
    test::TestWorld world;
    // Loaded after `world` has been built, which the order of the members ensures. It may be null,
    // so each test asserts it first.
    GameData* data = AssetDatabase::Load<GameData>("data/GameData");
    size_t LevelCount(const std::vector<PlanetData*>& planets) const {
        size_t n = 0;
        for (auto* p : planets) n += p->Levels.size();
        return n;
    }
};

TEST_F(Unlocks, EachPlanetOpensItsLevelsInOrder) {
    ASSERT_NE(data, nullptr);
    ASSERT_GE(data->LightPlanets.size(), 2u);
    ASSERT_GE(data->DarkPlanets.size(), 1u);
    for (auto* list : {&data->LightPlanets, &data->DarkPlanets})
        for (const PlanetData* p : *list) {
            ASSERT_NE(p, nullptr);
            ASSERT_GE(p->Levels.size(), 3u) << p->PlanetId;
            // The first level must cost nothing, or a new player could never earn a star on that
            // planet.
            EXPECT_EQ(p->Levels.front().UnlockStarsCount, 0) << p->PlanetId;
            for (size_t i = 1; i < p->Levels.size(); ++i)
                EXPECT_GT(p->Levels[i].UnlockStarsCount, p->Levels[i - 1].UnlockStarsCount)
                    << p->PlanetId << " level " << i << " opens no later than the one before it";
        }
}

// A level without targets gives at least the landing and the target star, so two stars a win
// is the least a player earns.
TEST_F(Unlocks, BareLandingsOpenEveryLightPlanetButNotTheDarkSide) {
    ASSERT_NE(data, nullptr);
    // Two stars a win must be enough for the whole light side and too little for the dark one.
    // This fails if a planet's price is set too high as well as if the dark side becomes too
    // cheap.
    PlayThrough run = PlayEverything(*data, 2);
    for (const PlanetData* p : data->LightPlanets) EXPECT_TRUE(run.planetOpen[p->PlanetId]) << p->PlanetId;
    EXPECT_EQ(run.levelsOpened, LevelCount(data->LightPlanets));
    for (const PlanetData* p : data->DarkPlanets) EXPECT_FALSE(run.planetOpen[p->PlanetId]) << p->PlanetId;
}

TEST_F(Unlocks, GentleLandingsOpenEverything) {
    ASSERT_NE(data, nullptr);
    // Three is the highest score a landing can have, so a level still closed after this could not
    // be opened by anyone.
    PlayThrough run = PlayEverything(*data, 3);
    for (auto* list : {&data->LightPlanets, &data->DarkPlanets})
        for (const PlanetData* p : *list) EXPECT_TRUE(run.planetOpen[p->PlanetId]) << p->PlanetId;
    EXPECT_EQ(run.levelsOpened, LevelCount(data->LightPlanets) + LevelCount(data->DarkPlanets));
}

TEST_F(Unlocks, TheFirstLevelsStarsOpenTheSecond) {
    ASSERT_NE(data, nullptr);
    const PlanetData& first = *data->LightPlanets.front();
    EXPECT_EQ(data->CheckPlanetEntry(first).Lock, LockType::Unlock);
    // Checked before any star is added, so that the result below is known to come from those two
    // stars and not from a level that was open all along.
    EXPECT_TRUE(GameData::IsLevelLocked(first, first.Levels[1]));
    PlayerData::AddLevelResult(first.PlanetId, first.Levels[0].LevelId, 2);
    EXPECT_FALSE(GameData::IsLevelLocked(first, first.Levels[1]));
}

}  // namespace
}  // namespace tf
