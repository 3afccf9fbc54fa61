#pragma once
// The catalogue of planets and levels, the player's current choice between scenes, and the
// unlock rules decided from the stars in the player's progress.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "game/level/level_types.h"

namespace tf {

enum class PlanetSide : int32_t { Light = 0, Dark = 1 };
enum class LockType : int32_t { Unlock = 0, StarsLock = 1 };

TF_ENUM_NAMES(PlanetSide, {"Light", PlanetSide::Light}, {"Dark", PlanetSide::Dark})
TF_ENUM_NAMES(LockType, {"Unlock", LockType::Unlock}, {"StarsLock", LockType::StarsLock})

// One level, stored inside its planet. Pictures are content paths until sprites exist.
struct LevelData {
    std::string LevelId;
    std::string LevelNameTextId;
    std::string TaskTextId;
    std::string SceneName;
    int32_t UnlockStarsCount = 0;
    std::vector<std::string> TutorialFrames;

    static void Fields(FieldList<LevelData>& f) {
        f.Add("LevelId", &LevelData::LevelId);
        f.Add("LevelNameTextId", &LevelData::LevelNameTextId);
        f.Add("TaskTextId", &LevelData::TaskTextId);
        f.Add("SceneName", &LevelData::SceneName);
        f.Add("UnlockStarsCount", &LevelData::UnlockStarsCount);
        f.Add("TutorialFrames", &LevelData::TutorialFrames);
    }
};

class PlanetData : public DataAsset {
public:
    // A finite number of at least 0 (gravity, drag); anything else is a fault of the field.
    static bool NonNegative(float& out, const Json& v, FieldContext& c);
    // A content path to a sound inside the content folder; empty for none.
    static bool SoundPath(std::string& out, const Json& v, FieldContext& c);

    std::string PlanetId;
    PlanetSide Side = PlanetSide::Light;
    std::string PlanetNameTextId;
    std::string DescriptionTextId;
    std::string DispatcherNameTextId;
    std::string PlanetImage;
    int32_t ImageSize = 256;
    int32_t RequestLightStars = 0;
    std::string ParentPlanetId;
    int32_t RequestParentStars = 0;
    std::vector<LevelData> Levels;
    // How the planet flies and sounds, applied to each of its levels as it starts (PlanetFeel):
    // gravity's pull (0 keeps the project's), the drag of its air, and the clips of its music and
    // ambience (empty keeps the level's own).
    float Gravity = 0;
    float AirDrag = 0;
    std::string Music;
    std::string Ambience;

    static void Fields(FieldList<PlanetData>& f) {
        f.Add("PlanetId", &PlanetData::PlanetId);
        f.Add("Side", &PlanetData::Side);
        f.Add("PlanetNameTextId", &PlanetData::PlanetNameTextId);
        f.Add("DescriptionTextId", &PlanetData::DescriptionTextId);
        f.Add("DispatcherNameTextId", &PlanetData::DispatcherNameTextId);
        f.Add("PlanetImage", &PlanetData::PlanetImage);
        f.Add("ImageSize", &PlanetData::ImageSize);
        f.Add("RequestLightStars", &PlanetData::RequestLightStars);
        f.Add("ParentPlanetId", &PlanetData::ParentPlanetId);
        f.Add("RequestParentStars", &PlanetData::RequestParentStars);
        f.Add("Levels", &PlanetData::Levels);
        f.AddCustom("Gravity", [](PlanetData& p, const Json& v, FieldContext& c) { return NonNegative(p.Gravity, v, c); });
        f.AddCustom("AirDrag", [](PlanetData& p, const Json& v, FieldContext& c) { return NonNegative(p.AirDrag, v, c); });
        f.AddCustom("Music", [](PlanetData& p, const Json& v, FieldContext& c) { return SoundPath(p.Music, v, c); });
        f.AddCustom("Ambience", [](PlanetData& p, const Json& v, FieldContext& c) { return SoundPath(p.Ambience, v, c); });
    }

    // The stars recorded for this planet, and the most it can hold (three per level).
    int32_t StarsCount() const;
    int32_t MaxStarsCount() const { return static_cast<int32_t>(Levels.size()) * 3; }
};

// Why a planet cannot be entered: the message and button keys and the missing stars.
struct PlanetEntry {
    LockType Lock = LockType::Unlock;
    std::string MessageTextId;
    std::string ConfirmTextId;
    int32_t MissingStars = 0;
};

class GameData : public DataAsset {
public:
    Event<GameData, const LevelResult&> ResultChanged;
    const Template* LanderPrefab = nullptr;
    const Template* LanderControllerPrefab = nullptr;
    std::vector<PlanetData*> LightPlanets;
    std::vector<PlanetData*> DarkPlanets;

    static void Fields(FieldList<GameData>& f) {
        f.Add("LanderPrefab", &GameData::LanderPrefab);
        f.Add("LanderControllerPrefab", &GameData::LanderControllerPrefab);
        f.Add("LightPlanets", &GameData::LightPlanets);
        f.Add("DarkPlanets", &GameData::DarkPlanets);
    }

    bool DarkSide() const { return _darkSide; }
    void SetDarkSide(bool dark) { _darkSide = dark; }
    PlanetData* SelectedPlanetData() const { return _planetData; }
    void SetSelectedPlanetData(PlanetData* planet) { _planetData = planet; }
    const LevelData* SelectedLevelData() const { return _levelData; }
    void SetSelectedLevelData(const LevelData* level) { _levelData = level; }

    // The last won level's result; an empty result (not stored) before any win.
    LevelResult Result() const { return _levelResult ? *_levelResult : LevelResult{}; }
    bool HasResult() const { return _levelResult.has_value(); }
    void SetResult(const LevelResult& result);

    // The level after the selected one in the selected planet; none for the last or an unknown one.
    const LevelData* NextLevelData() const;

    // Unlock rules.
    int32_t LightSideStars() const;
    PlanetEntry CheckPlanetEntry(const PlanetData& planet) const;
    LockType PlanetLock(const PlanetData& planet) const { return CheckPlanetEntry(planet).Lock; }
    static bool IsLevelLocked(const PlanetData& planet, const LevelData& level);
    // After a win: the next level when it is open, otherwise none (back to the main menu).
    const LevelData* ContinueLevel() const;

private:
    std::optional<LevelResult> _levelResult;
    const LevelData* _levelData = nullptr;
    PlanetData* _planetData = nullptr;
    bool _darkSide = false;
};

}  // namespace tf
