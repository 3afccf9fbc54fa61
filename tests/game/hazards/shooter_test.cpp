// Guns, their pooled shells, shrapnel fans and drills.
#include "game/hazards/shooter.h"

#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/prefab_pool.h"
#include "game/damage/damageable.h"
#include "game/damage/destruction.h"
#include "game/damage/shrapnel.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/hazards/shot_source.h"
#include "game/level/level_types.h"
#include "tests/game/hazards/hazard_world.h"

namespace tf {
namespace {

using test::HazardWorld;
using test::Named;

constexpr const char* kRock = "templates/hazards/RockShell";

// Ground like a level's: solid, on the ground layer, hurting what strikes it.
constexpr const char* kGround = R"({"name": "Ground", "layer": "Ground", "transform": {"position": [0, -3]},
    "components": [{"type": "Rigidbody2D", "bodyType": "Static"}, {"type": "BoxCollider2D", "size": [40, 1]},
                   {"type": "CollisionDamager", "DamagePower": 8}]})";

// The extra text is pasted in as further fields of the Shooter. Pass fields without outer commas,
// and at least one, since an empty text would leave a trailing comma in the JSON.
std::string Gun(const std::string& extra) {
    return R"({"name": "Gun", "components": [{"type": "Shooter", "ShellsPrefabs": ["@templates/hazards/RockShell"], )" +
           extra + "}]}";
}

// Degrees anticlockwise from the x axis, from -180 to 180; straight up is 90.
float Angle(Vec2 v) { return glm::degrees(std::atan2(v.y, v.x)); }

TEST(Shooter, ShellsHitTheGroundAndTheCraftAndGoBackToTheirPool) {
    HazardWorld world;
    // One gun straight down at the ground, one sideways at a craft that hangs in the air.
    auto roots = world.Build(std::string(R"({"objects": [)") + kGround + "," +
                             Gun(R"("MinForce": 0.5, "MaxForce": 0.5, "ShellSpawnLocalPosition": [0, 0.5, 0])") +
                             R"(, {"name": "Side", "transform": {"position": [-6, 4], "rotation": [0, 0, -90]},
                                   "components": [{"type": "Shooter", "ShellsPrefabs": ["@templates/hazards/RockShell"],
                                                   "MinForce": 2, "MaxForce": 2}]},
                                 {"name": "Craft", "layer": "Lander", "transform": {"position": [-2, 4]},
                                  "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [1, 3]},
                                                 {"type": "ObjectDamageable", "_healthData": "@templates/hazards/assets/StalactiteHealth"}]}]})");
    ASSERT_FALSE(roots.empty());
    Shooter* down = Named(roots, "Gun")->GetComponent<Shooter>();
    Shooter* side = Named(roots, "Side")->GetComponent<Shooter>();
    auto* craft = Named(roots, "Craft")->GetComponent<Damageable>();
    // Taken before the shot, so the later check does not depend on how much health the asset
    // gives.
    const float health = craft->Health();
    world.Frames(1);
    ShellDestroyable* a = down->Emit();
    ShellDestroyable* b = side->Emit();
    ASSERT_TRUE(a && b);
    // In the running level's physics, not the persistent scene's.
    EXPECT_EQ(a->gameObject()->scene(), world.rt.ActiveScene());
    // Two shells are flying, but each shooter counts its own.
    EXPECT_EQ(down->ShellsInFlight(), 1u);
    // At most 300 frames, or 6 s, so a shell that gets stuck fails the checks below instead of
    // hanging the test.
    for (int i = 0; i < 300 && (down->ShellsInFlight() || side->ShellsInFlight()); ++i) world.Frame();
    EXPECT_EQ(down->ShellsInFlight(), 0u) << "the shell stopped at the ground and broke";
    EXPECT_EQ(side->ShellsInFlight(), 0u) << "the shell broke on the craft";
    EXPECT_LT(craft->Health(), health);
    const Template* rock = AssetDatabase::LoadTemplate(kRock);
    // Pools are looked up by template, so both guns, which fire the same one, share this pool.
    PrefabPool* pool = PrefabPoolManager::Instance()->GetPool(rock);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->FreeCount(), pool->TotalCount()) << "both shells back in their pool";
    // Both shells were out at the same time, so two instances are enough.
    EXPECT_LE(pool->TotalCount(), 2u);
    // A pooled shell flies again from rest, and only its own shooter takes it back.
    ShellDestroyable* again = side->Emit();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pool->TotalCount(), 2u) << "reused, not made anew";
    world.Frame();
    // The force acts as one push, so the speed is the force of 2 divided by the mass. The gun is
    // turned by -90°, which makes its up point along +x, hence the x component.
    EXPECT_NEAR(again->GetComponent<Rigidbody2D>()->velocity().x, 2 / again->GetComponent<Rigidbody2D>()->mass(), 0.5f);
    // The shell may have flown for the other gun before, yet that gun must not count it now.
    EXPECT_EQ(down->ShellsInFlight(), 0u);
}

TEST(Shooter, AShellThatHitsNothingBreaksAfterItsLifetimeAndComesBack) {
    HazardWorld world;
    // Up and away, nothing in the way: without a lifetime it would fly and simulate for good.
    auto roots = world.Build(std::string(R"({"objects": [)") + Gun(R"("MinForce": 0.5, "MaxForce": 0.5)") + "]}");
    Shooter* gun = roots[0]->GetComponent<Shooter>();
    world.Frames(1);
    ShellDestroyable* shell = gun->Emit();
    ASSERT_NE(shell, nullptr);
    // Negative gravity makes it fall upwards, away from anything it could hit, so the lifetime is
    // the one thing that can end the flight.
    shell->GetComponent<Rigidbody2D>()->SetGravityScale(-1);
    ASSERT_GT(shell->Lifetime, 0);
    // The lifetime in frames of 0.02 s, less 10: just before its end the shell must still be
    // flying.
    world.Frames(static_cast<int>(shell->Lifetime / 0.02f) - 10);
    EXPECT_EQ(gun->ShellsInFlight(), 1u);
    // This passes the end of the lifetime and leaves over 2 s for the shell to break and return.
    world.Frames(120);
    EXPECT_EQ(gun->ShellsInFlight(), 0u);
    EXPECT_FALSE(shell->gameObject()->activeSelf());
}

TEST(Shooter, APooledShellFliesAgainFromRest) {
    HazardWorld world;
    // With no force the gun adds no speed, so whatever the second flight shows was left over from
    // the first.
    auto roots = world.Build(std::string(R"({"objects": [)") + Gun(R"("MinForce": 0, "MaxForce": 0)") + "]}");
    Shooter* gun = roots[0]->GetComponent<Shooter>();
    world.Frames(1);
    ShellDestroyable* shell = gun->Emit();
    ASSERT_NE(shell, nullptr);
    shell->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    world.Frame();
    // Give it a speed and a spin that would be plain to see if the pool handed them on.
    shell->GetComponent<Rigidbody2D>()->SetVelocity(Vec2(6, 6));
    shell->GetComponent<Rigidbody2D>()->SetAngularVelocity(300);
    shell->Damageable()->Kill();  // broken while flying fast
    // A broken shell does not return in the same instant, so wait for it, for 4 s at most.
    for (int i = 0; i < 200 && gun->ShellsInFlight(); ++i) world.Frame();
    ASSERT_EQ(gun->ShellsInFlight(), 0u);
    ShellDestroyable* again = gun->Emit();
    // The check needs the very shell that was thrown about; a new instance would be at rest
    // anyway.
    ASSERT_EQ(again, shell) << "the same instance, from the pool";
    auto* rb = again->GetComponent<Rigidbody2D>();
    // Set again for the second flight, because one frame of gravity would already add speed and
    // spoil the comparison with zero.
    rb->SetGravityScale(0);
    world.Frame();
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 1e-3f) << "no push: it stays where it was put";
    EXPECT_NEAR(rb->angularVelocity(), 0, 1e-3f);
}

TEST(Shooter, LaunchesAlongItsUpWithItsDelayAndNotAfterItStops) {
    // The two numbers are shells in flight: right after two shots with no frame run, and ten
    // frames later.
    struct Case {
        const char* name;
        float delay;
        bool disableBefore;
        int launchedAtOnce, launchedLater;
    } cases[] = {
        {"no delay: in the frame of the flash", 0, false, 2, 2},
        {"delayed: both, in order, later", 0.1f, false, 0, 2},
        {"switched off with launches due", 0.1f, true, 0, 0},
    };
    for (const Case& c : cases) {
        HazardWorld world;
        auto roots = world.Build(std::string(R"({"objects": [)") +
                                 Gun(R"("MinForce": 1, "MaxForce": 1, "MinScale": 0.7, "MaxScale": 0.7, "ShootDelay": )" +
                                     std::to_string(c.delay)) +
                                 R"(]})");
        GameObject* go = Named(roots, "Gun");
        // A tilted gun, so that launching while turned is part of the case too.
        go->transform()->SetEulerAngles(Vec3(0, 0, 30));
        Shooter* gun = go->GetComponent<Shooter>();
        world.Frames(1);
        // Two shots in the same frame must give two launches; a single slot for the next launch
        // would lose one.
        gun->Shoot();
        gun->Shoot();
        EXPECT_EQ(static_cast<int>(gun->ShellsInFlight()), c.launchedAtOnce) << c.name;
        // The delay of 0.1 s is 5 frames, so both launches are still waiting here and have to be
        // dropped with the gun.
        if (c.disableBefore) go->SetActive(false);
        world.Frames(10);
        EXPECT_EQ(static_cast<int>(gun->ShellsInFlight()), c.launchedLater) << c.name;
        // Empty in all three rows, whether the launches went out or were thrown away. A leftover
        // one could fire when the gun is switched on again.
        EXPECT_EQ(gun->PendingLaunches(), 0u) << c.name;
    }
    // No deviation and equal ranges: every shell leaves the same way, along the gun's up.
    HazardWorld world;
    auto roots = world.Build(std::string(R"({"objects": [)") + Gun(R"("MinForce": 1, "MaxForce": 1)") + "]}");
    GameObject* go = Named(roots, "Gun");
    go->transform()->SetEulerAngles(Vec3(0, 0, 30));
    world.Frames(1);
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 3; ++i) bodies.push_back(go->GetComponent<Shooter>()->Emit()->GetComponent<Rigidbody2D>());
    world.Frame();
    // Up is 90°, and the turn of 30° makes it 120°. The 3° of slack allow for the pull of gravity
    // during the frame.
    for (Rigidbody2D* rb : bodies) EXPECT_NEAR(Angle(rb->velocity()), 120, 3) << "up turned 30° anticlockwise";
    // The first and the third shell match in speed as well as direction, so nothing random crept
    // in between.
    EXPECT_NEAR(glm::length(bodies[0]->velocity() - bodies[2]->velocity()), 0, 1e-3);
}

// Both lists leave the gun without a shell: one is empty, the other names a template that has no
// shell component.
TEST(Shooter, BadShellListsLoadWithAWarningAndFireNothing) {
    struct Case {
        const char* name;
        const char* json;
    } cases[] = {
        {"empty", R"({"name": "Gun", "components": [{"type": "Shooter", "ShellsPrefabs": []}]})"},
        {"a template without a shell", R"({"name": "Gun", "components": [{"type": "Shooter",
            "ShellsPrefabs": ["@templates/hazards/effects/MuzzleFlash"]}]})"},
    };
    for (const Case& c : cases) {
        HazardWorld world;
        // Must exist before Build, or warnings given while loading would be missed.
        LogCapture log;
        auto roots = world.Build(std::string(R"({"objects": [)") + c.json + "]}");
        ASSERT_FALSE(roots.empty()) << c.name;
        Shooter* gun = roots[0]->GetComponent<Shooter>();
        world.Frames(1);
        // With no shell to choose, Shoot has to do nothing and Emit has to return null, rather
        // than index into an empty list.
        gun->Shoot();
        EXPECT_EQ(gun->Emit(), nullptr) << c.name;
        world.Frames(5);
        EXPECT_EQ(gun->ShellsInFlight(), 0u) << c.name;
        bool warned = false;
        // Looks for the object's name, so that a designer can tell from the message which gun to
        // mend.
        for (const auto& l : log.Lines()) warned = warned || l.text.find("Gun") != std::string::npos;
        EXPECT_TRUE(warned) << c.name;
    }
}

// Asked through its shot source (as a volcano asks), a shooter counts and sounds every shell that
// leaves, once it leaves: a delayed shot sounds when it goes, a shooter with nothing to fire stays
// silent. A designer range of sizes at zero or below flies shells of size 1 (a shell of no size
// would have no collider).
TEST(Shooter, ThroughItsShotSourceEveryShellThatLeavesIsCountedAndSounded) {
    // The fields are added to the gun's JSON, and the scale is what the first shell should have;
    // it is not looked at when no shot is expected.
    struct Case {
        const char* name;
        const char* fields;
        int framesBefore;  // frames after the shot before the first look
        int shots;
        float scale;
    } cases[] = {
        {"at once", R"("MinScale": 0.5, "MaxScale": 0.5)", 1, 1, 0.5f},
        {"no size", R"("MinScale": 0, "MaxScale": 0)", 1, 1, 1.0f},
        {"delayed, not yet", R"("ShootDelay": 1)", 5, 0, 0},
        {"delayed, gone", R"("ShootDelay": 0.1)", 10, 1, 1.0f},
        {"nothing to fire", R"("ShellsPrefabs": [])", 5, 0, 0},
    };
    for (const Case& c : cases) {
        HazardWorld world;
        // The extra fields come last, so the empty "ShellsPrefabs" of the last row repeats a key
        // given earlier. That row relies on the later value winning.
        auto roots = world.Build(std::string(R"({"objects": [{"id": "gun", "name": "Gun", "transform": {"position": [0, 5]},
            "components": [{"type": "AudioSource", "Clip": "sounds/whoosh.json", "PlayOnAwake": false},
                           {"type": "Shooter", "ShellsPrefabs": ["@templates/hazards/RockShell"], "Sound": "#gun", )") +
                                 c.fields + "}]}]}");
        ASSERT_FALSE(roots.empty()) << c.name;
        Shooter* gun = roots[0]->GetComponent<Shooter>();
        auto* sound = roots[0]->GetComponent<AudioSource>();
        ShotSourceRef ref;
        ref.component = gun;
        // The reference holds a plain component and Get returns its ShotSource side. The cast
        // gives the same base pointer to compare with.
        ASSERT_EQ(ref.Get(), static_cast<ShotSource*>(gun)) << c.name;
        world.Frames(1);
        ref.Get()->Shoot();
        // A delay of 1 s is 50 frames, so 5 are too few; a delay of 0.1 s is 5 frames, so 10 are
        // enough.
        world.Frames(c.framesBefore);
        EXPECT_EQ(gun->Shots(), c.shots) << c.name;
        // The sound follows the launch and not the request: it is silent while a shot is due.
        EXPECT_EQ(sound->isPlaying(), c.shots > 0) << c.name;
        // An assert, because the first shell is read below and the list must hold it.
        ASSERT_EQ(gun->Shells().size(), static_cast<size_t>(c.shots)) << c.name;
        if (c.shots > 0) {
            EXPECT_FLOAT_EQ(gun->Shells()[0]->transform()->localScale().x, c.scale) << c.name;
        }
    }
}

// To a route gate a gun is either shut, with 0 s, or open for good; it does not work out when its
// shell will land.
TEST(Shooter, AsAGateItIsShutWhileAShotIsDueOrItsShellFlies) {
    HazardWorld world;
    auto roots = world.Build(std::string(R"({"objects": [)") + kGround + "," +
                             Gun(R"("MinForce": 0.2, "MaxForce": 0.2, "ShootDelay": 0.2)") + "]}");
    Shooter* gun = Named(roots, "Gun")->GetComponent<Shooter>();
    world.Frames(1);
    EXPECT_EQ(gun->GateOpenFor(), RouteGate::kOpenForGood);
    gun->Shoot();
    // No frame has run, so no shell exists yet. The gate has to count the waiting launch too, or a
    // route would walk into the shot.
    EXPECT_EQ(gun->GateOpenFor(), 0.0f) << "shot due";
    // 15 frames are 0.3 s, past the delay of 0.2 s, so the launch has become a shell.
    world.Frames(15);
    ASSERT_EQ(gun->ShellsInFlight(), 1u);
    EXPECT_EQ(gun->GateOpenFor(), 0.0f) << "shell flying";
    // Wait for the shell to be gone, for 6 s at most. The gate opens on its return and not when it
    // leaves the gun.
    for (int i = 0; i < 300 && gun->ShellsInFlight(); ++i) world.Frame();
    EXPECT_EQ(gun->GateOpenFor(), RouteGate::kOpenForGood);
}

TEST(ShooterTimer, AGunsTimerIsOpenUntilItsNextFiring) {
    HazardWorld world;
    // The activator has no shooters, so this is about the timing alone. Equal durations take the
    // chance out of it: one firing every 2 s.
    auto roots = world.Build(R"({"objects": [
        {"id": "gun", "name": "Gun", "components": [{"type": "ShooterActivator", "_multi": true, "_shooters": []}]},
        {"name": "Timer", "components": [{"type": "ActivatableTriggerTimer", "_activatables": ["#gun"], "Multiple": true,
                                          "MinDuration": 2, "MaxDuration": 2}]}]})");
    auto* timer = Named(roots, "Timer")->GetComponent<ActivatableTriggerTimer>();
    world.Frames(1);
    EXPECT_NEAR(timer->GateOpenFor(), 2, 0.05f);
    world.Frames(50);  // 1 s
    EXPECT_NEAR(timer->GateOpenFor(), 1, 0.05f);
    // 50 and 52 frames make 2.04 s. The firing at 2 s has started a new wait, of which 0.04 s has
    // gone, so about 1.96 s are left.
    world.Frames(52);  // past the firing: the next one is 2 s away again
    EXPECT_NEAR(timer->GateOpenFor(), 2 - 0.04f, 0.06f);
}

TEST(Shrapnel, CountsAndFans) {
    // The maximum itself is not drawn: 3 to 4 gives 3. Without a range the minimum counts, as 5 to
    // 3 gives 5, and negative results become 0.
    struct CountCase {
        int min, max, count;
    } counts[] = {{3, 4, 3}, {2, 2, 2}, {5, 3, 5}, {-2, -1, 0}, {0, 1, 0}};
    test::TestWorld world;
    for (const CountCase& c : counts) EXPECT_EQ(Shrapnel::DrawCount(c.min, c.max), c.count) << c.min << ".." << c.max;
    // The fan is centred on 0 with a shell at each edge: four over 300° are 300 / 3 = 100° apart,
    // from -150 to 150. A single shell goes straight ahead, where dividing by the number of gaps
    // would divide by zero.
    struct FanCase {
        int count;
        float range;
        std::vector<float> angles;
    } fans[] = {{2, 90, {-45, 45}}, {3, 90, {-45, 0, 45}}, {1, 90, {0}}, {0, 90, {}}, {4, 300, {-150, -50, 50, 150}}};
    for (const FanCase& f : fans) {
        const std::vector<float> got = Shrapnel::FanAngles(f.count, f.range);
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(got.size(), f.angles.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], f.angles[i], 1e-4f) << f.count << " shells";
    }
}

TEST(Shrapnel, TheSameSeedThrowsTheSameFan) {
    // Builds a whole world from the seed, fires one fan and lets the world go at the end, so two
    // runs share nothing but the seed.
    auto fan = [](uint64_t seed) {
        HazardWorld world(test::ContentDir(), seed);
        auto roots = world.Build(R"({"objects": [{"id": "s", "name": "Bomb", "children": [
            {"name": "Fan", "components": [{"type": "Shrapnel", "ShellShooter": "#s/Fan/Gun", "MinShellCount": 3,
                                            "MaxShellCount": 12, "AngleRange": 180, "DistanceRange": 0.5}],
             "children": [{"name": "Gun", "components": [{"type": "Shooter", "ShellsPrefabs": ["@templates/hazards/ShrapnelShard"],
                                                          "MinForce": 1, "MaxForce": 1}]}]}]}]})");
        Shrapnel* s = roots[0]->transform()->GetChild(0)->gameObject()->GetComponent<Shrapnel>();
        world.Frames(1);
        s->Activate();
        Shooter* gun = s->ShellShooter.Get();
        // Read in the frame of the call: the gun has no delay set, so the shells drawn and the
        // shells flying can be compared at once.
        std::vector<float> out{static_cast<float>(s->ShellsCount()), static_cast<float>(gun->ShellsInFlight())};
        world.Frame();
        return out;
    };
    const std::vector<float> a = fan(7), b = fan(7);
    // An equal seed gives an equal count. With 3 to 11 possible, an unseeded draw would sometimes
    // agree by luck but not reliably.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], a[1]) << "every shell of the fan flies";
    EXPECT_GE(a[0], 3);
    // Strictly below 12, because the upper end of the range is left out.
    EXPECT_LT(a[0], 12);
}

// ---- drills ----

TEST(Drill, ProgressAlongTheSlideIsGuarded) {
    // Progress is the share of the slide above the lower end, held between 0 and 1: with limits -2
    // and 0, a position of -1 gives 1 / 2 = 0.5, and 5 is cut to 1. It falls from 1 at the top to
    // 0 at the bottom.
    struct Case {
        float t, lower, upper, progress;
    } cases[] = {{0, -2, 0, 1}, {-2, -2, 0, 0}, {-1, -2, 0, 0.5f}, {5, -2, 0, 1},
                 {-1, -1, -1, 0},  // no slide: no division
                 {std::nanf(""), -2, 0, 0}, {0, 0, std::numeric_limits<float>::infinity(), 0}};
    // Compared exactly. A result that is not a number equals nothing, so it would fail here.
    for (const Case& c : cases) EXPECT_EQ(Drill::ProgressOf(c.t, c.lower, c.upper), c.progress) << c.t;
}

// Start is the bit's height. The angle of 90 stands the slide upright, so the limits bound a
// vertical travel. The callers start at 0: an upper limit of 0 then means starting at the top, a
// lower limit of 0 starting at the bottom.
std::string DrillScene(float start, float lower, float upper) {
    return R"({"objects": [{"id": "rig", "name": "Rig", "components": [
        {"type": "Drill", "DrillRigidbody": "#rig/Bit", "DrillSliderJoint": "#rig/Bit", "StartDrag": 1, "DragMultiplier": 1},
        {"type": "DrillingRig", "Drill": "#rig", "Indicator": "#rig/Lamp", "Target": "#rig", "EchoEffect": "#rig/Echo"},
        {"type": "LevelTarget"}],
        "children": [{"name": "Bit", "transform": {"position": [0, )" +
           std::to_string(start) + R"(]}, "components": [{"type": "Rigidbody2D", "gravityScale": 0.1},
                {"type": "BoxCollider2D", "size": [0.5, 0.5]},
                {"type": "SliderJoint2D", "angle": 90, "useLimits": true, "limits": {"min": )" +
           std::to_string(lower) + R"(, "max": )" + std::to_string(upper) + R"(}}]},
            {"name": "Lamp", "components": [{"type": "EmptyShowHide"}]},
            {"name": "Echo", "components": [{"type": "EmptyShow"}]}]}]})";
}

TEST(Drill, BottomingOutCompletesTheRigOnce) {
    HazardWorld world;
    auto roots = world.Build(DrillScene(0, -1, 0));
    ASSERT_FALSE(roots.empty());
    auto* drill = roots[0]->GetComponent<Drill>();
    auto* target = roots[0]->GetComponent<LevelTarget>();
    int completions = 0;
    // Counted rather than flagged, so that a second completion would be noticed.
    drill->Completed.Add(roots[0], [&completions] { ++completions; });
    world.Frames(2);
    EXPECT_FALSE(drill->IsComplete());
    EXPECT_NEAR(drill->DrillProgress(), 1, 0.02f);
    Rigidbody2D* bit = drill->DrillRigidbody.Get();
    EXPECT_NEAR(bit->drag(), 1, 0.02f) << "light at the top";
    // Pushed down its slide.
    float drag = bit->drag();
    // Up to 3 s of pushing, ended early by completion; a bit that sticks fails the checks below.
    for (int i = 0; i < 150 && !drill->IsComplete(); ++i) {
        bit->AddForce(Vec2(0, -20));
        world.Frame();
        // The drag grows as progress falls, so it must not drop from one frame to the next. The
        // small allowance is for rounding.
        EXPECT_GE(bit->drag(), drag - 1e-4f) << "heavier as it sinks";
        drag = bit->drag();
    }
    EXPECT_GT(drag, 1.5f);
    EXPECT_TRUE(drill->IsComplete());
    EXPECT_EQ(completions, 1);
    // The bit is fixed in place at the bottom, so nothing can lift it and undo the progress.
    EXPECT_EQ(bit->bodyType(), RigidbodyType2D::Static);
    // The drill's completion has travelled through the rig to the level target, and on to the lamp
    // checked next.
    EXPECT_TRUE(target->IsComplete());
    auto* lamp = roots[0]->transform()->Find("Lamp")->gameObject()->GetComponent<BaseShowHide>();
    EXPECT_EQ(lamp->State(), ShowHideState::Shown);
    EXPECT_FALSE(drill->Watching());
}

TEST(Drill, StartingAtItsLowerLimitCompletesBeforeAnyStep) {
    HazardWorld world;
    auto roots = world.Build(DrillScene(0, 0, 2));
    auto* drill = roots[0]->GetComponent<Drill>();
    // Remember the count of physics steps, to prove afterwards that none was needed.
    const uint64_t steps = Time::FixedStepCount();
    // Called directly instead of running a frame, which would also move the bit.
    drill->Check();
    EXPECT_TRUE(drill->IsComplete());
    EXPECT_EQ(Time::FixedStepCount(), steps);
}

TEST(Drill, WithoutAUsableSlideItWarnsAndWritesNoNaN) {
    HazardWorld world;
    LogCapture log;
    // Both limits are 0.5, so the slide has no length, and working out progress would divide by
    // zero.
    auto roots = world.Build(DrillScene(0, 0.5f, 0.5f));
    auto* drill = roots[0]->GetComponent<Drill>();
    world.Frames(20);
    // Progress on such a slide is 0, the same as at the bottom, so the drill must tell the two
    // apart and not complete.
    EXPECT_FALSE(drill->IsComplete());
    // Drag is worked out from progress, so a bad number there would be passed on to the physics.
    EXPECT_TRUE(std::isfinite(drill->DrillRigidbody->drag()));
    bool warned = false;
    for (const auto& l : log.Lines()) warned = warned || l.text.find("DrillSliderJoint") != std::string::npos;
    EXPECT_TRUE(warned);
}

// One second of frames at two frame rates must turn the head equally far, and stopped time must
// not turn it at all.
TEST(DrillRotation, TurnsByScaledTimeNotByFrames) {
    struct Case {
        const char* name;
        float dt, timeScale, degrees;
    } cases[] = {
        {"60 fps", 1.0f / 60, 1, 60},  // 1°/frame at 60 fps for 1 s
        {"30 fps", 1.0f / 30, 1, 60},
        {"paused", 1.0f / 60, 0, 0},
    };
    for (const Case& c : cases) {
        HazardWorld world;
        // With durations of 0 the head is at full speed at once, so the turn is even over the
        // whole second. The axis is z, which lets the test read a single angle.
        auto roots = world.Build(R"({"objects": [{"name": "Head", "components": [{"type": "DrillRotation",
            "RotationLocalAxis": [0, 0, 1], "FrontDuration": 0, "BackDuration": 0, "RotationSpeedMultiplier": 1}]}]})");
        auto* r = roots[0]->GetComponent<DrillRotation>();
        r->Activate();
        world.Frame(c.dt);
        // Measured after one frame, so the start-up is not part of the turn.
        const float before = roots[0]->transform()->eulerAngles().z;
        Time::SetTimeScale(c.timeScale);
        // One second of real time: 60 frames of 1° or 30 frames of 2°, both 60°.
        const int frames = static_cast<int>(std::round(1 / c.dt));
        world.Frames(frames, c.dt);
        // The time scale is global, so put it back, or the row after the paused one and later
        // tests would stand still.
        Time::SetTimeScale(1);
        // The angle can wrap round at 360, which makes the difference negative; the loop below
        // turns it back into the way really travelled.
        float turned = roots[0]->transform()->eulerAngles().z - before;
        while (turned < -1) turned += 360;
        EXPECT_NEAR(turned, c.degrees, 1.5f) << c.name;
    }
}

TEST(DrillRotation, SpinDownDuringSpinUpStartsFromTheSpeedReached) {
    HazardWorld world;
    auto roots = world.Build(R"({"objects": [{"name": "Head", "components": [{"type": "DrillRotation",
        "FrontDuration": 1, "BackDuration": 1, "RotationSpeedMultiplier": 4}]}]})");
    auto* r = roots[0]->GetComponent<DrillRotation>();
    bool upToSpeed = false, stopped = false;
    r->Activate([&upToSpeed] { upToSpeed = true; });
    // 25 frames are 0.5 s of the 1 s spin-up, so about half the speed.
    world.Frames(25);  // half way up
    const float reached = r->SpeedProgress();
    EXPECT_NEAR(reached, 0.5f, 0.1f);
    r->Deactivate([&stopped] { stopped = true; });
    world.Frame();
    EXPECT_LT(r->SpeedProgress(), reached);
    // One frame later the speed is only a little lower. A spin-down that began at full speed would
    // be near 1 here, above the first check.
    EXPECT_GT(r->SpeedProgress(), reached - 0.1f) << "down from where it stood, not from full speed";
    // With the frame above, 0.82 s. That is enough from half speed but less than the full second
    // of BackDuration, so the way down has been shortened too.
    world.Frames(40);
    EXPECT_TRUE(stopped);
    // The interrupted spin-up never got there, so its callback must not run, not even when the
    // head stops.
    EXPECT_FALSE(upToSpeed);
    // The component switches itself off once the head stands still.
    EXPECT_FALSE(r->Enabled());
    EXPECT_EQ(r->RotationSpeed(), 0);
}

}  // namespace
}  // namespace tf
