/*
 * Exercises the lander's extendable modules, from a bare state machine whose transitions end on
 * request up to the controllers, the zones that deploy and retract them, and the extinguisher's
 * tank. ProbeModule keeps the completion callbacks it is handed, so a test has to finish a
 * transition itself before the module settles. The gear tests use the real lander template and
 * move it between zones, with physics steps of 0.02 s doing the detection. The extinguisher tests
 * instead call the areas' trigger methods directly, and the content walk reads the JSON files
 * without any world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/project.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/float_variable.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/lander/inventory.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/lander/lander_modules.h"
#include "game/level/platforms.h"
#include "tests/game/lander/lander_world.h"

namespace tf {
namespace {

// A module kind whose transitions end when the test says so; every completion handed to it is
// kept, so a stale one can be called late.
class ProbeModule : public BaseModule {
public:
    // Entries are never removed, so index 0 stays the first transition even after later ones have
    // begun and ended.
    std::vector<Callback> pending;
    std::vector<std::string> looks;
    void Finish(size_t i) {
        // Copied before the call: a completion that starts another transition would grow pending,
        // and a reallocation would move the function while it runs. at() throws on a bad index,
        // which fails the test.
        Callback cb = pending.at(i);
        if (cb) cb();
    }
    // With nothing pending the index wraps to the largest size_t, and at() throws instead of
    // reading outside the vector.
    void FinishLast() { Finish(pending.size() - 1); }

protected:
    // Storing the callback without calling it is what holds the module in its Activation state
    // until Finish.
    void OnActivate(Callback cb) override {
        looks.push_back("activate");
        pending.push_back(std::move(cb));
    }
    void OnDeactivate(Callback cb) override {
        looks.push_back("deactivate");
        pending.push_back(std::move(cb));
    }
    void OnSetActive() override { looks.push_back("set-active"); }
    void OnSetDeactive() override { looks.push_back("set-deactive"); }
    void OnStop() override { looks.push_back("stop"); }
};

class Modules : public test::LanderWorld {
protected:
    ProbeModule* MakeModule() {
        GameObject* go = GameObject::Create("Module");
        return go->AddComponent<ProbeModule>();
    }
    static int Layer(const char* name) { return ProjectSettings::Current().LayerIndex(name); }
    // A box zone of the module-area layer carrying area kind A.
    template <class A>
    A* Zone(Vec2 at, Vec2 size) {
        GameObject* go = GameObject::Create("Zone");
        // Built switched off, so the collider and the area go live with their layer, position,
        // size and trigger flag already set.
        go->SetActive(false);
        go->SetLayer(Layer("ModuleArea"));
        go->transform()->SetPosition({at, 0});
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        A* area = go->AddComponent<A>();
        go->SetActive(true);
        return area;
    }
    // A still lander that floats where it is put.
    Lander* Floating(Vec3 at) {
        Lander* l = Spawn(at);
        // Set before any step runs, so gravity never pulls the craft away from where a test puts
        // it.
        if (l) Body(l)->SetGravityScale(0);
        return l;
    }
    // A jump, not a flight: zones lying between the two points are not crossed, and the areas
    // notice the new place only in the steps that follow.
    static void MoveTo(Lander* l, Vec2 p) { Body(l)->SetPosition(p); }
    template <class C>
    static C* Controller(Lander* l) {
        return l->gameObject()->GetComponentInChildren<C>();
    }
};

// Each row: commands given from rest (a…: Activate with callback a, d…: Deactivate, f: the latest
// transition ends, F0: the first transition ends late, SA/SD: SetActivated/SetDeactive), and what
// follows: the callbacks called, the final state and the number of state announcements.
struct StateRow {
    const char* name;
    ModuleState start;
    std::vector<std::string> commands;
    std::vector<std::string> called;
    ModuleState end;
    // A full transition counts two, one for its start and one for its end; a command that finds
    // the module already there counts none.
    int announcements;
};

TEST_F(Modules, ModuleStateMachineCallsTheRightCallbackOnce) {
    // The row that retracts during a deploy runs so: a1 announces Activation, d2 announces
    // Deactivation, f ends the second transition and announces Deactivated, which makes three,
    // with only callback 2 called. F0 then delivers the first completion late, and it must change
    // neither the state nor the counts.
    const std::vector<StateRow> rows = {
        {"deploy", ModuleState::Deactivated, {"a1", "f"}, {"1"}, ModuleState::Activated, 2},
        {"second deploy while deploying calls only the second", ModuleState::Deactivated, {"a1", "a2", "f"}, {"2"},
         ModuleState::Activated, 2},
        {"deploy when out calls at once", ModuleState::Activated, {"a1"}, {"1"}, ModuleState::Activated, 0},
        {"retract", ModuleState::Activated, {"d1", "f"}, {"1"}, ModuleState::Deactivated, 2},
        {"second retract while retracting keeps the first", ModuleState::Activated, {"d1", "d2", "f"}, {"1"},
         ModuleState::Deactivated, 2},
        {"retract when in calls at once", ModuleState::Deactivated, {"d1"}, {"1"}, ModuleState::Deactivated, 0},
        {"retract during deploy: the deploy never ends", ModuleState::Deactivated, {"a1", "d2", "f", "F0"}, {"2"},
         ModuleState::Deactivated, 3},
        {"set out during deploy drops its callback", ModuleState::Deactivated, {"a1", "SA", "F0"}, {},
         ModuleState::Activated, 2},
        {"set in from out", ModuleState::Activated, {"SD"}, {}, ModuleState::Deactivated, 1},
    };
    for (const StateRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new module for each row, so that index 0 in pending is that row's own first
        // transition.
        ProbeModule* m = MakeModule();
        m->SetState(row.start);
        int announced = 0;
        // Subscribed after the starting state is set, so only announcements caused by the row's
        // commands are counted.
        m->StateChanged.Add([&](BaseModule*, ModuleState) { ++announced; });
        std::vector<std::string> called;
        for (const std::string& c : row.commands) {
            // "a1" gives the tag "1". A one-letter command such as "f" gives an empty tag, which
            // is valid for substr and goes unused.
            const std::string tag = c.substr(1);
            // The tag is captured by value because the callback may run in a later turn of the
            // loop, when this turn's string is gone.
            if (c[0] == 'a') m->Activate([&called, tag] { called.push_back(tag); });
            if (c[0] == 'd') m->Deactivate([&called, tag] { called.push_back(tag); });
            if (c == "f") m->FinishLast();
            if (c == "F0") m->Finish(0);
            if (c == "SA") m->SetActivated();
            if (c == "SD") m->SetDeactive();
        }
        EXPECT_EQ(called, row.called);
        EXPECT_EQ(m->State(), row.end);
        EXPECT_EQ(announced, row.announcements);
        Destroy(m->gameObject());
    }
}

TEST_F(Modules, SwitchedOffMidDeploymentRetractsAtOnceAndNeverCallsBack) {
    ProbeModule* m = MakeModule();
    auto* c = m->gameObject()->AddComponent<LandingModuleController>();
    c->Module = m;
    std::vector<bool> enabled;
    c->Enabled.Add([&](BaseModuleController*, bool v) { enabled.push_back(v); });
    int deployed = 0;
    c->ActivateModule([&] { ++deployed; });
    ASSERT_EQ(m->State(), ModuleState::Activation);
    // Switching off does not play the retraction: the module jumps to Deactivated, so the last
    // look is "set-deactive" and not "deactivate".
    c->OffModule();
    EXPECT_EQ(m->State(), ModuleState::Deactivated);
    EXPECT_EQ(m->looks.back(), "set-deactive");
    EXPECT_EQ(enabled, std::vector<bool>{false});
    // Delivers the deployment's completion after the module was put away; it must neither call the
    // caller back nor bring the module out again.
    m->Finish(0);
    EXPECT_EQ(deployed, 0) << "the interrupted deployment stays silent";
    EXPECT_EQ(m->State(), ModuleState::Deactivated);
    c->OnModule();
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
}

TEST_F(Modules, TemplateListsEveryModuleItCarries) {
    Lander* l = Floating({0, 0, 0});
    ASSERT_NE(l, nullptr);
    std::vector<BaseModuleController*> stored;
    std::vector<BaseModule*> storedModules;
    // The pointers are copied out first because FindModules works on these same two lists.
    // Comparing the vectors afterwards checks the order as well as the contents.
    for (auto& c : l->ModuleControllers) stored.push_back(c.Get());
    for (auto& m : l->Modules) storedModules.push_back(m.Get());
    l->FindModules();
    std::vector<BaseModuleController*> found;
    std::vector<BaseModule*> foundModules;
    for (auto& c : l->ModuleControllers) found.push_back(c.Get());
    for (auto& m : l->Modules) foundModules.push_back(m.Get());
    EXPECT_EQ(stored, found);
    EXPECT_EQ(storedModules, foundModules);
    EXPECT_EQ(found.size(), 4u);
    for (BaseModuleController* c : found) {
        ASSERT_NE(c, nullptr);
        EXPECT_NE(c->Module.Get(), nullptr) << c->gameObject()->name();
        // One collider per module object: a second one leaving first would retract the module.
        // The zones, all triggers, look for it: a trigger of its own would search around the
        // moving craft every step for nothing (nothing else meets its layer).
        const auto colliders = c->gameObject()->GetComponents<Collider2D>();
        // An assertion that stops the test, since the lines below read colliders[0].
        ASSERT_EQ(colliders.size(), 1u) << c->gameObject()->name();
        EXPECT_FALSE(colliders[0]->isTrigger()) << c->gameObject()->name();
        EXPECT_EQ(colliders[0]->density(), 0) << "a module must not move the craft's centre of mass";
        EXPECT_EQ(c->gameObject()->layer(), Layer("Module"));
    }
    const PhysicsSettings2D physics = PhysicsSettings2D::FromProject(ProjectSettings::Current(), nullptr);
    const auto& layers = ProjectSettings::Current().layers();
    // Every layer is tried, the Module layer itself included: the pair must collide for ModuleArea
    // and for no other.
    for (int other = 0; other < static_cast<int>(layers.size()); ++other)
        EXPECT_EQ(physics.LayersCollide(Layer("Module"), other), other == Layer("ModuleArea")) << layers[other];
    // One sensor on the craft itself, inside the hull.
    int rootSensors = 0;
    for (Collider2D* c : l->gameObject()->GetComponents<Collider2D>()) rootSensors += c->isTrigger() ? 1 : 0;
    EXPECT_EQ(rootSensors, 1);
}

// A module's collider is solid (massless) and meets only the module zones' layer: a solid collider
// there would stop the craft in the air.
TEST(ModuleZones, EveryColliderOnTheZonesLayerInTheContentIsATrigger) {
    int zones = 0;
    std::vector<std::string> solid;
    // A lambda cannot name itself, so it receives itself as the first argument. The void return
    // type is spelled out because the body calls itself before a type could be deduced.
    auto walk = [&](auto& self, const nlohmann::json& o, const std::string& file) -> void {
        if (o.is_array()) {
            for (const auto& e : o) self(self, e, file);
            return;
        }
        if (!o.is_object()) return;
        if (o.value("layer", std::string()) == "ModuleArea" && o.contains("components"))
            for (const auto& c : o["components"]) {
                const std::string type = c.value("type", std::string());
                // Matches any type ending in the ten letters "Collider2D", such as BoxCollider2D,
                // compared from position 3. The length test comes first, as size() - 10 would wrap
                // on a shorter name.
                if (type.size() < 10 || type.compare(type.size() - 10, 10, "Collider2D") != 0) continue;
                ++zones;
                // A collider with no isTrigger key counts as solid, and is listed by file and
                // object name so that a failure points to it.
                if (!c.value("isTrigger", false)) solid.push_back(file + ": " + o.value("name", std::string("?")));
            }
        // Goes down into every nested object and array, so zones held by child objects at any
        // depth are found too.
        for (const auto& [key, value] : o.items())
            if (value.is_structured()) self(self, value, file);
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::ContentDir())) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // The last argument turns exceptions off: a malformed file yields a discarded value and is
        // passed over.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_discarded()) walk(walk, j, entry.path().lexically_relative(test::ContentDir()).string());
    }
    // Without this lower bound the test would pass on an empty folder or after a renaming of the
    // layer, having checked nothing.
    EXPECT_GT(zones, 4);  // the platforms' gear zones, checkpoints, research sites, stations
    EXPECT_EQ(solid, std::vector<std::string>{});
}

TEST_F(Modules, GearComesOutInLandingAreasAndStaysOutWhileAnyHoldsIt) {
    // The zones span x from -2 to 2 and from 1 to 5, so they overlap between 1 and 2. The stops
    // below are -12 (outside), 0 (first only), 1.5 (both), 4 (second only) and 12 (outside).
    LandingArea* a = Zone<LandingArea>({0, 0}, {4, 4});
    LandingArea* b = Zone<LandingArea>({3, 0}, {4, 4});
    (void)a;
    (void)b;
    Lander* l = Floating({-12, 0, 0});
    ASSERT_NE(l, nullptr);
    auto* gear = Controller<LandingModuleController>(l);
    ASSERT_NE(gear, nullptr);
    BaseModule* module = gear->Module.Get();
    Frames(3);
    EXPECT_EQ(module->State(), ModuleState::Deactivated);

    MoveTo(l, {0, 0});
    // Thirty steps are 0.6 s, which leaves the real module time to notice the zone and finish its
    // transition.
    Frames(30);
    EXPECT_EQ(module->State(), ModuleState::Activated) << "out inside the first area";
    // Stopping in the overlap lets the second area take hold before the first lets go, so the gear
    // is held throughout.
    MoveTo(l, {1.5f, 0});
    Frames(5);
    MoveTo(l, {4, 0});
    Frames(30);
    EXPECT_EQ(module->State(), ModuleState::Activated) << "left the first area but still inside the second";
    MoveTo(l, {12, 0});
    Frames(30);
    EXPECT_EQ(module->State(), ModuleState::Deactivated) << "in once the last area is left";
    MoveTo(l, {0, 0});
    Frames(30);
    EXPECT_EQ(module->State(), ModuleState::Activated) << "and out again on the way back";
}

TEST_F(Modules, WreckedCraftRetractsEveryModuleAndNoAreaDeploysItAgain) {
    Zone<LandingArea>({0, 0}, {4, 4});
    Lander* l = Floating({0, 0, 0});
    ASSERT_NE(l, nullptr);
    Frames(30);
    auto* gear = Controller<LandingModuleController>(l);
    ASSERT_EQ(gear->Module->State(), ModuleState::Activated);
    l->Health->Kill();
    Frames(2);
    for (auto& c : l->ModuleControllers) {
        ASSERT_NE(c.Get(), nullptr);
        EXPECT_FALSE(c->Enable()) << c->gameObject()->name();
        EXPECT_EQ(c->Module->State(), ModuleState::Deactivated) << c->gameObject()->name();
    }
    // Out of the zone, which ends at x = 2, and back in: this gives the area a new entry, the
    // event that would deploy the gear of a living craft.
    MoveTo(l, {8, 0});
    Frames(5);
    MoveTo(l, {0, 0});
    Frames(30);
    EXPECT_EQ(gear->Module->State(), ModuleState::Deactivated);
}

TEST_F(Modules, CraftSpawnedOnTheStartPlatformStandsOnItsLegs) {
    const Template* t = AssetDatabase::LoadTemplate("templates/level/StartPlatform");
    ASSERT_NE(t, nullptr);
    GameObject* pad = Instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(pad, nullptr);
    Lander* l = Spawn({0, 0.95f, 0});
    ASSERT_NE(l, nullptr);
    Frames(2);
    auto* gear = Controller<LandingModuleController>(l);
    // Accepts a deployment still under way as well as a finished one; the finished state is
    // required only after 40 more steps, 0.8 s.
    EXPECT_NE(gear->Module->State(), ModuleState::Deactivated) << "deploying from the first steps";
    Frames(40);
    EXPECT_EQ(gear->Module->State(), ModuleState::Activated);
}

// A fire zone as the extinguisher meets it.
class FoamArea : public BaseArea<ExtinguisherModuleController> {
public:
    // Kept in order, so a test can compare the whole sequence and catch a repeated or misplaced
    // call.
    std::vector<std::string> calls;

protected:
    void OnModuleEnter() override { calls.push_back("enter"); }
    void OnModuleExit() override { calls.push_back("exit"); }
    void OnModuleActivated() override { calls.push_back("activated"); }
    void OnModuleDeactivated() override { calls.push_back("deactivated"); }
};

class Extinguisher : public Modules {
protected:
    void SetUp() override {
        tank = AssetDatabase::Create<FloatVariable>("TestTank");
        inventory = AssetDatabase::Create<InventoryData>("TestInventory");
        inventory->SetVolume(tank);
        GameObject* go = GameObject::Create("Extinguisher");
        // Stays off until the controller has its Module and Inventory below. The tank is then
        // already linked when the controller goes live, which lets the first test expect it to be
        // off from the start.
        go->SetActive(false);
        go->SetLayer(Layer("Module"));
        // Far from the zones: the tests hand the areas their trigger calls themselves.
        go->transform()->SetPosition({50, 50, 0});
        go->AddComponent<Rigidbody2D>()->SetGravityScale(0);
        auto* c = go->AddComponent<CircleCollider2D>();
        c->SetIsTrigger(true);
        module = go->AddComponent<ProbeModule>();
        controller = go->AddComponent<ExtinguisherModuleController>();
        controller->Module = module;
        controller->Inventory = inventory;
        go->SetActive(true);
        collider = c;
    }
    // Deploys at once (the look ends when asked).
    void Deploy() {
        // Does nothing unless a deployment is under way, so it cannot hide a controller that
        // failed to start one.
        if (module->State() == ModuleState::Activation) module->FinishLast();
    }
    FloatVariable* tank = nullptr;
    InventoryData* inventory = nullptr;
    ProbeModule* module = nullptr;
    ExtinguisherModuleController* controller = nullptr;
    Collider2D* collider = nullptr;
};

TEST_F(Extinguisher, MadeWithAnEmptyTankItIsOffAndARefillInsideAnAreaDeploysIt) {
    EXPECT_FALSE(controller->Enable()) << "an empty tank from the start";
    FoamArea* area = Zone<FoamArea>({0, 0}, {4, 4});
    // The entry happens while the controller is off, so the area reports nothing. It still has to
    // be remembered, because the refill below deploys the module without a second trigger call.
    area->OnTriggerEnter2D(*collider);
    EXPECT_TRUE(area->calls.empty());
    EXPECT_EQ(module->State(), ModuleState::Deactivated);
    tank->SetValue(0.5f);
    EXPECT_TRUE(controller->Enable());
    Deploy();
    EXPECT_EQ(area->calls, (std::vector<std::string>{"enter", "activated"}));
    EXPECT_TRUE(controller->Working());
}

TEST_F(Extinguisher, DrawsAtOneRateWhateverTheAreasAndStopsWhenLeft) {
    tank->SetValue(0.8f);
    FoamArea* a = Zone<FoamArea>({0, 0}, {4, 4});
    FoamArea* b = Zone<FoamArea>({0, 0}, {4, 4});
    a->OnTriggerEnter2D(*collider);
    Deploy();
    b->OnTriggerEnter2D(*collider);  // a second deployment call on a deployed module
    // One step first, so that the measured second begins with the draining already under way.
    Frames(1);
    const float start = tank->Value();
    Frames(50);
    // Fifty steps of 0.02 s should draw 0.19. The tolerance, about 0.004, is just over one step's
    // draw of 0.0038, while drawing once per area would give 0.38.
    EXPECT_NEAR(start - tank->Value(), 0.19f * 1.0f, 0.19f * 0.021f) << "one second at the single rate";
    a->OnTriggerExit2D(*collider);
    EXPECT_EQ(module->State(), ModuleState::Activated) << "the other area still holds it";
    b->OnTriggerExit2D(*collider);
    module->FinishLast();
    EXPECT_EQ(module->State(), ModuleState::Deactivated);
    const float left = tank->Value();
    Frames(50);
    // Compared exactly, since even a single step of draining would change the value.
    EXPECT_EQ(tank->Value(), left) << "nothing drains once retracted";
}

TEST_F(Extinguisher, RunningDryRetractsItAndTheAreaHearsOfIt) {
    tank->SetValue(0.05f);
    FoamArea* area = Zone<FoamArea>({0, 0}, {4, 4});
    area->OnTriggerEnter2D(*collider);
    Deploy();
    // At 0.19 a second, 0.05 lasts about 0.26 s, or 14 steps, so 30 steps go well past empty. The
    // tank must then stand at exactly its minimum, not below it.
    Frames(30);
    EXPECT_EQ(tank->Value(), tank->MinValue);
    EXPECT_FALSE(controller->Enable());
    // Still retracting, because nobody has finished the probe's transition. The area has
    // nonetheless heard "deactivated" already, so that call does not wait for the retraction to
    // end.
    EXPECT_EQ(module->State(), ModuleState::Deactivation);
    EXPECT_EQ(area->calls, (std::vector<std::string>{"enter", "activated", "exit", "deactivated"}));
}

TEST_F(Extinguisher, AreaThatSwitchedItselfOffNoLongerHearsTheModule) {
    tank->SetValue(0.5f);
    FoamArea* area = Zone<FoamArea>({0, 0}, {4, 4});
    area->OnTriggerEnter2D(*collider);
    Deploy();
    area->Enable(false);  // as a put-out fire does
    module->FinishLast();
    // Drops the notices from the deployment above, so that only calls made during the emptying and
    // refilling can fail the test.
    area->calls.clear();
    // The same off-and-on switch that deploys the module when a live area holds it; here the area
    // has let go, so the refill must leave it in.
    tank->SetValue(0);    // dry elsewhere...
    tank->SetValue(0.7f);  // ...and refilled at a station
    EXPECT_TRUE(area->calls.empty());
    EXPECT_EQ(module->State(), ModuleState::Deactivated) << "not deployed far from any fire";
}

}  // namespace
}  // namespace tf
