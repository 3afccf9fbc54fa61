// Gravity stones: ten stones pulsing their repulsion every step among a hundred bodies (the
// buffered overlap query, the pushes and the recoil), next to Box2D's own step for that world.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/alloc_count.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/fields/gravity_stones.h"
#include "game/lander/rigidbody_extension.h"

namespace tf {
namespace {

// Measures what ten repelling stones cost per physics step among a hundred drifting bodies in a
// closed room. Step advances the world first and then calls Pulse on each stone, timing and
// counting allocations for the pulses alone. The benchmark warms the scene up, resets the counters
// and clock, and compares the summed pulse time with Box2D's over the same steps.
constexpr int kStones = 10;
constexpr int kBodies = 100;
constexpr int kWarmUp = 100;
constexpr int kSteps = 1000;
constexpr float kDt = 0.02f;

struct StoneScene {
    // Declared first, so the runtime exists before the constructor body uses it and goes last; the
    // stone pointers do not own their components.
    Runtime rt{Config()};
    PhysicsWorld2D* world = nullptr;
    std::vector<RigidbodyRepulsion*> stones;

    StoneScene() {
        Log::SetEchoToStderr(false);
        std::string error;
        rt.Init(&error);
        world = rt.ActiveScene()->GetSystem<PhysicsWorld2D>();
        PhysicsSettings2D s = world->settings();
        s.timeToSleep = 1e9f;  // nobody rests: every pulse finds work
        world->SetSettings(s);
        world->SetGravity({0, 0});
        const Vec2 wallAt[] = {{0, -12}, {0, 12}, {-12, 0}, {12, 0}};
        // Inner faces stand at 11, which leaves a room of 22 by 22, and a length of 26 reaches the
        // outer faces at 13 so the corners are closed.
        const Vec2 wallSize[] = {{26, 2}, {26, 2}, {2, 26}, {2, 26}};
        for (int i = 0; i < 4; ++i) {
            GameObject* wall = GameObject::Create("Wall");
            wall->transform()->SetPosition({wallAt[i], 0});
            wall->AddComponent<BoxCollider2D>()->SetSize(wallSize[i]);
        }
        for (int i = 0; i < kStones; ++i) {
            GameObject* go = GameObject::Create("Stone");
            // Activated only after the repulsion settings are in place, so the components never
            // start with their defaults.
            go->SetActive(false);
            // Two rows of five, 4 apart: stone 7 stands at x = -8 + 2 * 4 = 0, y = 3.
            go->transform()->SetPosition({-8.0f + static_cast<float>(i % 5) * 4.0f, i < 5 ? -3.0f : 3.0f, 0});
            auto* rb = go->AddComponent<Rigidbody2D>();
            rb->SetDrag(1);
            go->AddComponent<CircleCollider2D>()->SetRadius(0.55f);
            go->AddComponent<RigidbodyExtension2D>();
            auto* r = go->AddComponent<RigidbodyRepulsion>();
            // A pulse every step (the bench calls it), over a reach that always holds several bodies.
            r->AwakeSettings.TimeInterval = r->SleepSettings.TimeInterval = kDt;
            r->AwakeSettings.Radius = r->SleepSettings.Radius = 3;
            r->AwakeSettings.Power = r->SleepSettings.Power = 40;
            r->HitsCount = 10;
            go->AddComponent<GravityStone>();
            go->SetActive(true);
            stones.push_back(r);
        }
        for (int i = 0; i < kBodies; ++i) {
            GameObject* b = GameObject::Create("Body");
            // The grid runs from -9.5 to 9.4 on both axes. Some bodies start overlapping a stone,
            // such as body 31 at (-7.4, -3.2) beside the stone at (-8, -3); the solver gets the
            // warm-up steps to part them.
            b->transform()->SetPosition({-9.5f + static_cast<float>(i % 10) * 2.1f, -9.5f + static_cast<float>(i / 10) * 2.1f, 0});
            auto* rb = b->AddComponent<Rigidbody2D>();
            rb->SetDrag(0.5f);
            b->AddComponent<CircleCollider2D>()->SetRadius(0.35f);
            // Derived from the index, so each run starts with the same velocities, at most 2 on
            // either axis.
            rb->SetVelocity({std::sin(static_cast<float>(i)) * 2.0f, std::cos(static_cast<float>(i) * 1.7f) * 2.0f});
        }
    }

    // One step; returns the seconds spent in the stones' work.
    double Step(bool count) {
        // The world steps before the pulses, so their pushes move the bodies from the next step
        // on. Counting stays off here to keep the engine's allocations out of the result.
        bench::CountAllocations(false);
        world->StepBy(kDt);
        world->AfterStep();
        bench::CountAllocations(count);
        const auto t0 = std::chrono::steady_clock::now();
        for (RigidbodyRepulsion* r : stones) r->Pulse();
        const auto t1 = std::chrono::steady_clock::now();
        bench::CountAllocations(false);
        return std::chrono::duration<double>(t1 - t0).count();
    }

    // A running total that includes the warm-up; the benchmark takes the difference between two
    // readings.
    int Pulses() const {
        int n = 0;
        for (const RigidbodyRepulsion* r : stones) n += r->PulseCount();
        return n;
    }

    // Static because rt's initializer calls it while the scene is still being constructed.
    static RuntimeConfig Config() {
        RuntimeConfig c;
        c.contentDir = TF_BENCH_CONTENT_DIR;
        return c;
    }
};

void GravityStones_Repulsion(benchmark::State& state) {
    double stones = 0, box2d = 0;
    long allocations = 0;
    double pulses = 0;
    for (auto _ : state) {
        StoneScene scene;
        for (int i = 0; i < kWarmUp; ++i) scene.Step(false);
        const int before = scene.Pulses();
        // Both resets come after the warm-up, so allocations and Box2D's time match the kSteps
        // steps summed in work.
        bench::ResetAllocations();
        PhysicsWorld2D::ResetStepClock();
        double work = 0;
        for (int i = 0; i < kSteps; ++i) work += scene.Step(true);
        box2d += PhysicsWorld2D::Box2DStepSeconds();
        stones += work;
        allocations += bench::Allocations();
        pulses += scene.Pulses() - before;
        state.SetIterationTime(work);
    }
    const double steps = static_cast<double>(state.iterations() * kSteps);
    state.counters["ratio"] = stones / box2d;
    state.counters["stones_ms_per_step"] = 1000.0 * stones / steps;
    state.counters["box2d_ms_per_step"] = 1000.0 * box2d / steps;
    // Reads 10 when each of the ten stones counts one pulse per step; a lower figure means that
    // some calls did not count as pulses.
    state.counters["pulses_per_step"] = pulses / steps;
    state.counters["allocs_per_pulse"] = pulses > 0 ? static_cast<double>(allocations) / pulses : 0;
    // Even one allocation during the measured pulses marks the run as failed, whatever its timing.
    if (allocations > 0) state.SkipWithError("the repulsion allocated after warm-up");
}
BENCHMARK(GravityStones_Repulsion)->Name("GravityStones/Repulsion")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tf
