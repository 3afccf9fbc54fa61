#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "game/data/player_data.h"

namespace {

// A data folder holding 50 planets with 30 levels each, removed when the benchmark ends.
class ProgressFolder {
public:
    ProgressFolder() {
        tf::Log::SetEchoToStderr(false);
        std::string templ = (std::filesystem::temp_directory_path() / "tf-bench-XXXXXX").string();
        if (char* made = mkdtemp(templ.data())) _path = made;
        tf::DataFolder::SetPath(_path);
        tf::PlayerData::Clear();
        tf::PlayerData::Load();
        for (int p = 0; p < 50; ++p) {
            std::string planet = "planet_" + std::to_string(p);
            for (int l = 0; l < 30; ++l) tf::PlayerData::AddLevelResult(planet, "level_" + std::to_string(l), 1 + l % 3);
            tf::PlayerData::IncrementPlanetStatistic(planet, p, 123.456f * static_cast<float>(p));
        }
        tf::PlayerData::Save();
        tf::PlayerData::Save();  // every planet now also has its backup
    }
    ~ProgressFolder() {
        tf::PlayerData::Clear();
        // Later benchmarks must not save into the folder removed here.
        tf::DataFolder::ResetPath();
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }

private:
    std::filesystem::path _path;
};

void PlayerDataLoad(benchmark::State& state) {
    ProgressFolder folder;
    for (auto _ : state) {
        tf::PlayerData::Load();
        benchmark::DoNotOptimize(tf::PlayerData::GetTotalStars());
    }
}
BENCHMARK(PlayerDataLoad)->Name("Data/PlayerDataLoad/50x30")->Unit(benchmark::kMillisecond);

// One dirty planet among 50: backup copy, write, flush to disk and rename.
void PlayerDataSaveOneDirty(benchmark::State& state) {
    ProgressFolder folder;
    tf::PlayerData::Load();
    for (auto _ : state) {
        tf::PlayerData::IncrementPlanetStatistic("planet_7", 1, 10.0f);
        tf::PlayerData::Save();
    }
}
BENCHMARK(PlayerDataSaveOneDirty)->Name("Data/PlayerDataSave/OneDirtyPlanet")->Unit(benchmark::kMillisecond);

// The same with a temporary file left by a crash before every save: it is removed and the
// temporary created again exclusively.
void PlayerDataSaveOneDirtyAfterCrash(benchmark::State& state) {
    ProgressFolder folder;
    tf::PlayerData::Load();
    std::filesystem::path temp = tf::PlayerData::PlanetSavePath("planet_7");
    temp += ".tmp";
    for (auto _ : state) {
        state.PauseTiming();
        { std::ofstream(temp) << "left by a crash"; }
        state.ResumeTiming();
        tf::PlayerData::IncrementPlanetStatistic("planet_7", 1, 10.0f);
        tf::PlayerData::Save();
    }
}
BENCHMARK(PlayerDataSaveOneDirtyAfterCrash)
    ->Name("Data/PlayerDataSave/OneDirtyPlanetStaleTemporary")
    ->Unit(benchmark::kMillisecond);

}  // namespace

