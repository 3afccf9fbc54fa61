#include "game/ui/level_navigation.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/data/game_data.h"
#include "game/ui/localization_manager.h"

namespace tf {

void LevelNavigation::LoadScene(const std::string& scene) {
    if (FastLoadHandler) {
        FastLoadHandler(scene);
    } else if (Runtime::Current()) {
        Runtime::Current()->LoadSceneAsync(scene);
    }
}

void LevelNavigation::LoadScene(const std::string& scene, const LevelLoadData& data) {
    if (FullLoadHandler) {
        FullLoadHandler(scene, data);
    } else {
        LoadScene(scene);
    }
}

std::string LevelNavigation::RepeatSceneName(const GameData* gameData) {
    if (gameData && gameData->SelectedLevelData()) return gameData->SelectedLevelData()->SceneName;
    Scene* active = Runtime::Current() ? Runtime::Current()->ActiveScene() : nullptr;
    return active ? active->name() : std::string();
}

LevelLoadData LevelNavigation::BriefingOf(const GameData& gameData, const LevelData& level) {
    LevelLoadData data;
    const PlanetData* planet = gameData.SelectedPlanetData();
    const std::string planetName = planet ? LocalizationManager::GetLocalizableText(planet->PlanetNameTextId) : "";
    data.Header = planetName + " - " + LocalizationManager::GetLocalizableText(level.LevelNameTextId);
    data.Content = LocalizationManager::GetLocalizableText(level.TaskTextId);
    data.DispatcherName = planet ? LocalizationManager::GetLocalizableText(planet->DispatcherNameTextId) : "";
    data.TutorialFrames = level.TutorialFrames;
    return data;
}

}  // namespace tf
