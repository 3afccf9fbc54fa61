// The craft's per-frame work with every module out and its radar looking over 20 beacons, next to
// the bare craft's (its modules, radar and sensor taken off) in the same world, in one run. The
// frames are whole: physics step, trigger dispatch, updates and routines. `ratio` is equipped over
// bare; the budget is 1.3. Both crafts hover on their main engine, fired whenever the craft sinks
// (flame, particles and sound coming and going), or, in the Coasting case, fly a throw up and
// back down in the open with every engine off.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/float_variable.h"
#include "game/lander/inventory.h"
#include "game/lander/lander.h"
#include "game/lander/lander_controller.h"
#include "game/lander/lander_modules.h"
#include "game/lander/pickups.h"

namespace tf {
namespace {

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
    // Flying in the open on its main engine, so both crafts do the same flying work.
    auto* body = lander->GetComponent<Rigidbody2D>();
    body->SetPosition({0, 6});
    return lander;
}

void Strip(Lander* lander) {
    for (auto& c : lander->ModuleControllers)
        if (c) Destroy(c->gameObject());
    if (auto* radar = lander->gameObject()->GetComponentInChildren<BeaconRadar>()) Destroy(radar->gameObject());
    for (Collider2D* c : lander->gameObject()->GetComponents<Collider2D>())
        if (c->isTrigger()) Destroy(c);
}

void Equip(Lander* lander) {
    if (lander->Inventory && lander->Inventory->Volume()) lander->Inventory->Volume()->SetValue(1);
    for (auto& c : lander->ModuleControllers)
        if (c && c->Module) c->Module->SetActivated();
    const Template* beacon = AssetDatabase::LoadTemplate("templates/targets/Beacon");
    for (int i = 0; i < 20; ++i) {
        const float x = -30.0f + 3.0f * static_cast<float>(i);
        Instantiate(beacon, Vec3(x, i % 2 ? 20.0f : -20.0f, 0), Quat(1, 0, 0, 0));
    }
}

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double FrameSeconds(Runtime& rt, Lander* lander, int frames, bool engine) {
    // The thread's own CPU time: the machine is shared, and time spent descheduled is no one's work.
    // Whatever the scene's screens did to the clock, both crafts fly at full speed. No one holds
    // the keys, so the controls are taken off the craft, or they would switch the engine off again
    // in the first frame.
    Time::SetTimeScale(1);
    if (auto* controls = lander->GetComponent<LanderController>()) controls->SetEnabled(false);
    auto* body = lander->GetComponent<Rigidbody2D>();
    lander->UseEngine(false);
    // Coasting: thrown up so that it stays in the open all the frames (from the start 6 m above
    // the floor, up to about 35 m and back down to about 3 m), as a drop would land within 1.3 s
    // and then lie asleep on the floor.
    if (!engine) body->SetVelocity({0, 26});
    const double t0 = ThreadSeconds();
    for (int i = 0; i < frames; ++i) {
        if (engine) lander->UseEngine(body->velocity().y < 0);
        rt.Frame(0.02f);
    }
    return ThreadSeconds() - t0;
}

// A coasting craft that met the floor would measure a landing (and then a craft asleep).
bool StillFalling(Lander* lander) { return lander->GetComponent<Rigidbody2D>()->velocity().y < -5; }

// Apart and never inlined, so an instruction profile can take either craft alone
// (valgrind --tool=callgrind --toggle-collect='*BareCraftFrames*'); the marker keeps the linker
// from folding the two into one.
volatile int flyingCraft = 0;
[[gnu::noinline]] double BareCraftFrames(Runtime& rt, Lander* lander, int frames, bool engine) {
    flyingCraft = 1;
    return FrameSeconds(rt, lander, frames, engine);
}
[[gnu::noinline]] double EquippedCraftFrames(Runtime& rt, Lander* lander, int frames, bool engine) {
    flyingCraft = 2;
    return FrameSeconds(rt, lander, frames, engine);
}

void BM_ModulesFrameWork(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Runtime rt(Config());
    std::string error;
    if (!rt.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    constexpr int kFrames = 250;
    const bool engine = state.range(0) != 0;
    double bare = 0, equipped = 0, seenScale = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Lander* lander = LoadRange(rt);
        if (!lander) {
            state.SkipWithError("TestRange has no lander");
            return;
        }
        Strip(lander);
        rt.Frame(0.02f);
        seenScale = Time::TimeScale();
        state.ResumeTiming();
        bare += BareCraftFrames(rt, lander, kFrames, engine);
        if (!lander->CanWork()) {
            state.SkipWithError("the bare craft was lost on the way");
            return;
        }
        if (!engine && !StillFalling(lander)) {
            state.SkipWithError("the coasting craft touched down before the end");
            return;
        }

        state.PauseTiming();
        lander = LoadRange(rt);
        Equip(lander);
        rt.Frame(0.02f);
        auto* radar = lander->gameObject()->GetComponentInChildren<BeaconRadar>();
        if (!radar || !radar->HasTarget()) {
            state.SkipWithError("the radar sees no beacon");
            return;
        }
        state.ResumeTiming();
        equipped += EquippedCraftFrames(rt, lander, kFrames, engine);
        if (!lander->CanWork()) {
            state.SkipWithError("the equipped craft was lost on the way");
            return;
        }
        if (!engine && !StillFalling(lander)) {
            state.SkipWithError("the coasting craft touched down before the end");
            return;
        }
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["bare_us"] = 1e6 * bare / frames;
    state.counters["equipped_us"] = 1e6 * equipped / frames;
    state.counters["ratio"] = bare > 0 ? equipped / bare : 0;
    state.counters["time_scale_seen"] = seenScale;
}
BENCHMARK(BM_ModulesFrameWork)->Name("Lander/ModulesFrameWork")->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModulesFrameWork)->Name("Lander/ModulesFrameWorkCoasting")->Arg(0)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
