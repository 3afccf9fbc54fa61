#pragma once
// Practice: a level flown at a slower time rate that counts for nothing. No stars, no statistic,
// no best time and no ghost are kept from it; the HUD and the end screen say so.
//
// The rate is chosen on the level's briefing (or with --practice) and lasts until it is changed;
// levels run at it, menus at full speed.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event.h"

namespace tf {

class Scene;

class PracticeMode {
public:
    PracticeMode() = delete;

    // The rates a player can choose, slowest last; 1 is normal play.
    static constexpr float Rates[] = {1.0f, 0.5f, 0.25f};

    static bool Active() { return _rate < 1.0f; }
    static float Rate() { return _rate; }
    // Any rate other than the listed ones is refused (false, nothing changes).
    static bool SetRate(float rate);
    // The next listed rate after the current one, round.
    static void CycleRate();
    // What the HUD and the briefing say: "Practice 0.5×", or "Practice off" at normal play.
    static std::string Label();
    static std::string RateText(float rate);

    // What the game runs at in a scene: the practice rate in a level, full speed elsewhere.
    static bool IsLevelScene(const Scene& scene);
    static float SceneRate(const Scene& scene);

    static inline Event<PracticeMode, float> RateChanged;

    // Start-up: back to normal play and listening to scene loads.
    static void Initialize();

private:
    static void OnSceneLoaded(Scene& scene);
    static void Apply(float rate);

    static inline float _rate = 1.0f;
};

// Report filler: `practice` (true for a practice flight, which then reports no stars) and
// `best_time` (the level's fastest won flight in seconds, null without one). After the level's.
void ReportPractice(nlohmann::json& report);

}  // namespace tf
