// The craft's per-step work under what hazards leave on it, next to the bare craft's in the same
// world, in one run: whole frames (physics step, trigger dispatch, updates, routines) measured in
// the thread's own CPU time, and the heap allocations made in them. Three runs: the bare craft in
// a world without the fire, the bare craft in the same world as the loaded one (the fire burning
// 25 units away), and the loaded craft. `ratio` is loaded over the bare craft in the same world,
// the craft's own load (the budget is 1.5); `ratio_world` is over the bare craft without the fire,
// so the fire's own looks are counted too. The crafts float still (no gravity, engine off), or
// hover on their main engine, fired whenever the craft sinks, held upright, under a third of the
// usual gravity.
//
// Loaded: the heaviest ice there is, fully grown (the deep freeze's pieces at full size, held
// there by a frost that never lets go), and the craft inside the flames of a fire zone
// (empty tank, so the fire stays), its hull made strong enough to last the run. The Burning case
// has the fire alone, the Frozen case the ice alone.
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
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/lander/lander.h"
#include "game/lander/lander_controller.h"
#include "game/lander/lander_health.h"
#include "game/damage/ice.h"
#include "game/status/burning_area.h"
#include "game/status/frozen_status.h"
#include "game/status/status.h"

namespace tf {
namespace {

constexpr Vec2 kHover{0, 6};

RuntimeConfig Config() {
    RuntimeConfig c;
    c.contentDir = TF_BENCH_CONTENT_DIR;
    return c;
}

Lander* LoadRange(Runtime& rt, bool hover) {
    std::vector<LoadError> errors;
    if (!rt.LoadSceneFile("scenes/TestRange.json", "TestRange", 0, &errors)) return nullptr;
    GameObject* player = GameObject::FindWithTag("Player");
    Lander* lander = player ? player->GetComponent<Lander>() : nullptr;
    if (!lander) return nullptr;
    auto* body = lander->GetComponent<Rigidbody2D>();
    body->SetPosition(kHover);
    // Held upright, as a pilot would hold it: pieces of ice on one side would turn it over and
    // the engine would then drive it into the ground.
    body->SetFreezeRotation(true);
    // Hovering: a third of the usual pull, so that the craft carrying the deep freeze (more than
    // twice its own mass) still hovers on its engine; every craft flies under the same pull.
    // Floating: no pull and no engine, so that only what acts on the craft differs.
    Physics2D::SetGravity(Physics2D::gravity() * (hover ? 0.35f : 0.0f));
    return lander;
}

// A fire zone whose flames stand at `at`, and a hull that outlasts them.
BurningArea* SetOnFire(Lander* lander, Vec2 at) {
    const Template* t = AssetDatabase::LoadTemplate("templates/hazards/FireZone");
    if (!t) return nullptr;
    GameObject* fire = Instantiate(t, Vec3(at.x, at.y - 2.3f, 0), Quat(1, 0, 0, 0));
    if (LanderHealth* hull = lander->Health.Get()) {
        hull->SetMaxHealth(1e5f);
        hull->SetHealth(1e5f);
    }
    return fire ? fire->GetComponent<BurningArea>() : nullptr;
}

// The deep freeze, grown to full on the hull and kept there. Null when it cannot be had.
FrozenStatus* Freeze(Runtime& rt, Lander* lander) {
    auto* manager = lander->GetComponent<StatusManager>();
    auto* data = AssetDatabase::Load<FrozenStatusData>("data/status/DeepFreeze");
    if (!manager || !data) return nullptr;
    auto* status = dynamic_cast<FrozenStatus*>(manager->AddStatus(data));
    if (!status || status->Pieces().empty()) return nullptr;
    GameObject* frost = GameObject::Create("Frost");
    status->AddValue(frost, 50);
    for (int i = 0; i < 100 && status->Strength() < 1; ++i) rt.Frame(0.02f);
    return status->Strength() >= 1 ? status : nullptr;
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

Work Frames(Runtime& rt, Lander* lander, int frames, bool hover) {
    // No one holds the keys: the controls are taken off, or they would switch the engine off.
    Time::SetTimeScale(1);
    if (auto* controls = lander->GetComponent<LanderController>()) controls->SetEnabled(false);
    auto* body = lander->GetComponent<Rigidbody2D>();
    lander->UseEngine(false);
    bench::ResetAllocations();
    bench::CountAllocations(true);
    const double t0 = ThreadSeconds();
    for (int i = 0; i < frames; ++i) {
        if (hover) lander->UseEngine(body->velocity().y < 0);
        rt.Frame(0.02f);
    }
    const double t1 = ThreadSeconds();
    bench::CountAllocations(false);
    return {t1 - t0, bench::Allocations()};
}

// Apart and never inlined, so an instruction profile can take each run alone.
volatile int flyingCraft = 0;
[[gnu::noinline]] Work BareCraftFrames(Runtime& rt, Lander* lander, int frames, bool hover) {
    flyingCraft = 1;
    return Frames(rt, lander, frames, hover);
}
[[gnu::noinline]] Work BesideFireFrames(Runtime& rt, Lander* lander, int frames, bool hover) {
    flyingCraft = 2;
    return Frames(rt, lander, frames, hover);
}
[[gnu::noinline]] Work LoadedCraftFrames(Runtime& rt, Lander* lander, int frames, bool hover) {
    flyingCraft = 3;
    return Frames(rt, lander, frames, hover);
}

struct Totals {
    Work bare, beside, loaded;
    double hullLost = 0, iceMass = 0, hullMass = 0;
};

void Add(Work& to, const Work& w) {
    to.seconds += w.seconds;
    to.allocations += w.allocations;
}

// One round of the three runs; an error text when a run went wrong.
std::string Round(benchmark::State& state, Runtime& rt, bool frozen, bool burning, bool hover, Totals& t) {
    // Settled first: the scene's own first frames fill pools and buffers once.
    constexpr int kSettle = 150, kFrames = 250;
    // The bare craft in a world without the fire.
    Lander* lander = LoadRange(rt, hover);
    if (!lander) return "TestRange has no lander";
    Frames(rt, lander, kSettle, hover);
    state.ResumeTiming();
    Add(t.bare, BareCraftFrames(rt, lander, kFrames, hover));
    state.PauseTiming();

    // The bare craft in the same world as the loaded one, the fire burning away from it.
    lander = LoadRange(rt, hover);
    if (burning && !SetOnFire(lander, {kHover.x + 25, kHover.y})) return "no fire zone template";
    Frames(rt, lander, kSettle, hover);
    state.ResumeTiming();
    Add(t.beside, BesideFireFrames(rt, lander, kFrames, hover));
    state.PauseTiming();

    lander = LoadRange(rt, hover);
    FrozenStatus* ice = nullptr;
    if (frozen) {
        ice = Freeze(rt, lander);
        if (!ice) return "the deep freeze did not grow on the craft";
        for (const Ref<Ice>& piece : ice->Pieces())
            if (Ice* i = piece.Get())
                if (auto* pieceBody = i->GetComponent<Rigidbody2D>()) t.iceMass += static_cast<double>(pieceBody->mass());
        t.hullMass = static_cast<double>(lander->GetComponent<Rigidbody2D>()->mass());
    }
    BurningArea* fire = burning ? SetOnFire(lander, kHover) : nullptr;
    if (burning && !fire) return "no fire zone template";
    Frames(rt, lander, kSettle, hover);
    const float before = lander->Health->Health();
    state.ResumeTiming();
    Add(t.loaded, LoadedCraftFrames(rt, lander, kFrames, hover));
    state.PauseTiming();
    t.hullLost += before - lander->Health->Health();
    if (!lander->CanWork()) {
        const Vec3 p = lander->transform()->position();
        return "the loaded craft was lost at " + std::to_string(p.x) + ", " + std::to_string(p.y) + " with health " +
               std::to_string(lander->Health->Health());
    }
    if (fire && fire->IsExtinguished()) return "the fire went out";
    if (ice && ice->Strength() < 1) return "the ice shrank to " + std::to_string(ice->Strength());
    return {};
}

void BM_StatusFrameWork(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Runtime rt(Config());
    std::string error;
    if (!rt.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    constexpr int kFrames = 250;
    const bool frozen = state.range(0) != 0, burning = state.range(1) != 0, hover = state.range(2) != 0;
    Totals t;
    for (auto _ : state) {
        state.PauseTiming();
        error = Round(state, rt, frozen, burning, hover, t);
        state.ResumeTiming();
        if (!error.empty()) break;
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double steps = static_cast<double>(state.iterations()) * kFrames;
    state.counters["bare_us"] = 1e6 * t.bare.seconds / steps;
    state.counters["beside_fire_us"] = 1e6 * t.beside.seconds / steps;
    state.counters["loaded_us"] = 1e6 * t.loaded.seconds / steps;
    // The craft's own load: loaded over the bare craft in the same world (fire and all).
    state.counters["ratio"] = t.beside.seconds > 0 ? t.loaded.seconds / t.beside.seconds : 0;
    // And over the bare craft in a world without the fire.
    state.counters["ratio_world"] = t.bare.seconds > 0 ? t.loaded.seconds / t.bare.seconds : 0;
    state.counters["bare_allocs_per_step"] = static_cast<double>(t.bare.allocations) / steps;
    state.counters["beside_allocs_per_step"] = static_cast<double>(t.beside.allocations) / steps;
    state.counters["loaded_allocs_per_step"] = static_cast<double>(t.loaded.allocations) / steps;
    // The fire really burnt it (25 a second) and the ice really weighed on it.
    state.counters["hull_lost_per_s"] = t.hullLost / (steps * 0.02);
    state.counters["ice_pieces_mass"] = t.iceMass / static_cast<double>(state.iterations());
    state.counters["hull_mass"] = t.hullMass;
}
// Frozen and burning, floating: the measure. Then each alone, and all three hovering on
// the engine (where the loaded craft also fires its engine more often, for its weight).
BENCHMARK(BM_StatusFrameWork)->Name("Status/FrozenBurningCraft")->Args({1, 1, 0})->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusFrameWork)->Name("Status/BurningCraft")->Args({0, 1, 0})->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusFrameWork)->Name("Status/FrozenCraft")->Args({1, 0, 0})->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusFrameWork)->Name("Status/FrozenBurningCraftHovering")->Args({1, 1, 1})->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusFrameWork)->Name("Status/BurningCraftHovering")->Args({0, 1, 1})->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusFrameWork)->Name("Status/FrozenCraftHovering")->Args({1, 0, 1})->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
