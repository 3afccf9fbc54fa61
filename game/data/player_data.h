#pragma once
// The player's progress, one record per planet: the best stars per level and the planet's deaths
// and distance. Each planet is saved to its own JSON file with a backup beside it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/ordered_map.h"

namespace tf {

struct PlayerLevelResult {
    std::string LevelId;
    int32_t StarsCount = 0;
};

struct PlayerPlanetStatistic {
    float Distance = 0.0f;
    int32_t Deaths = 0;
};

// The content of one planet file.
struct PlayerPlanetResult {
    std::string PlanetId;
    std::vector<PlayerLevelResult> LevelsResults;
    PlayerPlanetStatistic PlayerStatistic;
};

void to_json(nlohmann::ordered_json& j, const PlayerLevelResult& r);
void to_json(nlohmann::ordered_json& j, const PlayerPlanetStatistic& s);
void to_json(nlohmann::ordered_json& j, const PlayerPlanetResult& r);
// Lenient about missing members (they keep their defaults), strict about wrong types; star
// counts are kept to 0..3 and the statistic to non-negative values, whatever the file says.
void from_json(const nlohmann::json& j, PlayerLevelResult& r);
void from_json(const nlohmann::json& j, PlayerPlanetStatistic& s);
void from_json(const nlohmann::json& j, PlayerPlanetResult& r);

// The in-memory form of one planet.
class PlayerPlanetData {
public:
    explicit PlayerPlanetData(PlayerPlanetResult result);

    void AddLevelResult(const PlayerLevelResult& result);
    // A level never seen gets a 0-star entry (which does not make the planet dirty).
    PlayerLevelResult GetLevelResult(const std::string& levelId);
    std::vector<PlayerLevelResult> LevelsResults() const;
    PlayerPlanetStatistic& GetStatistic() { return _planetResult.PlayerStatistic; }
    void SetStatistic(const PlayerPlanetStatistic& statistic);
    void IncrementStatistic(int32_t deaths, float distance);
    const PlayerPlanetResult& GetPlanetResult();

    bool IsDirty() const { return _isDirty; }
    void SetDirty(bool dirty) { _isDirty = dirty; }
    int32_t StarsCount() const;

private:
    // The best-result rule: true when the result was added or replaced a worse one.
    bool AddLevelResultInternal(const PlayerLevelResult& result);

    OrderedMap<std::string, PlayerLevelResult> _levels;
    PlayerPlanetResult _planetResult;
    bool _isDirty = false;
};

class PlayerData {
public:
    static constexpr const char* RootDirectory = "Saves";
    static constexpr const char* SaveDiretory = "Planets";
    static constexpr const char* PlanetSaveExtension = ".planet";

    // Start-up: subscribes saving to the quit and focus-loss notices, then loads.
    static void Initialize();
    static void Load();
    // Writes every changed planet; a planet whose save failed stays changed and is tried again.
    static void Save();
    // Saves at the end of the current frame (at once without a runtime): landings and deaths are
    // found inside the physics step, which should not wait for the disk.
    static void SaveAtEndOfFrame();

    static std::filesystem::path SavePath();
    static std::filesystem::path PlanetSavePath(const std::string& planetId);
    // Whether an id can name a planet file: letters, digits, "_", "-" and "." (not first).
    static bool IsValidPlanetId(std::string_view planetId);

    static PlayerPlanetData& GetPlanetData(const std::string& planetId);
    static PlayerPlanetStatistic& GetPlanetStatistic(const std::string& planetId);
    // One id: that planet's live statistic; otherwise a new statistic with the sums.
    static std::shared_ptr<PlayerPlanetStatistic> GetPlanetsStatistic(const std::vector<std::string>& planetIds);
    static int32_t GetPlanetsStars(const std::vector<std::string>& planetIds);
    static int32_t GetTotalStars();
    static PlayerLevelResult GetLevelResult(const std::string& planetId, const std::string& levelId);
    static void AddLevelResult(const std::string& planetId, const std::string& levelId, int32_t starsCount);
    static void IncrementPlanetStatistic(const std::string& planetId, int32_t deaths, float distance);

    // While frozen (a practice flight) level results and statistics are not taken: the progress,
    // and so every planet file, stays as it was.
    static void SetFrozen(bool frozen) { _frozen = frozen; }
    static bool Frozen() { return _frozen; }

    // Focus notice: losing focus saves.
    static void OnFocusChanged(bool hasFocus);
    // Forgets every record (tests and tools).
    static void Clear();

private:
    static OrderedMap<std::string, std::shared_ptr<PlayerPlanetData>>& Planets();
    // The planet's record, created empty (and clean) when it is not known yet.
    static std::shared_ptr<PlayerPlanetData> PlanetPtr(const std::string& planetId);

    static inline bool _frozen = false;
};

}  // namespace tf
