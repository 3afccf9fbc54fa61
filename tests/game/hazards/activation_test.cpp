#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "game/fields/collider_counter.h"
#include "tests/game/fields/field_world.h"
#include "tests/game/hazards/hazard_world.h"

namespace tf::test {

// The JSON scenes below name these types as strings, so they have to be registered before a scene
// can create them.
TF_REGISTER_COMPONENT(CountingActivatable);
TF_REGISTER_COMPONENT(RecordingPrepare);
TF_REGISTER_COMPONENT(ManualInteractable);

namespace {

// A multi counter takes every call and a plain one just the first. Tests that look for firings too
// many need the multi kind, because a one-shot would hide them.
CountingActivatable* Counter(bool multi = false) {
    GameObject* go = GameObject::Create("Hazard");
    auto* a = go->AddComponent<CountingActivatable>();
    a->SetMulti(multi);
    return a;
}

TEST(Activatable, FiresOnceUnlessMulti) {
    TestWorld world;
    struct Case {
        bool multi;
        int expected;
    };
    // Three calls in a row, with no frame between them, leave a one-shot at 1 and bring a multi to
    // 3. Both count as activated and as open gates from then on.
    for (const Case c : {Case{false, 1}, Case{true, 3}}) {
        CountingActivatable* a = Counter(c.multi);
        EXPECT_FALSE(a->IsActivate());
        EXPECT_FLOAT_EQ(a->GateOpenFor(), 0) << "as a gate: shut until it has fired";
        for (int i = 0; i < 3; ++i) a->Activate();
        EXPECT_EQ(a->fired, c.expected) << (c.multi ? "multi" : "one-shot");
        EXPECT_TRUE(a->IsActivate());
        EXPECT_TRUE(std::isinf(a->GateOpenFor()));
    }
}

// A trigger sets off its list in order, skips empty and destroyed entries, and switches itself
// off after one firing unless Multiple.
TEST(ActivatableTrigger, SetsOffItsListAndDropsTheDead) {
    HazardWorld world;
    // The timer waits 100 s, far longer than the test runs, so the only firing is the one made by
    // hand below. The null in the middle of the list is the empty slot.
    auto roots = world.Build(R"({"objects": [
        {"id": "a", "name": "A", "components": [{"type": "CountingActivatable"}]},
        {"id": "b", "name": "B", "components": [{"type": "CountingActivatable"}]},
        {"name": "T", "components": [{"type": "ActivatableTriggerTimer", "MinDuration": 100, "MaxDuration": 100,
                                       "_activatables": ["#a", null, "#b"]}]}
    ]})");
    ASSERT_EQ(roots.size(), 3u);
    // Fetched by its base type, so what is checked here is the part that the timer shares with
    // other triggers.
    auto* trigger = Named(roots, "T")->GetComponent<ActivatableTrigger>();
    auto* a = Named(roots, "A")->GetComponent<CountingActivatable>();
    EXPECT_EQ(trigger->ActivatableCount(), 2u) << "the empty slot is dropped when created";
    EXPECT_FLOAT_EQ(trigger->GateOpenFor(), 0);

    Destroy(Named(roots, "B"));
    // The destroyed object leaves the list in the course of this frame, so the count is read after
    // it.
    world.Frame();
    EXPECT_EQ(trigger->ActivatableCount(), 1u) << "a destroyed activatable leaves through Death";
    trigger->Activate();
    EXPECT_EQ(a->fired, 1);
    EXPECT_FALSE(trigger->Enabled()) << "not Multiple: off after its first firing";
    EXPECT_TRUE(std::isinf(trigger->GateOpenFor())) << "a spent trigger is an open gate";
}

// One craft of three colliders is one visitor: a Multiple area with a multi hazard fires once per
// visit, not once per collider.
TEST(ActivatableTriggerArea, CountsBodiesNotColliders) {
    HazardWorld world;
    CountingActivatable* hazard = Counter(true);
    GameObject* area = BoxTrigger("Area", {0, 0}, {4, 4});
    auto* trigger = area->AddComponent<ActivatableTriggerArea>();
    // Both the area and the hazard may fire repeatedly, so neither would swallow an extra firing.
    // With a one-shot on either side, a count per collider would still read 1 and the test would
    // prove nothing.
    trigger->Multiple = true;
    trigger->AddActivatable(hazard);
    area->SetActive(true);

    // Starts well outside the box, which ends at x = -2, so that moving it in is a real entry.
    // Each move is followed by a few frames so that the physics can notice it.
    Rigidbody2D* craft = RowBody({-10, 0}, 3);
    world.Frame();
    craft->transform()->SetPosition({-0.5f, 0, 0});
    world.Frames(3);
    EXPECT_EQ(trigger->BodiesInside(), 1u);
    EXPECT_EQ(hazard->fired, 1) << "three colliders in, one firing";

    // The body must be seen to leave before it returns; otherwise the second move would be no new
    // visit.
    craft->transform()->SetPosition({-10, 0, 0});
    world.Frames(3);
    EXPECT_EQ(trigger->BodiesInside(), 0u);
    craft->transform()->SetPosition({-0.5f, 0, 0});
    world.Frames(3);
    EXPECT_EQ(hazard->fired, 2) << "a second visit fires again";
}

// Timers: a Multiple timer fires again and again within its range; a single one once; zero
// waits fire once a frame (no hang); a disabled timer fires no more.
TEST(ActivatableTriggerTimer, FiresWithinItsRange) {
    // The bounds follow from the waits: 500 frames are 10 s, so waits of 1 to 2 s give between 5
    // and 10 firings. Zero waits fire once per frame, about 20 times in 20 frames, with one either
    // way for the start and the end. The reversed range must land within the same bounds as the
    // ordered one.
    struct Case {
        const char* what;
        float min, max;
        bool multiple;
        int frames;
        int least, most;
    };
    const Case cases[] = {
        {"multiple, 1 to 2 s, over 10 s", 1, 2, true, 500, 5, 10},
        {"single, 1 s, over 10 s", 1, 1, false, 500, 1, 1},
        {"multiple, zero waits, 20 frames", 0, 0, true, 20, 19, 21},
        {"reversed range 2..1 still waits 1 to 2 s", 2, 1, true, 500, 5, 10},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that no earlier timer goes on firing in the background.
        HazardWorld world;
        CountingActivatable* hazard = Counter(true);
        GameObject* go = GameObject::Create("Timer");
        // Inactive until the range and the list are set, since the timer's routine starts from
        // those values.
        go->SetActive(false);
        auto* timer = go->AddComponent<ActivatableTriggerTimer>();
        timer->MinDuration = c.min;
        timer->MaxDuration = c.max;
        timer->Multiple = c.multiple;
        timer->AddActivatable(hazard);
        go->SetActive(true);
        world.Frames(c.frames);
        EXPECT_GE(hazard->fired, c.least) << c.what;
        EXPECT_LE(hazard->fired, c.most) << c.what;

        // The 200 frames that follow last 4 s, twice the longest wait among the cases, so a wait
        // that survived the switch-off would have ended and fired.
        const int before = hazard->fired;
        go->SetActive(false);
        world.Frames(200);
        EXPECT_EQ(hazard->fired, before) << c.what << ": disabled, the timer's routine is stopped";
        EXPECT_FALSE(timer->Running()) << c.what;
    }
}

// The warm-up area: one body of two colliders starts one warm-up; leaving early cools from where
// it stood and coming back warms from there; full warmth fires and a Single area goes away.
TEST(ActivatablePrepareTriggerArea, WarmsCoolsAndFires) {
    HazardWorld world;
    // Warming takes 1 s and cooling 2 s, so progress rises by 1 per second and falls by 0.5 per
    // second. The figures below build on this.
    auto roots = world.Build(R"({"objects": [
        {"id": "bomb", "name": "Bomb", "components": [{"type": "RecordingPrepare"}]},
        {"name": "Area", "components": [
            {"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true},
            {"type": "ActivatablePrepareTriggerArea", "_activatables": ["#bomb"],
             "FrontPrepareDuration": 1, "BackPrepareDuration": 2}]}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    auto* bomb = Named(roots, "Bomb")->GetComponent<RecordingPrepare>();
    GameObject* areaObject = Named(roots, "Area");
    auto* area = areaObject->GetComponent<ActivatablePrepareTriggerArea>();
    Rigidbody2D* craft = RowBody({-10, 0}, 2);
    world.Frame();

    craft->transform()->SetPosition({-0.2f, 0, 0});
    // About 0.58 and not 0.6 is expected, because the entry is noticed a frame or so after the
    // move.
    world.Frames(30);  // 0.6 s in
    EXPECT_EQ(bomb->begun, 1) << "two colliders, one warm-up";
    EXPECT_NEAR(area->Progress(), 0.58f, 0.05f);
    craft->transform()->SetPosition({-10, 0, 0});
    // From 0.58, half a second of cooling takes off 0.25 and leaves 0.33. That is above zero, so
    // the warm-up has not ended yet.
    world.Frames(25);  // half a second back at 0.5 per second
    EXPECT_NEAR(area->Progress(), 0.33f, 0.05f) << "cools from where it stood";
    EXPECT_EQ(bomb->ended, 0);
    craft->transform()->SetPosition({-0.2f, 0, 0});
    // 20 frames add a little under 0.4 to the 0.33, giving about 0.71. Coming back counts as a new
    // beginning, although progress goes on from where it stood.
    world.Frames(20);
    EXPECT_EQ(bomb->begun, 2);
    EXPECT_NEAR(area->Progress(), 0.71f, 0.06f) << "warms again from there";
    EXPECT_EQ(bomb->fired, 0);
    // Another 0.4 s passes 1; progress stops there and the bomb fires once.
    world.Frames(20);
    EXPECT_EQ(bomb->fired, 1);
    EXPECT_FLOAT_EQ(bomb->progress, 1);
    EXPECT_FALSE(areaObject->activeSelf()) << "a Single area goes once it has fired";
}

TEST(ActivatablePrepareTriggerArea, LeftAloneItCoolsToTheEnd) {
    HazardWorld world;
    auto roots = world.Build(R"({"objects": [
        {"id": "bomb", "name": "Bomb", "components": [{"type": "RecordingPrepare"}]},
        {"name": "Area", "components": [
            {"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true},
            {"type": "ActivatablePrepareTriggerArea", "_activatables": ["#bomb", null],
             "FrontPrepareDuration": 1, "BackPrepareDuration": 0.5}]}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    auto* bomb = Named(roots, "Bomb")->GetComponent<RecordingPrepare>();
    Rigidbody2D* craft = RowBody({-10, 0}, 1);
    world.Frame();
    craft->transform()->SetPosition({0, 0, 0});
    world.Frames(10);
    // Ten frames of warming reach about 0.2, which cools away in roughly 0.1 s. The 40 frames
    // after this leave ample time for progress to reach zero and for the end to be reported.
    Destroy(craft->gameObject());  // gone inside: it has left
    world.Frames(40);
    EXPECT_EQ(bomb->ended, 1);
    EXPECT_FLOAT_EQ(bomb->progress, 0);
    EXPECT_EQ(bomb->fired, 0);
}

// A warm-up under way belongs to its area: switched off, the area neither finishes it nor sets
// anything off later.
TEST(ActivatablePrepareTriggerArea, SwitchedOffMidWarmUpSetsNothingOff) {
    HazardWorld world;
    auto roots = world.Build(R"({"objects": [
        {"id": "bomb", "name": "Bomb", "components": [{"type": "RecordingPrepare"}]},
        {"name": "Area", "components": [
            {"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true},
            {"type": "ActivatablePrepareTriggerArea", "_activatables": ["#bomb"], "FrontPrepareDuration": 1}]}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    auto* bomb = Named(roots, "Bomb")->GetComponent<RecordingPrepare>();
    auto* area = Named(roots, "Area")->GetComponent<ActivatablePrepareTriggerArea>();
    Rigidbody2D* craft = RowBody({0, 0}, 1);
    // About 0.4 of the one-second warm-up, so the area is switched off well before it could fire.
    // The 100 frames that follow are twice the whole warm-up, and progress must still be below one
    // half after them.
    world.Frames(20);
    ASSERT_EQ(bomb->begun, 1);
    area->SetEnabled(false);
    world.Frames(100);
    EXPECT_EQ(bomb->fired, 0);
    EXPECT_LT(area->Progress(), 0.5f);
    (void)craft;
}

// Alternatives: with one alternative a slot always chooses it, its sign off until the controller
// fires; an empty slot chooses nothing, with a warning; the choice follows the seed.
TEST(RandomActivatableController, ChoosesPerSlot) {
    // The three slots cover one alternative, none, and two. Only the last leaves anything to
    // chance, so it alone is compared across seeds.
    const std::string scene = R"({"objects": [
        {"id": "only", "name": "Only", "components": [{"type": "CountingActivatable"}]},
        {"id": "onlySign", "name": "OnlySign"},
        {"id": "a", "name": "A", "components": [{"type": "CountingActivatable"}]},
        {"id": "aSign", "name": "ASign"},
        {"id": "b", "name": "B", "components": [{"type": "CountingActivatable"}]},
        {"id": "bSign", "name": "BSign"},
        {"name": "Controller", "components": [{"type": "RandomActivatableController", "Groups": [
            {"WorkGroups": [{"ActivatableItem": "#only", "WarningSign": "#onlySign"}]},
            {"WorkGroups": []},
            {"WorkGroups": [{"ActivatableItem": "#a", "WarningSign": "#aSign"},
                            {"ActivatableItem": "#b", "WarningSign": "#bSign"}]}]}]}
    ]})";
    std::vector<int> choices;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        // Declared outside the inner block, which tears down the first world and its log before
        // the second world is made with the same seed.
        int chosen = -1;
        {
            HazardWorld world(ContentDir(), seed);
            LogCapture log;
            auto roots = world.Build(scene);
            ASSERT_EQ(roots.size(), 7u);
            world.Frame();
            auto* controller = Named(roots, "Controller")->GetComponent<RandomActivatableController>();
            // One entry per slot, in the order of the groups: the index of the alternative taken,
            // or -1 for none.
            ASSERT_EQ(controller->Chosen().size(), 3u);
            EXPECT_EQ(controller->Chosen()[0], 0);
            EXPECT_EQ(controller->Chosen()[1], -1) << "an empty slot chooses nothing";
            // Exactly one warning: the empty slot must give it, and the other two slots must stay
            // quiet.
            EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
            chosen = controller->Chosen()[2];
            ASSERT_TRUE(chosen == 0 || chosen == 1);
            // The alternative that was not chosen is switched off as a whole object at once,
            // whereas the signs all wait for the controller to fire.
            EXPECT_EQ(Named(roots, "A")->activeSelf(), chosen == 0);
            EXPECT_EQ(Named(roots, "B")->activeSelf(), chosen == 1);
            for (const char* sign : {"OnlySign", "ASign", "BSign"})
                EXPECT_FALSE(Named(roots, sign)->activeSelf()) << sign << " before the controller fires";
            controller->Activate();
            EXPECT_TRUE(Named(roots, "OnlySign")->activeSelf());
            EXPECT_EQ(Named(roots, "ASign")->activeSelf(), chosen == 0);
            EXPECT_EQ(Named(roots, "BSign")->activeSelf(), chosen == 1);
        }
        choices.push_back(chosen);
        // Builds the same scene again from the same seed; a choice that drew on anything else
        // could differ here.
        HazardWorld again(ContentDir(), seed);
        auto same = again.Build(scene);
        again.Frame();
        EXPECT_EQ(Named(same, "Controller")->GetComponent<RandomActivatableController>()->Chosen()[2], chosen)
            << "seed " << seed << " chooses the same again";
    }
    // Without this, a controller that always took the same alternative would pass the repeat check
    // above.
    EXPECT_NE(std::count(choices.begin(), choices.end(), 0), 0) << "eight seeds choose both alternatives";
    EXPECT_NE(std::count(choices.begin(), choices.end(), 1), 0) << "eight seeds choose both alternatives";
}

// The controller's choice is final: a group it switched off never lights its sign, whichever of
// them starts first, even with WarningEnableOnStart.
TEST(ActivatableWarningGroupController, SwitchedOffGroupsShowNoWarning) {
    // The order of objects in the scene decides which is created first, so both orders are tried.
    // With the controller first, its "#g1" and "#g2" point to objects further down the list and
    // must be resolved all the same.
    for (bool controllerFirst : {true, false}) {
        const std::string controller = R"({"name": "Controller", "components": [
            {"type": "ActivatableWarningGroupController", "WarningGroups": [{"Groups": ["#g1", "#g2"]}]}]})";
        const std::string groups = R"(
            {"id": "s1", "name": "S1"}, {"id": "s2", "name": "S2"},
            {"id": "g1", "name": "G1", "components": [{"type": "ActivatableWarningGroup",
                "WarningEnableOnStart": true, "WarningSign": "#s1"}]},
            {"id": "g2", "name": "G2", "components": [{"type": "ActivatableWarningGroup",
                "WarningEnableOnStart": true, "WarningSign": "#s2"}]})";
        const std::string scene = "{\"objects\": [" + (controllerFirst ? controller + "," + groups : groups + "," + controller) + "]}";
        HazardWorld world;
        auto roots = world.Build(scene);
        ASSERT_EQ(roots.size(), 5u);
        // Two frames let the groups and the controller start, so a sign lit by
        // WarningEnableOnStart would show by now.
        world.Frames(2);
        auto* c = Named(roots, "Controller")->GetComponent<ActivatableWarningGroupController>();
        ASSERT_EQ(c->Chosen().size(), 1u);
        ActivatableWarningGroup* chosen = c->Chosen()[0].Get();
        // Which group wins is left to chance, so the checks below are written in terms of the
        // winner and hold for either.
        const bool firstChosen = chosen == Named(roots, "G1")->GetComponent<ActivatableWarningGroup>();
        EXPECT_FALSE(Named(roots, "S1")->activeSelf()) << "until the controller fires";
        EXPECT_FALSE(Named(roots, "S2")->activeSelf()) << "until the controller fires";
        c->Activate();
        EXPECT_EQ(Named(roots, "S1")->activeSelf(), firstChosen) << (controllerFirst ? "controller first" : "groups first");
        EXPECT_EQ(Named(roots, "S2")->activeSelf(), !firstChosen) << (controllerFirst ? "controller first" : "groups first");
        // Lighting the unchosen group's sign directly is refused too.
        ActivatableWarningGroup* other = Named(roots, firstChosen ? "G2" : "G1")->GetComponent<ActivatableWarningGroup>();
        other->ShowWarning();
        EXPECT_FALSE(Named(roots, firstChosen ? "S2" : "S1")->activeSelf());
    }
}

// Designer-wired: a one-shot trigger's activatable makes the level's calls.
TEST(ActivatableCalls, MakesItsCallsWhenSetOff) {
    // The chain runs from the timer to the calls component and from there to the door, which is
    // found by object, component and action name. The timer waits 0.5 s: after 10 frames, or 0.2
    // s, the door must still be off, and after 30 frames, or 0.6 s, it must be on.
    HazardWorld world;
    auto roots = world.Build(R"({"objects": [
        {"id": "door", "name": "Door", "components": [{"type": "ManualInteractable", "instant": true}]},
        {"id": "calls", "name": "Calls", "components": [{"type": "ActivatableCalls",
            "Activated": [{"target": "#door", "component": "Interactable", "action": "Activate"}]}]},
        {"name": "T", "components": [{"type": "ActivatableTriggerTimer", "MinDuration": 0.5, "MaxDuration": 0.5,
                                       "_activatables": ["#calls"]}]}
    ]})");
    ASSERT_EQ(roots.size(), 3u);
    auto* door = Named(roots, "Door")->GetComponent<ManualInteractable>();
    world.Frames(10);
    EXPECT_EQ(door->State(), InteractableState::Deactivated);
    world.Frames(20);
    EXPECT_EQ(door->State(), InteractableState::Activated);
}

}  // namespace
}  // namespace tf::test
