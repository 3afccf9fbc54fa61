// Winds and breakables: a level's frames with five winds blowing over fifty bodies among twenty
// armed breakables, next to Box2D's own step for that world; and what one break or blast costs in
// heap allocations once its pooled effect has been used before.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/prefab_pool.h"
#include "game/damage/destruction.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/fields/wind.h"

namespace tf {
namespace {

constexpr int kBodies = 50;
constexpr int kBreakables = 20;
// With kDt at 0.02 s, the warm-up is 2 s of game time and the measured stretch 20 s.
constexpr int kWarmUp = 100;
constexpr int kFrames = 1000;
constexpr float kDt = 0.02f;

RuntimeConfig Config() {
    RuntimeConfig c;
    c.contentDir = TF_BENCH_CONTENT_DIR;
    return c;
}

// Built afresh for each benchmark iteration, so no run inherits bodies pushed about or breakables
// broken by the one before. The world pointer is read from the runtime's active scene, so it can
// be set only once Init has run.
struct WindScene {
    Runtime rt{Config()};
    PhysicsWorld2D* world = nullptr;
    std::vector<WindAreaInteractableController*> switches;

    explicit WindScene(bool blowing) {
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        world = rt.ActiveScene()->GetSystem<PhysicsWorld2D>();
        // The settings are copied out, changed in one field and put back whole, which leaves the
        // other values as the project set them.
        PhysicsSettings2D s = world->settings();
        s.timeToSleep = 1e9f;  // everyone keeps moving
        world->SetSettings(s);
        world->SetGravity({0, 0});
        // Taken as full sizes, walls 2 thick and centred 16 out have their inner faces at 15,
        // giving a closed room 30 across. The length of 34 makes them overlap at the corners, so
        // there is no gap for a body to leave by.
        const Vec2 wallAt[] = {{0, -16}, {0, 16}, {-16, 0}, {16, 0}};
        const Vec2 wallSize[] = {{34, 2}, {34, 2}, {2, 34}, {2, 34}};
        for (int i = 0; i < 4; ++i) {
            GameObject* wall = GameObject::Create("Wall");
            wall->transform()->SetPosition({wallAt[i], 0});
            wall->AddComponent<BoxCollider2D>()->SetSize(wallSize[i]);
        }
        // Five winds from the game's own templates, each over a band of the room, turning round.
        const char* kinds[] = {"GustWind", "SwitchedWind", "Draught", "GustWind", "SwitchedWind"};
        for (int i = 0; i < 5; ++i) {
            const Template* t = AssetDatabase::LoadTemplate(std::string("templates/fields/") + kinds[i]);
            // The centres run from y = -12 to 12 in steps of 6. Odd winds are turned by 180
            // degrees about z, so neighbouring bands face opposite ways.
            GameObject* w = Instantiate(t, Vec3(0, -12.0f + 6.0f * static_cast<float>(i), 0),
                                        Transform::EulerToQuat(Vec3(0, 0, i % 2 ? 180.0f : 0.0f)));
            w->transform()->SetLocalScale({28, 5, 1});
            if (auto* c = w->GetComponent<WindAreaInteractableController>()) switches.push_back(c);
            // The idle run keeps the same wind objects and swaps their power curve for one that
            // goes from 0 to 0. The two benchmarks then differ in the wind's force and switch
            // state, not in what the scene contains.
            if (!blowing)
                if (auto* self = w->GetComponent<WindAreaSelfController>()) self->PowerCurve = AnimationCurve::Linear(0, 0, 1, 0);
        }
        // Armed breakables standing about: crates, barrels and walls waiting for a hit.
        const char* breakables[] = {"Crate", "Barrel", "BreakableWall"};
        for (int i = 0; i < kBreakables; ++i) {
            const Template* t = AssetDatabase::LoadTemplate(std::string("templates/hazards/") + breakables[i % 3]);
            // The x positions run from -13 to 13.6 while y alternates between the bottom and top
            // edges. Going round by i % 3 gives 7 crates, 7 barrels and 6 walls.
            Instantiate(t, Vec3(-13.0f + 1.4f * static_cast<float>(i), (i % 2 ? 13.5f : -13.5f), 0), Quat(1, 0, 0, 0));
        }
        for (int i = 0; i < kBodies; ++i) {
            GameObject* b = GameObject::Create("Body");
            // The object is off while its parts are added, so it goes live with drag and radius
            // already set; the starting velocity follows once it is active.
            b->SetActive(false);
            // Ten columns by five rows, with i / 10 an integer division: body 37 is in column 7
            // and row 3, at x = 5 and y = 5.5.
            b->transform()->SetPosition({-9.0f + static_cast<float>(i % 10) * 2.0f, -11.0f + static_cast<float>(i / 10) * 5.5f, 0});
            auto* rb = b->AddComponent<Rigidbody2D>();
            rb->SetDrag(0.8f);
            b->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
            b->SetActive(true);
            // Speeds come from the index rather than a random source, so each run starts from the
            // same state, with at most 3 units per second on either axis.
            rb->SetVelocity({std::sin(static_cast<float>(i)) * 3.0f, std::cos(static_cast<float>(i) * 1.3f) * 3.0f});
        }
        for (WindAreaInteractableController* c : switches) blowing ? c->SetActive() : c->SetDeactive();
    }
};

// Times whole frames and subtracts Box2D's own step time, which leaves the game's share. The ratio
// counter is that share over Box2D's.
void RunWinds(benchmark::State& state, bool blowing) {
    double frames = 0, box2d = 0;
    long allocations = 0;
    for (auto _ : state) {
        WindScene scene(blowing);
        for (int i = 0; i < kWarmUp; ++i) scene.rt.Frame(kDt);
        // Both counters are cleared after the warm-up, so scene building and first-use allocations
        // stay out of the results.
        bench::ResetAllocations();
        PhysicsWorld2D::ResetStepClock();
        const auto t0 = std::chrono::steady_clock::now();
        bench::CountAllocations(true);
        for (int i = 0; i < kFrames; ++i) scene.rt.Frame(kDt);
        bench::CountAllocations(false);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double b2 = PhysicsWorld2D::Box2DStepSeconds();
        box2d += b2;
        // If the frames took 1.5 s and Box2D 1.0 s of it, the game's share is 0.5 s and the ratio
        // 0.5.
        frames += wall - b2;
        allocations += bench::Allocations();
        // Manual timing leaves out the scene's construction and warm-up. One iteration is 1000
        // frames, so a reported 1500 ms means 1.5 ms a frame.
        state.SetIterationTime(wall);
    }
    const double steps = static_cast<double>(state.iterations() * kFrames);
    state.counters["ratio"] = frames / box2d;
    state.counters["game_ms_per_step"] = 1000.0 * frames / steps;
    state.counters["box2d_ms_per_step"] = 1000.0 * box2d / steps;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
}

void Hazards_WindsIdle(benchmark::State& state) { RunWinds(state, false); }
void Hazards_WindsBlowing(benchmark::State& state) { RunWinds(state, true); }
BENCHMARK(Hazards_WindsIdle)->Name("Hazards/WindsIdle")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Hazards_WindsBlowing)->Name("Hazards/WindsBlowing")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// One break with its pooled debris, and one barrel blast with its pooled fireball, each fired
// again and again once its effect has played once; the allocations are counted per shot.
void RunShots(benchmark::State& state, const char* recipePath) {
    // These add up over all iterations and are divided only after the loop.
    long inCall = 0, playing = 0, idle = 0, shots = 0;
    double seconds = 0;
    for (auto _ : state) {
        Runtime rt{Config()};
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        auto* recipe = AssetDatabase::Load<DestroyEffectData>(recipePath);
        for (int i = 0; i < 8; ++i) {  // bodies the blast reaches
            GameObject* b = GameObject::Create("Body");
            b->transform()->SetPosition({std::cos(static_cast<float>(i)) * 2.0f, std::sin(static_cast<float>(i)) * 2.0f, 0});
            b->AddComponent<Rigidbody2D>()->SetGravityScale(0);
            b->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
        }
        rt.Frame(kDt);
        // Warm-up: a few shots, each played out, so the pool holds what a shot needs.
        for (int w = 0; w < 3; ++w) {
            // The same arguments as the measured shots, so the pool is filled by the very effect
            // that is counted later. The 150 frames after it give each shot 3 s to play out.
            recipe->Execute(nullptr, {0, 0, 0}, {0, 1, 0}, {1, 1, 1});
            for (int i = 0; i < 150; ++i) rt.Frame(kDt);
        }
        // What the frames cost with no shot under way, to tell the shot's own allocations apart.
        bench::ResetAllocations();
        bench::CountAllocations(true);
        // The same number of frames as follows each measured shot, so the idle count can be set
        // directly against the playing count.
        for (int i = 0; i < 150; ++i) rt.Frame(kDt);
        bench::CountAllocations(false);
        idle += bench::Allocations();
        for (int shot = 0; shot < 20; ++shot) {
            bench::ResetAllocations();
            const auto t0 = std::chrono::steady_clock::now();
            bench::CountAllocations(true);
            // Counting and the clock enclose this call alone; the frames that play the effect are
            // counted in a second window below and are not timed.
            recipe->Execute(nullptr, {0, 0, 0}, {0, 1, 0}, {1, 1, 1});
            bench::CountAllocations(false);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            inCall += bench::Allocations();
            bench::ResetAllocations();
            bench::CountAllocations(true);
            for (int i = 0; i < 150; ++i) rt.Frame(kDt);
            bench::CountAllocations(false);
            playing += bench::Allocations();
            ++shots;
        }
        // The reported time is the sum of the twenty Execute calls, not the time of one.
        state.SetIterationTime(seconds);
    }
    const double n = static_cast<double>(shots);
    state.counters["allocs_in_shot_call"] = static_cast<double>(inCall) / n;
    state.counters["allocs_while_playing"] = static_cast<double>(playing) / n;
    // The idle stretch is measured once per iteration, not once per shot, hence the different
    // divisor.
    state.counters["allocs_same_frames_idle"] = static_cast<double>(idle) / static_cast<double>(state.iterations());
}

void Hazards_BreakShots(benchmark::State& state) { RunShots(state, "templates/hazards/assets/CrateBreak"); }
void Hazards_BlastShots(benchmark::State& state) { RunShots(state, "templates/hazards/assets/BarrelBlast"); }
BENCHMARK(Hazards_BreakShots)->Name("Hazards/BreakShots")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Hazards_BlastShots)->Name("Hazards/BlastShots")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tf
