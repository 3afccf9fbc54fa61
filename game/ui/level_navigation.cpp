/*
 * Chooses how a scene gets loaded and what the loading screen is told about a level. Each
 * LoadScene overload goes to its own handler when one is set and to LoadingManager otherwise, so
 * replacing one leaves the other as it was.
 */
#include "game/ui/level_navigation.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/data/game_data.h"
#include "game/level/loading_manager.h"
#include "game/ui/localization_manager.h"

namespace tf {

void LevelNavigation::LoadScene(const std::string& scene) {
    if (FastLoadHandler) {
        FastLoadHandler(scene);
    } else {
        LoadingManager::LoadScene(scene);
    }
}

void LevelNavigation::LoadScene(const std::string& scene, const LoadingData& data) {
    if (FullLoadHandler) {
        FullLoadHandler(scene, data);
    } else {
        LoadingManager::LoadScene(scene, data);
    }
}

std::string LevelNavigation::RepeatSceneName(const GameData* gameData) {
    if (gameData && gameData->SelectedLevelData()) return gameData->SelectedLevelData()->SceneName;
    // Reached when no level is selected, for instance with null game data; without a runtime or an
    // active scene the result is an empty string.
    Scene* active = Runtime::Current() ? Runtime::Current()->ActiveScene() : nullptr;
    return active ? active->name() : std::string();
}

LoadingData LevelNavigation::BriefingOf(const GameData& gameData, const LevelData& level) {
    // The planet comes from the current selection, not from the level, so the planet and
    // dispatcher names fit only when the level belongs to the selected planet.
    const PlanetData* planet = gameData.SelectedPlanetData();
    const std::string planetName = planet ? LocalizationManager::GetLocalizableText(planet->PlanetNameTextId) : "";
    return LoadingData(planetName + " - " + LocalizationManager::GetLocalizableText(level.LevelNameTextId),
                       LocalizationManager::GetLocalizableText(level.TaskTextId),
                       planet ? LocalizationManager::GetLocalizableText(planet->DispatcherNameTextId) : "",
                       level.TutorialFrames);
}

}  // namespace tf
