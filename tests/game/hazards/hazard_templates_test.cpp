/*
 * Loads hazard templates and hand-written scenes and judges them largely by what they log. One
 * test instances templates one after another in a shared world and compares the number of warnings
 * with a table. Another moves a body into a trigger area and follows the wired call to a door's
 * open gate. The last feeds empty lists and zero times and looks for the exact warning texts.
 * Where messages are checked, the log capture has to be alive before the content is loaded or
 * built, since load-time messages are part of what is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "game/hazards/activatable.h"
#include "game/hazards/interactable_door.h"
#include "game/hazards/lamps.h"
#include "game/hazards/switch.h"
#include "tests/game/fields/field_world.h"
#include "tests/game/hazards/hazard_world.h"

namespace tf::test {
namespace {

// Every hazard template loads and instances; those whose list a level fills say it is empty.
TEST(HazardTemplates, EachLoadsAndInstances) {
    // The warnings field is an exact count, so a template that says too little fails just like one
    // that says too much. The has field is a plain function pointer, so the lambdas in the table
    // cannot capture anything.
    struct Case {
        const char* name;
        size_t warnings;
        bool (*has)(GameObject*);
    };
    const Case cases[] = {
        {"Lamp", 0, [](GameObject* g) { return g->GetComponent<Lamp>() != nullptr; }},
        {"FlashingLight", 0, [](GameObject* g) { return g->GetComponent<FlashingLight>() != nullptr; }},
        {"WarningSign", 0, [](GameObject* g) { return g->GetComponentInChildren<AudioSource>() != nullptr; }},
        {"ProximityTrigger", 0, [](GameObject* g) { return g->GetComponent<ActivatableTriggerArea>() != nullptr; }},
        {"InteractableTimer", 1, [](GameObject* g) { return g->GetComponent<InteractableTriggerTimer>() != nullptr; }},
        {"Door", 0, [](GameObject* g) { return g->GetComponent<InteractableDoor>() != nullptr; }},
        {"Hatch", 0, [](GameObject* g) { return g->GetComponent<InteractableDoor>() != nullptr; }},
        {"SwitchPanel", 0, [](GameObject* g) { return g->GetComponent<Switch>() != nullptr; }},
        {"IndicatorLight", 0, [](GameObject* g) { return g->GetComponent<IndicatorLight>() != nullptr; }},
        {"InteractableTriggerArea", 1, [](GameObject* g) { return g->GetComponent<InteractableTriggerArea>() != nullptr; }},
        {"RandomTimer", 1, [](GameObject* g) { return g->GetComponent<ActivatableTriggerTimer>() != nullptr; }},
        {"PrepareArea", 1, [](GameObject* g) { return g->GetComponent<ActivatablePrepareTriggerArea>() != nullptr; }},
    };
    HazardWorld world;
    for (const Case& c : cases) {
        // A new capture for each template starts the counts at 0; with one for the whole loop, the
        // messages of earlier cases would add up.
        LogCapture log;
        std::vector<LoadError> errors;
        const Template* t = AssetDatabase::LoadTemplate(std::string("templates/hazards/") + c.name, &errors);
        ASSERT_NE(t, nullptr) << c.name << ": " << (errors.empty() ? "" : errors.front().ToString());
        GameObject* go = Instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(go, nullptr) << c.name;
        world.Frames(3);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings) << c.name;
        EXPECT_TRUE(c.has(go)) << c.name;
        // The world is shared with the next template, so this instance is destroyed and a frame is
        // run to let it go before the next counts begin.
        Destroy(go);
        world.Frames(1);
    }
}

// The proximity trigger chimes and sparks on its own, and makes the level's calls, once per visit.
TEST(HazardTemplates, ProximityTriggerOpensADoor) {
    HazardWorld world;
    auto roots = world.Build(R"({"objects": [
        {"template": "templates/hazards/Door", "id": "door", "name": "Door", "transform": {"position": [6, 0]}},
        {"template": "templates/hazards/ProximityTrigger", "name": "Switch", "transform": {"scale": [3, 3, 1]},
         "overrides": {"Calls:ActivatableCalls": {"Activated": [{"target": "#door", "component": "Interactable",
                                                                 "action": "Activate"}]}}}
    ]})");
    ASSERT_EQ(roots.size(), 2u);
    auto* door = Named(roots, "Door")->GetComponent<InteractableDoor>();
    // The body starts at x -10, clear of the trigger at the origin, and spends a frame there.
    // Moving it to the middle afterwards gives the trigger an entry to react to. The door stands
    // apart at x 6 and is reached through the wired call.
    Rigidbody2D* craft = RowBody({-10, 0}, 3);
    world.Frame();
    craft->transform()->SetPosition({0, 0, 0});
    world.Frames(2);
    EXPECT_EQ(door->State(), InteractableState::Activating);
    world.Frames(100);
    EXPECT_EQ(door->State(), InteractableState::Activated);
    EXPECT_TRUE(std::isinf(door->GateOpenFor()));
}

// Half-wired content loads with a warning naming the object and the field, and stays harmless.
TEST(HazardTemplates, BadListsWarnAndDoNothing) {
    HazardWorld world;
    LogCapture log;
    auto roots = world.Build(R"({"objects": [
        {"name": "EmptyTrigger", "components": [{"type": "ActivatableTriggerTimer", "MinDuration": 0, "MaxDuration": 0,
                                                  "Multiple": true, "_activatables": [null]}]},
        {"name": "EmptyTimer", "components": [{"type": "InteractableTriggerTimer", "MinInterval": 0, "MaxInterval": 0,
                                                "MinDuration": 0, "MaxDuration": 0}]},
        {"name": "EmptyCombine", "components": [{"type": "InteractableCombine", "_interactables": [null, null]}]}
    ]})");
    ASSERT_EQ(roots.size(), 3u);
    world.Frames(20);
    auto has = [&log](const std::string& text) {
        for (const LogLine& l : log.Lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    };
    // A null entry gives two messages: one for the skipped slot and one because nothing is left in
    // the list. For the combine, index 1 is looked for, which shows that checking goes on after
    // the first null.
    EXPECT_TRUE(has("ActivatableTriggerTimer EmptyTrigger: _activatables[0] is missing; skipped"));
    EXPECT_TRUE(has("ActivatableTriggerTimer EmptyTrigger: _activatables is empty"));
    EXPECT_TRUE(has("InteractableTriggerTimer EmptyTimer: _interactables is empty"));
    EXPECT_TRUE(has("InteractableCombine EmptyCombine: _interactables[1] is missing; skipped"));
    // Timers without any length say so (and fire or switch once a frame, never in a loop).
    EXPECT_TRUE(has("ActivatableTriggerTimer EmptyTrigger: MaxDuration is not above 0; it fires once a frame"));
    EXPECT_TRUE(has("InteractableTriggerTimer EmptyTimer: MaxInterval and MaxDuration are not above 0; it switches "
                    "once a frame"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace tf::test
