#pragma once
// Where the in-level screens send the player: a fast load (Repeat, Menu) or a full load with the
// level's briefing (Continue), both through the loading screen. Tests put their own handlers in.
#include <functional>
#include <string>
#include <vector>

#include "game/level/loading_data.h"

namespace tf {

class GameData;
struct LevelData;

class LevelNavigation {
public:
    LevelNavigation() = delete;

    static inline std::function<void(const std::string& scene)> FastLoadHandler;
    static inline std::function<void(const std::string& scene, const LoadingData& data)> FullLoadHandler;

    static void LoadScene(const std::string& scene);
    static void LoadScene(const std::string& scene, const LoadingData& data);

    // The selected level's scene, else the active scene's name.
    static std::string RepeatSceneName(const GameData* gameData);
    // The briefing of a level, as the level list gives it.
    static LoadingData BriefingOf(const GameData& gameData, const LevelData& level);

    static constexpr const char* kMenuScene = "MainScene";
};

}  // namespace tf
