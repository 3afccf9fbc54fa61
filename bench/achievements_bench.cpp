// Achievements during play: the share of a flight's frame work spent watching and checking
// achievement conditions, and the cost of one unlock written to disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
// is the condition checks' time over the flight's frame work less the unlocks' writes (budget
// 0.02). The writes are one-off (at a landing) and measured on their own below.
void BM_AchievementsFlightShare(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    std::string error;
    const std::vector<std::string> levels = CatalogueLevelScenes(TF_BENCH_CONTENT_DIR, &error);
    if (levels.empty()) {
        state.SkipWithError("no levels");
        return;
    }
    const std::string scene = levels[static_cast<size_t>(state.range(0)) % levels.size()];
    double work = 0, saves = 0, frameWork = 0, frames = 0;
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
        saves += AchievementsManager::SaveSeconds();
    }
    SocialAdapter::Reset();
    state.SetLabel(scene + (watched ? "" : " (no rotation watch)"));
    const double play = frameWork - saves;
    state.counters["ratio"] = play > 0 ? work / play : 0;
    state.counters["saves_ms_per_flight"] = state.iterations() ? 1e3 * saves / static_cast<double>(state.iterations()) : 0;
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
        std::vector<double> each;
        for (auto _ : state) {
            for (const bool unlock : {false, true}) {
                const auto t0 = std::chrono::steady_clock::now();
                if (unlock)
                    AchievementsManager::Unlock("ach_all_27");
                else
                    AchievementsManager::Lock("ach_all_27");
                each.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            }
        }
        std::sort(each.begin(), each.end());
        auto at = [&](double q) { return each.empty() ? 0 : 1e3 * each[static_cast<size_t>(q * static_cast<double>(each.size() - 1))]; };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = at(1.0);
        size_t over = 0;
        for (double e : each) over += e > 1.0 / 60.0 ? 1 : 0;
        state.counters["over_frame_share"] = each.empty() ? 0 : static_cast<double>(over) / static_cast<double>(each.size());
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
