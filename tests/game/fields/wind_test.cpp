/*
 * Runs wind areas in a test world stepped at 0.02 s a frame and checks how power travels from a
 * controller to a body. A controller, either a switch or a repeating gust, writes a power into
 * each area on its list; the area hands that power to its push component at intervals, and the
 * push moves bodies standing in the trigger box. Because of that hand-over, tests that look at the
 * push or at a body run a few extra frames after the power changes. Later suites load the shipped
 * wind templates, ask the areas how long a route through them stays open, and build faulty winds
 * to see what is logged.
 */
#include "game/fields/wind.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/components.h"
#include "game/fields/force_areas.h"
#include "game/fields/rigidbody_trigger_area.h"
#include "game/fields/trigger_area_calls.h"
#include "tests/game/fields/field_world.h"

namespace tf {
namespace {

AnimationCurve Triangle() {
    return AnimationCurve({{0, 0, 2, 2}, {0.5f, 1, 2, -2}, {1, 0, -2, -2}});
}

// Each test gets a fresh world from the fixture, so objects and powers do not carry over from one
// test to the next. The helpers return components that are already wired and switched on, but a
// controller needs a frame or two before its state and power are worth reading.
class Wind : public ::testing::Test {
protected:
    test::TestWorld world;

    // A wind area blowing +x over a 6 × 6 box at the origin, with a current under it.
    WindArea* Area(Vec2 at = {0, 0}) {
        GameObject* go = test::BoxTrigger("Wind", at, {6, 6});
        go->AddComponent<RigidbodyTriggerArea>();
        auto* push = go->AddComponent<RigidbodyDirectoryMoveArea>();
        push->ForceDirection = {1, 0, 0};
        // Both curves run from 1 to 1, so the push is the same all over the box. A body's speed
        // then depends on power and time and not on where in the box it stands.
        push->ForceByLength = AnimationCurve::Linear(0, 1, 1, 1);
        push->ForceByWidth = AnimationCurve::Linear(0, 1, 1, 1);
        push->ForceMultiplier = 100;
        auto* wind = go->AddComponent<WindArea>();
        // The area reaches the body through this component; with MoveArea left empty it would have
        // nothing to pass its power to. The object is switched on after this line so that the
        // wiring is in place first.
        wind->MoveArea = push;
        go->SetActive(true);
        return wind;
    }
    WindAreaInteractableController* Switched(WindArea* area) {
        GameObject* go = GameObject::Create("Switch");
        // Kept inactive until the list is filled, so the controller starts up with its area
        // already on it.
        go->SetActive(false);
        auto* c = go->AddComponent<WindAreaInteractableController>();
        c->_windAreas.emplace_back(area);
        go->SetActive(true);
        return c;
    }
};

TEST_F(Wind, ACyclePlaysItsCurveAndOneWithoutLengthHoldsItsFirstValue) {
    const AnimationCurve tri = Triangle();
    // Position on the curve is elapsed divided by duration: 1 s of 4 is 0.25, and the triangle
    // reads 0.5 there; 3 s of 4 is 0.75, on the way down, and reads 0.5 again.
    struct Case {
        float elapsed, duration, power;
    } cases[] = {{0, 4, 0}, {1, 4, 0.5f}, {2, 4, 1}, {3, 4, 0.5f},
                 {5, 0, 0}, {5, -2, 0}};  // no length: the first value, never a division by it
    for (const Case& c : cases) EXPECT_NEAR(CyclePower(tri, c.elapsed, c.duration), c.power, 1e-4f);
    // The triangle starts at 0, so it cannot tell "first value" from "zero". This curve starts at
    // 0.7 and can.
    EXPECT_FLOAT_EQ(CyclePower(AnimationCurve::Linear(0, 0.7f, 1, 0), 3, 0), 0.7f);
}

TEST_F(Wind, SwitchingOnRampsOverOneSecondAndThePushFollowsWithinTheInterval) {
    WindArea* area = Area();
    WindAreaInteractableController* c = Switched(area);
    world.Frames(2);
    EXPECT_EQ(c->State(), InteractableState::Deactivated);
    EXPECT_FLOAT_EQ(area->Power(), 0);
    bool done = false;
    c->Activate([&] { done = true; });
    EXPECT_EQ(c->State(), InteractableState::Activating);
    world.Frames(25);  // half a second
    EXPECT_NEAR(area->Power(), 0.5f, 0.05f);
    // The ramp gains 1 per second, so a push that lags by the interval differs from the area by
    // about that many seconds' worth of power. The 0.15 allowed below therefore bounds the lag at
    // 0.15 s.
    world.Frames(6);
    auto* push = area->GetComponent<RigidbodyForceArea>();
    EXPECT_NEAR(push->Power, area->Power(), 0.15f) << "the push trails by at most the interval";
    // This makes 25 + 6 + 25 = 56 frames, or 1.12 s, just past the one-second ramp.
    world.Frames(25);
    EXPECT_TRUE(done);
    EXPECT_EQ(c->State(), InteractableState::Activated);
    EXPECT_FLOAT_EQ(area->Power(), 1);
    world.Frames(6);
    EXPECT_FLOAT_EQ(push->Power, 1);
    bool again = false;
    // No frame runs between this call and the check, so the callback has to come from inside
    // Activate itself.
    c->Activate([&] { again = true; });
    EXPECT_TRUE(again) << "already on: called back at once";
}

TEST_F(Wind, SwitchingOffHalfWayReversesFromWhereItStands) {
    WindArea* area = Area();
    WindAreaInteractableController* c = Switched(area);
    world.Frames(1);
    c->Activate();
    world.Frames(25);
    const float half = area->Power();
    ASSERT_NEAR(half, 0.5f, 0.05f);
    bool off = false, onReported = false;
    c->Deactivate([&] { off = true; });
    // Going back from 0.5 at 1 per second takes 25 frames. After 12 the power is near 0.26 and the
    // callback must still be waiting; after 28 in all it must have come. A ramp restarted from
    // full power would still be running then.
    world.Frames(12);
    EXPECT_LT(area->Power(), half);
    EXPECT_FALSE(off);
    world.Frames(16);
    EXPECT_TRUE(off) << "half the way back takes half the time";
    EXPECT_FALSE(onReported);
    EXPECT_FLOAT_EQ(area->Power(), 0);
    EXPECT_EQ(c->State(), InteractableState::Deactivated);
}

TEST_F(Wind, APausedGameHoldsTheRampAndAHitchCatchesUpWithoutABurst) {
    WindArea* area = Area();
    WindAreaInteractableController* c = Switched(area);
    world.Frames(1);
    c->Activate();
    world.Frames(10);
    Time::SetTimeScale(0);
    world.Frames(1);  // the step under way when the pause came
    const float before = area->Power();
    world.Frames(50);
    EXPECT_FLOAT_EQ(area->Power(), before) << "ramps run on scaled time";
    Time::SetTimeScale(1);
    // 60 frames are 1.2 s, enough to finish the ramp from wherever the pause held it.
    world.Frames(60);
    ASSERT_FLOAT_EQ(area->Power(), 1);
    auto* push = area->GetComponent<RigidbodyForceArea>();
    // The body is added once the wind is at full power, so its speed changes from here on come
    // from a steady push and not from the ramp.
    Rigidbody2D* body = test::RowBody({0, 0}, 1);
    world.Frames(1);
    const float v0 = body->velocity().x;
    world.Frame(0.3f);  // a hitch of fifteen steps' time
    // Speed gained in one step at full power: the multiplier 100 scaled by the 0.02 s step, acting
    // for 0.02 s, gives 0.04 divided by the mass. The hitch covers 0.3 / 0.02 = 15 steps, so the
    // limit of 20 leaves a little room but would catch a push that piled up.
    const float perStep = 100 * 0.02f * 0.02f / body->mass();
    EXPECT_LE(body->velocity().x - v0, perStep * 20) << "no more than the steps it ran";
    EXPECT_FLOAT_EQ(push->Power, 1);
}

TEST_F(Wind, SettingStraightOnOrOffDropsThePendingSwitch) {
    WindArea* area = Area();
    WindAreaInteractableController* c = Switched(area);
    world.Frames(1);
    bool late = false;
    c->Activate([&] { late = true; });
    // Ten frames bring the ramp to about 0.2, so the direct set lands in the middle of a switch.
    // The 80 frames after it last 1.6 s, longer than a whole ramp, so a callback that was still
    // pending would have shown itself.
    world.Frames(10);
    c->SetDeactive();
    world.Frames(80);
    EXPECT_FALSE(late) << "a switch overtaken by a direct set never reports";
    EXPECT_EQ(c->State(), InteractableState::Deactivated);
    EXPECT_FLOAT_EQ(area->Power(), 0);
    c->SetActive();
    // Two frames of ramping would give about 0.04, so a reading of 1 shows that the direct set
    // skips the ramp.
    world.Frames(2);
    EXPECT_FLOAT_EQ(area->Power(), 1);
}

TEST_F(Wind, GustCyclesRepeatAndACycleWithoutLengthDoesNotHang) {
    WindArea* area = Area();
    GameObject* go = GameObject::Create("Gust");
    auto* self = go->AddComponent<WindAreaSelfController>();
    self->_windAreas.emplace_back(area);
    self->PowerCurve = Triangle();
    self->Duration = 4;
    // Starting below any power the curve gives lets the first frame register even at 0. The strict
    // comparison in the loop keeps the earliest frame of each peak, so the two indices can be
    // compared: 200 frames apart are 4 s.
    float peak1 = -1, peak2 = -1;
    int at1 = 0, at2 = 0;
    for (int i = 0; i < 400; ++i) {  // eight seconds: two gusts
        world.Frame();
        const float p = area->Power();
        if (i < 200 && p > peak1) peak1 = p, at1 = i;
        if (i >= 200 && p > peak2) peak2 = p, at2 = i;
    }
    EXPECT_NEAR(peak1, 1, 0.02f);
    EXPECT_NEAR(peak2, 1, 0.02f);
    EXPECT_EQ(at2 - at1, 200) << "one gust every four seconds";

    // The gust controller is still running when its length drops to 0, and the next frame has to
    // come back all the same. It is disabled before the switch is set on, because both have this
    // area on their lists and would write its power in turn.
    self->Duration = 0;
    WindAreaInteractableController* c = Switched(area);
    world.Frames(1);
    c->ActiveDuration = 0;
    c->ActivePowerCurve = AnimationCurve::Linear(0, 0.4f, 1, 1);
    self->SetEnabled(false);
    c->SetActive();
    world.Frames(5);
    EXPECT_FLOAT_EQ(area->Power(), 0.4f) << "a cycle of no length holds its first value";
}

TEST_F(Wind, TheWindPushesABodyByItsPowerAndACalmOneLetsItSleep) {
    WindArea* area = Area();
    Rigidbody2D* body = test::RowBody({0, 0}, 1);
    // No controller drives this area, so a power set by hand stands until the next set.
    area->SetPower(0.5f);
    world.Frames(50);
    const float half = body->velocity().x;
    EXPECT_GT(half, 0.5f);
    // Clearing the speed makes the second run start like the first. With the same 50 frames and
    // twice the power, the speed should double; the tolerance of a tenth of the first speed leaves
    // room for the push catching up late.
    body->SetVelocity({0, 0});
    area->SetPower(1);
    world.Frames(50);
    EXPECT_NEAR(body->velocity().x, 2 * half, 0.1f * half);
    EXPECT_NEAR(body->velocity().y, 0, 1e-4f);

    area->SetPower(0);
    world.Frames(6);  // the calm reaches the push
    // Speed and place are reset after the push has gone calm, since a last push would spoil the
    // zero speed expected below. The body goes back to the middle because the earlier runs may
    // have carried it away from there.
    body->SetVelocity({0, 0});
    body->transform()->SetPosition({0, 0, 0});
    world.Frames(100);
    EXPECT_EQ(body->velocity(), Vec2(0, 0)) << "a calm wind adds nothing";
    EXPECT_FALSE(body->IsAwake()) << "nor pushes of nothing that would keep a resting body awake";
}

TEST_F(Wind, StreaksFollowThePowerAndTheAreaEvenMirrored) {
    // Emission grows with the area's size, taken without sign: 10 × |2 × 3| = 60 and 10 × |1 × -2|
    // = 20. A plain product would turn negative for a mirrored wind.
    struct Case {
        Vec3 scale;
        float emission;
    } cases[] = {{{2, 3, 1}, 60}, {{-1, 1, 1}, 10}, {{1, -2, 1}, 20}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(WindParticlesController::EmissionFor(10, c.scale), c.emission);

    auto* data = AssetDatabase::Create<WindParticleData>("Streaks");
    data->MinSize = 0.1f, data->MaxSize = 0.3f;
    data->MinSpeed = 1, data->MaxSpeed = 5;
    data->MinScaleLength = 1, data->MaxScaleLength = 3;
    GameObject* go = GameObject::Create("Streaks");
    go->SetActive(false);
    // The mirrored scale and the base rate of 10 are in place before the object is switched on,
    // and switching on alone must give 10 × 6 = 60.
    go->transform()->SetLocalScale({-2, 3, 1});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emission.rateOverTimeMultiplier = 10;
    auto* streaks = go->AddComponent<WindParticlesController>();
    streaks->Settings = data;
    go->SetActive(true);
    EXPECT_FLOAT_EQ(ps->emission.rateOverTimeMultiplier, 60) << "a mirrored wind still shows its streaks";
    // Half power lies midway in each range: size 0.1 + 0.5 × 0.2 = 0.2, speed 1 + 0.5 × 4 = 3,
    // length 1 + 0.5 × 2 = 2.
    streaks->SetPower(0.5f);
    EXPECT_FLOAT_EQ(ps->main.startSize.constantMax, 0.2f);
    EXPECT_FLOAT_EQ(ps->velocityOverLifetime.speedModifier.constantMax, 3);
    EXPECT_FLOAT_EQ(ps->renderer.lengthScale, 2);
    streaks->SetPower(7);  // readings clamp to the range
    EXPECT_FLOAT_EQ(ps->main.startSize.constantMax, 0.3f);
}

TEST_F(Wind, AZoneCallTurnsTheWindOffOnceForOneBody) {
    WindArea* area = Area();
    WindAreaInteractableController* c = Switched(area);
    world.Frames(1);
    c->SetActive();
    // At x = 20 the zone is far outside the wind's box, which ends at x = 3, so the wind cannot
    // move the body that is about to enter the zone.
    GameObject* zone = test::BoxTrigger("Zone", {20, 0}, {2, 2});
    zone->AddComponent<RigidbodyTriggerArea>();
    auto* calls = zone->AddComponent<TriggerAreaCalls>();
    ObjectCall call;
    call.target = c->gameObject();
    // The call names Interactable and not the concrete controller type, and must still find the
    // controller on the target.
    call.component = "Interactable";
    call.action = "Deactivate";
    calls->OnBodyEnter.calls.push_back(call);
    zone->SetActive(true);
    world.Frames(2);
    ASSERT_EQ(c->State(), InteractableState::Activated);
    Rigidbody2D* body = test::RowBody({20, 0}, 3);  // three colliders, one body
    // Three frames are 0.06 s of a one-second ramp, so the state is still Deactivating. After the
    // 60 frames further down the ramp has ended.
    world.Frames(3);
    EXPECT_TRUE(calls->Spent());
    EXPECT_EQ(c->State(), InteractableState::Deactivating) << "switched once, not once per collider";
    // Switching the body off and on inside the zone gives it a second chance to enter, which the
    // spent zone has to ignore.
    body->gameObject()->SetActive(false);
    body->gameObject()->SetActive(true);
    world.Frames(60);
    EXPECT_EQ(c->State(), InteractableState::Deactivated) << "a spent zone calls no more";
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// Each wind template loads without a word in the log, drives its own power and pushes a body
// inside it once the power is up.
TEST(WindTemplates, EachLoadsAndBlows) {
    test::TestWorld world;
    for (const char* name : {"GustWind", "SwitchedWind", "Draught"}) {
        // Captured anew for each template, so a warning is charged to the one that caused it.
        LogCapture log;
        std::vector<LoadError> errors;
        const Template* t = AssetDatabase::LoadTemplate(std::string("templates/fields/") + name, &errors);
        ASSERT_NE(t, nullptr) << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        GameObject* go = Instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(go, nullptr) << name;
        go->transform()->SetLocalScale({6, 4, 1});
        Rigidbody2D* body = test::RowBody({0, 0}, 1);
        // The highest power over the six seconds is kept, because a gust may have died down again
        // by the last frame.
        float most = 0;
        for (int i = 0; i < 300; ++i) {
            world.Frame();
            most = std::max(most, go->GetComponent<WindArea>()->Power());
        }
        EXPECT_GT(most, 0.5f) << name;
        EXPECT_GT(body->velocity().x, 0.1f) << name << " blows along its local x";
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u) << name;
        // Every template is placed at the origin. The wind and the body must be gone before the
        // next round, or the old wind would push the new body; the extra frame lets the
        // destruction take effect.
        Destroy(go);
        Destroy(body->gameObject());
        world.Frames(1);
    }
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// Reuses the fixture's helpers while giving the gate tests a suite name of their own.
class WindGate : public Wind {};

TEST_F(WindGate, ACycleIsOpenForTheTimeLeftBelowTheThreshold) {
    const AnimationCurve tri = Triangle();  // 0 → 1 → 0 over the cycle
    // On this triangle the power passes 0.5 at 1 s going up and at 3 s going down. From 3.5 s
    // there is half a second left to the wrap and one more second to the next rise, 1.5 s in all.
    struct Case {
        float elapsed, duration, threshold, openFor;
    } cases[] = {
        {0, 4, 0.5f, 1},    // power crosses 0.5 one second in
        {1.5f, 4, 0.5f, 0},  // above it now: shut
        {3.5f, 4, 0.5f, 1.5f},  // falling below, then through the wrap to the next rise
        {0, 0, 0.5f, RouteGate::kOpenForGood},  // no length: it stays at its first value
        {0, 4, 2, RouteGate::kOpenForGood},     // never reaches the threshold
    };
    for (const Case& c : cases) {
        const float open = CycleBelowFor(tri, c.elapsed, c.duration, c.threshold);
        // Infinity needs an exact comparison, because the difference of two infinities is not a
        // number and says nothing about nearness.
        if (std::isinf(c.openFor)) EXPECT_EQ(open, c.openFor) << c.elapsed << " " << c.duration << " " << c.threshold;
        else EXPECT_NEAR(open, c.openFor, 0.05f) << c.elapsed << " " << c.duration << " " << c.threshold;
    }
}

TEST_F(WindGate, AnAreaAnswersThroughWhatDrivesItAndASwitchedWindIsShutWhileSwitching) {
    WindArea* area = Area();
    GameObject* gust = GameObject::Create("Gust");
    gust->SetActive(false);
    auto* self = gust->AddComponent<WindAreaSelfController>();
    self->PowerCurve = Triangle();
    self->Duration = 4;
    self->_windAreas.emplace_back(area);
    gust->SetActive(true);
    world.Frames(1);
    // The area is asked, not the controller, so the answer must come from the curve that drives
    // it. The rise gains 1 in 2 s and so reaches 0.2 after 0.4 s.
    EXPECT_NEAR(area->GateOpenFor(), 0.4f, 0.05f) << "below 0.2 for the first 0.4 s of the rise";
    world.Frames(100);
    EXPECT_EQ(area->GateOpenFor(), 0) << "two seconds in, the gust is at its height";

    WindArea* gale = Area({20, 0});
    WindAreaInteractableController* c = Switched(gale);
    world.Frames(1);
    EXPECT_EQ(c->GateOpenFor(), RouteGate::kOpenForGood) << "off and calm for good";
    c->Activate();
    // One frame in, the power is only about 0.02, well under the 0.2 that shuts a gust. The gate
    // is shut all the same, so a switched wind answers by its state and not by its power.
    world.Frames(1);
    EXPECT_EQ(gale->GateOpenFor(), 0) << "shut as soon as it starts to blow";
    world.Frames(60);
    c->Deactivate();
    world.Frames(10);
    EXPECT_EQ(gale->GateOpenFor(), 0) << "still dying down";
    world.Frames(60);
    EXPECT_EQ(gale->GateOpenFor(), RouteGate::kOpenForGood);

    WindArea* still = Area({40, 0});  // driven by nobody: its power stands
    EXPECT_EQ(still->GateOpenFor(), RouteGate::kOpenForGood);
    // No frame runs before the check, so the gate has to read the power as it stands at that
    // moment.
    still->SetPower(0.5f);
    EXPECT_EQ(still->GateOpenFor(), 0);
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// A wind put together with a slip in it says so once, naming its object and the field, and
// does no harm: no push, no hang, no power that is not a number.
TEST(WindContent, SlipsAreNamedAndHarmless) {
    test::TestWorld world;
    // Each case pairs the field that the log must name with a function that builds the faulty
    // object. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers.
    struct Case {
        const char* field;
        void (*make)(GameObject*);
    } cases[] = {
        {"MoveArea", [](GameObject* go) { go->AddComponent<WindArea>(); }},
        {"_windAreas", [](GameObject* go) { go->AddComponent<WindAreaSelfController>(); }},
        {"Duration",
         [](GameObject* go) {
             auto* area = go->AddComponent<WindArea>();
             auto* self = go->AddComponent<WindAreaSelfController>();
             // The list is filled properly here so that the length is the slip under test and not
             // an empty list.
             self->_windAreas.emplace_back(area);
             self->Duration = 0;
         }},
        {"ActiveDuration",
         [](GameObject* go) {
             auto* c = go->AddComponent<WindAreaInteractableController>();
             c->ActiveDuration = -1;
         }},
    };
    for (const Case& c : cases) {
        LogCapture log;
        GameObject* go = GameObject::Create("Slipped");
        // Held inactive while the case sets its fields, so the components see the slip when they
        // start up.
        go->SetActive(false);
        c.make(go);
        go->SetActive(true);
        world.Frames(20);
        // The object's name and the field must appear in the same line; two separate lines with
        // one each do not count.
        bool named = false;
        for (const auto& line : log.Lines())
            named = named || (line.text.find("Slipped") != std::string::npos && line.text.find(c.field) != std::string::npos);
        EXPECT_TRUE(named) << c.field;
        // Some cases have no area on this object, so the power is checked just where there is one.
        if (auto* area = go->GetComponent<WindArea>()) {
            EXPECT_TRUE(std::isfinite(area->Power())) << c.field;
        }
        Destroy(go);
        world.Frames(1);
    }
}

}  // namespace
}  // namespace tf
