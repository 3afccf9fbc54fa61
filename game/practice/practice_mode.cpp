/*
 * Holds the chosen practice rate and carries it to three places: the running time scale, the curve
 * used for pausing, and the freeze on player progress. Apply sets them together, called by SetRate
 * for the active scene and by OnSceneLoaded for scenes that follow. A scene without a LevelManager
 * gets rate 1 while _rate keeps the choice, so the next level picks it up again.
 */
#include "game/practice/practice_mode.h"

#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/curve.h"
#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/data/ghost_store.h"
#include "game/data/player_data.h"
#include "game/level/level_manager.h"
#include "game/level/pause_manager.h"
#include "game/ui/localization_manager.h"

namespace tf {

void ReportPractice(nlohmann::json& j) {
    j["practice"] = PracticeMode::Active();
    if (PracticeMode::Active()) j["stars"] = 0;
    const std::string scene = j.contains("scene") && j["scene"].is_string() ? j["scene"].get<std::string>() : "";
    const std::optional<float> best = GhostStore::BestTime(scene);
    j["best_time"] = best ? nlohmann::json(*best) : nlohmann::json(nullptr);
}

void PracticeMode::Initialize() {
    _rate = 1.0f;
    PlayerData::SetFrozen(false);
    if (Runtime* rt = Runtime::Current()) rt->SceneLoaded.Add(&PracticeMode::OnSceneLoaded);
}

bool PracticeMode::SetRate(float rate) {
    bool known = false;
    // Exact comparison works here because 1, 0.5 and 0.25 all have exact binary forms.
    for (float r : Rates) known = known || r == rate;
    if (!known) return false;
    // Choosing the current rate again succeeds but raises no RateChanged.
    if (rate == _rate) return true;
    _rate = rate;
    if (Scene* scene = Runtime::Current() ? SceneManager::GetActiveScene() : nullptr) {
        Apply(SceneRate(*scene));
    } else if (!Active()) {
        // Back to normal play with no scene running: nothing stays slowed or frozen.
        GamePauseManager::TimeScaleChangeCurve = AnimationCurve::Linear(0, 0, 1, 1);
        PlayerData::SetFrozen(false);
    }
    RateChanged.Raise(_rate);
    return true;
}

void PracticeMode::CycleRate() {
    constexpr size_t n = sizeof(Rates) / sizeof(Rates[0]);
    size_t i = 0;
    while (i < n && Rates[i] != _rate) ++i;
    // The remainder wraps the list: at 0.25, index 2 moves on to 3 % 3 = 0, which is normal play.
    SetRate(Rates[(i + 1) % n]);
}

std::string PracticeMode::RateText(float rate) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g\u00d7", static_cast<double>(rate));
    return buf;
}

std::string PracticeMode::Label() {
    if (!Active()) return LocalizationManager::GetLocalizableText("practice.off");
    return LocalizationManager::GetLocalizableText("practice.on") + " " + RateText(_rate);
}

bool PracticeMode::IsLevelScene(const Scene&) { return FindObjectOfType<LevelManager>(true) != nullptr; }

float PracticeMode::SceneRate(const Scene& scene) { return IsLevelScene(scene) ? _rate : 1.0f; }

void PracticeMode::OnSceneLoaded(Scene& scene) { Apply(SceneRate(scene)); }

// The pause ramps between stopped and this rate, so pausing and resuming keep the practice pace.
void PracticeMode::Apply(float rate) {
    GamePauseManager::TimeScaleChangeCurve = AnimationCurve::Linear(0, 0, 1, rate);
    // While paused the scale is left alone, and the new curve holds the rate for the resume.
    // Otherwise a ramp in progress is respected: rate 0.5 at progress 0.5 gives 0.25, the value
    // the new curve has at that point.
    if (!GamePauseManager::IsPause()) Time::SetTimeScale(rate * GamePauseManager::Progress());
    // A practice flight leaves the player's progress as it was.
    PlayerData::SetFrozen(rate < 1.0f);
}

}  // namespace tf
