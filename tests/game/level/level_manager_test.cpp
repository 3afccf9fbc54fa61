/*
 * Plays small fixture levels frame by frame and checks how a flight ends and what that leaves
 * behind in the level result, the saved player data, the analytics and the menu screens. A test
 * loads a scene through LevelPlay, which selects a catalogue level before the first frame so that
 * results have a place to go, then steps frames until the LevelManager leaves LevelState::Other.
 * LevelEnding builds on the same fixture for flights that end by stranding, by loss beyond the
 * bounds or by a wreck, and for the delay before a screen appears. The bounds tests between them
 * need no flight and check the area, its mesh and its load errors directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/analytics.h"
#include "game/data/player_data.h"
#include "game/lander/lander_health.h"
#include "game/level/level_bounds.h"
#include "game/level/terrain.h"
#include "game/level/level_manager.h"
#include "game/ui/result_menu_layer.h"
#include "game/ui/localized_text.h"
#include "tests/support/test_world.h"
#include "tests/support/event_access.h"

namespace tf {
namespace {

// Keeps sent events in a vector that the fixture owns, so a test can read them after the service
// has handled them. The pointer is borrowed: the vector has to outlive the service.
struct MemoryAnalytics : IAnalyticsService {
    std::vector<AnalyticsEvent>* out;
    explicit MemoryAnalytics(std::vector<AnalyticsEvent>* o) : out(o) {}
    void Send(const AnalyticsEvent& e) override { out->push_back(e); }
};

// Pushes its body a little every physics step while `on` (as firing thrusters would).
class Nudger : public Component {
public:
    bool on = true;
    void FixedUpdate() override {
        if (!on) return;
        // The force is far too small to lift the craft; it matters only because a body that is
        // pushed each step does not count as at rest.
        if (auto* rb = gameObject()->GetComponentInParent<Rigidbody2D>()) rb->AddForce({0, 0.001f});
    }
};

// Shared set-up for tests that play a level. Members are destroyed in reverse order, so `events`
// goes before the world `w`; that is why TearDown takes the analytics service away first.
class LevelPlay : public ::testing::Test {
protected:
    void SetUp() override {
        // Player data is reached through static calls and would carry over from one test to the
        // next. Clearing it lets tests expect absolute numbers, such as exactly one death.
        PlayerData::Clear();
        Analytics::SetService(std::make_unique<MemoryAnalytics>(&events));
    }
    // A level reports its outcome when it is left, which can happen while the world is torn down.
    // By then nothing may still write into `events`.
    void TearDown() override { Analytics::SetService(nullptr); }

    // Loads a fixture level and selects the first catalogue level, so results are recorded there.
    LevelManager* Load(const char* scene) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a pointer.
        EXPECT_TRUE(w.rt.LoadSceneNow(scene));
        LevelManager* lm = FindObjectOfType<LevelManager>();
        EXPECT_NE(lm, nullptr);
        if (!lm) return nullptr;
        planet = lm->GameData->LightPlanets.front();
        // The selection has to be in place before the frame below runs, and the level pointer
        // refers into the planet's own Levels vector, so that vector must not be resized during
        // the test.
        lm->GameData->SetSelectedPlanetData(planet);
        lm->GameData->SetSelectedLevelData(&planet->Levels.front());
        // Callers use SpawnedLander() straight after Load, so the frame that creates the lander is
        // run here.
        w.Frame();  // spawns
        return lm;
    }
    // Steps until the level is decided and returns false if maxFrames pass first. Counting 0.02 s
    // a frame, as the tests below do, the default of 400 allows 8 s of flight.
    bool RunUntilOutcome(LevelManager* lm, int maxFrames = 400) {
        for (int i = 0; i < maxFrames && lm->State() == LevelState::Other; ++i) w.Frame();
        return lm->State() != LevelState::Other;
    }

    test::TestWorld w;
    std::vector<AnalyticsEvent> events;
    PlanetData* planet = nullptr;
};

// Follows one landing through its whole chain: the state, the result in GameData, the saved stars
// and the analytics event must agree on the same score.
TEST_F(LevelPlay, ALandingRatesRecordsSavesAndReportsTheSameStars) {
    LevelManager* lm = Load("LandHere");
    ASSERT_NE(lm->SpawnedLander(), nullptr);
    ASSERT_TRUE(RunUntilOutcome(lm));
    EXPECT_EQ(lm->State(), LevelState::Won);
    const LevelResult r = lm->GameData->Result();
    EXPECT_TRUE(r.LandingStar);
    EXPECT_TRUE(r.TargetStar);  // no targets: the target star comes free
    EXPECT_TRUE(r.TargetValues.Empty());
    EXPECT_TRUE(r.HealthStar);
    const std::string levelId = planet->Levels.front().LevelId;
    EXPECT_EQ(PlayerData::GetLevelResult(planet->PlanetId, levelId).StarsCount, r.Score());
    EXPECT_EQ(PlayerData::GetPlanetStatistic(planet->PlanetId).Deaths, 0);
    EXPECT_GT(PlayerData::GetPlanetStatistic(planet->PlanetId).Distance, 0.0f);
    // Winning alone sends nothing. The event is expected only once another scene replaces the
    // level, so this check has to stand before the load below.
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(w.rt.LoadSceneNow("Demo"));  // leaving the level reports its outcome
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "level complete");
    EXPECT_EQ(events[0].scene, "LandHere");
    EXPECT_EQ(events[0].data["stars"], r.Score());
}

// Calls CalculateResult without landing, which rates the hull and the targets as they are at that
// moment, so one loaded level serves for all the cases.
TEST_F(LevelPlay, HealthStarNeedsMoreThanThreeQuartersAndTargetsCountByKind) {
    LevelManager* lm = Load("LandHereTargets");
    LanderHealth* hp = lm->SpawnedLander()->Health.Get();
    ASSERT_NE(hp, nullptr);
    struct Case {
        float health;
        bool star;
    };
    // The limit itself does not earn the star: 75 % fails and 75.01 % passes. The last case goes
    // back down to show that an earlier star is not remembered.
    for (const Case c : {Case{75.0f, false}, Case{75.01f, true}, Case{100.0f, true}, Case{10.0f, false}}) {
        // Turns a percentage into hull points, so the cases hold for whatever maximum the lander
        // has. With a maximum of 200, 75 % would be 150 points.
        hp->SetHealth(c.health * hp->MaxHealth() / 100.0f);
        EXPECT_EQ(lm->CalculateResult().HealthStar, c.star) << c.health << " %";
    }
    ASSERT_EQ(lm->Targets.size(), 2u);
    lm->Targets[0]->SetCompleted();
    LevelResult r = lm->CalculateResult();
    const TargetData* kind = lm->Targets[0]->TargetType;
    ASSERT_NE(r.TargetValues.Find(kind), nullptr);
    // Both targets are of one kind, so they share a single entry: one completed of two gives Part
    // 1 and Total 2, and the star waits for the second.
    EXPECT_EQ(r.TargetValues.Find(kind)->Part, 1);
    EXPECT_EQ(r.TargetValues.Find(kind)->Total, 2);
    EXPECT_FALSE(r.TargetStar);
    lm->Targets[1]->SetCompleted();
    EXPECT_TRUE(lm->CalculateResult().TargetStar);
}

TEST_F(LevelPlay, ADeathRecordsOneDeathAndTheDistanceAndNoResult) {
    LevelManager* lm = Load("LandHere");
    // A few frames of flight first, so that there is a distance to record when the craft dies.
    w.Frames(10);
    lm->SpawnedLander()->Health->Kill();
    EXPECT_EQ(lm->State(), LevelState::Fail);
    const auto& stat = PlayerData::GetPlanetStatistic(planet->PlanetId);
    EXPECT_EQ(stat.Deaths, 1);
    EXPECT_GT(stat.Distance, 0.0f);
    EXPECT_EQ(PlayerData::GetLevelResult(planet->PlanetId, planet->Levels.front().LevelId).StarsCount, 0);
    w.Frames(200);  // the wreck coming to rest on the pad does not win
    EXPECT_EQ(lm->State(), LevelState::Fail);
    ASSERT_TRUE(w.rt.LoadSceneNow("Demo"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "level fail");
}

// The finish place can report any lander. One that is not the level's own must neither win nor
// store a result, though the flight statistic is still switched off.
TEST_F(LevelPlay, ALandingOfAnotherLanderOnlyStopsTheStatistic) {
    LevelManager* lm = Load("LandHere");
    GameObject* other = Instantiate(lm->GameData->LanderPrefab, Vec3(30, 5, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(other, nullptr);
    // Raises the landing event directly with the second craft, so the test does not depend on that
    // craft really coming to rest in the zone.
    test::RaiseAsOwner(lm->FinishPlace->Landed, other->GetComponent<Lander>());
    EXPECT_EQ(lm->State(), LevelState::Other);
    EXPECT_FALSE(lm->Statistic->Enabled());
    EXPECT_FALSE(lm->GameData->HasResult());
}

TEST_F(LevelPlay, ARepeatedLandingCountsTheFlightsDistanceOnce) {
    LevelManager* lm = Load("LandHere");
    ASSERT_TRUE(RunUntilOutcome(lm));
    const float once = PlayerData::GetPlanetStatistic(planet->PlanetId).Distance;
    // With a distance of zero the comparison at the end would hold even if the flight were added
    // twice.
    ASSERT_GT(once, 0.0f);
    // Nudged awake, it comes to rest in the zone again: a new landing, the same flight.
    auto* rb = lm->SpawnedLander()->GetComponent<Rigidbody2D>();
    rb->AddForce({0, 30}, ForceMode2D::Impulse);
    int landings = 0;
    // Added after the first landing, so the count covers only the later one. The loop below waits
    // on this counter because the state is already Won and would not change.
    lm->FinishPlace->Landed.Add([&](Lander*) { ++landings; });
    for (int i = 0; i < 400 && landings == 0; ++i) w.Frame();
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(lm->State(), LevelState::Won);
    EXPECT_FLOAT_EQ(PlayerData::GetPlanetStatistic(planet->PlanetId).Distance, once);
}

TEST_F(LevelPlay, ForcesOnTheCraftKeepItFromLandingUntilTheyStop) {
    LevelManager* lm = Load("LandHere");
    Lander* lander = lm->SpawnedLander();
    // Sits on the lander's own object, where the search for a Rigidbody2D finds the craft's body.
    auto* nudger = lander->gameObject()->AddComponent<Nudger>();
    w.Frames(200);  // long at rest on the pad, but pushed every step
    EXPECT_EQ(lm->State(), LevelState::Other);
    nudger->on = false;
    int frames = 0;
    while (lm->State() == LevelState::Other && frames < 100) {
        w.Frame();
        ++frames;
    }
    EXPECT_EQ(lm->State(), LevelState::Won);
    // At 0.02 s a frame, 0.5 s is 25 frames, which leaves 15 for the landing to be noticed.
    EXPECT_LE(frames, 40);  // time to sleep (0.5 s) after the last push, and a little
}

// Landing depends on coming to rest in the finish zone, not on which way up the craft is. The
// second craft shows the other half: rest alone, away from the zone, is no landing.
TEST_F(LevelPlay, ACraftOnItsRoofLandsAndOneAsleepElsewhereDoesNot) {
    LevelManager* lm = Load("LandHere");
    lm->SpawnedLander()->transform()->SetRotation(Transform::EulerToQuat({0, 0, 180}));
    GameObject* stray = Instantiate(lm->GameData->LanderPrefab, Vec3(9, -1, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(stray, nullptr);
    int strayLandings = 0;
    // The comparison adds 1 for the stray and 0 for any other craft, so the level's own landing
    // leaves the count untouched.
    lm->FinishPlace->Landed.Add([&](Lander* l) { strayLandings += l == stray->GetComponent<Lander>(); });
    ASSERT_TRUE(RunUntilOutcome(lm));
    EXPECT_EQ(lm->State(), LevelState::Won);
    w.Frames(60);
    // Without this the zero below would prove little, since a craft still moving could not have
    // landed anyway.
    EXPECT_TRUE(stray->GetComponent<Rigidbody2D>()->IsSleeping());
    EXPECT_EQ(strayLandings, 0);
}

// ---- how a flight ends when it does not land ----

TEST(LevelBoundsTest, LostOnlyBeyondTheMarginOnEverySide) {
    LevelBounds b;
    b.Min = {-10, -5};
    b.Max = {30, 40};
    // The margin is added on each side, so a point is lost left of -30, right of 50, below -25 or
    // above 60. Between the area and those lines it is outside but not yet lost, as at (-29.9, 0).
    // The corner (-10, -5) itself still counts as inside.
    b.LostMargin = 20;
    struct Case {
        Vec2 p;
        bool inside, lost;
    };
    const Case cases[] = {
        {{0, 0}, true, false},     {{-10, -5}, true, false},  {{-29.9f, 0}, false, false},
        {{-30.1f, 0}, false, true}, {{50.1f, 0}, false, true}, {{0, -25.1f}, false, true},
        {{0, 59.9f}, false, false}, {{0, 60.1f}, false, true}, {{0, 1e6f}, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(b.IsLost(c.p), c.lost) << c.p.x << ", " << c.p.y;
    }
}

// Whether any triangle of the mesh covers the point.
bool Covers(const ColorMesh& mesh, Vec2 p) {
    // Twice the signed area of the triangle a, b, c: positive when c lies to the left of the line
    // from a to b, negative to the right, zero on it.
    auto side = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vec2 a = mesh.positions[static_cast<size_t>(mesh.indices[i])];
        const Vec2 b = mesh.positions[static_cast<size_t>(mesh.indices[i + 1])];
        const Vec2 c = mesh.positions[static_cast<size_t>(mesh.indices[i + 2])];
        const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
        // The point is covered when it lies on the same side of all three edges. Both signs are
        // accepted, so the winding of the triangle does not matter, and a point on an edge counts.
        // For (0,0), (4,0), (0,4) and the point (1,1) the sides are 4, 8 and 4.
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
    }
    return false;
}

TEST(LevelBoundsTest, RockIsDrawnBeyondTheWallsAndUnderTheFloorButNotInTheSky) {
    test::TestWorld world;
    auto* palette = AssetDatabase::Create<PlanetPalette>("Rock");
    auto* b = GameObject::Create("Bounds")->AddComponent<LevelBounds>();
    b->Min = {-16, -12};
    b->Max = {29, 50};
    b->Palette = palette;
    // Has to be larger than the farthest probe below: (5, -280) lies 268 under the floor at -12.
    b->Reach = 300;
    const ColorMesh& mesh = b->Mesh();
    struct Case {
        Vec2 p;
        bool rock;
        const char* where;
    };
    const Case cases[] = {
        {{-17, 0}, true, "just past the left wall"},   {{-250, 45}, true, "far left, under the walls' top"},
        {{30, 0}, true, "just past the right wall"},    {{250, -200}, true, "far right and low"},
        {{5, -13}, true, "under the floor"},           {{5, -280}, true, "deep under the floor"},
        {{5, 10}, false, "inside the area"},           {{-40, 60}, false, "sky over the left wall"},
        {{5, 200}, false, "sky over the level"},
    };
    for (const Case& c : cases) EXPECT_EQ(Covers(mesh, c.p), c.rock) << c.where;
    // Looks for the first covered vertex more than 1 below the top of the walls, here below 49,
    // compares its colour and stops. One vertex is enough to show that the palette's fill is used.
    for (size_t i = 0; i < mesh.colors.size(); ++i)
        if (Covers(mesh, mesh.positions[i]) && mesh.positions[i].y < b->Max.y - 1) {
            EXPECT_EQ(mesh.colors[i], palette->Fill) << "the rock is the terrain's own fill";
            break;
        }
}

// Three objects each hold one bad field. Loading must fail as a whole and still report all three,
// each with the path to its field, so a level author can mend them in one go.
TEST(LevelBoundsTest, ABadAreaOrMarginRefusesTheFileNamingEachField) {
    test::TestWorld world(test::FixtureDir("core/content"));
    std::vector<LoadError> errors;
    EXPECT_FALSE(world.rt.LoadSceneFile("scenes/BadBounds.json", "BadBounds", -1, &errors));
    std::string all;
    for (const LoadError& e : errors) all += e.ToString() + "\n";
    EXPECT_EQ(errors.size(), 3u) << all;
    EXPECT_NE(all.find("objects[0].components[0].Area"), std::string::npos) << all;
    EXPECT_NE(all.find("objects[1].components[0].LostMargin"), std::string::npos) << all;
    EXPECT_NE(all.find("objects[2].components[0].Area"), std::string::npos) << all;
}

// Adds the menu layers and a way to put the craft down off the pad, for flights that end without a
// landing or whose screens are timed.
class LevelEnding : public LevelPlay {
protected:
    FailMenuLayer* FailLayer() { return FindObjectOfType<FailMenuLayer>(true); }
    ResultMenuLayer* ResultLayer() { return FindObjectOfType<ResultMenuLayer>(true); }
    // Puts the spawned craft down away from the pad at an angle.
    void PlaceOffThePad(LevelManager* lm, float degrees) {
        Transform* t = lm->SpawnedLander()->transform();
        t->SetPosition(Vec3(9, 0.5f, 0));
        t->SetRotation(Transform::EulerToQuat({0, 0, degrees}));
    }
    // Returns the number of frames stepped, or maxFrames if the level stays undecided, so a caller
    // has to check the state as well.
    int FramesUntilFailed(LevelManager* lm, int maxFrames) {
        int frames = 0;
        while (lm->State() == LevelState::Other && frames < maxFrames) {
            w.Frame();
            ++frames;
        }
        return frames;
    }
    // An unset reference gives an empty id, so a missing text shows up as a failed comparison.
    static std::string TextIdOf(const Ref<LocalizedText>& text) { return text ? text->TextId() : ""; }
};

TEST_F(LevelEnding, ACraftOnItsSideOffThePadOffersTheRestartAfterAWhile) {
    LevelManager* lm = Load("LandHere");
    PlaceOffThePad(lm, 90);
    const int frames = FramesUntilFailed(lm, 600);
    ASSERT_EQ(lm->State(), LevelState::Fail);
    EXPECT_EQ(lm->FailReason(), "stranded");
    EXPECT_GE(frames * 0.02f, lm->StrandedDelay) << "a few seconds still first";
    // The craft must first drop and settle before its still time starts to count, hence up to 3 s
    // on top of the delay.
    EXPECT_LE(frames * 0.02f, lm->StrandedDelay + 3.0f);
    EXPECT_TRUE(lm->SpawnedLander()->Health->IsAlive()) << "stranded, not wrecked";
    EXPECT_EQ(PlayerData::GetPlanetStatistic(planet->PlanetId).Deaths, 0) << "no crash is counted";
    w.Frames(100);
    FailMenuLayer* fail = FailLayer();
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->State(), ShowHideState::Shown);
    EXPECT_EQ(TextIdOf(fail->Header), "fail.stranded.header");
    EXPECT_EQ(TextIdOf(fail->Description), "fail.stranded.description");
}

// Same place and same idleness as the test before, but upright. The player can still take off, so
// 10 s of waiting must not end the flight.
TEST_F(LevelEnding, AnUprightIdleCraftOffThePadIsLeftAlone) {
    LevelManager* lm = Load("LandHere");
    PlaceOffThePad(lm, 0);
    w.Frames(500);
    EXPECT_EQ(lm->State(), LevelState::Other);
    EXPECT_EQ(lm->FailReason(), "");
}

TEST_F(LevelEnding, ACraftFarOutsideTheBoundsIsLostThroughItsHull) {
    LevelManager* lm = Load("LandHere");
    auto* bounds = GameObject::Create("Bounds")->AddComponent<LevelBounds>();
    bounds->Min = {-12, -6};
    bounds->Max = {12, 20};
    // With the top at 20 this puts the limit at 30, so the craft at height 25 is still in contact
    // and at 31 it is lost.
    bounds->LostMargin = 10;
    lm->Bounds = bounds;
    Lander* lander = lm->SpawnedLander();
    std::vector<std::string> seen;
    // Listens to the hull itself, to show that the loss goes through the ordinary death and raises
    // it exactly once.
    lander->Health->Died.Add([&](Damageable*) { seen.push_back("died"); });
    lander->transform()->SetPosition(Vec3(0, 25, 0));  // out of bounds, inside the margin
    w.Frames(5);
    EXPECT_EQ(lm->State(), LevelState::Other);
    lander->transform()->SetPosition(Vec3(0, 31, 0));  // straight up for ever
    w.Frames(3);
    ASSERT_EQ(lm->State(), LevelState::Fail);
    EXPECT_EQ(seen, std::vector<std::string>{"died"}) << "the hull's own death, once";
    EXPECT_FALSE(lander->Health->IsAlive());
    EXPECT_EQ(lm->FailReason(), "range");
    EXPECT_EQ(PlayerData::GetPlanetStatistic(planet->PlanetId).Deaths, 1);
    w.Frames(100);
    FailMenuLayer* fail = FailLayer();
    ASSERT_NE(fail, nullptr);
    // A lost craft shares the general header with a wreck; only the description tells them apart.
    EXPECT_EQ(TextIdOf(fail->Header), "fail.header");
    EXPECT_EQ(TextIdOf(fail->Description), "fail.range.description");
}

TEST_F(LevelEnding, AWreckIsSeenBeforeTheFailScreenCoversIt) {
    LevelManager* lm = Load("LandHere");
    w.Frames(10);
    lm->SpawnedLander()->Health->Kill();
    ASSERT_EQ(lm->State(), LevelState::Fail);
    EXPECT_EQ(lm->FailReason(), "hull");
    FailMenuLayer* fail = FailLayer();
    ASSERT_NE(fail, nullptr);
    // Stops two frames short of the delay, so rounding cannot upset the check. With a delay of 1 s
    // that is 50 - 2 = 48 hidden frames, and the 4 frames after the loop reach past it to 52.
    const int seenFrames = static_cast<int>(lm->FailScreenDelay / 0.02f) - 2;
    for (int i = 0; i < seenFrames; ++i) {
        w.Frame();
        ASSERT_EQ(fail->State(), ShowHideState::Hidden) << "covered after " << (i + 1) * 0.02f << " s";
    }
    // Keeps the loop above meaningful: with a delay near zero it would run no frames and check
    // nothing.
    EXPECT_GE(lm->FailScreenDelay, 0.9f) << "about a second of the wreck and its explosion";
    w.Frames(4);
    EXPECT_NE(fail->State(), ShowHideState::Hidden) << "then the screen comes";
    EXPECT_EQ(TextIdOf(fail->Description), "fail.description");
}

TEST_F(LevelEnding, TheTouchdownIsSeenBeforeTheResultScreen) {
    LevelManager* lm = Load("LandHere");
    ASSERT_TRUE(RunUntilOutcome(lm));
    ASSERT_EQ(lm->State(), LevelState::Won);
    ResultMenuLayer* result = ResultLayer();
    ASSERT_NE(result, nullptr);
    // Same margin as for the fail screen: hidden until two frames before the delay, no longer
    // hidden two frames after it.
    const int seenFrames = static_cast<int>(lm->ResultScreenDelay / 0.02f) - 2;
    for (int i = 0; i < seenFrames; ++i) {
        w.Frame();
        ASSERT_EQ(result->State(), ShowHideState::Hidden) << "covered after " << (i + 1) * 0.02f << " s";
    }
    w.Frames(4);
    EXPECT_NE(result->State(), ShowHideState::Hidden);
}

}  // namespace
}  // namespace tf
