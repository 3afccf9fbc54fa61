/*
 * Exercises a state machine that moves between off and on through timed transitions, and the
 * groups, combines, trigger areas, timers, lamps, lights, doors and event wiring built on it. Each
 * case makes a fresh HazardWorld, adds objects by hand or from a JSON scene whose "#id" strings
 * link components, and lets frames run before it looks at results. ManualInteractable keeps a
 * transition open until the test calls Finish, or ends it by itself when instant is set, which
 * puts the order of completions in the test's hands. Timed behaviour is counted in frames of 0.02
 * s, so 50 frames make one second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/render/components.h"
#include "game/hazards/interactable_door.h"
#include "game/hazards/lamps.h"
#include "tests/game/fields/field_world.h"
#include "tests/game/hazards/hazard_world.h"

namespace tf::test {
namespace {

using S = InteractableState;

// The object is off while the component is added, so the start state and the instant flag are in
// place before it first becomes active. Call this with a world alive, and run a frame before
// relying on the result, as the callers do.
ManualInteractable* Manual(S start = S::Deactivated, bool instant = false) {
    GameObject* go = GameObject::Create("Thing");
    go->SetActive(false);
    auto* m = go->AddComponent<ManualInteractable>();
    m->InitState(start);
    m->instant = instant;
    go->SetActive(true);
    return m;
}

// The state machine's rules, one case a row: calls made, then what is expected.
TEST(Interactable, StateMachine) {
    HazardWorld world;
    {
        // Already on: the callback runs at once and nothing changes.
        ManualInteractable* m = Manual(S::Activated);
        world.Frame();
        // The start itself may have been recorded, so the list is emptied and the check below sees
        // just what the next Activate does.
        m->seen.clear();
        int calls = 0;
        m->Activate([&] { ++calls; });
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(m->seen.empty()) << "no StateChanged";
    }
    {
        // Two Activate calls in one transition: only the second callback, once, at the end.
        ManualInteractable* m = Manual();
        world.Frame();
        // Two counters show which callback ran; one shared counter could not tell a kept first
        // callback from a kept second one.
        int first = 0, second = 0;
        m->Activate([&] { ++first; });
        m->Activate([&] { ++second; });
        // The second call joins the transition under way instead of starting it again, so the
        // activation work has run once.
        EXPECT_EQ(m->activations, 1);
        EXPECT_EQ(m->State(), S::Activating);
        m->Finish();
        m->Finish();  // a repeated completion changes nothing
        EXPECT_EQ(m->State(), S::Activated);
        // The replaced callback is dropped, not queued: whoever asks first and is overtaken gets
        // no answer.
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);
    }
    {
        // Reversed half-way: the first transition is stopped, the second ends with its own callback.
        ManualInteractable* m = Manual();
        world.Frame();
        int on = 0, off = 0;
        m->Activate([&] { ++on; });
        // Take a copy now, because the reversal below puts its own completion in pending and the
        // old one could not be called afterwards.
        Callback stale = m->pending;
        // Compare with the count before the call, so that stops from the start-up do not matter.
        const int stopsBefore = m->stops;
        m->Deactivate([&] { ++off; });
        EXPECT_EQ(m->stops, stopsBefore + 1);
        EXPECT_EQ(m->State(), S::Deactivating);
        stale();  // the activation's late completion
        EXPECT_EQ(m->State(), S::Deactivating) << "a stopped transition's completion is ignored";
        // By now pending belongs to the deactivation, so this ends the second transition and not
        // the stale one.
        m->Finish();
        EXPECT_EQ(m->State(), S::Deactivated);
        EXPECT_EQ(on, 0);
        EXPECT_EQ(off, 1);
    }
}

// Jumping to an end state stops the running transition first, so its late completion can neither
// flip the state back nor run the old callback.
TEST(Interactable, SetActiveAndSetDeactiveStopThePendingTransition) {
    HazardWorld world;
    // Each row starts one transition and then jumps, with the state the object has to keep
    // afterwards.
    struct Case {
        const char* what;
        bool activate;  // the transition under way
        bool jumpOn;    // then SetActive (else SetDeactive)
        S final;
    };
    // The third row jumps to the very state the transition was heading for. That is the subtle
    // one: the end state alone would look right even if the old completion still ran.
    const Case cases[] = {
        {"activating, then set off", true, false, S::Deactivated},
        {"deactivating, then set on", false, true, S::Activated},
        {"activating, then set on", true, true, S::Activated},
    };
    for (const Case& c : cases) {
        // Begin at the opposite end, so the call below opens a real transition. Activate on
        // something already on would call back at once and leave nothing pending.
        ManualInteractable* m = Manual(c.activate ? S::Deactivated : S::Activated);
        world.Frame();
        int called = 0;
        if (c.activate) {
            m->Activate([&] { ++called; });
        } else {
            m->Deactivate([&] { ++called; });
        }
        // Copied before the jump, to be fired after it like a timer that was already on its way.
        Callback late = m->pending;
        const int stops = m->stops;
        if (c.jumpOn) {
            m->SetActive();
        } else {
            m->SetDeactive();
        }
        // Exactly one stop: a missing one leaves the old transition running, a second one would
        // stop something twice.
        EXPECT_EQ(m->stops, stops + 1) << c.what;
        EXPECT_EQ(m->State(), c.final) << c.what;
        // The jump may record its own change, so clear the list here; whatever shows up later
        // comes from the late completion.
        m->seen.clear();
        late();
        EXPECT_EQ(m->State(), c.final) << c.what << ": the late completion is ignored";
        EXPECT_TRUE(m->seen.empty()) << c.what;
        // The caller's callback is lost with the transition, also where the jump ends in the state
        // that was asked for.
        EXPECT_EQ(called, 0) << c.what;
    }
}

// A start in the middle of a transition goes through the state machine and ends like any other.
TEST(Interactable, StartStateInTransitionCompletes) {
    HazardWorld world;
    for (S start : {S::Activating, S::Deactivating}) {
        ManualInteractable* m = Manual(start);
        world.Frame();
        // Nobody has called Activate or Deactivate, so only the start-up can have set this.
        // Without it Finish would have nothing to complete, hence the assert.
        ASSERT_TRUE(static_cast<bool>(m->pending)) << InteractableStateName(start);
        m->Finish();
        const S rest = start == S::Activating ? S::Activated : S::Deactivated;
        EXPECT_EQ(m->State(), rest) << InteractableStateName(start);
        // Ask for the opposite of the resting state, so that a full transition is needed. If the
        // start had left the machine half-way, this callback would be missing or early.
        int called = 0;
        if (rest == S::Activated) {
            m->Deactivate([&] { ++called; });
        } else {
            m->Activate([&] { ++called; });
        }
        m->Finish();
        EXPECT_EQ(called, 1) << InteractableStateName(start) << ": a later call completes";
    }
}

// A group's completion runs once per request: after its last member, or at once when all are
// already there or there is no member.
TEST(InteractableGroup, CompletesOncePerRequest) {
    HazardWorld world;
    ManualInteractable* a = Manual();
    ManualInteractable* b = Manual();
    world.Frame();
    GameObject* owner = GameObject::Create("Owner");
    // The null between the two members has to be skipped and not counted: a group waiting for
    // three answers would get two and stay unfinished.
    InteractableGroup group(owner, {a, nullptr, b});
    int done = 0;
    group.Activate([&] { ++done; });
    a->Finish();
    // One of two members is there, so the group still waits.
    EXPECT_EQ(done, 0);
    b->Finish();
    EXPECT_EQ(done, 1) << "after the last member";

    // Both members are on now, so each answers inside the Activate call itself. The group has to
    // cope with answers that arrive while it is still asking the others.
    done = 0;
    group.Activate([&] { ++done; });
    EXPECT_EQ(done, 1) << "all already on: once, not once per member";

    InteractableGroup empty(owner, {});
    int emptyDone = 0;
    // The completion cannot hang on the last member's answer here, because no answer will come.
    empty.Activate([&] { ++emptyDone; });
    EXPECT_EQ(emptyDone, 1) << "no member to wait for";
}

// A combine is an interactable with a state of its own, which lags behind its members: it is
// Activating while one of them is, and Activated after the last.
TEST(InteractableCombine, FollowsItsMembers) {
    HazardWorld world;
    // B finishes by itself, so A alone decides when the pair is done. The null entry must not hold
    // it up, and the second combine has no members at all.
    auto roots = world.Build(R"({"objects": [
        {"id": "a", "name": "A", "components": [{"type": "ManualInteractable"}]},
        {"id": "b", "name": "B", "components": [{"type": "ManualInteractable", "instant": true}]},
        {"name": "Both", "components": [{"type": "InteractableCombine", "_interactables": ["#a", "#b", null]}]},
        {"name": "None", "components": [{"type": "InteractableCombine", "_interactables": []}]}
    ]})");
    ASSERT_EQ(roots.size(), 4u);
    world.Frame();
    auto* both = Named(roots, "Both")->GetComponent<InteractableCombine>();
    auto* a = Named(roots, "A")->GetComponent<ManualInteractable>();
    int done = 0;
    // After this call B is already on and A is still open, which is why the state below is
    // Activating.
    both->Activate([&] { ++done; });
    EXPECT_EQ(both->State(), S::Activating);
    a->Finish();
    EXPECT_EQ(both->State(), S::Activated);
    EXPECT_EQ(done, 1);
    auto* none = Named(roots, "None")->GetComponent<InteractableCombine>();
    // Called without a callback, so the result is read from the state alone.
    none->Activate();
    EXPECT_EQ(none->State(), S::Activated) << "a combine of nothing does not hang";
}

// Trigger areas switch on the first body in and the last one out (the exit kind the reverse);
// switched off with a body inside they forget it and work again afterwards.
TEST(InteractableTriggerArea, FirstInAndLastOut) {
    // The same walk in and out is played for both kinds; only the expected states swap.
    for (TriggerAreaStrategyType strategy : {TriggerAreaStrategyType::ActivateOnEnter, TriggerAreaStrategyType::ActivateOnExit}) {
        const bool onEnter = strategy == TriggerAreaStrategyType::ActivateOnEnter;
        HazardWorld world;
        // The member starts in the state that belongs to an empty area: off for the enter kind, on
        // for the exit kind. Otherwise the first entry would change nothing.
        auto roots = world.Build(std::string(R"({"objects": [
            {"id": "x", "name": "X", "components": [{"type": "ManualInteractable", "instant": true,
                                                      "_state": ")") +
                                 (onEnter ? "Deactivated" : "Activated") + R"("}]},
            {"name": "Area", "components": [{"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true},
                {"type": "InteractableTriggerArea", "_interactables": ["#x"], "Strategy": ")" +
                                 (onEnter ? "ActivateOnEnter" : "ActivateOnExit") + R"("}]}
        ]})");
        ASSERT_EQ(roots.size(), 2u);
        auto* x = Named(roots, "X")->GetComponent<ManualInteractable>();
        auto* area = Named(roots, "Area")->GetComponent<InteractableTriggerArea>();
        // For ActivateOnExit these read the other way round: a body inside means off, an empty
        // area means on.
        const S inside = onEnter ? S::Activated : S::Deactivated;
        const S outside = onEnter ? S::Deactivated : S::Activated;
        // The area is 4 by 4 around the origin, so it reaches from -2 to 2 on both axes and both
        // bodies start well outside it.
        Rigidbody2D* one = RowBody({-10, 0}, 2);
        Rigidbody2D* two = RowBody({-10, 5}, 1);
        world.Frame();
        one->transform()->SetPosition({-0.2f, 0, 0});
        two->transform()->SetPosition({0, 1, 0});
        // Entering and leaving are noticed by the physics, not by SetPosition, so some frames must
        // pass before the area knows.
        world.Frames(3);
        EXPECT_EQ(area->BodiesInside(), 2u);
        EXPECT_EQ(x->State(), inside);
        // One leaves while the other stays. An area that reacted to each exit rather than to the
        // last would switch the member here.
        one->transform()->SetPosition({-10, 0, 0});
        world.Frames(3);
        EXPECT_EQ(x->State(), inside) << "one body is still inside";
        two->transform()->SetPosition({-10, 5, 0});
        world.Frames(3);
        EXPECT_EQ(x->State(), outside) << "the last one has gone";

        // A second visit shows that the count really came back to zero after the first.
        one->transform()->SetPosition({-0.2f, 0, 0});
        world.Frames(3);
        EXPECT_EQ(x->State(), inside);
        area->SetEnabled(false);
        EXPECT_EQ(area->BodiesInside(), 0u) << "switched off, it forgets who was inside";
        // Put the member back to its outside state by hand: off for the enter kind, then on again
        // for the exit kind. The inside state checked at the end can then only come from the
        // area's new count.
        x->SetDeactive();
        if (!onEnter) x->SetActive();
        // The body has not moved since, so there is no fresh entry by movement; the area has to
        // find it where it stands. The other body is outside, hence a count of one.
        area->SetEnabled(true);
        world.Frames(2);
        EXPECT_EQ(area->BodiesInside(), 1u) << "back on, the body still inside counts again";
        EXPECT_EQ(x->State(), inside);
    }
}

// All four values 1: on for 1 s of every 2 s; as a route gate it answers what is left of the on
// time, and nothing while off.
TEST(InteractableTriggerTimer, OnOneSecondOfEveryTwo) {
    HazardWorld world;
    // The timer's entry gives no durations, so it runs on its default values.
    auto roots = world.Build(R"({"objects": [
        {"id": "x", "name": "X", "components": [{"type": "ManualInteractable", "instant": true}]},
        {"name": "Timer", "components": [{"type": "InteractableTriggerTimer", "_interactables": ["#x"]}]}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    auto* x = Named(roots, "X")->GetComponent<ManualInteractable>();
    auto* timer = Named(roots, "Timer")->GetComponent<InteractableTriggerTimer>();
    int onFrames = 0, offFrames = 0;
    float mostOpen = 0;
    // 400 frames of 0.02 s are 8 s, which is four full periods of 2 s.
    for (int i = 0; i < 400; ++i) {
        world.Frame();
        if (x->State() == S::Activated) {
            ++onFrames;
            EXPECT_GT(timer->GateOpenFor(), 0);
            EXPECT_LE(timer->GateOpenFor(), 1.0f + 1e-3f);
            // The largest answer must come close to the full second. The two range checks above
            // would also accept a small fixed number.
            mostOpen = std::max(mostOpen, timer->GateOpenFor());
        } else {
            ++offFrames;
            EXPECT_FLOAT_EQ(timer->GateOpenFor(), 0);
        }
    }
    // Half of the 400 frames each. The 6 frames of slack cover the phase at the start and the
    // frame each switch falls on.
    EXPECT_NEAR(onFrames, 200, 6);
    EXPECT_NEAR(offFrames, 200, 6);
    EXPECT_GT(mostOpen, 0.9f);
    const int activations = x->activations;
    // 8 s divided by 2 s gives 4 switches on; one more or less depends on where the first period
    // starts.
    EXPECT_NEAR(activations, 4, 1);
    Named(roots, "Timer")->SetActive(false);
    // Another 4 s, in which a running timer would have switched on about twice.
    world.Frames(200);
    EXPECT_EQ(x->activations, activations) << "a disabled timer switches nothing";
}

// The lamp: sprite and emission colours by state, the blinker stilled and faded up when on; a
// material index outside the renderer still recolours the sprite; a lit lamp calls back at once.
TEST(Lamp, ShowsItsState) {
    // The emission flag says whether the renderer is expected to show the lit colour; it is false
    // for the indexes that point at no material.
    struct Case {
        const char* what;
        int materialIndex;
        float alphaSpeed;
        bool emission;
    };
    const Case cases[] = {
        {"valid material", 0, 2, true},
        {"material index past the end", 5, 2, false},
        {"negative material index", -1, 2, false},
        {"zero fade speed jumps", 0, 0, true},
    };
    for (const Case& c : cases) {
        HazardWorld world;
        auto roots = world.Build(R"({"objects": [
            {"id": "light", "name": "Light", "components": [
                {"type": "SpriteRenderer", "sprite": "render/shapes/level/MoonBoulder.json"},
                {"type": "CurveAlphaBlinker"}]},
            {"id": "body", "name": "Body", "components": [{"type": "MeshRenderer"}]},
            {"name": "Lamp", "components": [{"type": "Lamp", "_lightSprite": "#light", "_alphaBlinker": "#light",
                                              "_lampRenderer": "#body"}]}
        ]})");
        ASSERT_EQ(roots.size(), 3u);
        auto* lamp = Named(roots, "Lamp")->GetComponent<Lamp>();
        auto* sprite = Named(roots, "Light")->GetComponent<SpriteRenderer>();
        auto* blinker = Named(roots, "Light")->GetComponent<AlphaModifier>();
        auto* body = Named(roots, "Body")->GetComponent<MeshRenderer>();
        // One material, so 0 is the only valid index; 5 lies past the end and -1 before the start.
        body->materials().resize(1);
        lamp->MaterialIndex = c.materialIndex;
        lamp->AlphaSpeed = c.alphaSpeed;
        world.Frame();
        // Compare the colour with its alpha levelled to 1, because alpha belongs to the blinker
        // and changes from frame to frame.
        EXPECT_EQ(sprite->color.WithAlpha(1), lamp->_deactivatedLightColor) << c.what;
        EXPECT_TRUE(blinker->Enabled()) << c.what << ": off, it blinks";
        // Start the fade from a low alpha, so that reaching 1 is the lamp's doing.
        blinker->SetAlpha(0.2f);

        int called = 0;
        lamp->Activate([&] { ++called; });
        // The lamp counts as on straight away: the callback does not wait for the fade, which may
        // still be running.
        EXPECT_EQ(called, 1) << c.what;
        EXPECT_EQ(sprite->color.WithAlpha(1), lamp->_activatedLightColor) << c.what;
        // Compares two truths: with a valid index the colours must match, with a bad one they must
        // differ, which shows that the only material was left alone.
        EXPECT_EQ(body->materials()[0].GetColor("_EmissionColor") == lamp->_lampEmissionActivatedColor, c.emission)
            << c.what;
        EXPECT_FALSE(blinker->Enabled()) << c.what;
        // With no speed there is no fade to wait for, so the alpha is 1 before a frame has run.
        if (c.alphaSpeed <= 0) {
            EXPECT_FLOAT_EQ(blinker->Alpha(), 1) << c.what;
        }
        // 30 frames are 0.6 s, by which time the fade from 0.2 at speed 2 has to be over.
        world.Frames(30);
        EXPECT_FLOAT_EQ(blinker->Alpha(), 1) << c.what << ": faded up";
        EXPECT_FALSE(lamp->Fading()) << c.what;
        lamp->Activate([&] { ++called; });
        EXPECT_EQ(called, 2) << c.what << ": a lit lamp calls back at once";

        lamp->Deactivate();
        EXPECT_EQ(sprite->color.WithAlpha(1), lamp->_deactivatedLightColor) << c.what;
        EXPECT_TRUE(blinker->Enabled()) << c.what;
    }
}

// The lamp here has a blinker and nothing else wired, so it also runs without its sprite and
// renderer.
TEST(Lamp, DisabledLampStopsItsFade) {
    HazardWorld world;
    auto roots = world.Build(R"({"objects": [
        {"id": "light", "name": "Light", "components": [{"type": "CurveAlphaBlinker"}]},
        {"name": "Lamp", "components": [{"type": "Lamp", "_alphaBlinker": "#light", "AlphaSpeed": 0.5}]}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    auto* lamp = Named(roots, "Lamp")->GetComponent<Lamp>();
    auto* blinker = Named(roots, "Light")->GetComponent<AlphaModifier>();
    world.Frame();
    blinker->SetAlpha(0);
    lamp->Activate();
    world.Frames(5);
    // The fade must still be under way after 5 frames, or switching the lamp off would have
    // nothing to stop and the test would prove nothing.
    ASSERT_TRUE(lamp->Fading());
    lamp->SetEnabled(false);
    // The lit lamp has stilled the blinker, so a change of alpha after this point could only come
    // from a fade that went on.
    const float at = blinker->Alpha();
    world.Frames(50);
    EXPECT_FALSE(lamp->Fading());
    EXPECT_FLOAT_EQ(blinker->Alpha(), at) << "no fade goes on for a switched-off lamp";
}

// The two show/hide lights: colours by state, at once; the flashing one stills its blinker and
// fades it up when shown, and lets it blink again when hidden. Out-of-range materials are skipped.
TEST(Lights, ShowAndHideSetTheirColours) {
    // The renderer gets one material, so 0 is valid, 3 is past the end and -2 is before the start.
    for (int materialIndex : {0, 3, -2}) {
        HazardWorld world;
        // LightSprite and Blinker of the flashing light both name "#b": one id serves two fields,
        // each taking the component it needs from that object.
        auto roots = world.Build(R"({"objects": [
            {"id": "a", "name": "A", "components": [{"type": "SpriteRenderer"}]},
            {"id": "m", "name": "M", "components": [{"type": "MeshRenderer"}]},
            {"id": "b", "name": "B", "components": [{"type": "SpriteRenderer"}, {"type": "CurveAlphaBlinker"}]},
            {"name": "Indicator", "components": [{"type": "IndicatorLight", "LightSprite": "#a", "LightRenderer": "#m"}]},
            {"name": "Flashing", "components": [{"type": "FlashingLight", "LightSprite": "#b", "Blinker": "#b",
                                                  "AlphaSpeed": 0}]}
        ]})");
        ASSERT_EQ(roots.size(), 5u);
        auto* indicator = Named(roots, "Indicator")->GetComponent<IndicatorLight>();
        auto* flashing = Named(roots, "Flashing")->GetComponent<FlashingLight>();
        auto* mesh = Named(roots, "M")->GetComponent<MeshRenderer>();
        mesh->materials().resize(1);
        indicator->MaterialIndex = materialIndex;
        auto* spriteA = Named(roots, "A")->GetComponent<SpriteRenderer>();
        auto* spriteB = Named(roots, "B")->GetComponent<SpriteRenderer>();
        auto* blinker = Named(roots, "B")->GetComponent<AlphaModifier>();
        world.Frame();
        EXPECT_EQ(spriteA->color.WithAlpha(1), indicator->DeactivatedLightColor) << "starts hidden";
        int done = 0;
        indicator->Show([&] { ++done; });
        flashing->Show([&] { ++done; });
        // One counter for both lights: 2 means that each called back once, before a frame ran.
        EXPECT_EQ(done, 2) << "both complete at once";
        EXPECT_EQ(spriteA->color.WithAlpha(1), indicator->ActivatedLightColor);
        // The lit emission colour appears for index 0 alone; for the others the single material
        // keeps what it had.
        EXPECT_EQ(mesh->materials()[0].GetColor("_EmissionColor") == indicator->EmissionActivatedColor, materialIndex == 0);
        EXPECT_EQ(spriteB->color.WithAlpha(1), flashing->ActivatedLightColor);
        EXPECT_FALSE(blinker->Enabled());
        EXPECT_FLOAT_EQ(blinker->Alpha(), 1) << "a zero fade speed jumps";
        indicator->Hide();
        flashing->Hide();
        EXPECT_EQ(spriteA->color.WithAlpha(1), indicator->DeactivatedLightColor);
        EXPECT_EQ(spriteB->color.WithAlpha(1), flashing->DeactivatedLightColor);
        EXPECT_TRUE(blinker->Enabled()) << "hidden, it blinks";
    }
}

// The door: slides open over its time, shuts by itself after StayOpen (answering the time left as
// a route gate), and a door switched off or destroyed while open plans nothing more.
TEST(InteractableDoor, OpensShutsAndAnswersAsAGate) {
    // Shared by the three blocks below. The leaf moves 2 up in 1 s, and the door stays open for 3
    // s before it shuts.
    const std::string scene = R"({"objects": [
        {"id": "door", "name": "Door", "components": [{"type": "InteractableDoor", "Leaf": "#door/Leaf",
            "OpenOffset": [0, 2], "MoveDuration": 1, "StayOpen": 3, "WarnBefore": 1}],
         "children": [{"name": "Leaf"}]}
    ]})";
    {
        HazardWorld world;
        auto roots = world.Build(scene);
        ASSERT_EQ(roots.size(), 1u);
        auto* door = roots[0]->GetComponent<InteractableDoor>();
        Transform* leaf = roots[0]->transform()->Find("Leaf");
        ASSERT_NE(leaf, nullptr);
        world.Frame();
        EXPECT_FLOAT_EQ(door->GateOpenFor(), 0);
        door->Activate();
        // 25 frames are 0.5 s of the 1 s move, so the leaf has done about 1 of its 2 units.
        world.Frames(25);
        EXPECT_NEAR(leaf->localPosition().y, 1.0f, 0.1f) << "half-way after half its time";
        EXPECT_FLOAT_EQ(door->GateOpenFor(), 0) << "not open while it moves";
        world.Frames(30);
        EXPECT_EQ(door->State(), S::Activated);
        EXPECT_FLOAT_EQ(leaf->localPosition().y, 2.0f);
        // 55 frames are 1.1 s since Activate. The move took 1 s of it, so about 0.1 s of the 3 s
        // has gone and 2.9 s are left.
        EXPECT_NEAR(door->GateOpenFor(), 3.0f - 0.1f, 0.15f);
        world.Frames(100);  // two more seconds
        EXPECT_NEAR(door->GateOpenFor(), 0.9f, 0.15f);
        // The 0.9 s left take about 45 frames and the way down another 50, so 110 frames leave a
        // margin of some 15.
        world.Frames(50 + 60);
        EXPECT_EQ(door->State(), S::Deactivated) << "shut by itself";
        EXPECT_FLOAT_EQ(leaf->localPosition().y, 0.0f);
    }
    {
        HazardWorld world;
        auto roots = world.Build(scene);
        auto* door = roots[0]->GetComponent<InteractableDoor>();
        world.Frame();
        door->Activate();
        world.Frames(60);
        // After 1.2 s the door is open with its shut planned; without that plan the next step
        // would have nothing to stop.
        ASSERT_TRUE(door->CloseScheduled());
        door->SetEnabled(false);
        EXPECT_FALSE(door->CloseScheduled()) << "switched off: its planned shut is stopped";
        // 6 s is longer than the 3 s wait and the 1 s move together, so a shut that was still
        // planned would show in the state.
        world.Frames(300);
        EXPECT_EQ(door->State(), S::Activated);
        Destroy(roots[0]);
        world.Frames(10);
    }
    {
        HazardWorld world;
        auto roots = world.Build(scene);
        auto* door = roots[0]->GetComponent<InteractableDoor>();
        world.Frame();
        door->Activate();
        // 0.2 s into a move of 1 s, so the leaf is under way when the door goes.
        world.Frames(10);
        Destroy(roots[0]);  // mid-move: nothing of it runs later
        // There is no object left to ask, so running through these 6 s is the check itself: a
        // leftover step would work on a destroyed door.
        world.Frames(300);
    }
}

// Stays open for good without StayOpen; a missing leaf is named once and moves nothing.
TEST(InteractableDoor, WithoutStayOpenOrLeaf) {
    HazardWorld world;
    // Set up before Build, because the warning comes while the scene loads and is counted before
    // the first frame.
    LogCapture log;
    auto roots = world.Build(R"({"objects": [
        {"name": "Door", "components": [{"type": "InteractableDoor", "MoveDuration": 0.2}]}
    ]})");
    ASSERT_EQ(roots.size(), 1u);
    auto* door = roots[0]->GetComponent<InteractableDoor>();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    world.Frame();
    door->Activate();
    // 0.4 s, twice the move time. The door still goes through its transition with no leaf to move.
    world.Frames(20);
    EXPECT_EQ(door->State(), S::Activated);
    // An endless answer tells a route that it need not hurry: no shut is planned.
    EXPECT_TRUE(std::isinf(door->GateOpenFor()));
}

// Lamps follow a door through the designer's calls.
TEST(InteractableEvents, LampsFollowTheDoor) {
    HazardWorld world;
    // The lamp goes on when the door has arrived at Activated, but off as soon as it begins
    // Deactivating. An instant door still passes through that state, or its lamp would stay lit.
    auto roots = world.Build(R"({"objects": [
        {"id": "lamp", "name": "Lamp", "components": [{"type": "Lamp"}]},
        {"id": "door", "name": "Door", "components": [{"type": "ManualInteractable", "instant": true},
            {"type": "InteractableEvents",
             "Activated": [{"target": "#lamp", "component": "Lamp", "action": "Activate"}],
             "Deactivating": [{"target": "#lamp", "component": "Lamp", "action": "Deactivate"}]}]}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    world.Frame();
    auto* lamp = Named(roots, "Lamp")->GetComponent<Lamp>();
    auto* door = Named(roots, "Door")->GetComponent<ManualInteractable>();
    door->Activate();
    EXPECT_TRUE(lamp->IsActivated);
    door->Deactivate();
    EXPECT_FALSE(lamp->IsActivated);
}

}  // namespace
}  // namespace tf::test
