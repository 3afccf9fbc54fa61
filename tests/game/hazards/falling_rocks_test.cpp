// Stalactites, quakes, spike rows, stone bombs, the warning mark and the spike probe.
#include "game/hazards/falling_rocks.h"

#include <cmath>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/prefab_pool.h"
#include "game/damage/shrapnel.h"
#include "game/damage/damageable.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/level/level_types.h"
#include "tests/game/hazards/hazard_world.h"

namespace tf {
namespace {

using test::HazardWorld;
using test::Named;

// The box is 1 high around y -4, so its top is at -3.5, the height the probe scene is placed on.
// This is one entry for an objects list, spliced into the scene texts below.
constexpr const char* kGround = R"({"name": "Ground", "layer": "Ground", "transform": {"position": [0, -4]},
    "components": [{"type": "Rigidbody2D", "bodyType": "Static"}, {"type": "BoxCollider2D", "size": [40, 1]}]})";

// The text in fields lands inside the braces of the Stalactite overrides, so it must be bare JSON
// members such as "Force": 4, without braces of its own.
std::vector<GameObject*> Stalactites(HazardWorld& world, const std::string& fields) {
    return world.Build(std::string(R"({"objects": [)") + kGround + R"(,
        {"template": "templates/hazards/Stalactite", "name": "Rock", "transform": {"position": [0, 2]},
         "overrides": {"Stalactite": {)" + fields + "}}}]}");
}

TEST(Stalactite, HangsThenFallsOnceAndComesToRest) {
    HazardWorld world;
    auto roots = Stalactites(world, R"("Force": 4)");
    ASSERT_FALSE(roots.empty());
    auto* s = Named(roots, "Rock")->GetComponent<Stalactite>();
    auto* rb = s->GetComponent<Rigidbody2D>();
    world.Frames(20);
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Static);
    EXPECT_NEAR(s->transform()->position().y, 2, 1e-4f);
    ASSERT_NE(s->IdleEffect(), nullptr) << "dust drips while it hangs";
    EXPECT_EQ(s->GateOpenFor(), 0.0f) << "shut while it hangs";
    s->Activate();
    // The speed is read straight after Activate with no frame between, so it comes from the
    // impulse and not from gravity. A second impulse would change it, which is how the next check
    // notices a repeated trigger.
    const float v1 = rb->velocity().y;
    s->Activate();  // a second trigger changes nothing
    EXPECT_EQ(rb->velocity().y, v1);
    EXPECT_LT(v1, 0);
    EXPECT_EQ(s->IdleEffect(), nullptr);
    world.Frames(3);
    EXPECT_EQ(s->GateOpenFor(), 0.0f) << "shut while it falls";
    // Stops at the first frame with an open gate. The limit of 300 keeps a rock that never settles
    // from hanging the test; the check after the loop then fails.
    for (int i = 0; i < 300 && s->GateOpenFor() == 0; ++i) world.Frame();
    EXPECT_EQ(s->GateOpenFor(), RouteGate::kOpenForGood) << "open once at rest";
    EXPECT_LT(s->transform()->position().y, -1);
}

TEST(Stalactite, KilledWhileHangingBreaksOnceAndGivesBackItsDust) {
    HazardWorld world;
    auto roots = Stalactites(world, "");
    auto* s = Named(roots, "Rock")->GetComponent<Stalactite>();
    world.Frames(2);
    ASSERT_NE(s->IdleEffect(), nullptr);
    // The dust pool is found through the rock's prefab field before the kills, because the rock
    // may no longer exist when the pool is checked after the long run of frames.
    PrefabPool* dust = PrefabPoolManager::Instance()->GetPool(s->IdleEffectPrefab);
    PrefabPool* shatter = PrefabPoolManager::Instance()->GetPool(s->DestroyEffectPrefab);
    ASSERT_NE(dust, nullptr);
    Damageable* d = s->GetComponent<Damageable>();
    d->Kill();
    d->Kill();
    // Asks for the shatter pool again after the kills, so the count below reads it as it stands
    // now. No frame has run since, so the shatter has to be spawned inside Kill itself.
    ASSERT_NE(shatter = PrefabPoolManager::Instance()->GetPool(s->DestroyEffectPrefab), nullptr);
    EXPECT_EQ(shatter->TotalCount(), 1u) << "one shatter for two kills";
    world.Frames(150);
    EXPECT_EQ(dust->FreeCount(), dust->TotalCount()) << "the dust is back in its pool";
    EXPECT_EQ(Named(roots, "Ground")->transform()->childCount(), 0) << "and nothing of the rock is left";
}

// Sets off two incomplete rocks, one with a zero direction and one without a body. Scaling a zero
// vector to unit length would divide by zero and put NaN in the velocity, which the finite check
// would catch.
TEST(Stalactite, WithoutADirectionOrEffectsItDropsHarmlessly) {
    HazardWorld world;
    LogCapture log;
    auto roots = world.Build(R"({"objects": [{"name": "Bare", "transform": {"position": [0, 2]},
        "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}, {"type": "ObjectDamageable"},
                       {"type": "Stalactite", "ForceDirection": [0, 0, 0], "Force": 5}]},
        {"name": "NoBody", "components": [{"type": "Stalactite"}]}]})");
    auto* s = Named(roots, "Bare")->GetComponent<Stalactite>();
    world.Frames(1);
    s->Activate();
    Named(roots, "NoBody")->GetComponent<Stalactite>()->Activate();
    world.Frames(5);
    const Vec2 v = s->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    EXPECT_LT(v.y, 0) << "falls under gravity alone";
    EXPECT_EQ(Stalactite::Impulse(Vec3(0, 0, 0), 5), Vec2(0, 0));
    // The direction counts only as a unit vector: (0, -2, 0) has length 2 and becomes (0, -1),
    // which times 3 gives (0, -3) and not (0, -6).
    EXPECT_EQ(Stalactite::Impulse(Vec3(0, -2, 0), 3), Vec2(0, -3));
    int warned = 0;
    for (const auto& l : log.Lines())
        warned += (l.text.find("ForceDirection") != std::string::npos) + (l.text.find("Rigidbody2D") != std::string::npos);
    EXPECT_GE(warned, 2);
}

constexpr const char* kQuake = R"({"objects": [{"id": "q", "name": "Quake", "components": [
    {"type": "Earthquake", "_multi": true, "AudioDuration": 1, "Audio": "#q/Rumble"}],
    "children": [{"name": "Rumble", "components": [{"type": "EmptyShowHide"}]}]}]})";

// Frames are 0.02 s here. The second quake comes 0.6 s after the first, and 30 frames later the
// first one's stop at 1 s is already past, yet the rumble must still be shown because its wait
// started over. Another 25 frames make 1.1 s since the second quake, and it is hidden.
TEST(Earthquake, RumblesForItsDurationAgainFromEachQuakeAndStopsWhenSwitchedOff) {
    HazardWorld world;
    auto roots = world.Build(kQuake);
    auto* q = roots[0]->GetComponent<Earthquake>();
    BaseShowHide* rumble = q->Audio.Get();
    world.Frames(1);
    q->Activate();
    EXPECT_EQ(rumble->State(), ShowHideState::Shown);
    world.Frames(30);
    q->Activate();  // 0.6 s in: the rumble lasts a second from now
    world.Frames(30);
    EXPECT_EQ(rumble->State(), ShowHideState::Shown);
    world.Frames(25);
    EXPECT_EQ(rumble->State(), ShowHideState::Hidden);
    q->Activate();
    roots[0]->SetActive(false);
    EXPECT_FALSE(q->Rumbling()) << "its pending stop goes with it";
    EXPECT_EQ(rumble->State(), ShowHideState::Hidden);
    Destroy(roots[0]);
    // 80 frames are 1.6 s, longer than the 1 s rumble, so a stop still waiting from the last quake
    // would come due in this stretch.
    world.Frames(80);  // nothing runs on the destroyed quake
}

// A row of three spikes with the given RandomDelay in seconds. Small, Dust and Grind are wired to
// other fields and are not in Spikes, so Shown does not count them.
std::string Spikes(float delay) {
    return R"({"objects": [{"id": "row", "name": "Row", "components": [
        {"type": "Earthspikes", "Spikes": ["#row/A", "#row/B", "#row/C"], "RandomDelay": )" +
           std::to_string(delay) + R"(, "SmallSpikes": "#row/Small", "Particles": "#row/Dust", "Audio": "#row/Grind"}],
        "children": [{"name": "A", "components": [{"type": "EmptyShowHide"}]}, {"name": "B", "components": [{"type": "EmptyShowHide"}]},
                     {"name": "C", "components": [{"type": "EmptyShowHide"}]}, {"name": "Small", "components": [{"type": "EmptyShowHide"}]},
                     {"name": "Dust", "components": [{"type": "EmptyShow"}]}, {"name": "Grind", "components": [{"type": "EmptyShowHide"}]}]}]})";
}

int Shown(const Earthspikes* e) {
    int n = 0;
    for (const auto& s : e->Spikes) n += s->State() == ShowHideState::Shown;
    return n;
}

// Each part has its own world, so no pending delay reaches the next. The first reads the count
// right after Activate without a frame; the second waits 26 frames, 0.52 s, just over the longest
// delay of 0.5 s.
TEST(Earthspikes, RiseWithinTheirDelayAllAtOnceWithoutOneAndNotAfterSwitchOff) {
    {
        HazardWorld world;
        auto* e = world.Build(Spikes(0))[0]->GetComponent<Earthspikes>();
        world.Frames(1);
        EXPECT_EQ(Shown(e), 0);
        e->Activate();
        EXPECT_EQ(Shown(e), 3) << "no delay: all in the same frame";
        EXPECT_EQ(e->SmallSpikes->State(), ShowHideState::Shown);
    }
    {
        HazardWorld world;
        auto* e = world.Build(Spikes(0.5f))[0]->GetComponent<Earthspikes>();
        world.Frames(1);
        e->Activate();
        world.Frames(26);
        EXPECT_EQ(Shown(e), 3) << "all up within the delay";
        EXPECT_EQ(e->PendingSpikes(), 0u);
    }
    {
        HazardWorld world(test::ContentDir(), 3);
        GameObject* go = world.Build(Spikes(10))[0];
        auto* e = go->GetComponent<Earthspikes>();
        world.Frames(1);
        e->Activate();
        // The delays are random, so the number already up at this moment is not assumed to be 0
        // but kept for the last comparison.
        const int early = Shown(e);
        go->SetActive(false);
        EXPECT_EQ(e->PendingSpikes(), 0u);
        // Switching the row back on shows that the waiting spikes were dropped and not just
        // paused: 600 frames are 12 s, longer than the longest delay of 10 s.
        go->SetActive(true);
        world.Frames(600);
        EXPECT_EQ(Shown(e), early) << "switched off: the waiting spikes stay down";
    }
}

// The text in fields is the last part of the StoneBomb object and follows a comma, so it must hold
// at least one JSON member. The wobbling child rests at 10 degrees, so a wobble that settled at 0
// instead of its own start would be noticed. Shell counts of 4 and 5 give 4 shells, as the maximum
// itself is left out of the range.
std::string Bomb(const std::string& fields) {
    return R"({"objects": [{"id": "b", "name": "Bomb", "components": [{"type": "StoneBomb", "PrepareTransform": "#b/Wobble",
        "Body": "#b/Wobble", "ShellShrapnel": "#b/Fan", )" + fields + R"(}],
        "children": [{"name": "Wobble", "transform": {"rotation": [0, 0, 10]}},
                     {"name": "Fan", "components": [{"type": "Shrapnel", "ShellShooter": "#b/Fan/Gun", "MinShellCount": 4,
                                                     "MaxShellCount": 5, "AngleRange": 180}],
                      "children": [{"name": "Gun", "components": [{"type": "Shooter",
                                    "ShellsPrefabs": ["@templates/hazards/ShrapnelShard"], "MinForce": 1, "MaxForce": 1}]}]}]}]})";
}

TEST(StoneBomb, WithItsDefaultDurationsItStaysStillAndDoesNotHang) {
    HazardWorld world;
    auto* b = world.Build(Bomb(R"("RotationPower": [0, 0, 20])"))[0]->GetComponent<StoneBomb>();
    world.Frames(1);
    b->BeginPrepare();
    b->SetPrepareProgress(0.8f);
    world.Frames(20);
    EXPECT_FALSE(b->Wobbling());
    EXPECT_NEAR(b->PrepareTransform->eulerAngles().z, 10, 1e-3f);
}

TEST(StoneBomb, LeftBeforeItBurstsItSettlesAtTheEndOfItsSweepAndFiresItsFanWhenSetOff) {
    HazardWorld world;
    GameObject* go = world.Build(Bomb(R"("RotationDuration": 0.2, "RotationPower": [0, 0, 20], "ScaleDuration": 0.3,
                                         "ScalePower": [0.2, 0.2, 0], "DurationNoise": 0)"))[0];
    auto* b = go->GetComponent<StoneBomb>();
    Transform* wobble = b->PrepareTransform.Get();
    world.Frames(1);
    b->BeginPrepare();
    b->SetPrepareProgress(1);
    // 7 frames are 0.14 s, inside the first 0.2 s rotation sweep, so the angle is caught away from
    // its rest. DurationNoise of 0 keeps these times exact.
    world.Frames(7);
    EXPECT_TRUE(b->Wobbling());
    EXPECT_GT(std::fabs(wobble->eulerAngles().z - 10), 0.5f) << "it turns";
    b->EndPrepare();
    b->SetPrepareProgress(0);
    world.Frame();
    EXPECT_TRUE(b->Wobbling()) << "finishes the sweep it is in";
    // 40 frames are 0.8 s, more than the 0.2 s and 0.3 s sweeps can still have left to run.
    world.Frames(40);
    EXPECT_FALSE(b->Wobbling());
    EXPECT_NEAR(wobble->eulerAngles().z, 10, 1e-3f) << "curves at 0: back exactly at rest";
    EXPECT_NEAR(wobble->localScale().x, b->StartScale().x, 1e-4f);

    // Sets the bomb off while it is being prepared and runs no frame afterwards, so the shells,
    // the switched-off object and the ended wobble all have to come from Activate itself.
    b->BeginPrepare();
    b->Activate();
    Shooter* gun = b->ShellShrapnel->ShellShooter.Get();
    EXPECT_EQ(gun->ShellsInFlight(), 4u);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(b->Wobbling());
}

// Calls Advance directly, so the elapsed time can be followed by hand: 0.5, then 1.2, where the
// gradient holds its last colour. The next call takes off the duration, 1.2 - 1 = 0.2, drops its
// own step of 0.1 and writes no colour; the call after it reaches 0.3 and colours again.
TEST(Exclamation, CyclesItsGradientAndSkipsOneUpdateAfterAnOverflow) {
    HazardWorld world;
    GameObject* go = world.Build(R"({"objects": [{"name": "Sign", "components": [
        {"type": "SpriteRenderer"}, {"type": "Exclamation", "Duration": 1,
         "ColorGradient": {"colorKeys": [[0, 0, 0, 0], [1, 1, 1, 1]]}}]}]})")[0];
    auto* e = go->GetComponent<Exclamation>();
    auto* sprite = go->GetComponent<SpriteRenderer>();
    e->Advance(0.5f);
    EXPECT_NEAR(sprite->color.r, 0.5f, 0.02f);
    e->Advance(0.7f);  // past the end
    EXPECT_NEAR(sprite->color.r, 1, 0.02f);
    // An alpha that is still 0 after the next step shows that the step left the sprite alone.
    sprite->color = Color::Clear();
    e->Advance(0.1f);  // the overflow frame: no colour
    EXPECT_EQ(sprite->color.a, 0);
    EXPECT_NEAR(e->ElapsedTime(), 0.2f, 1e-4f);
    e->Advance(0.1f);
    EXPECT_NEAR(sprite->color.r, 0.3f, 0.02f);
}

// The box is 0.8 high and centred at y -3.1, so upright its lower edge is at -3.1 - 0.4 = -3.5,
// exactly on the ground's top, and it can settle without a drop.
std::string Probe(float tilt) {
    return std::string(R"({"objects": [)") + kGround + R"(,
        {"id": "p", "name": "Probe", "transform": {"position": [0, -3.1], "rotation": [0, 0, )" +
           std::to_string(tilt) + R"(]}, "components": [
            {"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [0.4, 0.8]}, {"type": "RigidbodyExtension2D"},
            {"type": "LevelTarget"},
            {"type": "SpikeWarnTarget", "Target": "#p", "Lamp": "#p/Lamp", "DrillDuration": 1, "DrillEffect": "#p/Drill",
             "DrillRotationEffect": "#p/Head", "GroundParticles": "#p/Ground", "EchoEffect": "#p/Echo"}],
         "children": [{"name": "Lamp", "components": [{"type": "EmptyShowHide"}]},
                      {"name": "Drill", "components": [{"type": "EmptyShowHide"}]},
                      {"name": "Head", "components": [{"type": "DrillRotation", "FrontDuration": 0.2, "BackDuration": 0.2}]},
                      {"name": "Ground", "components": [{"type": "EmptyShowHide"}]},
                      {"name": "Echo", "components": [{"type": "EmptyShow"}]}]}]})";
}

// Tilts of 20 and 30 degrees lie on either side of the limit for counting as upright. They also
// lie on either side of the angle at which a box 0.4 wide and 0.8 high tips over, whose tangent is
// 0.4 / 0.8, about 26.6 degrees.
TEST(SpikeWarnTarget, CompletesOnceWhenItComesToRestUpright) {
    struct Case {
        float tilt;
        bool completes;
    } cases[] = {{0, true}, {20, true}, {30, false}};
    for (const Case& c : cases) {
        HazardWorld world;
        auto roots = world.Build(Probe(c.tilt));
        GameObject* go = Named(roots, "Probe");
        auto* probe = go->GetComponent<SpikeWarnTarget>();
        auto* target = go->GetComponent<LevelTarget>();
        int completions = 0;
        target->Completed.Add(go, [&completions](LevelTarget*, bool done) { completions += done; });
        // Woken upright while moving: no completion yet.
        go->GetComponent<RigidbodyExtension2D>()->SetIsSleeping(true);
        go->GetComponent<RigidbodyExtension2D>()->SetIsSleeping(false);
        if (c.tilt == 0) {
            EXPECT_EQ(completions, 1) << "the sleep report itself completes it";
        }
        go->transform()->SetEulerAngles(Vec3(0, 0, c.tilt));
        // 200 frames are 4 s, enough to settle, plant and run the 1 s drill to its end.
        world.Frames(200);
        EXPECT_EQ(probe->Planted(), c.completes) << c.tilt;
        EXPECT_EQ(completions, c.completes ? 1 : 0) << c.tilt << ": once, never on the static body's own report";
        if (!c.completes) continue;
        EXPECT_EQ(go->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Static);
        EXPECT_FALSE(probe->Drilling()) << "drilled for its second and stopped";
        EXPECT_EQ(probe->Lamp->State(), ShowHideState::Shown);
    }
}

// Gives the two conditions, upright and at rest, one without the other: first asleep at 30
// degrees, then upright but awake. Only during the 200 frames at the end do both hold together,
// once the body settles by itself.
TEST(SpikeWarnTarget, NudgedUprightItWaitsForRestNotForTheWakeUp) {
    HazardWorld world;
    auto roots = world.Build(Probe(30));
    GameObject* go = Named(roots, "Probe");
    auto* probe = go->GetComponent<SpikeWarnTarget>();
    auto* ext = go->GetComponent<RigidbodyExtension2D>();
    ext->SetIsSleeping(true);
    EXPECT_FALSE(probe->Planted()) << "at rest, but tilted 30°";
    go->transform()->SetEulerAngles(Vec3(0, 0, 0));
    ext->SetIsSleeping(false);
    EXPECT_FALSE(probe->Planted()) << "upright but woken: still moving";
    world.Frames(200);
    EXPECT_TRUE(probe->Planted()) << "at rest upright again";
}

// Half-made hazards: each loads with a warning that names it and the field, and stays harmless
// when set off.
TEST(HazardContent, HalfMadeHazardsWarnAndStayHarmless) {
    // A single log line has to hold both name and field, so an object's name must match the one in
    // its JSON. Fanless has equal shell counts, 3 and 3, which leave no number to pick because the
    // maximum is excluded.
    struct Case {
        const char* name;
        const char* field;
        const char* json;
    } cases[] = {
        {"NoShells", "ShellsPrefabs", R"({"name": "NoShells", "components": [{"type": "Shooter"}, {"type": "ShooterActivator", "_shooters": []}]})"},
        {"NoBody", "Rigidbody2D", R"({"name": "NoBody", "components": [{"type": "Stalactite"}]})"},
        {"Silent", "AudioDuration", R"({"name": "Silent", "components": [{"type": "Earthquake", "AudioDuration": 0}]})"},
        {"Still", "Duration", R"({"name": "Still", "components": [{"type": "SpriteRenderer"}, {"type": "Exclamation", "Duration": 0}]})"},
        {"Stuck", "ScaleDuration", R"({"name": "Stuck", "components": [{"type": "StoneBomb"}]})"},
        {"NoSlide", "DrillSliderJoint", R"({"name": "NoSlide", "components": [{"type": "Rigidbody2D"}, {"type": "Drill"}]})"},
        {"Loose", "Rigidbody2D", R"({"name": "Loose", "components": [{"type": "SpikeWarnTarget"}]})"},
        {"Fanless", "MaxShellCount", R"({"name": "Fanless", "components": [{"type": "Shrapnel", "MinShellCount": 3, "MaxShellCount": 3}]})"},
    };
    for (const Case& c : cases) {
        HazardWorld world;
        // The capture has to exist before Build, because the warnings come while the content
        // loads.
        LogCapture log;
        auto roots = world.Build(std::string(R"({"objects": [)") + c.json + "]}");
        ASSERT_EQ(roots.size(), 1u) << c.name;
        world.Frames(2);
        for (auto* a : roots[0]->GetComponents<Activatable>()) a->Activate();
        if (auto* p = roots[0]->GetComponent<ActivatablePrepare>()) {
            p->BeginPrepare();
            p->SetPrepareProgress(0.5f);
        }
        if (auto* s = roots[0]->GetComponent<Shrapnel>()) s->Activate();
        world.Frames(100);
        bool named = false;
        for (const auto& l : log.Lines())
            named = named || (l.text.find(c.name) != std::string::npos && l.text.find(c.field) != std::string::npos);
        EXPECT_TRUE(named) << c.name << " / " << c.field;
        for (const auto& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << c.name << ": " << l.text;
    }
}

}  // namespace
}  // namespace tf
