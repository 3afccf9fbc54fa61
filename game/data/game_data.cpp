/*
 * Checks planet fields as they load and answers what the player may enter or play next. The
 * selected planet and level are held as plain pointers, and star totals are asked of PlayerData on
 * each call, so a lock follows progress without being refreshed. Planets are gated by light-side
 * and parent stars, levels by the stars of their own planet.
 */
#include "game/data/game_data.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"
#include "game/data/player_data.h"

namespace tf {

bool PlanetData::NonNegative(float& out, const Json& v, FieldContext& c) {
    // The negated comparison also turns away NaN, which fails every comparison.
    if (!v.is_number() || !(v.get<double>() >= 0) || !std::isfinite(v.get<double>())) {
        c.Error("expected a number of at least 0");
        return false;
    }
    out = v.get<float>();
    return true;
}

bool PlanetData::SoundPath(std::string& out, const Json& v, FieldContext& c) {
    if (v.is_string() && v.get<std::string>().empty()) {
        out.clear();
        return true;
    }
    // The kind is tested first, because get would throw on a value that is not a string.
    if (!v.is_string() || !SoundFilePath(v.get<std::string>())) {
        c.Error("expected a content path to a sound");
        return false;
    }
    out = v.get<std::string>();
    return true;
}

int32_t PlanetData::StarsCount() const { return PlayerData::GetPlanetsStars({PlanetId}); }

void GameData::SetResult(const LevelResult& result) {
    // Stored before the event, so a listener that calls Result sees the new one.
    _levelResult = result;
    ResultChanged.Raise(*_levelResult);
}

const LevelData* GameData::NextLevelData() const {
    if (!_planetData || !_levelData) return nullptr;
    const auto& levels = _planetData->Levels;
    // Levels are matched by address, so the selected level must point into this planet's own list;
    // an equal copy is not found and gives null.
    for (size_t i = 0; i < levels.size(); ++i)
        if (&levels[i] == _levelData) return i + 1 < levels.size() ? &levels[i + 1] : nullptr;
    return nullptr;
}

int32_t GameData::LightSideStars() const {
    std::vector<std::string> ids;
    ids.reserve(LightPlanets.size());
    for (const PlanetData* p : LightPlanets)
        if (p) ids.push_back(p->PlanetId);
    return PlayerData::GetPlanetsStars(ids);
}

PlanetEntry GameData::CheckPlanetEntry(const PlanetData& planet) const {
    PlanetEntry entry;
    int32_t light = LightSideStars();
    // Checked before the parent's stars, so when both fall short the player sees this message. A
    // requirement of 10 with 7 stars held leaves 3 missing.
    if (light < planet.RequestLightStars) {
        entry.Lock = LockType::StarsLock;
        entry.MessageTextId = "message.needlightstars.description";
        entry.ConfirmTextId = "message.needlightstars.confirm";
        entry.MissingStars = planet.RequestLightStars - light;
        return entry;
    }
    // No parent means no parent stars, which only a zero requirement passes.
    int32_t parent = planet.ParentPlanetId.empty() ? 0 : PlayerData::GetPlanetsStars({planet.ParentPlanetId});
    if (parent < planet.RequestParentStars) {
        entry.Lock = LockType::StarsLock;
        entry.MessageTextId = "message.darkplanet.description";
        entry.ConfirmTextId = "message.darkplanet.confirm";
        entry.MissingStars = planet.RequestParentStars - parent;
    }
    return entry;
}

bool GameData::IsLevelLocked(const PlanetData& planet, const LevelData& level) {
    // Reaching the count exactly is enough: 5 stars open a level that asks for 5.
    return planet.StarsCount() < level.UnlockStarsCount;
}

const LevelData* GameData::ContinueLevel() const {
    if (!_levelData || !_planetData) return nullptr;
    const LevelData* next = NextLevelData();
    if (!next || IsLevelLocked(*_planetData, *next)) return nullptr;
    return next;
}

TF_REGISTER_ASSET(PlanetData);
TF_REGISTER_ASSET(GameData);

}  // namespace tf
