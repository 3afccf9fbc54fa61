// Level/Moon1FrameGameWork: the game's own work per headless frame on the autopilot's Moon1 flight:
// the wall time of every frame after the first (the load) less the time Box2D spends stepping.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "game/autopilot/level_flight.h"

namespace tf {
namespace {

// Flies Moon1 on the autopilot and splits the frames' wall time into Box2D stepping and everything
// else. The afterFrame callback adds the time since its previous call, so the first call only sets
// the starting mark. Box2D's clock is read at that same call, which makes both sums cover the same
// frames, and their difference is the game's share.
void BM_Moon1FrameGameWork(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Log::SetEchoToStderr(false);
    double work = 0, box2d = 0;
    uint64_t frames = 0;
    std::string outcome;
    for (auto _ : state) {
        FlightRequest r;
        r.scene = "Moon1";
        r.contentDir = TF_BENCH_CONTENT_DIR;
        r.seconds = 90;
        Clock::time_point last;
        bool started = false;
        double box2dAtStart = 0;
        PhysicsWorld2D::ResetStepClock();
        r.afterFrame = [&](Runtime&, uint64_t) {
            const Clock::time_point now = Clock::now();
            if (started) {
                work += std::chrono::duration<double>(now - last).count();
                ++frames;
            } else {
                started = true;
                // Stepping done up to the end of the first frame is noted here and subtracted
                // after the flight.
                box2dAtStart = PhysicsWorld2D::Box2DStepSeconds();
            }
            last = now;
        };
        outcome = FlyLevel(r).outcome;
        box2d += PhysicsWorld2D::Box2DStepSeconds() - box2dAtStart;
    }
    Log::SetEchoToStderr(true);
    state.SetLabel(outcome);
    // Falls back to 1 when no frame was timed, which avoids a division by zero.
    const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["game_us_per_frame"] = 1e6 * (work - box2d) / n;
    state.counters["box2d_us_per_frame"] = 1e6 * box2d / n;
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Moon1FrameGameWork)->Name("Level/Moon1FrameGameWork")->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
