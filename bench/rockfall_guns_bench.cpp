// A rockfall level at its busiest: 200 pooled rocks come down on the cave floor and settle there
// while 20 guns fire a shell each every 0.8 s, about 50 shells in the air at a time, each breaking
// on the roof and going back to its pool. The game's whole frame of one physics step is measured
// next to Box2D's own step for the same world, and the heap allocations of the shots are counted
// once the pools are warm.
//
// "RockfallGuns" runs the guns' own templates (muzzle flash, shell trail and break); "Bare" takes
// the muzzle flash, the trail and the break effect away, leaving the shooter, its pool and the
// shell's own life; "Silent" is the cave and its rocks with the guns not firing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/alloc_count.h"
#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/camera/effect_manager.h"
#include "game/core/prefab_pool.h"
#include "game/damage/damagers.h"
#include "game/damage/destruction.h"
#include "game/hazards/shooter.h"

// Under callgrind (--collect-atstart=no) only the measured steps are counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TF_MEASURE_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define TF_MEASURE_TOGGLE() ((void)0)
#endif

namespace tf {
namespace {

constexpr int kRocks = 200;
constexpr int kGuns = 20;
constexpr int kShotEvery = 40;  // frames: 0.8 s
constexpr int kWarmUp = 300;
constexpr int kSteps = 1000;
constexpr float kDt = 0.02f;

struct RockfallScene {
    Runtime rt{Config()};
    std::vector<Shooter*> guns;
    std::vector<GameObject*> rocks;
    long shots = 0;
    long inFlight = 0;
    long samples = 0;

    bool firing = true;

    RockfallScene(bool effects, bool shooting) : firing(shooting) {
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        // The cave: floor, roof and walls. The roof and the right wall hurt what strikes them (the
        // shells break there); the floor and the left wall, where the rocks lie, do not.
        const Vec2 at[] = {{0, -1}, {0, 8.5f}, {-31, 4}, {31, 4}};
        const Vec2 size[] = {{64, 2}, {64, 2}, {2, 12}, {2, 12}};
        const bool hurts[] = {false, true, false, true};
        for (int i = 0; i < 4; ++i) {
            GameObject* g = GameObject::Create("Rock wall");
            g->SetActive(false);
            g->transform()->SetPosition({at[i], 0});
            g->AddComponent<BoxCollider2D>()->SetSize(size[i]);
            if (hurts[i]) g->AddComponent<CollisionDamager>()->DamagePower = 8;
            g->SetActive(true);
        }
        // The fallen rocks: pooled, on the left half, never breaking: no lifetime, no damage to
        // one another, and no trail once down.
        const Template* rock = AssetDatabase::LoadTemplate("templates/hazards/RockShell");
        PrefabPoolManager::FillPoolUntyped(rock, kRocks);
        for (int i = 0; i < kRocks; ++i) {
            GameObject* r = PrefabPoolManager::GetObject(rock, EffectManager::EffectRoot(),
                                                         Vec3(-28.0f + 0.55f * static_cast<float>(i % 50),
                                                              1.0f + 0.6f * static_cast<float>(i / 50), 0),
                                                         Quat(1, 0, 0, 0));
            r->GetComponent<ShellDestroyable>()->Lifetime = 0;
            r->SetActive(true);
            r->GetComponent<CollisionDamager>()->SetEnabled(false);
            if (Transform* trail = r->transform()->Find("Trail")) trail->gameObject()->SetActive(false);
            rocks.push_back(r);
        }
        // The guns on the right half, straight up at the roof.
        const Template* shell = AssetDatabase::LoadTemplate("templates/hazards/GunShell");
        const Template* flash = AssetDatabase::LoadTemplate("templates/hazards/effects/MuzzleFlash");
        if (!effects) {
            // The same shell without its trail and break effects.
            for (int i = 0; i < 80; ++i) {
                GameObject* s = PrefabPoolManager::GetObject(shell, EffectManager::EffectRoot(), Vec3(0, -50, 0), Quat(1, 0, 0, 0));
                auto* d = s->GetComponent<ShellDestroyable>();
                d->DestroyEffect = nullptr;
                if (Transform* trail = s->transform()->Find("Trail")) trail->gameObject()->SetActive(false);
                PrefabPoolManager::RemoveObject(s);
            }
        }
        for (int i = 0; i < kGuns; ++i) {
            GameObject* g = GameObject::Create("Gun");
            g->SetActive(false);
            g->transform()->SetPosition({2.0f + 1.4f * static_cast<float>(i), 0.5f, 0});
            auto* gun = g->AddComponent<Shooter>();
            gun->ShellsPrefabs = {shell};
            gun->ShootEffectPrefab = effects ? flash : nullptr;
            gun->MinForce = 2.6f;
            gun->MaxForce = 3.0f;
            gun->DeviationAngle = 4;
            gun->ShellSpawnLocalPosition = {0, 0.6f, 0};
            g->SetActive(true);
            guns.push_back(gun);
        }
    }

    void Frame(long frame) {
        for (int i = 0; i < kGuns && firing; ++i)
            if ((frame + i) % kShotEvery == 0) {
                guns[static_cast<size_t>(i)]->Shoot();
                ++shots;
            }
        rt.Frame(kDt);
        for (const Shooter* g : guns) inFlight += static_cast<long>(g->ShellsInFlight());
        ++samples;
    }

    long RocksLying() const {
        long n = 0;
        for (const GameObject* r : rocks) n += r->activeSelf() ? 1 : 0;
        return n;
    }

    static RuntimeConfig Config() {
        RuntimeConfig c;
        c.contentDir = TF_BENCH_CONTENT_DIR;
        c.headless = true;
        return c;
    }
};

void Run(benchmark::State& state, bool effects, bool shooting = true) {
    double frames = 0, box2d = 0;
    long allocations = 0, shots = 0, inFlight = 0, samples = 0, rocksLying = 0;
    for (auto _ : state) {
        RockfallScene scene(effects, shooting);
        long frame = 0;
        for (; frame < kWarmUp; ++frame) scene.Frame(frame);
        scene.shots = scene.inFlight = scene.samples = 0;
        bench::ResetAllocations();
        PhysicsWorld2D::ResetStepClock();
        const auto t0 = std::chrono::steady_clock::now();
        bench::CountAllocations(true);
        TF_MEASURE_TOGGLE();
        for (int i = 0; i < kSteps; ++i, ++frame) scene.Frame(frame);
        TF_MEASURE_TOGGLE();
        bench::CountAllocations(false);
        const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double b2 = PhysicsWorld2D::Box2DStepSeconds();
        box2d += b2;
        frames += work - b2;
        allocations += bench::Allocations();
        shots += scene.shots;
        inFlight += scene.inFlight;
        samples += scene.samples;
        rocksLying += scene.RocksLying();
        state.SetIterationTime(work);
    }
    const double steps = static_cast<double>(state.iterations() * kSteps);
    state.counters["ratio"] = frames / box2d;
    state.counters["game_ms_per_step"] = 1000.0 * frames / steps;
    state.counters["box2d_ms_per_step"] = 1000.0 * box2d / steps;
    state.counters["shells_in_flight"] = static_cast<double>(inFlight) / static_cast<double>(samples);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["shots_per_step"] = static_cast<double>(shots) / steps;
    state.counters["rocks_lying"] = static_cast<double>(rocksLying) / static_cast<double>(state.iterations());
}

void Hazards_RockfallGuns(benchmark::State& state) { Run(state, true); }
void Hazards_RockfallGunsBare(benchmark::State& state) { Run(state, false); }
// The same cave and rocks with the guns silent: what the shots add is the difference.
void Hazards_RockfallGunsSilent(benchmark::State& state) { Run(state, true, false); }
BENCHMARK(Hazards_RockfallGuns)->Name("Hazards/RockfallGuns")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Hazards_RockfallGunsSilent)
    ->Name("Hazards/RockfallGunsSilent")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(Hazards_RockfallGunsBare)
    ->Name("Hazards/RockfallGunsBare")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tf
