// The craft's per-step work under what hazards leave on it, next to the bare craft's in the same
// world, in one run: whole frames (physics step, trigger dispatch, updates, routines) measured in
// the thread's own CPU time, and the heap allocations made in them. `ratio` is loaded over bare;
// the budget is 1.5. Both crafts hover on their main engine, fired whenever the craft sinks.
//
// Burning: the craft hovers inside the flames of a fire zone (empty tank, so the fire stays), its
// hull made strong enough to last the run.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "game/lander/lander.h"
#include "game/lander/lander_controller.h"
#include "game/lander/lander_health.h"
#include "game/status/burning_area.h"

namespace tf {
namespace {

constexpr Vec2 kHover{0, 6};

RuntimeConfig Config() {
    RuntimeConfig c;
    c.contentDir = TF_BENCH_CONTENT_DIR;
    return c;
}

Lander* LoadRange(Runtime& rt) {
    std::vector<LoadError> errors;
    if (!rt.LoadSceneFile("scenes/TestRange.json", "TestRange", 0, &errors)) return nullptr;
    GameObject* player = GameObject::FindWithTag("Player");
    Lander* lander = player ? player->GetComponent<Lander>() : nullptr;
    if (!lander) return nullptr;
    lander->GetComponent<Rigidbody2D>()->SetPosition(kHover);
    return lander;
}

// In the flames of a fire zone, with a hull that outlasts them.
BurningArea* SetOnFire(Lander* lander) {
    const Template* t = AssetDatabase::LoadTemplate("templates/hazards/FireZone");
    if (!t) return nullptr;
    GameObject* fire = Instantiate(t, Vec3(kHover.x, kHover.y - 2.3f, 0), Quat(1, 0, 0, 0));
    if (LanderHealth* hull = lander->Health.Get()) {
        hull->SetMaxHealth(1e9f);
        hull->SetHealth(1e9f);
    }
    return fire ? fire->GetComponent<BurningArea>() : nullptr;
}

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

struct Work {
    double seconds = 0;
    long allocations = 0;
};

Work Frames(Runtime& rt, Lander* lander, int frames) {
    // No one holds the keys: the controls are taken off, or they would switch the engine off.
    Time::SetTimeScale(1);
    if (auto* controls = lander->GetComponent<LanderController>()) controls->SetEnabled(false);
    auto* body = lander->GetComponent<Rigidbody2D>();
    lander->UseEngine(false);
    bench::ResetAllocations();
    bench::CountAllocations(true);
    const double t0 = ThreadSeconds();
    for (int i = 0; i < frames; ++i) {
        lander->UseEngine(body->velocity().y < 0);
        rt.Frame(0.02f);
    }
    const double t1 = ThreadSeconds();
    bench::CountAllocations(false);
    return {t1 - t0, bench::Allocations()};
}

// Apart and never inlined, so an instruction profile can take either craft alone.
volatile int flyingCraft = 0;
[[gnu::noinline]] Work BareCraftFrames(Runtime& rt, Lander* lander, int frames) {
    flyingCraft = 1;
    return Frames(rt, lander, frames);
}
[[gnu::noinline]] Work LoadedCraftFrames(Runtime& rt, Lander* lander, int frames) {
    flyingCraft = 2;
    return Frames(rt, lander, frames);
}

void BM_StatusFrameWork(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Runtime rt(Config());
    std::string error;
    if (!rt.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    constexpr int kSettle = 25, kFrames = 250;
    Work bare, loaded;
    double hullLost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Lander* lander = LoadRange(rt);
        if (!lander) {
            state.SkipWithError("TestRange has no lander");
            return;
        }
        Frames(rt, lander, kSettle);
        state.ResumeTiming();
        const Work b = BareCraftFrames(rt, lander, kFrames);
        bare.seconds += b.seconds;
        bare.allocations += b.allocations;

        state.PauseTiming();
        lander = LoadRange(rt);
        BurningArea* fire = SetOnFire(lander);
        if (!fire) {
            state.SkipWithError("no fire zone template");
            return;
        }
        Frames(rt, lander, kSettle);
        const float before = lander->Health->Health();
        state.ResumeTiming();
        const Work l = LoadedCraftFrames(rt, lander, kFrames);
        loaded.seconds += l.seconds;
        loaded.allocations += l.allocations;
        state.PauseTiming();
        hullLost += before - lander->Health->Health();
        if (!lander->CanWork() || fire->IsExtinguished()) {
            state.SkipWithError("the burning craft was lost or the fire went out");
            return;
        }
        state.ResumeTiming();
    }
    const double steps = static_cast<double>(state.iterations()) * kFrames;
    state.counters["bare_us"] = 1e6 * bare.seconds / steps;
    state.counters["loaded_us"] = 1e6 * loaded.seconds / steps;
    state.counters["ratio"] = bare.seconds > 0 ? loaded.seconds / bare.seconds : 0;
    state.counters["bare_allocs_per_step"] = static_cast<double>(bare.allocations) / steps;
    state.counters["loaded_allocs_per_step"] = static_cast<double>(loaded.allocations) / steps;
    // The fire really burnt it: 25 a second.
    state.counters["hull_lost_per_s"] = hullLost / (steps * 0.02);
}
BENCHMARK(BM_StatusFrameWork)->Name("Status/BurningCraftFrameWork")->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
