/*
 * Steps a burning area through its life by calling its trigger handlers directly and advancing a
 * test world 0.02 s a frame. The fixture holds one extinguisher, fed by a tank variable, whose
 * module finishes a transition only when told to; Make then builds a fire to suit each test. A
 * test fills the tank, calls Enter and then Deploy, since Deploy only completes an activation
 * already under way, and reads the strength after some frames. The last test leaves the fire out
 * and checks how the power controllers scale particle systems and a light.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"
#include "game/core/float_variable.h"
#include "game/damage/damagers.h"
#include "game/lander/inventory.h"
#include "game/lander/lander_modules.h"
#include "game/status/burning_area.h"
#include "game/status/particle_system_burning_controller.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// Records the power it is given and how often it was prepared.
class PowerProbe : public EffectPowerController {
public:
    void Init() override { ++inits; }
    float Power() const override { return power; }
    void SetPower(float p) override { power = p; }
    // Starts at -1, outside the 0 to 1 the tests expect, so a power that was never set shows up.
    float power = -1;
    int inits = 0;
};

// A module whose transitions end when the test says so.
class HeldModule : public BaseModule {
public:
    // Callbacks are added in order and never removed. FinishLast runs the newest, so at least one
    // transition must have begun before it is called.
    std::vector<Callback> pending;
    void FinishLast() {
        // Copied before the call: the callback may start another transition, which grows the
        // vector and would invalidate a reference into it.
        Callback cb = pending.back();
        if (cb) cb();
    }

protected:
    // Keeping the callback instead of running it leaves the module in Activation or Deactivation,
    // so a test can look at the state in between.
    void OnActivate(Callback cb) override { pending.push_back(std::move(cb)); }
    void OnDeactivate(Callback cb) override { pending.push_back(std::move(cb)); }
    void OnSetActive() override {}
    void OnSetDeactive() override {}
    void OnStop() override {}
};

// The durations are in seconds for a full change of strength: front for growing back, back for
// being put out. Clearing a flag leaves that part out of the fire.
struct FireSetup {
    float front = 4;
    float back = 2;
    bool damage = true;
    bool effect = true;
};

class Fire : public ::testing::Test {
protected:
    static int Layer(const char* name) { return ProjectSettings::Current().LayerIndex(name); }

    void SetUp() override {
        tank = AssetDatabase::Create<FloatVariable>("FireTestTank");
        inventory = AssetDatabase::Create<InventoryData>("FireTestInventory");
        // The tank is the inventory's volume, so a test fills or drains the extinguisher just by
        // setting the variable.
        inventory->SetVolume(tank);
        GameObject* go = GameObject::Create("Extinguisher");
        // Inactive until the module and the inventory are set, so the controller is not activated
        // half wired.
        go->SetActive(false);
        go->SetLayer(Layer("Module"));
        // Far from the fire: the tests hand the area its trigger calls themselves.
        go->transform()->SetPosition({50, 50, 0});
        // Without gravity the body stays where it was placed instead of falling during the frames.
        go->AddComponent<Rigidbody2D>()->SetGravityScale(0);
        auto* c = go->AddComponent<CircleCollider2D>();
        c->SetIsTrigger(true);
        module = go->AddComponent<HeldModule>();
        controller = go->AddComponent<ExtinguisherModuleController>();
        controller->Module = module;
        controller->Inventory = inventory;
        go->SetActive(true);
        collider = c;
    }

    // Builds the fire inactive, fills in its fields and activates it last, so setup sees the
    // finished settings. The effect and damager members are assigned only when the setup asks for
    // them; otherwise they keep their old values.
    BurningArea* Make(const FireSetup& s) {
        GameObject* go = GameObject::Create("Fire");
        go->SetActive(false);
        go->SetLayer(Layer("ModuleArea"));
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize({6, 6});
        box->SetIsTrigger(true);
        area = go->AddComponent<BurningArea>();
        area->FrontDuration = s.front;
        area->BackDuration = s.back;
        if (s.effect) {
            effect = GameObject::Create("Flames", go->transform())->AddComponent<PowerProbe>();
            area->BurningEffect = {Ref<EffectPowerController>(effect)};
        }
        if (s.damage) {
            GameObject* heat = GameObject::Create("Heat", go->transform());
            heat->SetLayer(Layer("Trigger"));
            auto* zone = heat->AddComponent<BoxCollider2D>();
            zone->SetSize({2, 2});
            zone->SetIsTrigger(true);
            damager = heat->AddComponent<TriggerDamager>();
            area->DamageArea = damager;
        }
        // The marker starts active and the configured call switches it off, so an inactive marker
        // proves that the Extinguished calls ran.
        marker = GameObject::Create("Marker");
        ObjectCall call;
        call.target = marker;
        call.action = "SetActive";
        call.value = false;
        area->Extinguished.calls.push_back(call);
        // Counts notifications instead of setting a flag, so a second completion would be noticed.
        area->PutOut.Add([this](BurningArea*) { ++putOut; });
        go->SetActive(true);
        return area;
    }
    // 50 frames make one second, which is how the frame counts in the tests relate to the
    // durations.
    void Frames(int n) { world.Frames(n, 0.02f); }
    void Enter() { area->OnTriggerEnter2D(*collider); }
    void Leave() { area->OnTriggerExit2D(*collider); }
    // The extinguisher comes out at once.
    void Deploy() {
        // Does nothing unless an activation is under way, so it cannot finish a retraction by
        // mistake or reach into an empty list.
        if (module->State() == ModuleState::Activation) module->FinishLast();
    }

    // A member, so it exists before SetUp creates the first object in it.
    test::TestWorld world;
    FloatVariable* tank = nullptr;
    InventoryData* inventory = nullptr;
    HeldModule* module = nullptr;
    ExtinguisherModuleController* controller = nullptr;
    Collider2D* collider = nullptr;
    BurningArea* area = nullptr;
    PowerProbe* effect = nullptr;
    TriggerDamager* damager = nullptr;
    GameObject* marker = nullptr;
    int putOut = 0;
};

TEST_F(Fire, BurnsAtFullStrengthFromTheFirstFrame) {
    Make({});
    EXPECT_EQ(effect->inits, 1) << "prepared when created";
    Frames(1);
    EXPECT_FLOAT_EQ(area->Strength(), 1.0f);
    EXPECT_FLOAT_EQ(effect->power, 1.0f);
    EXPECT_FALSE(area->IsExtinguished());
    EXPECT_EQ(area->GateOpenFor(), 0.0f) << "the way past a burning fire is shut";
}

TEST_F(Fire, ExtinguisherPutsItOutAtTheBackRateAndItCompletesOnce) {
    Make({.front = 4, .back = 2});
    // This curve halves the strength: 0.5 gives a power of 0.25. That keeps the effect's power
    // distinct from the strength in the checks below.
    area->FirePowerCurve = AnimationCurve::Linear(0, 0, 1, 0.5f);
    tank->SetValue(1);
    Frames(1);
    Enter();
    Deploy();
    Frames(50);
    EXPECT_NEAR(area->Strength(), 0.5f, 0.02f) << "half of the 2 s back duration";
    EXPECT_NEAR(effect->power, 0.25f, 0.01f) << "the effects follow the fire power curve";
    EXPECT_TRUE(damager->gameObject()->activeSelf());
    // 102 frames in all are 2.04 s, just past the 2 s back duration.
    Frames(52);
    EXPECT_TRUE(area->IsExtinguished());
    EXPECT_FLOAT_EQ(area->Strength(), 0.0f);
    EXPECT_FALSE(damager->gameObject()->activeSelf()) << "the damage zone is off";
    EXPECT_FALSE(effect->gameObject()->activeSelf()) << "the flames are off";
    EXPECT_FALSE(area->Enabled());
    EXPECT_FALSE(area->GetComponent<Collider2D>()->Enabled());
    EXPECT_EQ(putOut, 1);
    EXPECT_FALSE(marker->activeSelf()) << "the designer's calls ran";
    EXPECT_EQ(area->GateOpenFor(), RouteGate::kOpenForGood);
    // It is still Deactivation, not Deactivated, because the held callback has not been run.
    EXPECT_EQ(module->State(), ModuleState::Deactivation) << "the extinguisher is sent back in";
}

TEST_F(Fire, SwitchedOffHalfwayItGrowsBackFromWhereItStoodAtTheFrontRate) {
    Make({.front = 4, .back = 2});
    tank->SetValue(1);
    Frames(1);
    Enter();
    Deploy();
    Frames(50);
    const float stood = area->Strength();
    EXPECT_NEAR(stood, 0.5f, 0.02f);
    Leave();
    Frames(1);
    EXPECT_NEAR(area->Strength(), stood, 0.01f) << "from where it stood, not from full or out";
    Frames(50);
    EXPECT_NEAR(area->Strength(), stood + 0.25f, 0.02f) << "a quarter a second: the 4 s front duration";
    // About 0.75 plus 2.2 s at a quarter a second would pass 1, so this also checks that the
    // strength stops at full.
    Frames(110);
    EXPECT_FLOAT_EQ(area->Strength(), 1.0f);
    EXPECT_FALSE(area->IsExtinguished());
    EXPECT_EQ(putOut, 0) << "flaring up completes nothing";
    // Running dry halfway does the same as leaving.
    Enter();
    Deploy();
    // Half a second at the back rate takes the strength from 1 to about 0.75. The second of growth
    // after the tank runs dry then ends close to full.
    Frames(25);
    tank->SetValue(0);
    Frames(2);
    const float dry = area->Strength();
    Frames(50);
    EXPECT_NEAR(area->Strength(), dry + 0.25f, 0.02f);
}

// The fault: the put-out fire switches itself off, which sends the extinguisher back in, and the
// end of that retraction reached the fire as "the extinguisher is off": it flared up again.
TEST_F(Fire, PutOutItStaysOutWhateverTheExtinguisherDoes) {
    // The fire is out after 25 frames, so 30 leave a margin. With a front duration of 1 s, the
    // 60-frame waits below are long enough for an unwanted flare-up to reach full strength.
    Make({.front = 1, .back = 0.5f});
    tank->SetValue(1);
    Frames(1);
    Enter();
    Deploy();
    Frames(30);
    ASSERT_TRUE(area->IsExtinguished());
    module->FinishLast();  // the retraction ends
    EXPECT_EQ(module->State(), ModuleState::Deactivated);
    Frames(60);
    EXPECT_FLOAT_EQ(area->Strength(), 0.0f) << "no flare-up after the retraction";
    EXPECT_FALSE(effect->gameObject()->activeSelf());
    // The extinguisher comes back: run dry and refilled (a switch-off and a switch-on).
    tank->SetValue(0);
    tank->SetValue(1);
    Frames(60);
    EXPECT_FLOAT_EQ(area->Strength(), 0.0f);
    EXPECT_EQ(putOut, 1) << "put out once";
    EXPECT_FALSE(damager->gameObject()->activeSelf());
    EXPECT_EQ(module->State(), ModuleState::Deactivated) << "a dead fire deploys nothing";
}

// Content faults: each loads with a warning naming the field and leaves the fire harmless to run.
struct BadFireRow {
    const char* name;
    // Fields a row does not name keep the FireSetup defaults, so the last two rows run with 4 s
    // front and 2 s back.
    FireSetup setup;
    const char* warning;
};

TEST_F(Fire, BadSettingsWarnAndStayHarmless) {
    const std::vector<BadFireRow> rows = {
        {"zero back duration", {.front = 1, .back = 0}, "BurningArea Fire: BackDuration is 0.000000; the extinguisher puts it out at once"},
        {"zero front duration", {.front = 0, .back = 1}, "BurningArea Fire: FrontDuration is 0.000000; the fire flares up again at once"},
        {"no damage area", {.damage = false}, "BurningArea Fire has no DamageArea; it burns without harming anything"},
        {"no effects", {.effect = false}, "BurningArea Fire has no BurningEffect; nothing shows it burning"},
    };
    for (const BadFireRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Must exist before Make, because the warnings are expected by the time Make returns.
        LogCapture log;
        // Make sets these only when the row has the part, so without the reset they would still
        // point into the fire of the row before.
        effect = nullptr;
        damager = nullptr;
        putOut = 0;
        Make(row.setup);
        EXPECT_TRUE(log.Contains(row.warning));
        tank->SetValue(1);
        Frames(1);
        EXPECT_FLOAT_EQ(area->Strength(), 1.0f);
        // With a zero back duration one frame would already put the fire out for good, leaving
        // nothing to flare up again.
        if (row.setup.back > 0) {
            Enter();
            Deploy();
            Frames(1);
            Leave();  // off again: a zero front duration flares up within the step
            Frames(2);
            // A zero front duration must be back at full. With 4 s front and 2 s back, one frame
            // costs only about 0.01, so 0.9 is a loose bound.
            EXPECT_GT(area->Strength(), row.setup.front > 0 ? 0.9f : 0.999f);
        }
        Enter();
        Deploy();
        // 260 frames are 5.2 s, well over the longest back duration of 2 s. With a zero duration
        // two frames are enough.
        Frames(row.setup.back > 0 ? 260 : 2);
        EXPECT_TRUE(area->IsExtinguished());
        EXPECT_EQ(putOut, 1);
        // The rows share one module, so its retraction is completed before the next fire needs it.
        module->FinishLast();
        Frames(2);
        Destroy(area->gameObject());
        Frames(1);
    }
}

TEST(BurningController, ScalesEachSystemFromWhatItHadAtFirst) {
    test::TestWorld world;
    GameObject* go = GameObject::Create("Flames");
    go->SetActive(false);
    auto* a = go->AddComponent<ParticleSystem>();
    a->main.startSizeMultiplier = 2;
    a->emission.rateOverTimeMultiplier = 40;
    a->velocityOverLifetime.speedModifierMultiplier = 3;
    auto* b = GameObject::Create("Smoke", go->transform())->AddComponent<ParticleSystem>();
    b->emission.rateOverTimeMultiplier = 10;
    auto* c = go->AddComponent<ParticleSystemBurningController>();
    c->ParticleSystems = {Ref<ParticleSystem>(a), Ref<ParticleSystem>(b)};
    // Emission follows this curve instead of the plain power: 0 gives 0.2, 0.5 gives 0.6 and 1
    // gives 1.
    c->EmissionMultiplierCurve = AnimationCurve::Linear(0, 0.2f, 1, 1);
    go->SetActive(true);

    c->SetPower(0.5f);
    EXPECT_FLOAT_EQ(c->Power(), 0.5f);
    // Size and speed scale with the power itself, 2 * 0.5 = 1 and 3 * 0.5 = 1.5, while emission
    // goes through the curve, 40 * 0.6 = 24. Each system is scaled from its own starting value, so
    // the smoke gets 6.
    EXPECT_FLOAT_EQ(a->main.startSizeMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(a->emission.rateOverTimeMultiplier, 40 * 0.6f);
    EXPECT_FLOAT_EQ(a->velocityOverLifetime.speedModifierMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(b->emission.rateOverTimeMultiplier, 10 * 0.6f);
    c->Init();  // a second preparation must not take the scaled values for the full look
    c->SetPower(1);
    EXPECT_FLOAT_EQ(a->main.startSizeMultiplier, 2.0f);
    EXPECT_FLOAT_EQ(a->emission.rateOverTimeMultiplier, 40.0f);
    EXPECT_FLOAT_EQ(b->emission.rateOverTimeMultiplier, 10.0f);
    c->SetPower(0);
    // At zero power the size is gone, but the curve's low end still leaves an emission of 8.
    EXPECT_FLOAT_EQ(a->main.startSizeMultiplier, 0.0f);
    EXPECT_FLOAT_EQ(a->emission.rateOverTimeMultiplier, 40 * 0.2f);

    auto* light = go->AddComponent<Light2D>();
    light->intensity = 1.5f;
    auto* glow = GameObject::Create("Glow");
    // Inactive until Light is set, so the controller has its light when it is activated and can
    // take 1.5 as the full intensity.
    glow->SetActive(false);
    auto* lc = glow->AddComponent<LightBurningController>();
    lc->Light = light;
    glow->SetActive(true);
    lc->SetPower(0.5f);
    EXPECT_FLOAT_EQ(light->intensity, 0.75f);
    // The light stands at 0.75 here. Were that taken as the new full value, power 1 would give
    // 0.75 instead of 1.5.
    lc->Init();
    lc->SetPower(1);
    EXPECT_FLOAT_EQ(light->intensity, 1.5f);
}

}  // namespace
}  // namespace tf
