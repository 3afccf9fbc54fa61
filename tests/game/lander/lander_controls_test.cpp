/*
 * Flies a spawned craft through held left and right controls and checks that commands, thrusters
 * and flames agree, also when the mapping is switched and after death. Hold sets the controls and
 * the next frame turns them into commands, so each check comes after at least one frame. The
 * second group edits copies of the craft's JSON template: CheckTemplate must name a missing field,
 * and a craft built from a faulty template must log the gap and keep its thrusters off.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/data/game_settings.h"
#include "game/effects/showhide/base_show_hide.h"
#include "tests/game/lander/lander_world.h"

namespace tf {
namespace {

using test::LanderWorld;

// One triple serves three views of the craft: what it commands, what its thrusters do and which
// flames are lit. Always in the order engine, left, right, so the views can be compared with the
// same expected value.
struct Fired {
    bool engine, left, right;
    friend bool operator==(const Fired&, const Fired&) = default;
};

Fired Commands(Lander* l) { return {l->EngineOn(), l->LeftThrusterOn(), l->RightThrusterOn()}; }
Fired Working(Lander* l) { return {l->Engine->IsWorking(), l->LeftThruster->IsWorking(), l->RightThruster->IsWorking()}; }
// A flame counts as lit while it shows or is shown.
bool Lit(LanderThruster* t) {
    // Show counts too, since a flame may still be building up one frame after the command. A flame
    // that is being hidden counts as out, even if some of it can still be seen.
    const ShowHideState s = t->ThrusterFire->State();
    return s == ShowHideState::Shown || s == ShowHideState::Show;
}
Fired Flames(Lander* l) { return {Lit(l->Engine.Get()), Lit(l->LeftThruster.Get()), Lit(l->RightThruster.Get())}; }

class LanderControls : public LanderWorld {};

TEST_F(LanderControls, ControlTableForBothMappings) {
    // Both controls together fire the engine alone, with neither side thruster. Inverting swaps
    // the sides for a single control and leaves the engine row as it is. The cases run in sequence
    // on one craft, so each also checks that the thrusters of the row before go off.
    struct Case {
        bool left, right;
        Fired normal, inverse;
    } cases[] = {
        {false, false, {false, false, false}, {false, false, false}},
        {true, false, {false, true, false}, {false, false, true}},
        {false, true, {false, false, true}, {false, true, false}},
        {true, true, {true, false, false}, {true, false, false}},
    };
    for (bool inverse : {false, true}) {
        GameSettings::SetInverseControl(inverse);
        Lander* l = Spawn({0, 20, 0});
        ASSERT_NE(l, nullptr);
        Frames(1);
        for (const auto& c : cases) {
            Hold(c.left, c.right);
            Frames(1);
            const Fired want = inverse ? c.inverse : c.normal;
            EXPECT_EQ(Commands(l), want) << "inverse " << inverse << " left " << c.left << " right " << c.right;
            EXPECT_EQ(Working(l), want);
            EXPECT_EQ(Flames(l), want) << "flames only on the firing thrusters";
        }
        // The craft is removed and a frame is run before the next mapping spawns its own, so two
        // craft do not answer the same controls.
        Destroy(l->gameObject());
        Frames(1);
    }
}

TEST_F(LanderControls, SettingChangeTakesEffectOnTheNextFrame) {
    GameSettings::SetInverseControl(false);
    Lander* l = Spawn({0, 20, 0});
    ASSERT_NE(l, nullptr);
    Hold(true, false);
    Frames(1);
    EXPECT_TRUE(l->LeftThrusterOn());
    GameSettings::SetInverseControl(true);  // mid-flight, "Left" still held
    Frames(1);
    EXPECT_FALSE(l->LeftThrusterOn());
    EXPECT_TRUE(l->RightThrusterOn());
}

TEST_F(LanderControls, AfterDeathHeldControlsKeepEveryThrusterOffAndNoForceActs) {
    Lander* l = Spawn({0, 50, 0});
    ASSERT_NE(l, nullptr);
    int deaths = 0;
    l->Death.Add([&deaths] { ++deaths; });
    Hold(true, true);
    Frames(2);
    ASSERT_TRUE(l->EngineOn());
    // No frame runs between the kill and the checks, so the death event and the thruster shutdown
    // must both happen inside this call.
    l->Health->Kill();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Working(l), (Fired{false, false, false})) << "off at once, not on the next command";
    Rigidbody2D* rb = Body(l);
    // Taken after the kill as the base for the fall. Three holds of 5 frames make 15 × 0.02 = 0.3
    // s, in which gravity adds 2.94 downwards; the factor of 0.9 allows for drag and asks for at
    // least 2.65.
    const float vy = rb->velocity().y;
    for (auto held : {std::pair{true, true}, std::pair{true, false}, std::pair{false, true}}) {
        Hold(held.first, held.second);
        Frames(5);
        EXPECT_EQ(Commands(l), (Fired{false, false, false}));
        EXPECT_EQ(Working(l), (Fired{false, false, false}));
    }
    // Fifteen steps of free fall (with the body's own drag), nothing pushing up.
    EXPECT_LT(rb->velocity().y, vy - 15 * 0.02f * 9.81f * 0.9f);
    // Two of the three holds were one-sided and would have turned a living craft.
    EXPECT_NEAR(rb->angularVelocity(), 0, 1e-3f);
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

TEST(LanderTemplateCheck, MissingPartsAreNamedWithTheTemplateAndField) {
    test::TestWorld world;
    const Template* good = AssetDatabase::LoadTemplate("templates/lander/Lander");
    ASSERT_NE(good, nullptr);
    std::vector<LoadError> errors;
    EXPECT_TRUE(Lander::CheckTemplate(*good, &errors));
    EXPECT_TRUE(errors.empty());

    struct Case {
        const char* field;
    } cases[] = {{"LeftThruster"}, {"Body"}, {"LanderParameters"}};
    for (const auto& c : cases) {
        // A fresh copy for each case, so exactly one field is missing at a time and exactly one
        // error is expected.
        Json j = good->root();
        for (auto& comp : j["components"])
            if (comp["type"] == "Lander") comp.erase(c.field);
        Template broken("templates/lander/Broken.json", j);
        errors.clear();
        EXPECT_FALSE(Lander::CheckTemplate(broken, &errors));
        ASSERT_EQ(errors.size(), 1u) << c.field;
        EXPECT_EQ(errors[0].file, "templates/lander/Broken.json");
        // The closing bracket and dot come from the component's index in the list, so the path
        // must lead to the field inside a component and not merely mention its name.
        EXPECT_NE(errors[0].path.find(std::string("].") + c.field), std::string::npos) << errors[0].ToString();
    }
}

TEST(LanderTemplateCheck, AFaultyCraftStaysGroundedInsteadOfCrashing) {
    test::TempDataFolder folder;
    test::TestWorld world;
    const Template* good = AssetDatabase::LoadTemplate("templates/lander/Lander");
    ASSERT_NE(good, nullptr);
    Json j = good->root();
    for (auto& comp : j["components"])
        if (comp["type"] == "Lander") {
            comp.erase("Engine");
            comp.erase("LanderParameters");
        }
    Template broken("templates/lander/Broken.json", j);
    // Must exist before Instantiate, because the message is logged while the craft is being built.
    LogCapture log;
    GameObject* go = Instantiate(&broken, Vec3(0, 5, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(go, nullptr);
    Lander* l = go->GetComponent<Lander>();
    // A single message lists both gaps, in an order that does not depend on which field was erased
    // first.
    EXPECT_TRUE(log.ContainsSubstring("missing LanderParameters, Engine"));
    // Both sides held would fire the engine on a complete craft.
    Input::State().SetScriptedHolds({true, true, false});
    Input::State().Tick();
    world.Frames(20);
    EXPECT_FALSE(l->EngineOn());
    // Only the left thruster is asked directly: its reference is still in the template, while the
    // engine's was erased and cannot be followed.
    EXPECT_FALSE(l->LeftThruster->IsWorking());
    // The input state is shared by the whole program, so the scripted holds would otherwise carry
    // over into later tests.
    Input::State().Reset();
}

}  // namespace
}  // namespace tf
