// The level proof's cost: every catalogue level flown by the autopilot, headless, as the proof
// test flies them. Reports the wall time of the whole proof and the slowest level's simulated
// seconds per wall second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"
#include "game/autopilot/level_flight.h"

namespace tf {
namespace {

// Preferences and saves of the flights go to a folder of their own.
class BenchDataFolder {
public:
    BenchDataFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "tf-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so it needs the string's
        // own writable buffer.
        if (char* made = mkdtemp(templ.data())) _path = made;
        DataFolder::SetPath(_path);
        Preferences::Open(_path / Preferences::FileName);
    }
    // The shared data path and preferences are let go before the folder is deleted, so what runs
    // later is not left pointing at it.
    ~BenchDataFolder() {
        DataFolder::ResetPath();
        Preferences::Reset();
        // With an error code, remove_all reports a file system failure instead of throwing, which
        // in a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }

private:
    std::filesystem::path _path;
};

// The file stays empty for catalogue levels, which are named by scene alone; fixtures give both.
struct Level {
    std::string scene, file;
};

void FlyAll(benchmark::State& state, const std::vector<Level>& levels) {
    BenchDataFolder folder;
    Log::SetEchoToStderr(false);
    double slowest = 0, sim = 0;
    int won = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the counters describe the last pass and not a sum over several.
        slowest = 0;
        sim = 0;
        won = 0;
        for (const Level& level : levels) {
            FlightRequest rq;
            rq.scene = level.scene;
            rq.sceneFile = level.file;
            rq.contentDir = TF_BENCH_CONTENT_DIR;
            rq.seconds = 150;
            const FlightReport r = FlyLevel(rq);
            if (r.outcome == "won") ++won;
            sim += r.simSeconds;
            const double speed = r.SimPerWall();
            // Zero stands for "none yet", and flights without a positive speed are left out:
            // speeds of 0, 40 and 25 leave 25.
            if (speed > 0) slowest = slowest == 0 ? speed : std::min(slowest, speed);
        }
    }
    Log::SetEchoToStderr(true);
    state.counters["levels"] = static_cast<double>(levels.size());
    state.counters["won"] = won;
    state.counters["sim_seconds"] = sim;
    state.counters["slowest_sim_per_wall"] = slowest;
}

void BM_LevelProof(benchmark::State& state) {
    std::vector<Level> levels;
    for (const std::string& scene : CatalogueLevelScenes(TF_BENCH_CONTENT_DIR, nullptr)) levels.push_back({scene, ""});
    FlyAll(state, levels);
}
// One pass already flies the whole catalogue, so it is run once and timed by the wall clock.
BENCHMARK(BM_LevelProof)->Name("Autopilot/LevelProof")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_FixtureFlights(benchmark::State& state) {
    std::vector<Level> levels;
    // Each name serves twice: AutopilotOpen is the scene, and scenes/test/AutopilotOpen.json its
    // file.
    for (const char* scene : {"AutopilotOpen", "AutopilotRidge", "AutopilotShaft"})
        levels.push_back({scene, std::string("scenes/test/") + scene + ".json"});
    FlyAll(state, levels);
}
BENCHMARK(BM_FixtureFlights)->Name("Autopilot/FixtureFlights")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace tf
