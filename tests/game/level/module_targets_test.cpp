/*
 * Moves a spawned craft in and out of trigger zones and checks when checkpoints, research sites,
 * filling stations and artifacts react, and how beacons and the radar respond to each other. The
 * zones are built inactive, wired to their partners and only then switched on, so their components
 * start with the references in place. The tests then place the craft through its rigidbody and run
 * frames of 0.02 s, reading state back once the timers have had time to move. Durations sit in
 * fixture fields that SetUp reads, so a derived fixture has to change them in its constructor.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/trigonometric.hpp>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/project.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/achievements/achievement_data.h"
#include "game/achievements/achievements_manager.h"
#include "game/core/float_variable.h"
#include "game/fields/rigidbody_trigger_area.h"
#include "game/lander/inventory.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/lander/lander_modules.h"
#include "game/lander/pickups.h"
#include "game/level/module_targets.h"
#include "game/level/platforms.h"
#include "tests/game/lander/lander_world.h"
#include "tests/support/event_access.h"

namespace tf {
namespace {

class ModuleTargets : public test::LanderWorld {
protected:
    static int Layer(const char* name) { return ProjectSettings::Current().LayerIndex(name); }
    // Hands the object back still inactive: the caller adds and wires its components first, then
    // calls SetActive(true). Activating earlier would start them with unset references.
    static GameObject* Box(const char* name, const char* layer, Vec2 at, Vec2 size) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        go->SetLayer(Layer(layer));
        go->transform()->SetPosition({at, 0});
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        return go;
    }
    // Without gravity the craft stays where MoveTo puts it, so time spent inside a zone depends on
    // the test alone. A failed spawn is passed on as null.
    Lander* Floating(Vec2 at) {
        Lander* l = Spawn({at, 0});
        if (l) Body(l)->SetGravityScale(0);
        return l;
    }
    static void MoveTo(Lander* l, Vec2 p) { Body(l)->SetPosition(p); }
    // Seconds of frames at 0.02 s.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / 0.02f))); }
};

// ---- checkpoints ----

class Checkpoints : public ModuleTargets {
protected:
    void SetUp() override {
        // The zone is 4 units wide around the origin, and the craft starts at x = -12, well
        // outside, so entering it is a separate event in each test.
        GameObject* go = Box("CheckpointZone", "ModuleArea", {0, 0}, {4, 4});
        checkpoint = go->AddComponent<Checkpoint>();
        area = go->AddComponent<CheckpointArea>();
        area->Checkpoint = checkpoint;
        area->ActivationDuration = 1;
        go->SetActive(true);
        checkpoint->Completed.Add([this](LevelTarget*, bool v) { completions.push_back(v); });
        lander = Floating({-12, 0});
        // The module belongs to the craft; the test keeps a plain pointer to watch its state.
        antenna = lander->gameObject()->GetComponentInChildren<CheckpointModuleController>()->Module.Get();
    }
    Checkpoint* checkpoint = nullptr;
    CheckpointArea* area = nullptr;
    Lander* lander = nullptr;
    BaseModule* antenna = nullptr;
    std::vector<bool> completions;
};

TEST_F(Checkpoints, AntennaUpForTheActivationTimeCompletesOnceAndRetracts) {
    Frames(2);
    MoveTo(lander, {0, 0});
    Seconds(0.6f);  // the antenna is up
    EXPECT_EQ(antenna->State(), ModuleState::Activated);
    EXPECT_TRUE(area->Counting());
    EXPECT_FALSE(checkpoint->IsComplete());
    // Together with the 0.6 s above this makes 1.7 s inside, enough for the antenna to come up and
    // then stay up for the 1 s activation time.
    Seconds(1.1f);
    EXPECT_TRUE(checkpoint->IsComplete());
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(area->Enabled()) << "a complete checkpoint switches its zone off";
    Seconds(1);
    EXPECT_EQ(antenna->State(), ModuleState::Deactivated) << "and the antenna comes in";
    // A second visit of 3 s would be long enough to deploy and count again, so an antenna still in
    // and a single recorded completion show that the finished checkpoint ignores the craft.
    MoveTo(lander, {-12, 0});
    Frames(5);
    MoveTo(lander, {0, 0});
    Seconds(3);
    EXPECT_EQ(antenna->State(), ModuleState::Deactivated);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(Checkpoints, LeavingEarlyOrDyingInsideLeavesItIncomplete) {
    Frames(2);
    MoveTo(lander, {0, 0});
    Seconds(1.0f);  // up for about half the activation time
    MoveTo(lander, {-12, 0});
    Seconds(1);
    EXPECT_FALSE(checkpoint->IsComplete());
    EXPECT_FALSE(area->Counting());
    MoveTo(lander, {0, 0});
    // Each visit gives roughly half the needed time. If the count carried over from the first one,
    // the two halves would add up to about 1 s and could complete the checkpoint here.
    Seconds(1.0f);
    EXPECT_FALSE(checkpoint->IsComplete()) << "the delay starts afresh";
    lander->Health->Kill();
    // Two seconds is longer than the whole activation time, so a countdown that survived the
    // craft's death would show up as a completion.
    Seconds(2);
    EXPECT_FALSE(checkpoint->IsComplete());
    EXPECT_TRUE(completions.empty());
}

TEST_F(ModuleTargets, DesignerCompletedTargetsCountFromTheStart) {
    GameObject* go = GameObject::Create("Targets");
    go->SetActive(false);
    auto* c = go->AddComponent<Checkpoint>();
    // The flag is set while the object is inactive, so it is already there when the components
    // start. No zone or craft takes part; one frame has to be enough.
    c->IsActivated = true;
    auto* r = go->AddComponent<ReseachArea>();
    r->IsActivated = true;
    go->SetActive(true);
    Frames(1);
    EXPECT_TRUE(c->IsComplete());
    EXPECT_TRUE(r->IsComplete()) << "a site marked researched must count, or its star is lost";
}

// ---- research ----

class Research : public ModuleTargets {
protected:
    void SetUp() override {
        GameObject* go = Box("Site", "ModuleArea", {0, 0}, {4, 4});
        research = go->AddComponent<ReseachArea>();
        area = go->AddComponent<ExploreArea>();
        area->Research = research;
        // Read once here, after the fixture's constructor has run. Changing exploreDuration in a
        // test body would come too late for the area.
        area->ExploreDuration = exploreDuration;
        GameObject* gaugeObject = GameObject::Create("Gauge");
        GameObject* bar = GameObject::Create("Bar", gaugeObject->transform());
        gauge = gaugeObject->AddComponent<WorldGauge>();
        gauge->Bar = bar->transform();
        gauge->Width = 2;
        area->ProgressImage = gauge;
        go->SetActive(true);
        lander = Floating({-12, 0});
        scanner = lander->gameObject()->GetComponentInChildren<ExploreModuleController>()->Module.Get();
    }
    float exploreDuration = 5;
    ReseachArea* research = nullptr;
    ExploreArea* area = nullptr;
    WorldGauge* gauge = nullptr;
    Lander* lander = nullptr;
    BaseModule* scanner = nullptr;
};

TEST_F(Research, ScanFillsWhileTheScannerIsOutFallsBackSlowlyAndCompletes) {
    Frames(2);
    MoveTo(lander, {0, 0});
    Frames(1);
    while (scanner->State() != ModuleState::Activated) Frames(1);
    // Counting starts from the frame the scanner is out, so 3 s of a 5 s scan gives 3 / 5 = 0.6.
    // The tolerance of 0.02 equals 0.1 s of scanning, or five frames.
    Seconds(3);
    EXPECT_NEAR(area->Progress(), 0.6f, 0.02f);
    EXPECT_NEAR(gauge->Fill(), area->Progress(), 1e-6f);
    // The gauge is 2 wide, so at 0.6 the bar's x scale is about 1.2.
    EXPECT_NEAR(gauge->Bar->localScale().x, 2 * area->Progress(), 1e-4f) << "the bar grows with the scan";
    MoveTo(lander, {-12, 0});
    Frames(1);
    Seconds(3);
    // The scan rises by 1 / 5 = 0.2 per second and falls by 0.1, so 3 s outside takes 0.6 down to
    // 0.3.
    EXPECT_NEAR(area->Progress(), 0.3f, 0.02f) << "falls at half the rate: 0.6 to 0 in 6 s";
    MoveTo(lander, {0, 0});
    Frames(1);
    while (scanner->State() != ModuleState::Activated) Frames(1);
    // Progress goes on falling while the scanner is coming out again, so the value is read now
    // instead of being assumed to be 0.3.
    const float resumed = area->Progress();
    EXPECT_LT(resumed, 0.3f);
    EXPECT_GT(resumed, 0.2f) << "resumes from where it had fallen";
    // Runs just the time that remains: from 0.25, for example, 5 * 0.75 = 3.75 s, plus 0.1 s of
    // margin for frame rounding.
    Seconds(5 * (1 - resumed) + 0.1f);
    EXPECT_TRUE(research->IsComplete());
    EXPECT_FALSE(area->Enabled());
    Seconds(1);
    EXPECT_EQ(scanner->State(), ModuleState::Deactivated);
}

class QuickResearch : public Research {
protected:
    // The constructor runs before SetUp, which copies the value into the area.
    QuickResearch() { exploreDuration = 0; }
};

TEST_F(QuickResearch, NoScanTimeCompletesAtOnce) {
    Frames(2);
    MoveTo(lander, {0, 0});
    Seconds(1);
    EXPECT_TRUE(research->IsComplete());
    // An exact comparison also rejects a NaN, which a 0 / 0 in the progress would give.
    EXPECT_EQ(gauge->Fill(), 1);
}

// ---- filling ----

// Moves a body once, inside a physics step's updates after the craft's own: the body is woken and
// leaves in that step, and its wake-up is reported only in the step after.
class Kicker : public Component {
public:
    Ref<Rigidbody2D> body;
    Vec2 to{0, 0};
    bool armed = false;
    void FixedUpdate() override {
        if (!armed || !body) return;
        // Disarmed before the move, so the body is placed once and later steps leave its flight
        // alone.
        armed = false;
        body->SetPosition(to);
    }
};

// The ground's top lies at y = -0.5 and the zone spans -0.75 to 1.75, so a craft resting on the
// ground is inside the zone. Spawned at 0.3 with normal gravity, it drops onto the pad by itself.
class Filling : public ModuleTargets {
protected:
    void SetUp() override {
        GameObject* ground = GameObject::Create("Ground");
        ground->SetActive(false);
        ground->SetLayer(Layer("Ground"));
        ground->transform()->SetPosition({0, -1, 0});
        ground->AddComponent<BoxCollider2D>()->SetSize({12, 1});
        ground->SetActive(true);
        GameObject* zone = Box("StationZone", "Trigger", {0, 0.5f}, {3, 2.5f});
        place = zone->AddComponent<LandingPlace>();
        zone->SetActive(true);
        GameObject* go = GameObject::Create("Station");
        go->SetActive(false);
        station = go->AddComponent<FillingStation>();
        station->Place = place;
        station->ItemData = AssetDatabase::Create<ItemData>("TestFoam");
        station->FillDuration = duration;
        go->SetActive(true);
        lander = Spawn({0, 0.3f, 0});
        // The same variable the station fills, so the tests read progress straight from the
        // craft's inventory.
        tank = lander->Inventory->Volume();
    }
    // Until the craft rests on the pad.
    bool Land() {
        // Bounded at 300 frames, which is 6 s, so a craft that never settles fails the caller's
        // ASSERT instead of hanging the run.
        for (int i = 0; i < 300 && !place->IsLanded(lander); ++i) Frames(1);
        return place->IsLanded(lander);
    }
    float duration = 5;
    LandingPlace* place = nullptr;
    FillingStation* station = nullptr;
    Lander* lander = nullptr;
    FloatVariable* tank = nullptr;
};

TEST_F(Filling, RestingUprightFillsByTimeAndLiftingOffKeepsTheFill) {
    EXPECT_EQ(lander->Inventory->GetItemData(), nullptr);
    ASSERT_TRUE(Land());
    EXPECT_EQ(lander->Inventory->GetItemData(), station->ItemData);
    const float at = tank->Value();
    Seconds(2.5f);
    // The rate is 1 / 5 = 0.2 per second, so 2.5 s adds 0.5. The tolerance is one frame's fill,
    // 0.2 / 50 = 0.004, plus rounding.
    EXPECT_NEAR(tank->Value() - at, 0.5f, 0.2f / 50 + 1e-4f) << "a full tank in 5 s";
    Time::SetTimeScale(0);
    Frames(50);
    // Sampled after 50 frames at scale 0, so both readings lie inside the pause and nothing left
    // over from the running time can blur the comparison.
    const float paused = tank->Value();
    Frames(50);
    EXPECT_EQ(tank->Value(), paused) << "a pause halts the fill";
    Time::SetTimeScale(1);
    // About half the tank is left, which needs 2.5 s. The extra time shows that the fill stops
    // exactly at the maximum.
    Seconds(5);
    EXPECT_EQ(tank->Value(), tank->MaxValue);
    EXPECT_TRUE(station->Filling(lander)) << "a full craft keeps its place until it flies up";
}

TEST_F(Filling, CraftThatWakesAndLeavesInOneStepStopsFilling) {
    ASSERT_TRUE(Land());
    // One second adds about 0.2, which leaves enough room in the tank for an unwanted fill to be
    // seen later.
    Seconds(1);
    ASSERT_TRUE(station->Filling(lander));
    // Knocked out of the zone in a single step: the exit comes before the wake-up is reported.
    auto* kicker = lander->gameObject()->AddComponent<Kicker>();  // after the craft's sleep reporter
    kicker->body = Body(lander);
    kicker->to = {8, 4};
    kicker->armed = true;
    Frames(1);
    const float left = tank->Value();
    Seconds(2);
    EXPECT_FALSE(station->Filling(lander));
    // Two more seconds of filling would add 0.4, while the tolerance of 0.0042 lets through barely
    // one frame's worth.
    EXPECT_NEAR(tank->Value(), left, 0.2f * 0.021f) << "no filling in flight";
    EXPECT_LT(tank->Value(), tank->MaxValue);
}

TEST_F(Filling, ASecondLandingRunsOneFill) {
    ASSERT_TRUE(Land());
    test::RaiseAsOwner(place->Landed, lander);  // a landing reported again without a lift-off between
    EXPECT_EQ(station->FillingCount(), 1u);
    Frames(1);
    const float at = tank->Value();
    Seconds(1);
    // Two fills running side by side would add 0.4 in this second instead of 0.2.
    EXPECT_NEAR(tank->Value() - at, 0.2f, 0.2f * 0.021f) << "one fill at the single rate";
    // Only the event is raised and the craft stays on the pad, so the stop has to come from the
    // station's handling of FlyUp.
    test::RaiseAsOwner(place->FlyUp, lander);
    const float left = tank->Value();
    Seconds(1);
    EXPECT_EQ(tank->Value(), left) << "and it stops";
}

// A fill time of none or less (a content slip) fills at once, never drains nor stalls.
class InstantFilling : public Filling, public ::testing::WithParamInterface<float> {
protected:
    InstantFilling() { duration = GetParam(); }
};

TEST_P(InstantFilling, NoFillTimeFillsAtOnce) {
    ASSERT_TRUE(Land());
    // Checked with no frame in between after landing: the tank has to be full by the time the
    // landing is seen.
    EXPECT_EQ(tank->Value(), tank->MaxValue);
    Seconds(0.5f);
    EXPECT_EQ(tank->Value(), tank->MaxValue);
}

INSTANTIATE_TEST_SUITE_P(Durations, InstantFilling, ::testing::Values(0.0f, -1.0f));

TEST(FillingStationRule, OnlyAnUprightCraftFills) {
    struct Row {
        float landerTilt, stationTilt;
        bool fills;
    };
    // The limit lies between 25 and 26 degrees, to either side, and is measured against the
    // station: 40 on a station at 20 differs by 20 and fills, 50 differs by 30 and does not.
    const Row rows[] = {{0, 0, true},    {20, 0, true},  {25, 0, true},  {-25, 0, true}, {26, 0, false},
                        {30, 0, false},  {180, 0, false}, {20, 20, true}, {40, 20, true}, {50, 20, false}};
    for (const Row& r : rows) {
        // Turns the up vector (0, 1) counter-clockwise by the angle, so 90 degrees gives (-1, 0).
        auto up = [](float deg) {
            const float a = glm::radians(deg);
            return Vec3(-std::sin(a), std::cos(a), 0);
        };
        EXPECT_EQ(FillingStation::Upright(up(r.landerTilt), up(r.stationTilt)), r.fills)
            << r.landerTilt << "° on a station at " << r.stationTilt << "°";
    }
}

// ---- artifacts ----

class Artifacts : public ModuleTargets {
protected:
    void SetUp() override {
        achievement = AssetDatabase::Create<AchievementData>("ach_test_artifact");
        achievement->AchievementID = "ach_test_artifact";
        AchievementsManager::Instance()->AchievementReceived.Add(
            [this](const std::string& id) { unlocked.push_back(id); });
    }
    // The achievement may be null, which makes an artifact that has nothing to unlock.
    Artifact* Make(AchievementData* a, Vec2 at) {
        GameObject* go = Box("Artifact", "Trigger", at, {2, 2});
        auto* area = go->AddComponent<RigidbodyTriggerArea>();
        auto* artifact = go->AddComponent<Artifact>();
        artifact->TriggerArea = area;
        artifact->Achievement = a;
        go->SetActive(true);
        return artifact;
    }
    AchievementData* achievement = nullptr;
    std::vector<std::string> unlocked;
};

TEST_F(Artifacts, TouchedByTheCraftItUnlocksOnce) {
    Artifact* artifact = Make(achievement, {0, 0});
    Lander* l = Floating({-10, 0});
    Frames(2);
    EXPECT_FALSE(artifact->Found());
    MoveTo(l, {0, 0});
    Frames(3);
    EXPECT_TRUE(artifact->Found());
    // A direct second activation and then a second touch: neither may add another entry to the
    // unlocked list.
    artifact->Activate();
    MoveTo(l, {-10, 0});
    Frames(3);
    MoveTo(l, {0, 0});
    Frames(3);
    EXPECT_EQ(unlocked, std::vector<std::string>{"ach_test_artifact"});
    EXPECT_TRUE(AchievementsManager::IsCompleted(*achievement));
}

TEST_F(Artifacts, OneFoundBeforeOrWithoutAnAchievementIgnoresTheCraft) {
    AchievementsManager::Unlock(*achievement);
    // Drops the id that the unlock above has just reported through the SetUp handler, so whatever
    // appears later comes from the artifacts.
    unlocked.clear();
    Artifact* found = Make(achievement, {0, 0});
    Artifact* empty = Make(nullptr, {0, 5});
    Lander* l = Floating({-10, 0});
    Frames(2);
    EXPECT_TRUE(found->Found());
    MoveTo(l, {0, 0});
    Frames(3);
    // The two artifacts are 2 high and 5 apart, so their zones do not overlap and the craft
    // touches one at a time.
    MoveTo(l, {0, 5});
    Frames(3);
    empty->Activate();
    EXPECT_TRUE(unlocked.empty());
}

// ---- beacons and radar ----

class Beacons : public ModuleTargets {
protected:
    Beacon* Make(Vec2 at) {
        GameObject* go = GameObject::Create("Beacon");
        go->transform()->SetPosition({at, 0});
        return go->AddComponent<Beacon>();
    }
};

TEST_F(Beacons, RadarPointsAtTheNearestBeaconNotYetFoundWithinRange) {
    Lander* l = Floating({0, 0});
    auto* radar = l->gameObject()->GetComponentInChildren<BeaconRadar>();
    ASSERT_NE(radar, nullptr);
    radar->Range = 20;
    Frames(1);
    EXPECT_FALSE(radar->HasTarget()) << "no beacon";
    // Distances from the craft are 30, 10 and 6 against a range of 20, so the first is out of
    // reach and the other two compete. The nearest was created last, so creation order cannot
    // explain the choice.
    Beacon* far = Make({0, 30});
    Beacon* east = Make({10, 0});
    Beacon* north = Make({0, 6});
    Frames(1);
    EXPECT_EQ(radar->Target(), north);
    EXPECT_NEAR(radar->Direction().y, 1, 1e-4f);
    EXPECT_NEAR(radar->Distance(), 6, 1e-3f);
    north->Activate();
    Frames(1);
    EXPECT_EQ(radar->Target(), east) << "a beacon switched on is found";
    EXPECT_NEAR(radar->Direction().x, 1, 1e-4f);
    east->Activate();
    Frames(1);
    EXPECT_FALSE(radar->HasTarget()) << "the one left is out of range";
    // From here the far beacon is 18 away and in range. The other two are in range as well, but
    // they are already switched on and must stay ignored.
    MoveTo(l, {0, 12});
    Frames(2);
    EXPECT_EQ(radar->Target(), far);
    Destroy(far->gameObject());
    Frames(2);
    EXPECT_FALSE(radar->HasTarget()) << "a destroyed beacon is gone from the radar";
}

TEST_F(Beacons, BeaconTargetCompletesWhenItsBeaconIsSwitchedOn) {
    Beacon* b = Make({0, 0});
    GameObject* go = GameObject::Create("Target");
    go->SetActive(false);
    auto* target = go->AddComponent<BeaconTarget>();
    // Wired before activation, so the target knows its beacon when it starts.
    target->Beacon = b;
    go->SetActive(true);
    int raised = 0;
    b->Activated.Add([&] { ++raised; });
    Frames(1);
    EXPECT_FALSE(target->IsComplete());
    b->Activate();
    b->Activate();
    EXPECT_TRUE(target->IsComplete());
    EXPECT_EQ(raised, 1);
}

TEST_F(ModuleTargets, RadarDishSweepsAndHoldsStillWhereItWraps) {
    GameObject* go = GameObject::Create("Dish");
    go->SetActive(false);
    auto* radar = go->AddComponent<Radar>();
    radar->Horizontal = go->transform();
    radar->Duration = 2;
    radar->MinRotation = {0, 0, -40};
    radar->MaxRotation = {0, 0, 40};
    go->SetActive(true);
    auto angle = [&] {
        // Euler angles may come back as 0 to 360, so 320 is read as -40 to compare with the
        // limits.
        float z = go->transform()->localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    Frames(1);
    EXPECT_NEAR(angle(), -40, 0.5f);
    // The sweep covers 80 degrees in 2 s, so 50 frames, or 1 s, brings it from -40 to the middle.
    Frames(50);  // half a sweep
    EXPECT_NEAR(angle(), 0, 1.0f);
    std::vector<float> seen;
    // A hundred frames make one full 2 s sweep, so the window takes in one wrap wherever it
    // begins.
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        seen.push_back(angle());
    }
    int still = 0;
    // A moving frame turns the dish by about 80 / 100 = 0.8 degrees, far above the threshold, so
    // only a real standstill is counted.
    for (size_t i = 1; i < seen.size(); ++i) still += std::abs(seen[i] - seen[i - 1]) < 1e-4f ? 1 : 0;
    EXPECT_EQ(still, 1) << "one still frame per sweep";
    radar->Duration = 0;
    Frames(5);  // stands still, nothing divided by zero
}

}  // namespace
}  // namespace tf
