// The pilot's aids in flight: the way to the pad, the readout's colours against the damage rule,
// and the debrief's list of hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/autopilot/level_flight.h"
#include "game/damage/damageable.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/level/level_manager.h"
#include "game/level/level_types.h"
#include "game/ui/flight_debrief.h"
#include "game/ui/flight_readout.h"
#include "game/ui/localization_manager.h"
#include "game/ui/pad_pointer.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// The arrow belongs where the line from the screen centre (960, 540) to the pad meets the screen
// shrunk by the margin, x from 90 to 1830 and y from 90 to 990. For "up right" the pad is 2000 off
// both ways; the height allows only 450 and the width 870, so the height decides and the arrow
// sits at (1410, 90). Pixels count downward while the angle counts anticlockwise, so a pad above
// has a smaller y and a positive angle.
TEST(PadPointerPlacementTest, PointsAtThePadFromEverySideAndHidesOnScreen) {
    const Vec2 screen(1920, 1080);
    const float margin = 90;
    struct Case {
        const char* where;
        Vec2 pad;
        float angle;  // as the player sees it, anticlockwise from right
        Vec2 edge;    // where the arrow sits
    } cases[] = {
        {"right", {4000, 540}, 0, {1830, 540}},
        {"left", {-3000, 540}, 180, {90, 540}},
        {"above", {960, -2000}, 90, {960, 90}},
        {"below", {960, 5000}, -90, {960, 990}},
        {"up right", {960 + 2000, 540 - 2000}, 45, {960 + 450, 90}},
        {"down left", {960 - 2000, 540 + 2000}, -135, {960 - 450, 990}},
        {"far right, a little low", {20000, 640}, std::atan2(-100.0f, 19040.0f) * 180 / 3.14159265f, {1830, 540 + 100 * 870.0f / 19040.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const PadPointerPlacement p = PlacePadPointer(c.pad, screen, margin);
        EXPECT_FALSE(p.onScreen);
        // Angles are compared round the circle: -180 and 180 are 360 apart, which folds to 0, and
        // a difference of 359.995 counts as 0.005.
        const float off = std::fmod(std::fabs(p.angleDegrees - c.angle), 360.0f);
        EXPECT_LT(std::min(off, 360.0f - off), 0.01f) << p.angleDegrees << " for " << c.angle;
        EXPECT_NEAR(p.pixel.x, c.edge.x, 0.5f);
        EXPECT_NEAR(p.pixel.y, c.edge.y, 0.5f);
    }
    // The two corner points lie 10 pixels inside the margin on both axes. A pad on screen gets its
    // own pixel back unchanged, hence the exact comparison.
    for (Vec2 on : {Vec2(960, 540), Vec2(100, 100), Vec2(1820, 980)}) {
        const PadPointerPlacement p = PlacePadPointer(on, screen, margin);
        EXPECT_TRUE(p.onScreen) << on.x << "," << on.y;
        EXPECT_EQ(p.pixel, on);
    }
    EXPECT_FALSE(PlacePadPointer({50, 540}, screen, margin).onScreen) << "inside the margin counts as off screen";
}

// Moves the camera sideways from its place in the loaded level and reads which of the two signs
// the pointer switched on. At home either sign may show, as long as it agrees with the placement;
// 200 to either side it must be the arrow.
TEST(PadPointerInLevel, TheArrowShowsOnlyWhileThePadIsOffScreen) {
    test::TempDataFolder folder;
    test::TestWorld w;
    ASSERT_TRUE(w.rt.LoadSceneNow("Moon1"));
    w.Frames(5);
    auto* pointer = FindObjectOfType<PadPointer>();
    ASSERT_NE(pointer, nullptr);
    ASSERT_TRUE(pointer->HasPad());
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    // Wherever the camera looks, the arrow and the marker never show together, and the marker only
    // with the pad inside the picture.
    const Vec3 home = camera->transform()->position();
    for (float dx : {0.0f, 200.0f, -200.0f}) {
        camera->transform()->SetPosition(home + Vec3(dx, 0, 0));
        // LateUpdate is called directly and no frame runs, so the camera stays where the test put
        // it while the pointer reads it.
        pointer->LateUpdate();
        const bool arrow = pointer->Arrow->gameObject()->activeSelf();
        const bool marker = pointer->Marker->gameObject()->activeSelf();
        EXPECT_NE(arrow, marker) << dx;
        EXPECT_EQ(marker, pointer->Placement().onScreen) << dx;
        if (dx != 0) {
            EXPECT_TRUE(arrow) << "200 m away the pad is off screen";
            // An angle beyond 90 degrees either way points into the left half. Comparing it with
            // dx > 0 covers both moves: camera right means the arrow points left, camera left
            // means it does not.
            EXPECT_EQ(pointer->Placement().angleDegrees > 90 || pointer->Placement().angleDegrees < -90, dx > 0)
                << "the camera moved right: the pad lies to the left";
            EXPECT_NE(pointer->Distance->text.find(" m"), std::string::npos);
        }
    }
}

// A damageable whose health and defence the test sets.
class Hull : public Damageable {
public:
    float health = 100, defence = 2;
    float Health() const override { return health; }
    // Stops at zero, so an overkill leaves exactly 0, but sets no upper limit.
    void SetHealth(float v) override { health = v < 0 ? 0 : v; }
    float MaxHealth() const override { return 100; }
    void SetMaxHealth(float) override {}
    float Defence() const override { return defence; }
    void SetDefence(float v) override { defence = v; }
    void Kill() override { health = 0; }
};

// Rates a touchdown with TouchdownRule, then deals the same hit to a real Damageable and reads the
// outcome from its health. The colour the pilot sees thus stays tied to DamageCommands: a change
// in the damage formula alone makes this test fail.
TEST(ReadoutColour, AgreesWithWhatTheRockDoesToTheHull) {
    test::TestWorld w;
    GameObject* go = GameObject::Create("Hull");
    auto* hull = go->AddComponent<Hull>();
    struct Rule {
        DamageType type;
        float power, defence, health;
    } rules[] = {{DamageType::Default, 8, 2, 100}, {DamageType::Default, 10, 2, 30}, {DamageType::IgnoreDefence, 8, 2, 50},
                 {DamageType::Default, 14, 0, 5}};
    for (const Rule& r : rules) {
        // The speeds sit on and beside the edges. At power 8 and defence 2, speed 0.25 gives a hit
        // of 2, equal to the defence, and 0.26 gives 2.08, just above it; 12.5 gives 100, the
        // whole health. At power 10, speeds 2.9 and 3.0 give 29 and 30 against a health of 30.
        for (float speed : {0.0f, 0.1f, 0.25f, 0.26f, 0.5f, 1.0f, 2.9f, 3.0f, 6.25f, 7.0f, 12.5f, 40.0f}) {
            SCOPED_TRACE(testing::Message() << "power " << r.power << " defence " << r.defence << " health "
                                            << r.health << " speed " << speed);
            // The health is refilled for each speed, otherwise the damage of the last hit would
            // carry over into this one.
            hull->health = r.health;
            hull->defence = r.defence;
            TouchdownRule rule;
            rule.power = r.power;
            rule.type = r.type;
            rule.defence = r.defence;
            rule.health = r.health;
            const TouchdownRating rating = rule.Rate(speed);
            // What the collision damager would do at this impact speed.
            const float hit = speed * r.power;
            if (r.type == DamageType::Default)
                DamageCommands::DefaultDamage(hull, hit);
            else
                DamageCommands::IgnoreDefenceDamage(hull, hit);
            // An untouched health still holds the very same float, so the exact comparison tells a
            // soft touchdown from a hard one.
            const TouchdownRating truth = hull->health == r.health ? TouchdownRating::Soft
                                          : hull->health <= 0     ? TouchdownRating::Wreck
                                                                  : TouchdownRating::Hard;
            EXPECT_EQ(rating, truth);
        }
    }
}

// Checks that the rule is gathered from the loaded level, the power from the rock and the rest
// from the spawned lander, and that the readout has filled its texts after a few frames.
TEST(ReadoutColour, TheLevelsRockAndHullSetTheRule) {
    test::TempDataFolder folder;
    test::TestWorld w;
    ASSERT_TRUE(w.rt.LoadSceneNow("Moon1"));
    w.Frames(3);
    auto* level = FindObjectOfType<LevelManager>();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->SpawnedLander(), nullptr);
    const TouchdownRule rule = SceneTouchdownRule(level->SpawnedLander()->Health.Get());
    EXPECT_EQ(rule.power, 8.0f) << "Moon1's rock";
    EXPECT_EQ(rule.defence, 2.0f) << "the hull's defence";
    EXPECT_EQ(rule.health, 100.0f);
    auto* readout = FindObjectOfType<FlightReadout>();
    ASSERT_NE(readout, nullptr);
    EXPECT_FALSE(readout->TimeValue->text.empty());
    EXPECT_FALSE(readout->SpeedValue->text.empty());
    // The colour is compared with the one the readout gives for its own rating, so the test holds
    // whatever the palette is.
    EXPECT_EQ(readout->SpeedValue->color, readout->RatingColor(readout->SpeedRating()));
    EXPECT_FALSE(readout->PracticePlate->activeSelf()) << "no practice badge in normal play";
}

// Speeds, tilt and distance are rounded, so 3.26 reads 3.3 and 41.6 reads 42, while the clock cuts
// off, so 9.38 seconds read 0:09.3. A value that rounds to zero loses its sign and its arrow:
// -0.04 shows as 0.0.
TEST(ReadoutText, ValuesAsThePilotReadsThem) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {ReadoutFormat::Speed(3.26f), "3.3 m/s"},     {ReadoutFormat::Speed(-0.04f), "0.0 m/s"},
        {ReadoutFormat::VerticalSpeed(-1.24f), "\u21931.2"}, {ReadoutFormat::VerticalSpeed(2.0f), "\u21912.0"},
        {ReadoutFormat::VerticalSpeed(-0.04f), "0.0"}, {ReadoutFormat::Tilt(12.6f), "13\u00b0"},
        {ReadoutFormat::Clock(0), "0:00.0"},           {ReadoutFormat::Clock(9.38f), "0:09.3"},
        {ReadoutFormat::Clock(125.06f), "2:05.0"},     {FormatPadDistance(41.6f), "42 m"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // The tilt is the shortest way back to upright, from 0 to 180 whatever the direction or number
    // of turns: 350 gives 10, 190 gives 170, and 725 is two turns and 5.
    for (auto [rotation, tilt] : {std::pair{0.0f, 0.0f}, {350.0f, 10.0f}, {-20.0f, 20.0f}, {190.0f, 170.0f}, {725.0f, 5.0f}})
        EXPECT_FLOAT_EQ(TiltFromUpright(rotation), tilt) << rotation;
}

// The last argument limits the listed hits to two, so the third is only counted. The strengths
// 12.4, 8 and 20 add up to 40.4, as does the health missing from 100, shown as 40. The health left
// is cut from 59.6 to 59 %.
TEST(DebriefText, ListsTheHitsThenEachMissedStarWithItsReason) {
    test::TestWorld w;
    LocalizationManager::LoadTables({"localization/texts.csv"});
    LocalizationManager::ChangeLanguage(GameLanguage::English);
    const std::vector<HullHit> hits = {{1.5f, {0, 0}, 12.4f}, {3.0f, {1, 1}, 8}, {7.25f, {2, 0}, 20}};
    LevelResult result;
    result.LandingStar = true;
    result.HealthValue = {59.6f, 100};
    result.TargetStar = false;
    TargetData* kind = nullptr;
    // The target kind is a null key here; the text needs just the counts, 1 of 3.
    result.TargetValues.Set(kind, {1, 3});
    const std::string text = DebriefText(hits, &result, 2);
    EXPECT_EQ(text,
              "Hits: 3, hull lost: 40\n"
              "0:01.5   hit of 12\n"
              "0:03.0   hit of 8\n"
              "\u2026 and 1 more\n"
              "Missed \u2605 for the hull: 59 % left, more than 75 % needed.\n"
              "Missed \u2605 for the targets: 1 of 3 done.");
    // The landing star is already set, so these two complete the three. The health value stays at
    // 59.6, which shows that the star flags decide the text.
    result.HealthStar = result.TargetStar = true;
    EXPECT_EQ(DebriefText({}, &result), "No hits: the hull is whole.\nAll three stars earned.");
    EXPECT_EQ(DebriefText({}, nullptr), "No hits: the hull is whole.\nNo stars: the flight did not end on the pad.");
    // The tables are static and outlive this test, so they are emptied for the next one.
    LocalizationManager::Clear();
}

// A flight that crashes into the rock: the debrief holds exactly the hull the craft lost, each hit
// one that got through the hull's defence.
TEST(DebriefFlight, TheHitsAddUpToTheHullLost) {
    // The craft is flown by a recorded flight with the autopilot off, so the crash comes from the
    // recording.
    test::TempDataFolder folder;
    FlightRequest rq;
    rq.scene = "Moon1";
    rq.autopilot = false;
    rq.replay = test::FixtureDir("flights/Moon1_crash.json");
    rq.seconds = 20;
    std::vector<HullHit> hits;
    float lost = -1, defence = 0;
    std::string shown;
    // Values are copied out after each frame because the checks run after FlyLevel has returned;
    // what remains is the state of the last frame that had a debrief and a lander with health.
    rq.afterFrame = [&](Runtime&, uint64_t) {
        auto* debrief = FindObjectOfType<FlightDebrief>();
        auto* level = FindObjectOfType<LevelManager>();
        Lander* lander = level ? level->SpawnedLander() : nullptr;
        if (!debrief || !lander || !lander->Health) return;
        hits = debrief->Hits();
        lost = lander->Health->MaxHealth() - lander->Health->Health();
        defence = lander->Health->Defence();
        // Just the views that are active up to their root count, so the text of a hidden screen is
        // not taken for the one shown.
        for (auto* view : FindObjectsOfType<DebriefView>())
            if (view->gameObject()->activeInHierarchy() && view->Body) shown = view->Body->text;
    };
    const FlightReport r = FlyLevel(rq);
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_FALSE(hits.empty()) << "the crash flight hits the rock";
    float sum = 0;
    for (const HullHit& h : hits) {
        EXPECT_GT(h.strength, defence) << "a hit under the defence costs nothing and is no hit";
        sum += h.strength;
    }
    // The sum matches the loss only if a hit's strength is the whole health it took, with no
    // defence subtracted from it.
    EXPECT_NEAR(sum, lost, 1e-3f);
    // Equal times are allowed, as two hits may fall in the same frame.
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_GE(hits[i].time, hits[i - 1].time);
    EXPECT_NE(shown.find(std::to_string(hits.size())), std::string::npos) << "the end screen lists them: " << shown;
}

}  // namespace
}  // namespace tf
