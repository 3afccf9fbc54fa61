// Named scheduler calls against the number of live links, and pooled effects against creating
// and destroying the same template.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/core/coroutine_manager.h"
#include "game/core/prefab_pool.h"

namespace tf {
namespace {

// Waits 1e9 seconds, over 31 years, so a started link does not finish by itself during a
// measurement.
Routine Idle() { co_await WaitSeconds{1e9}; }

// Members are destroyed in reverse order, so the links go before the runtime they were started
// under.
struct SchedulerWorld {
    explicit SchedulerWorld(int live) {
        Log::SetEchoToStderr(false);
        rt.Init();
        for (int i = 0; i < live; ++i) links.push_back(CoroutineManager::Start(Idle()));
    }
    Runtime rt;
    std::vector<CoroutineLink> links;
};

constexpr int kBatch = 256;

// Times starting 256 routines on top of the given number of live ones. They are stopped off the
// clock after each batch, so every batch begins from the same population and the table does not
// grow with the iteration count.
void BM_SchedulerStart(benchmark::State& state) {
    SchedulerWorld w(static_cast<int>(state.range(0)));
    std::vector<CoroutineLink> batch(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) batch[static_cast<size_t>(i)] = CoroutineManager::Start(Idle());
        state.PauseTiming();
        for (auto& l : batch) CoroutineManager::Stop(l);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The mirror of the start benchmark: the batch is started off the clock and only the 256 stops are
// timed.
void BM_SchedulerStop(benchmark::State& state) {
    SchedulerWorld w(static_cast<int>(state.range(0)));
    std::vector<CoroutineLink> batch(kBatch);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i) batch[static_cast<size_t>(i)] = CoroutineManager::Start(Idle());
        state.ResumeTiming();
        for (auto& l : batch) CoroutineManager::Stop(l);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The links a caller asks about are its own few, spread through a table of every size; a sweep
// over all 10,000 measures the memory hierarchy rather than the table.
void BM_SchedulerHas(benchmark::State& state) {
    SchedulerWorld w(static_cast<int>(state.range(0)));
    std::vector<CoroutineLink> asked;
    // Asks about roughly 64 links whatever the table size: 100 live links give a step of 1 and 100
    // links, 10000 give a step of 156 and 65 links. At least 64 live links are needed, as a step
    // of 0 would never end the loop.
    const size_t step = w.links.size() / 64;
    for (size_t i = 0; i < w.links.size(); i += step) asked.push_back(w.links[i]);
    // One link that was never started, so the look-up of a miss is part of the mix.
    asked.push_back("Never_started");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CoroutineManager::Has(asked[i]));
        if (++i == asked.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SchedulerStart)->Name("Scheduler/Start")->Arg(100)->Arg(10000);
BENCHMARK(BM_SchedulerStop)->Name("Scheduler/Stop")->Arg(100)->Arg(10000);
BENCHMARK(BM_SchedulerHas)->Name("Scheduler/Has")->Arg(100)->Arg(10000);

// A warm pool's take and hand back, next to Instantiate plus Destroy (flushed) of the same template.
void BM_PoolVersusInstantiate(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Runtime rt;
    rt.Init();
    const Template* item = AssetDatabase::LoadTemplate("templates/test/PoolItem");
    // The first take and return happens before the clock starts, so creating the pool's first
    // object is not charged to the pool.
    PrefabPoolManager::RemoveObject(PrefabPoolManager::GetObject(item));  // warm
    using Clock = std::chrono::steady_clock;
    double poolNs = 0, refNs = 0;
    int64_t pairs = 0;
    constexpr int kPairs = 64;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Each object goes back before the next is taken, so one pooled object can serve all 64
        // pairs.
        for (int i = 0; i < kPairs; ++i) PrefabPoolManager::RemoveObject(PrefabPoolManager::GetObject(item));
        const auto t1 = Clock::now();
        for (int i = 0; i < kPairs; ++i) {
            Destroy(Instantiate(item));
            // Flushed within every pair, so the cost of the actual destruction lands in this half
            // and does not pile up for later.
            rt.FlushDestroyed();
        }
        const auto t2 = Clock::now();
        poolNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        refNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        pairs += kPairs;
    }
    if (pairs > 0 && refNs > 0) {
        state.counters["pool_ns"] = poolNs / static_cast<double>(pairs);
        state.counters["instantiate_ns"] = refNs / static_cast<double>(pairs);
        // Below 1 the pool is cheaper: 200 ns against 2000 ns gives 0.1. The benchmark's own time
        // covers both halves, so the comparison is read from these counters.
        state.counters["ratio"] = poolNs / refNs;
    }
    state.SetItemsProcessed(pairs);
}

BENCHMARK(BM_PoolVersusInstantiate)->Name("Pool/TakeReturnVsInstantiateDestroy");

}  // namespace
}  // namespace tf
