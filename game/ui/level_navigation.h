#pragma once
// Where the in-level screens send the player: a fast load (Repeat, Menu) or a full load with the
// level's briefing (Continue). The loading screen installs itself as the handler; without one the
// scene is loaded directly.
#include <functional>
#include <string>
#include <vector>

namespace tf {

class GameData;
struct LevelData;

// What a full load shows while the level loads.
struct LevelLoadData {
    std::string Header;
    std::string Content;
    std::string DispatcherName;
    std::vector<std::string> TutorialFrames;
};

class LevelNavigation {
public:
    LevelNavigation() = delete;

    static inline std::function<void(const std::string& scene)> FastLoadHandler;
    static inline std::function<void(const std::string& scene, const LevelLoadData& data)> FullLoadHandler;

    static void LoadScene(const std::string& scene);
    static void LoadScene(const std::string& scene, const LevelLoadData& data);

    // The selected level's scene, else the active scene's name.
    static std::string RepeatSceneName(const GameData* gameData);
    // The briefing of a level, as the level list gives it.
    static LevelLoadData BriefingOf(const GameData& gameData, const LevelData& level);

    static constexpr const char* kMenuScene = "MainScene";
};

}  // namespace tf
