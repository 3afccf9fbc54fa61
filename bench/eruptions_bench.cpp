// Eruptions, fire and ice: a lava level's frames with volcanoes throwing pooled fireballs, passages
// of fire jets burning over bodies and ice growing on them, next to Box2D's own step for that world;
// and what one volcano's volley costs in heap allocations once its fireballs have flown before.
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
#include "game/damage/damageable.h"
#include "game/damage/ice.h"
#include "game/hazards/eruptions.h"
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

constexpr int kVolcanoes = 20;
constexpr int kJets = 12;  // four passages of three
constexpr int kBodies = 50;
constexpr int kWarmUp = 300;
constexpr int kFrames = 1000;
constexpr float kDt = 0.02f;

RuntimeConfig Config() {
    RuntimeConfig c;
    c.contentDir = TF_BENCH_CONTENT_DIR;
    return c;
}

const Template* Hazard(const char* name) { return AssetDatabase::LoadTemplate(std::string("templates/hazards/") + name); }

// The passage's list is content in the game; here the jets are made in code.
class BenchPassage : public FireflowPassage {
public:
    void Set(std::vector<Ref<Interactable>> jets) { _interactables = std::move(jets); }
};

struct LavaScene {
    Runtime rt{Config()};
    PhysicsWorld2D* world = nullptr;
    std::vector<Volcano*> volcanoes;
    std::vector<Shooter*> launchers;

    LavaScene() {
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        world = rt.ActiveScene()->GetSystem<PhysicsWorld2D>();
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -1, 0});
        floor->AddComponent<BoxCollider2D>()->SetSize({200, 2});
        // Volcanoes in a row, each on its own repeating eruption.
        for (int i = 0; i < kVolcanoes; ++i) {
            GameObject* v = Instantiate(Hazard("Volcano"), Vec3(-95.0f + 10.0f * static_cast<float>(i), 0, 0), Quat(1, 0, 0, 0));
            volcanoes.push_back(v->GetComponent<Volcano>());
            launchers.push_back(v->GetComponentInChildren<Shooter>());
        }
        // Passages of jets, with bodies standing in their flames.
        for (int p = 0; p < kJets / 3; ++p) {
            GameObject* passage = GameObject::Create("Passage");
            passage->SetActive(false);
            std::vector<Ref<Interactable>> jets;
            for (int j = 0; j < 3; ++j) {
                GameObject* jet = Instantiate(Hazard("FireJet"), Vec3(-60.0f + 30.0f * static_cast<float>(p) + 3.0f * static_cast<float>(j), 0.25f, 0),
                                              Quat(1, 0, 0, 0));
                jets.emplace_back(jet->GetComponent<FireFlowInteractable>());
            }
            auto* fp = passage->AddComponent<BenchPassage>();
            fp->Set(std::move(jets));
            fp->Delay = 0.7f;
            fp->Duration = 1.5f;
            fp->Interval = 1.5f;
            passage->SetActive(true);
        }
        // Bodies about the level, half of them with ice growing on them.
        auto* health = AssetDatabase::Create<ObjectHealthData>("BenchHealth");
        health->MaxHealth = health->StartHealth = 1e9f;
        for (int i = 0; i < kBodies; ++i) {
            GameObject* b = GameObject::Create("Body");
            b->SetActive(false);
            b->SetTag("Player");
            b->transform()->SetPosition({-70.0f + 3.0f * static_cast<float>(i), 2.5f + static_cast<float>(i % 3), 0});
            auto* rb = b->AddComponent<Rigidbody2D>();
            rb->SetGravityScale(0.1f);
            b->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
            b->AddComponent<ObjectDamageable>()->_healthData = health;
            b->SetActive(true);
        }
        for (int i = 0; i < 5; ++i) {
            GameObject* frost = Instantiate(Hazard("FreezingArea"), Vec3(-70.0f + 30.0f * static_cast<float>(i), 3, 0), Quat(1, 0, 0, 0));
            frost->transform()->SetLocalScale({14, 6, 1});
        }
    }

    void EruptAll() {
        for (Volcano* v : volcanoes) v->Activate();
    }
    size_t InFlight() const {
        size_t n = 0;
        for (Shooter* l : launchers) n += l->ShellsInFlight();
        return n;
    }
};

// Every volcano erupts every 2.5 s, so about fifty fireballs are in flight at any time.
void Hazards_Eruptions(benchmark::State& state) {
    double frames = 0, box2d = 0, inFlight = 0;
    long allocations = 0;
    for (auto _ : state) {
        LavaScene scene;
        for (int i = 0; i < kWarmUp; ++i) {
            if (i % 125 == 0) scene.EruptAll();
            scene.rt.Frame(kDt);
        }
        bench::ResetAllocations();
        PhysicsWorld2D::ResetStepClock();
        const auto t0 = std::chrono::steady_clock::now();
        bench::CountAllocations(true);
        TF_MEASURE_TOGGLE();
        for (int i = 0; i < kFrames; ++i) {
            if (i % 125 == 0) scene.EruptAll();
            scene.rt.Frame(kDt);
            inFlight += static_cast<double>(scene.InFlight());
        }
        TF_MEASURE_TOGGLE();
        bench::CountAllocations(false);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double b2 = PhysicsWorld2D::Box2DStepSeconds();
        box2d += b2;
        frames += wall - b2;
        allocations += bench::Allocations();
        state.SetIterationTime(wall);
    }
    const double steps = static_cast<double>(state.iterations() * kFrames);
    state.counters["ratio"] = frames / box2d;
    state.counters["game_ms_per_step"] = 1000.0 * frames / steps;
    state.counters["box2d_ms_per_step"] = 1000.0 * box2d / steps;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["fireballs_in_flight"] = inFlight / steps;
}
BENCHMARK(Hazards_Eruptions)->Name("Hazards/Eruptions")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// One volley of one volcano (three fireballs) after warm-up volleys have filled the pool: the
// allocations of the throws themselves, and of the frames while the fireballs fly and burst.
void Hazards_VolleyShots(benchmark::State& state) {
    long inVolley = 0, idle = 0, volleys = 0, made = 0;
    double seconds = 0;
    for (auto _ : state) {
        Runtime rt{Config()};
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -1, 0});
        floor->AddComponent<BoxCollider2D>()->SetSize({100, 2});
        GameObject* v = Instantiate(Hazard("Volcano"), Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        auto* volcano = v->GetComponent<Volcano>();
        auto* launcher = v->GetComponentInChildren<Shooter>();
        const int kVolley = 250;  // frames: rumble, throws, flight, bursts and the flames out
        for (int w = 0; w < 3; ++w) {
            volcano->Activate();
            for (int i = 0; i < kVolley; ++i) rt.Frame(kDt);
        }
        bench::ResetAllocations();
        bench::CountAllocations(true);
        for (int i = 0; i < kVolley; ++i) rt.Frame(kDt);
        bench::CountAllocations(false);
        idle += bench::Allocations();
        const int before = launcher->Shots();
        for (int shot = 0; shot < 10; ++shot) {
            bench::ResetAllocations();
            const auto t0 = std::chrono::steady_clock::now();
            bench::CountAllocations(true);
            TF_MEASURE_TOGGLE();
            volcano->Activate();
            for (int i = 0; i < kVolley; ++i) rt.Frame(kDt);
            TF_MEASURE_TOGGLE();
            bench::CountAllocations(false);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            inVolley += bench::Allocations();
            ++volleys;
        }
        made += launcher->Shots() - before;
        state.SetIterationTime(seconds);
    }
    const double n = static_cast<double>(volleys);
    state.counters["allocs_per_volley"] = static_cast<double>(inVolley) / n;
    state.counters["allocs_same_frames_idle"] = static_cast<double>(idle) / static_cast<double>(state.iterations());
    state.counters["fireballs_per_volley"] = static_cast<double>(made) / n;
}
BENCHMARK(Hazards_VolleyShots)->Name("Hazards/VolleyShots")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tf
