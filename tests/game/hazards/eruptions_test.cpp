/*
 * Tests volcanoes, fire jets and passages assembled in code, with a shot recorder in place of the
 * shooter and probe effects whose state can be read. The Make functions build a rig on an inactive
 * object, fill in its settings and references, and activate it last, because settings are checked
 * on activation. A test then activates the hazard, advances the world by frames of 0.02 s and
 * compares states at moments chosen between the planned events. A TestWorld has to exist before a
 * rig is made, and table tests make a new one for each row so that no timers carry over.
 */
#include "game/hazards/eruptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/prefab_pool.h"
#include "game/damage/damageable.h"
#include "game/damage/damagers.h"
#include "game/fields/force_areas.h"
#include "tests/game/effects/showhide/probe_effects.h"
#include "tests/support/test_world.h"

namespace tf::test {
namespace {

using S = InteractableState;

// Records the scaled time of every shot.
class ShotLog : public Component, public ShotSource {
public:
    // In the order thrown, so the first entry marks the eruption and the others can be measured
    // from it.
    std::vector<double> at;
    void Shoot() override { at.push_back(Time::TimeSinceStart()); }
};

// Instant effects reach Shown or Hidden within the call, so a test can check the state right after
// Activate or Deactivate without stepping a frame. MakeJet can turn this off again.
ProbeShowHide* Effect(GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* e = go->AddComponent<ProbeShowHide>();
    e->instant = true;
    return e;
}

ObjectHealthData* Health(float max, float start) {
    auto* h = AssetDatabase::Create<ObjectHealthData>("TestHealth");
    h->MaxHealth = max;
    h->StartHealth = start;
    return h;
}

// Plain pointers to components that belong to the world's objects; they are of no use once the
// volcano's object is destroyed or the world ends.
struct VolcanoRig {
    Volcano* volcano;
    ShotLog* shots;
    ProbeShowHide* prepare;
    ProbeShowHide* fire;
};

VolcanoRig MakeVolcano(int count, float delay, float prepare = 1, float duration = 2, bool multi = false) {
    GameObject* go = GameObject::Create("Volcano");
    // Inactive until the end of the function, so the volcano first wakes with its settings and
    // references in place. Activated earlier, it would warn about a missing shooter.
    go->SetActive(false);
    auto* shots = go->AddComponent<ShotLog>();
    auto* v = go->AddComponent<Volcano>();
    v->ShootCount = count;
    v->ShootDelay = delay;
    v->PrepareDuration = prepare;
    v->Duration = duration;
    v->SetMulti(multi);
    // ShotLog is both a Component and a ShotSource, which lets it stand in this slot where a real
    // shooter would be.
    v->FireballShooter.component = shots;
    VolcanoRig rig{v, shots, Effect(go, "Rumble"), Effect(go, "Flames")};
    v->PrepareEffect = rig.prepare;
    v->FireEffect = rig.fire;
    go->SetActive(true);
    return rig;
}

// Times of the shots from the first one, to the frame.
std::vector<double> Relative(const std::vector<double>& at, double from) {
    std::vector<double> out;
    // Rounds to whole frames so that lists of times can be compared exactly: 0.306 s times 50 is
    // 15.3, which rounds to 15 and gives back 0.3.
    for (double t : at) out.push_back(std::round((t - from) * 50) / 50);
    return out;
}

TEST(Volcano, RumblesThenThrowsItsVolley) {
    struct Case {
        int count;
        float delay;
        std::vector<double> shots;  // seconds after the eruption starts
    } cases[] = {
        {3, 0.5f, {0, 0.5, 1}},
        {1, 0.5f, {0}},
        {0, 0.5f, {0}},  // at least one fireball
        {-2, 0.5f, {0}},
        {2, 0.3f, {0, 0.3}},
    };
    for (const Case& c : cases) {
        TestWorld world;
        VolcanoRig rig = MakeVolcano(c.count, c.delay);
        world.Frame();
        const double start = Time::TimeSinceStart();
        rig.volcano->Activate();
        EXPECT_EQ(rig.prepare->State(), ShowHideState::Shown) << "the rumble shows at once";
        EXPECT_TRUE(rig.volcano->Rumbling());
        // Still short of the default rumble of 1 s. The 160 frames after it bring the time to 4 s,
        // past the end of the flames at 1 + 2 = 3 s.
        world.Frames(40);  // 0.8 s
        EXPECT_TRUE(rig.shots->at.empty()) << "nothing thrown during the rumble";
        world.Frames(160);
        ASSERT_FALSE(rig.shots->at.empty());
        // The tolerance allows for one frame of 0.02 s, as a planned moment takes effect on a
        // frame and not between two.
        EXPECT_NEAR(rig.shots->at[0] - start, 1, 0.03) << "the first at the eruption";
        EXPECT_EQ(Relative(rig.shots->at, rig.shots->at[0]), c.shots) << c.count << " shots " << c.delay << " apart";
        EXPECT_EQ(rig.prepare->State(), ShowHideState::Hidden);
        EXPECT_EQ(rig.fire->State(), ShowHideState::Hidden) << "the flames are out after Duration";
    }
}

TEST(Volcano, FlamesForTheirDurationAndASecondActivationKeepsOneVolley) {
    TestWorld world;
    // The one rig made with multi on, as this test activates the volcano again while it is still
    // erupting.
    VolcanoRig rig = MakeVolcano(3, 0.5f, 0, 2, true);
    world.Frame();
    rig.volcano->Activate();
    EXPECT_EQ(rig.fire->State(), ShowHideState::Shown) << "no rumble: it erupts at once";
    world.Frames(40);  // 0.8 s: shots at 0 and 0.5
    // At 0.8 s the first volley has thrown at 0 and 0.5 and loses its shot due at 1.0. The new one
    // throws at 0.8, 1.3 and 1.8, giving five, and the flames now end at 2.8 s instead of 2.0.
    rig.volcano->Activate();  // again, while erupting
    world.Frames(75);         // 2.3 s: past the first Duration
    EXPECT_EQ(rig.fire->State(), ShowHideState::Shown) << "the end of the flames was pushed back";
    world.Frames(50);
    EXPECT_EQ(rig.fire->State(), ShowHideState::Hidden);
    EXPECT_EQ(rig.shots->at.size(), 5u) << "the first volley (two shots by then) was replaced by a new one of three";
}

TEST(Volcano, NothingPlannedRunsOnceSwitchedOffOrGone) {
    {
        TestWorld world;
        VolcanoRig rig = MakeVolcano(3, 0.5f);
        world.Frame();
        rig.volcano->Activate();
        // 0.2 s, well inside the 1 s rumble. The 200 frames that follow outlast the whole planned
        // eruption, so a timer left running would show up as a shot.
        world.Frames(10);
        rig.volcano->SetEnabled(false);
        world.Frames(200);
        EXPECT_TRUE(rig.shots->at.empty()) << "switched off while rumbling";
        EXPECT_NE(rig.fire->State(), ShowHideState::Shown);
    }
    {
        TestWorld world;
        VolcanoRig rig = MakeVolcano(3, 0.5f);
        world.Frame();
        rig.volcano->Activate();
        // At 1.2 s the shot at 1.0 has gone and the next is due at 1.5.
        world.Frames(60);  // erupting, one shot so far
        rig.volcano->SetEnabled(false);
        world.Frames(200);
        EXPECT_EQ(rig.shots->at.size(), 1u) << "switched off mid-volley";
        EXPECT_EQ(rig.fire->State(), ShowHideState::Hidden);
    }
    {
        TestWorld world;
        VolcanoRig rig = MakeVolcano(3, 0.5f);
        world.Frame();
        rig.volcano->Activate();
        world.Frames(10);
        // The pointers in the rig must not be used after this, so the block has no checks of its
        // own and relies on the run staying free of memory errors.
        Destroy(rig.volcano->gameObject());
        world.Frames(200);  // ASan: nothing runs on the freed volcano
    }
}

TEST(Volcano, BadSettingsWarnAndStayHarmless) {
    TestWorld world;
    // Has to exist before the rigs: the warnings are read before the first frame, so they come
    // from activation and not from an update.
    LogCapture log;
    VolcanoRig noTime = MakeVolcano(3, 0.5f, 0, 0);
    VolcanoRig noDelay = MakeVolcano(4, 0);
    // Created active and given no settings, so its volcano is checked as soon as it is added.
    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<Volcano>();
    EXPECT_TRUE(log.Contains("Volcano Volcano: Duration is zero or less; it never erupts"));
    EXPECT_TRUE(log.Contains("Volcano Volcano: ShootDelay is zero or less; it throws one fireball per eruption"));
    EXPECT_TRUE(log.Contains("Volcano Bare: FireballShooter is missing; it throws nothing"));
    world.Frame();
    noTime.volcano->Activate();
    noDelay.volcano->Activate();
    bare->GetComponent<Volcano>()->Activate();
    world.Frames(150);
    EXPECT_TRUE(noTime.shots->at.empty());
    EXPECT_EQ(noTime.fire->State(), ShowHideState::Hidden);
    // With no delay to space them, the four fireballs asked for come down to the one thrown at the
    // eruption.
    EXPECT_EQ(noDelay.shots->at.size(), 1u);
}

// ---- fire jets ----

struct JetRig {
    GameObject* go;
    FireFlowInteractable* jet;
    ProbeShowHide* prepare;
    ProbeShowHide* fire;
    TriggerDamager* damager;
    RigidbodyForceArea* push;
};

// Builds a jet with a separate child zone that holds the trigger box, the damage and the push. The
// box is 2 wide and 4 high, so a body left at the jet's own position overlaps it.
JetRig MakeJet(float prepare, float damageDelay, bool instantEffects = true, Vec3 at = {0, 0, 0}) {
    GameObject* go = GameObject::Create("Jet");
    go->SetActive(false);
    go->transform()->SetPosition(at);
    JetRig rig{go, nullptr, Effect(go, "WindUp"), Effect(go, "Flames"), nullptr, nullptr};
    // Replaces the instant setting made by Effect. When false, an effect that is being shown stays
    // unfinished until the test calls Finish on it.
    rig.prepare->instant = instantEffects;
    rig.fire->instant = instantEffects;
    GameObject* zone = GameObject::Create("Zone", go->transform());
    auto* box = zone->AddComponent<BoxCollider2D>();
    box->SetIsTrigger(true);
    box->SetSize({2, 4});
    rig.damager = zone->AddComponent<TriggerDamager>();
    rig.damager->DamagePerSecond = 10;
    rig.push = zone->AddComponent<RigidbodyDirectoryMoveArea>();
    rig.jet = go->AddComponent<FireFlowInteractable>();
    rig.jet->PrepareDuration = prepare;
    rig.jet->DamageDelay = damageDelay;
    rig.jet->PrepareEffect = rig.prepare;
    rig.jet->FireEffect = rig.fire;
    rig.jet->Damager = rig.damager;
    rig.jet->ForceArea = rig.push;
    go->SetActive(true);
    return rig;
}

// Traces one cycle: flames at 0.5 s, damage 0.3 s later at 0.8 s. The checks at 0.54 and 0.84 s
// sit two frames after each change, leaving room for frame rounding.
TEST(FireJet, WindsUpFlamesThenBurnsAfterItsDelay) {
    TestWorld world;
    JetRig rig = MakeJet(0.5f, 0.3f);
    world.Frame();
    EXPECT_FALSE(rig.jet->Burning()) << "off at the start";
    // The push is switched through its Power, 0 when off and 1 when burning.
    EXPECT_EQ(rig.push->Power, 0);
    rig.jet->Activate();
    EXPECT_EQ(rig.jet->State(), S::Activating);
    EXPECT_EQ(rig.prepare->State(), ShowHideState::Shown);
    EXPECT_EQ(rig.fire->State(), ShowHideState::Hidden);
    world.Frames(27);  // 0.54 s
    EXPECT_EQ(rig.jet->State(), S::Activated) << "on once the flames are out";
    EXPECT_EQ(rig.fire->State(), ShowHideState::Shown);
    EXPECT_EQ(rig.prepare->State(), ShowHideState::Hidden);
    EXPECT_FALSE(rig.jet->Burning()) << "the damage waits DamageDelay after the flames";
    world.Frames(15);  // 0.84 s
    EXPECT_TRUE(rig.jet->Burning());
    EXPECT_TRUE(rig.push->Enabled());
    EXPECT_EQ(rig.push->Power, 1);
    rig.jet->Deactivate();
    EXPECT_EQ(rig.jet->State(), S::Deactivated);
    EXPECT_FALSE(rig.jet->Burning()) << "off at once";
    EXPECT_EQ(rig.push->Power, 0);
}

// Switched off early, one row per moment: what the jet must never do afterwards.
TEST(FireJet, SwitchedOffEarlyNeverFlamesOrBurnsLater) {
    struct Case {
        const char* when;
        // 10 frames are 0.2 s, inside the 0.5 s wind-up. 30 frames are 0.6 s, after the flames at
        // 0.5 but before the damage at 0.8.
        int framesOn;
        bool flamesSeen;
    } cases[] = {
        {"in its wind-up", 10, false},
        {"within its damage delay", 30, true},
    };
    for (const Case& c : cases) {
        TestWorld world;
        JetRig rig = MakeJet(0.5f, 0.3f);
        world.Frame();
        rig.jet->Activate();
        world.Frames(c.framesOn);
        EXPECT_EQ(rig.fire->State() == ShowHideState::Shown, c.flamesSeen) << c.when;
        rig.jet->Deactivate();
        EXPECT_EQ(rig.jet->State(), S::Deactivated) << c.when << ": the switch-off completes";
        bool burnt = false, flamed = false;
        // Looks at each frame for 2 s instead of once at the end, so that even a single frame of
        // flame or damage from a leftover timer is caught.
        for (int i = 0; i < 100; ++i) {
            world.Frame();
            burnt = burnt || rig.jet->Burning();
            flamed = flamed || rig.fire->State() == ShowHideState::Shown;
        }
        EXPECT_FALSE(burnt) << c.when;
        EXPECT_FALSE(flamed) << c.when;
        EXPECT_EQ(rig.jet->State(), S::Deactivated) << c.when;
    }
}

// Flames that take time to come out (not instant effects): switched off while they are still
// hidden in the wind-up, the jet still ends off, and a group waiting on it hears of it.
TEST(FireJet, SwitchedOffInItsWindUpCompletesWithSlowFlames) {
    TestWorld world;
    JetRig rig = MakeJet(0.5f, 0, false);
    world.Frame();
    rig.jet->Activate();
    // Ends the showing of the wind-up effect by hand. The flames have not been asked to show yet,
    // so the switch-off has nothing to wait for.
    rig.prepare->Finish();
    world.Frames(5);
    int done = 0;
    // The callback has to run inside this call, exactly once; no frame is stepped before it is
    // checked.
    rig.jet->Deactivate([&] { ++done; });
    EXPECT_EQ(rig.jet->State(), S::Deactivated) << "hidden flames end the switch-off at once";
    EXPECT_EQ(done, 1);
}

// A body that stays in the flame is burnt in every cycle, not only the first.
TEST(FireJet, BurnsABodyThatStaysInsideEveryCycle) {
    TestWorld world;
    JetRig rig = MakeJet(0, 0);
    GameObject* craft = GameObject::Create("Craft");
    craft->SetActive(false);
    craft->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    craft->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
    auto* hull = craft->AddComponent<ObjectDamageable>();
    // Enough health for three cycles at 10 per second, so the craft never dies and stops taking
    // damage midway.
    hull->_healthData = Health(1000, 1000);
    craft->SetActive(true);
    // Lets physics register the overlap while the jet is still off. The body never leaves
    // afterwards, so later cycles bring no new entry into the zone and the damage must not depend
    // on one.
    world.Frames(3);
    float last = hull->Health();
    for (int cycle = 0; cycle < 3; ++cycle) {
        rig.jet->Activate();
        world.Frames(25);
        // Half a second at 10 per second is 5 damage; asking for more than 4 leaves room for a few
        // frames lost at the start.
        EXPECT_LT(hull->Health(), last - 4) << "burnt in cycle " << cycle;
        rig.jet->Deactivate();
        last = hull->Health();
        world.Frames(25);
        EXPECT_EQ(hull->Health(), last) << "not while off, cycle " << cycle;
    }
}

// ---- passages ----

// A passage whose jets the test hands it.
class TestPassage : public FireflowPassage {
public:
    // Has to be called before the passage is activated, which is why MakePassage keeps it inactive
    // until then.
    void SetJets(std::vector<Ref<Interactable>> jets) { _interactables = std::move(jets); }
};

// The jets are in the order the passage runs them, so an index here is also the place in the wave.
struct PassageRig {
    FireflowPassage* passage;
    std::vector<JetRig> jets;
};

PassageRig MakePassage(int jets, float delay, float duration, float interval, float prepare = 0) {
    PassageRig rig{nullptr, {}};
    GameObject* go = GameObject::Create("Passage");
    go->SetActive(false);
    // The jets stand 3 apart with zones 2 wide, so they do not overlap. They are objects of their
    // own, not children of the passage, and are active before it is.
    for (int i = 0; i < jets; ++i) rig.jets.push_back(MakeJet(prepare, 0, true, {3.0f * static_cast<float>(i), 20, 0}));
    auto* passage = go->AddComponent<TestPassage>();
    std::vector<Ref<Interactable>> list;
    for (auto& j : rig.jets) list.emplace_back(j.jet);
    passage->SetJets(std::move(list));
    rig.passage = passage;
    rig.passage->Delay = delay;
    rig.passage->Duration = duration;
    rig.passage->Interval = interval;
    go->SetActive(true);
    return rig;
}

TEST(FirePassage, RunsItsJetsAsATravellingWave) {
    TestWorld world;
    PassageRig rig = MakePassage(3, 1, 2, 2);
    // Which jets are on at the middle of each half second from 0 to 6 s.
    const char* expected[] = {"100", "100", "110", "110", "011", "011", "001", "001",
                              "100", "100", "110", "110"};
    for (const char* row : expected) {
        // 12 frames reach the middle of the half second, away from the switching moments, and the
        // 13 below complete its 25.
        world.Frames(12);
        std::string on;
        for (auto& j : rig.jets) on += j.jet->State() == S::Activated ? '1' : '0';
        EXPECT_EQ(on, row) << "at " << Time::TimeSinceStart() << " s";
        world.Frames(13);
    }
}

TEST(FirePassage, SwitchedOffInAWindUpNothingFlamesLater) {
    TestWorld world;
    PassageRig rig = MakePassage(2, 1, 2, 2, 0.5f);
    world.Frames(5);  // jet 0 winds up
    // Asserted so that the test cannot pass by switching off a jet that had not yet begun.
    ASSERT_TRUE(rig.jets[0].jet->WindingUp());
    // The jets' own objects stay active, so it is up to the passage to switch them off and drop
    // the starts it had planned.
    rig.passage->gameObject()->SetActive(false);
    bool flamed = false, burnt = false;
    for (int i = 0; i < 200; ++i) {
        world.Frame();
        for (auto& j : rig.jets) {
            flamed = flamed || j.fire->State() == ShowHideState::Shown;
            burnt = burnt || j.jet->Burning();
        }
    }
    EXPECT_FALSE(flamed);
    EXPECT_FALSE(burnt);
    for (auto& j : rig.jets) EXPECT_EQ(j.jet->State(), S::Deactivated);
}

TEST(FirePassage, AJetIsAGateWhileItStaysOff) {
    TestWorld world;
    PassageRig rig = MakePassage(2, 1, 2, 3);
    world.Frame();
    FireFlowInteractable* second = rig.jets[1].jet;
    // One frame has passed, so 1 − 0.02 = 0.98 s remain until the second jet's start at 1 s.
    EXPECT_NEAR(second->GateOpenFor(), 0.98f, 0.03f) << "off until its first start, 1 s in";
    world.Frames(50);
    EXPECT_EQ(second->GateOpenFor(), 0) << "burning";
    world.Frames(100);  // 3 s: off again for 3 s
    // The jet burnt from 1 to 3 s and starts again at 6, so at 3.02 s about 2.98 s are left.
    EXPECT_NEAR(second->GateOpenFor(), 3, 0.05f);
    JetRig lone = MakeJet(0, 0, true, {0, -20, 0});
    EXPECT_EQ(lone.jet->GateOpenFor(), RouteGate::kOpenForGood) << "no passage plans it";
}

TEST(FirePassage, ZeroTimesWarnAndSwitchNothing) {
    struct Case {
        float duration, interval;
    } cases[] = {{0, 2}, {2, 0}, {-1, 2}};
    for (const Case& c : cases) {
        TestWorld world;
        // One for each row, so the warning found has to come from this row's passage. It is read
        // before any frame, as the times are checked on activation.
        LogCapture log;
        PassageRig rig = MakePassage(2, 1, c.duration, c.interval);
        EXPECT_TRUE(log.Contains("FireflowPassage Passage: Duration and Interval must be above zero; it switches nothing"));
        world.Frames(200);
        for (auto& j : rig.jets) EXPECT_EQ(j.jet->State(), S::Deactivated);
        EXPECT_EQ(rig.passage->Running(), 0u);
    }
}

}  // namespace
}  // namespace tf::test
