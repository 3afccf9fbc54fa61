/*
 * Holds the progress in a map from planet id to a shared record, and moves it to and from one JSON
 * file per planet. Load fills the map; AddLevelResult and IncrementPlanetStatistic change a record
 * and mark it dirty; Save writes the dirty records through SaveLoadHelper and marks them clean.
 * Looking up an unknown planet or level creates an empty entry without making anything dirty, so
 * queries alone cause no writes. Values are clamped both when read from a file and when added
 * during play.
 */
#include "game/data/player_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folder.h"
#include "game/data/save_load_helper.h"

namespace tf {
namespace {

constexpr int32_t kMaxStars = 3;

// Reads a whole number and clamps it to lo..hi; a missing or null member gives def and a wrong
// type throws. With the star range 0..3, 5 gives 3, -1 gives 0 and 2.9 gives 2. hi must not be
// negative, because it is compared as unsigned below.
int32_t ReadInt(const nlohmann::json& j, const char* name, int32_t lo, int32_t hi, int32_t def) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return def;
    if (!it->is_number()) throw std::runtime_error(std::string("\"") + name + "\" is not a number");
    if (it->is_number_float()) {
        // Too big for a 64-bit integer, or written with a fraction.
        double d = it->get<double>();
        // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
        if (std::isnan(d)) return def;
        return static_cast<int32_t>(std::clamp<double>(std::trunc(d), lo, hi));
    }
    // Must come before the signed read: 18446744073709551615 read as int64_t would turn into -1
    // and be clamped to lo instead of hi.
    if (it->is_number_unsigned()) {
        uint64_t u = it->get<uint64_t>();
        return u > static_cast<uint64_t>(hi) ? hi : std::max(lo, static_cast<int32_t>(u));
    }
    int64_t v = it->get<int64_t>();
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

float ReadFloat(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return 0.0f;
    if (!it->is_number()) throw std::runtime_error(std::string("\"") + name + "\" is not a number");
    double d = it->get<double>();
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
    if (!(d > 0.0)) return 0.0f;
    // Clamped while still a double, since a value such as 1e300 has no finite float.
    return static_cast<float>(std::min(d, static_cast<double>(std::numeric_limits<float>::max())));
}

// Needed because find on a value that is not an object simply finds nothing: without the throw, an
// array would read as a record with all its members missing.
const nlohmann::json& RequireObject(const nlohmann::json& j, const char* what) {
    if (!j.is_object()) throw std::runtime_error(std::string(what) + " is not an object");
    return j;
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const PlayerLevelResult& r) {
    // An ordered object keeps members in the order they are added, so the file lists them as
    // written here.
    j = nlohmann::ordered_json::object();
    j["LevelId"] = r.LevelId;
    j["StarsCount"] = r.StarsCount;
}

void to_json(nlohmann::ordered_json& j, const PlayerPlanetStatistic& s) {
    j = nlohmann::ordered_json::object();
    j["Distance"] = s.Distance;
    j["Deaths"] = s.Deaths;
}

void to_json(nlohmann::ordered_json& j, const PlayerPlanetResult& r) {
    j = nlohmann::ordered_json::object();
    j["PlanetId"] = r.PlanetId;
    j["LevelsResults"] = r.LevelsResults;
    j["PlayerStatistic"] = r.PlayerStatistic;
}

void from_json(const nlohmann::json& j, PlayerLevelResult& r) {
    RequireObject(j, "level result");
    // Resets the target, so members absent from the JSON do not keep values from earlier use.
    r = PlayerLevelResult{};
    if (auto it = j.find("LevelId"); it != j.end() && !it->is_null()) r.LevelId = it->get<std::string>();
    r.StarsCount = ReadInt(j, "StarsCount", 0, kMaxStars, 0);
}

void from_json(const nlohmann::json& j, PlayerPlanetStatistic& s) {
    RequireObject(j, "statistic");
    s.Distance = ReadFloat(j, "Distance");
    s.Deaths = ReadInt(j, "Deaths", 0, std::numeric_limits<int32_t>::max(), 0);
}

void from_json(const nlohmann::json& j, PlayerPlanetResult& r) {
    RequireObject(j, "planet record");
    r = PlayerPlanetResult{};
    if (auto it = j.find("PlanetId"); it != j.end() && !it->is_null()) r.PlanetId = it->get<std::string>();
    if (auto it = j.find("LevelsResults"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw std::runtime_error("\"LevelsResults\" is not an array");
        // One malformed level throws and so fails the whole planet record.
        for (const auto& level : *it) r.LevelsResults.push_back(level.get<PlayerLevelResult>());
    }
    if (auto it = j.find("PlayerStatistic"); it != j.end() && !it->is_null())
        r.PlayerStatistic = it->get<PlayerPlanetStatistic>();
}

// ---- PlayerPlanetData ----

PlayerPlanetData::PlayerPlanetData(PlayerPlanetResult result) : _planetResult(std::move(result)) {
    // Goes through the best-result rule, so a level listed twice is merged: A with 1 star, B with
    // 2, A with 3 becomes A with 3, B with 2.
    for (const auto& level : _planetResult.LevelsResults) AddLevelResultInternal(level);
    _isDirty = false;
}

bool PlayerPlanetData::AddLevelResultInternal(const PlayerLevelResult& result) {
    PlayerLevelResult* old = _levels.Find(result.LevelId);
    if (!old) {
        _levels.Set(result.LevelId, result);
        return true;
    }
    // An equal result changes nothing, so repeating a 2-star flight does not make the planet
    // dirty.
    if (old->StarsCount >= result.StarsCount) return false;
    *old = result;
    return true;
}

void PlayerPlanetData::AddLevelResult(const PlayerLevelResult& result) {
    if (result.LevelId.empty()) return;
    PlayerLevelResult clamped = result;
    // Brings stars from play into the range that from_json allows, so a saved count reads back the
    // same.
    clamped.StarsCount = std::clamp(clamped.StarsCount, 0, kMaxStars);
    if (AddLevelResultInternal(clamped)) _isDirty = true;
}

PlayerLevelResult PlayerPlanetData::GetLevelResult(const std::string& levelId) {
    if (const PlayerLevelResult* r = _levels.Find(levelId)) return *r;
    // The new entry is written along with the planet once something else makes it dirty.
    return _levels.Set(levelId, PlayerLevelResult{levelId, 0});
}

std::vector<PlayerLevelResult> PlayerPlanetData::LevelsResults() const {
    std::vector<PlayerLevelResult> all;
    all.reserve(_levels.Size());
    for (const auto& [id, result] : _levels) all.push_back(result);
    return all;
}

void PlayerPlanetData::SetStatistic(const PlayerPlanetStatistic& statistic) {
    _planetResult.PlayerStatistic = statistic;
    _isDirty = true;
}

void PlayerPlanetData::IncrementStatistic(int32_t deaths, float distance) {
    auto& s = _planetResult.PlayerStatistic;
    // Added in 64 bits, so a count already at the int32_t maximum stays there instead of
    // overflowing.
    int64_t sum = static_cast<int64_t>(s.Deaths) + deaths;
    s.Deaths = static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    s.Distance += distance;
    // A file cannot hold infinity; keep the largest distance instead.
    if (!std::isfinite(s.Distance)) s.Distance = std::numeric_limits<float>::max();
    _isDirty = true;
}

// _levels holds the live results; the list inside _planetResult is stale until refreshed here.
// Anything that writes the planet must therefore take the record from this method.
const PlayerPlanetResult& PlayerPlanetData::GetPlanetResult() {
    _planetResult.LevelsResults = LevelsResults();
    return _planetResult;
}

int32_t PlayerPlanetData::StarsCount() const {
    int64_t sum = 0;
    for (const auto& [id, result] : _levels) sum += result.StarsCount;
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// ---- PlayerData ----

OrderedMap<std::string, std::shared_ptr<PlayerPlanetData>>& PlayerData::Planets() {
    // A local static is built on first use, so the map is ready even if called during static
    // initialization.
    static OrderedMap<std::string, std::shared_ptr<PlayerPlanetData>> planets;
    return planets;
}

std::filesystem::path PlayerData::SavePath() { return DataFolder::Path() / RootDirectory / SaveDiretory; }

// Does not check the id; Load and Save run IsValidPlanetId first.
std::filesystem::path PlayerData::PlanetSavePath(const std::string& planetId) {
    return SavePath() / (planetId + PlanetSaveExtension);
}

// Explicit ASCII ranges keep the answer independent of the locale. Path separators are refused,
// and so is a leading dot, so "moon.2" passes while "a/b", ".." and the empty id fail.
// GhostStore::PathOf applies the same rule to scene names.
bool PlayerData::IsValidPlanetId(std::string_view planetId) {
    if (planetId.empty() || planetId.front() == '.') return false;
    return std::all_of(planetId.begin(), planetId.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

void PlayerData::OnFocusChanged(bool hasFocus) {
    if (!hasFocus) Save();
}

void PlayerData::Clear() { Planets().Clear(); }

void PlayerData::Load() {
    auto& planets = Planets();
    // Cleared before the folder check, so a load without a data folder ends with no progress
    // rather than the old one. References from GetPlanetData do not outlive this.
    planets.Clear();
    // Without a data folder (tools, tests) progress lives in memory only.
    if (!DataFolder::Available()) return;
    std::filesystem::path folder = SavePath();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Error("Cannot create save folder " + folder.string() + ": " + ec.message());

    std::vector<std::filesystem::path> files;
    // With an error code, a folder that cannot be listed ends the loop instead of throwing, and
    // files found so far are still loaded.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        // Backups are skipped here too: BakPath names them like "moon.planet_bak", whose extension
        // is ".planet_bak".
        if (path.extension() != PlanetSaveExtension) continue;
        if (it->is_regular_file(ec)) files.push_back(path);
        else Log::Warning("Skipping planet file " + path.string() + ": not a regular file");
    }
    // Directory order is unspecified; sorting makes the order of the map, and so of later saves,
    // repeatable.
    std::sort(files.begin(), files.end());

    for (const auto& file : files) {
        std::optional<PlayerPlanetResult> record;
        if (!SaveLoadHelper::LoadSafe(record, file)) continue;
        // A copy, because the record is moved into the planet below while the id is still needed.
        const std::string id = record->PlanetId;
        // The id becomes a file name at the next save, so it must be a plain name.
        if (!IsValidPlanetId(id)) {
            Log::Warning("Skipping planet file " + file.string() + ": invalid planet id \"" + id + "\"");
            continue;
        }
        // Saves go to the file the id names, so progress is read from that file only: a stray
        // copy ("moon-old.planet") must neither take over the planet nor be saved over the real one.
        if (file.filename() != PlanetSavePath(id).filename()) {
            Log::Warning("Skipping planet file " + file.string() + ": planet \"" + id + "\" belongs in " +
                         PlanetSavePath(id).filename().string());
            continue;
        }
        planets.Set(id, std::make_shared<PlayerPlanetData>(std::move(*record)));
    }
}

void PlayerData::SaveAtEndOfFrame() {
    // Queued more than once, the later saves find nothing dirty and write nothing.
    if (Runtime* rt = Runtime::Current()) {
        rt->AtEndOfFrame(&PlayerData::Save);
    } else {
        Save();
    }
}

// Does not look at _frozen: changes made before freezing are still written.
void PlayerData::Save() {
    if (!DataFolder::Available()) return;
    bool folderReady = false;
    for (auto& [id, planet] : Planets()) {
        if (!planet->IsDirty()) continue;
        if (!IsValidPlanetId(id)) {
            Log::Error("Planet not saved, its id cannot name a file: \"" + id + "\"");
            continue;
        }
        // The folder is created at most once per call, and only when a dirty planet with a valid
        // id turns up.
        if (!folderReady) {
            std::error_code ec;
            std::filesystem::create_directories(SavePath(), ec);
            folderReady = true;
        }
        // GetPlanetResult collects the current levels before writing. The flag is cleared only on
        // success, which is what makes a failed planet try again.
        if (SaveLoadHelper::SafeSave(planet->GetPlanetResult(), PlanetSavePath(id))) planet->SetDirty(false);
    }
}

// Records live on the heap behind shared pointers, so a reference to one stays valid when the map
// grows; only Clear or Load drops it from the map.
std::shared_ptr<PlayerPlanetData> PlayerData::PlanetPtr(const std::string& planetId) {
    auto& planets = Planets();
    if (auto* found = planets.Find(planetId); found && *found) return *found;
    PlayerPlanetResult record;
    record.PlanetId = planetId;
    auto planet = std::make_shared<PlayerPlanetData>(std::move(record));
    planets.Set(planetId, planet);
    return planet;
}

PlayerPlanetData& PlayerData::GetPlanetData(const std::string& planetId) { return *PlanetPtr(planetId); }

// Writing through this reference does not mark the planet dirty; SetStatistic and
// IncrementStatistic do.
PlayerPlanetStatistic& PlayerData::GetPlanetStatistic(const std::string& planetId) {
    return GetPlanetData(planetId).GetStatistic();
}

std::shared_ptr<PlayerPlanetStatistic> PlayerData::GetPlanetsStatistic(const std::vector<std::string>& planetIds) {
    if (planetIds.size() == 1) {
        std::shared_ptr<PlayerPlanetData> planet = PlanetPtr(planetIds.front());
        // Shares ownership of the planet, so the live statistic stays valid.
        return std::shared_ptr<PlayerPlanetStatistic>(planet, &planet->GetStatistic());
    }
    // With no ids or several, the result is detached: changing it alters no planet. An id listed
    // twice is counted twice.
    auto sum = std::make_shared<PlayerPlanetStatistic>();
    int64_t deaths = 0;
    for (const auto& id : planetIds) {
        const auto& s = GetPlanetStatistic(id);
        deaths += s.Deaths;
        sum->Distance += s.Distance;
    }
    sum->Deaths = static_cast<int32_t>(
        std::clamp<int64_t>(deaths, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return sum;
}

int32_t PlayerData::GetPlanetsStars(const std::vector<std::string>& planetIds) {
    int64_t sum = 0;
    for (const auto& id : planetIds) sum += GetPlanetData(id).StarsCount();
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

int32_t PlayerData::GetTotalStars() {
    int64_t sum = 0;
    // Counts only planets already in the map, while GetPlanetsStars creates the ones it is asked
    // for.
    for (const auto& [id, planet] : Planets()) sum += planet->StarsCount();
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

PlayerLevelResult PlayerData::GetLevelResult(const std::string& planetId, const std::string& levelId) {
    return GetPlanetData(planetId).GetLevelResult(levelId);
}

void PlayerData::AddLevelResult(const std::string& planetId, const std::string& levelId, int32_t starsCount) {
    // Tested before the lookup, so a frozen call does not even create an empty record.
    if (_frozen) return;
    GetPlanetData(planetId).AddLevelResult(PlayerLevelResult{levelId, starsCount});
}

void PlayerData::IncrementPlanetStatistic(const std::string& planetId, int32_t deaths, float distance) {
    if (_frozen) return;
    GetPlanetData(planetId).IncrementStatistic(deaths, distance);
}

}  // namespace tf
