// Every shipped level flown by the autopilot, headless: the game's fixed-step cost next to the
// time Box2D itself spends stepping the same level's world, and the simulation's speed.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "game/autopilot/level_flight.h"

namespace tf {
namespace {

void BM_LevelFixedStepVsBox2D(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    std::string error;
    const std::vector<std::string> levels = CatalogueLevelScenes(TF_BENCH_CONTENT_DIR, &error);
    // Must come before the modulo below, which would divide by zero on an empty list.
    if (levels.empty()) {
        state.SkipWithError("no levels");
        return;
    }
    const std::string scene = levels[static_cast<size_t>(state.range(0)) % levels.size()];
    double fixed = 0, box2d = 0, sim = 0, wall = 0, steps = 0;
    for (auto _ : state) {
        FlightRequest r;
        r.scene = scene;
        r.contentDir = TF_BENCH_CONTENT_DIR;
        r.seconds = 90;
        // The step clock is static and would otherwise carry over the previous flight's time.
        PhysicsWorld2D::ResetStepClock();
        double fixedThisRun = 0;
        // The runtime is only reachable from this callback, so its total is read after every
        // frame. It is assigned, not added: the last frame's value stands for the flight.
        r.afterFrame = [&](Runtime& rt, uint64_t) { fixedThisRun = rt.FixedStepSeconds(); };
        const auto t0 = std::chrono::steady_clock::now();
        FlightReport rep = FlyLevel(r);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        fixed += fixedThisRun;
        box2d += PhysicsWorld2D::Box2DStepSeconds();
        sim += rep.simSeconds;
        steps += static_cast<double>(rep.fixedSteps);
    }
    state.SetLabel(scene);
    // Each quotient falls back to 0 when nothing was measured. As an example, 90 simulated seconds
    // flown in 3 real ones give a sim_per_wall of 30.
    state.counters["ratio"] = box2d > 0 ? fixed / box2d : 0;
    state.counters["sim_per_wall"] = wall > 0 ? sim / wall : 0;
    state.counters["fixed_us_per_step"] = steps > 0 ? 1e6 * fixed / steps : 0;
    state.counters["box2d_us_per_step"] = steps > 0 ? 1e6 * box2d / steps : 0;
}
// Both ends are included, so this makes nine runs; with fewer levels the modulo above wraps round
// to the first ones.
BENCHMARK(BM_LevelFixedStepVsBox2D)->Name("Level/FixedStepVsBox2D")->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
