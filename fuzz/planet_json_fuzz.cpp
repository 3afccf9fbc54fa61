// Planet save files are outside input: any bytes must load or be refused, never crash, and
// whatever loads must save and load back to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "game/data/player_data.h"
#include "game/data/save_load_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tf::Log::SetEchoToStderr(false);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<tf::PlayerPlanetResult> record;
    if (!tf::SaveLoadHelper::FromText(record, text, "fuzz.planet")) return 0;
    tf::PlayerData::IsValidPlanetId(record->PlanetId);
    tf::PlayerPlanetData planet(*record);
    planet.GetLevelResult("probe");
    planet.AddLevelResult({"probe", 2});
    planet.IncrementStatistic(1, 1.5f);
    const tf::PlayerPlanetResult& saved = planet.GetPlanetResult();
    std::string written;
    if (!tf::SaveLoadHelper::ToText(saved, written)) return 0;  // text that is not UTF-8 cannot be written
    std::optional<tf::PlayerPlanetResult> again;
    if (!tf::SaveLoadHelper::FromText(again, written, "fuzz.planet")) std::abort();
    if (again->PlanetId != saved.PlanetId || again->LevelsResults.size() != saved.LevelsResults.size() ||
        again->PlayerStatistic.Deaths != saved.PlayerStatistic.Deaths ||
        again->PlayerStatistic.Distance != saved.PlayerStatistic.Distance)
        std::abort();
    for (size_t i = 0; i < saved.LevelsResults.size(); ++i)
        if (again->LevelsResults[i].LevelId != saved.LevelsResults[i].LevelId ||
            again->LevelsResults[i].StarsCount != saved.LevelsResults[i].StarsCount)
            std::abort();
    return 0;
}
