// Achievements during play: the share of a flight's frame work spent watching and checking
// achievement conditions, and the cost of one unlock written to disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"
#include "game/achievements/achievements_manager.h"
#include "game/achievements/social_service.h"
#include "game/autopilot/level_flight.h"

namespace tf {
namespace {

// Every shipped level flown by the autopilot with the achievements manager of the game; `ratio`
// is achievement work over the whole frame work of the flight (the budget is 0.02).
void BM_AchievementsFlightShare(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    std::string error;
    const std::vector<std::string> levels = CatalogueLevelScenes(TF_BENCH_CONTENT_DIR, &error);
    if (levels.empty()) {
        state.SkipWithError("no levels");
        return;
    }
    const std::string scene = levels[static_cast<size_t>(state.range(0)) % levels.size()];
    double work = 0, frameWork = 0, frames = 0;
    bool watched = false;
    for (auto _ : state) {
        SocialAdapter::Reset();
        FlightRequest r;
        r.scene = scene;
        r.contentDir = TF_BENCH_CONTENT_DIR;
        r.seconds = 90;
        std::chrono::steady_clock::time_point last;
        r.afterLoad = [&](Runtime&) {
            AchievementsManager::Instance();
            AchievementsManager::ResetWorkClock();
            last = std::chrono::steady_clock::now();
        };
        r.afterFrame = [&](Runtime&, uint64_t) {
            const auto now = std::chrono::steady_clock::now();
            frameWork += std::chrono::duration<double>(now - last).count();
            last = now;
            frames += 1;
            if (AchievementsManager* m = AchievementsManager::Existing()) {
                for (AchievementTask* t : m->ActiveTasks)
                    if (auto* rot = dynamic_cast<RotationAchievement*>(t)) watched = watched || rot->Watching();
            }
        };
        FlyLevel(r);
        work += AchievementsManager::WorkSeconds();
    }
    SocialAdapter::Reset();
    state.SetLabel(scene + (watched ? "" : " (no rotation watch)"));
    state.counters["ratio"] = frameWork > 0 ? work / frameWork : 0;
    state.counters["work_us_per_frame"] = frames > 0 ? 1e6 * work / frames : 0;
    state.counters["frame_us"] = frames > 0 ? 1e6 * frameWork / frames : 0;
}
BENCHMARK(BM_AchievementsFlightShare)
    ->Name("Achievements/FlightShare")
    ->DenseRange(0, 8)
    ->Unit(benchmark::kMillisecond);

// One unlock and one lock, each flushed to the preference file on disk (beside the settings and
// every other achievement key), through the manager as the game calls it.
void BM_AchievementsUnlockSave(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    std::string templ = (std::filesystem::temp_directory_path() / "tf-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        state.SkipWithError("no temp folder");
        return;
    }
    const std::filesystem::path dir = templ;
    DataFolder::SetPath(dir);
    Preferences::Open(dir / Preferences::FileName);
    SocialAdapter::Reset();
    {
        RuntimeConfig cfg;
        cfg.contentDir = TF_BENCH_CONTENT_DIR;
        Runtime rt(cfg);
        std::string error;
        if (!rt.Init(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        AchievementsManager* m = AchievementsManager::Instance();
        if (!m) {
            state.SkipWithError("no manager");
            return;
        }
        // A full preference file: every achievement unlocked but one.
        for (AchievementData* a : AchievementsManager::EnumerateAchievements()) AchievementsManager::Unlock(*a);
        double maxSeconds = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            AchievementsManager::Lock("ach_all_27");
            AchievementsManager::Unlock("ach_all_27");
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 2;
            if (s > maxSeconds) maxSeconds = s;
        }
        state.counters["max_ms_per_write"] = 1e3 * maxSeconds;
        state.counters["writes"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    SocialAdapter::Reset();
    Preferences::Reset();
    DataFolder::ResetPath();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_AchievementsUnlockSave)->Name("Achievements/UnlockSave")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
