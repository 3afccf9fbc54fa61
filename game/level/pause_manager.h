#pragma once
// Pauses and resumes the whole game by ramping the global time scale between 1 and 0 over real
// time: down in a tenth of a second, up in one second, or at once. Every time-scale change and
// every change of the pause state is announced. Loading a scene ends a pause.
#include <cstdint>

#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "game/core/min_max_progress.h"

namespace tf {

class Scene;

enum class PauseType : int32_t { Smooth = 0, Instance = 1 };
TF_ENUM_NAMES(PauseType, {"Smooth", PauseType::Smooth}, {"Instance", PauseType::Instance})

class GamePauseManager {
public:
    GamePauseManager() = delete;

    // true: the game is now paused (after the fall); false: it is resuming.
    static inline Event<GamePauseManager, bool> Paused;
    static inline Event<GamePauseManager, float> TimeScaleChanged;

    // A full ramp from full speed to stopped, and back, in real seconds.
    static inline float ToPauseDuration = 0.1f;
    static inline float FromPauseDuration = 1.0f;
    static inline AnimationCurve TimeScaleChangeCurve = AnimationCurve::Linear(0, 0, 1, 1);

    // Any pauseType other than the two known ones does nothing.
    static void SetPause(bool value, PauseType pauseType);
    static bool IsPause() { return _isPause; }
    // The speed progress: 1 full speed, 0 stopped.
    static float Progress();

    // Fresh defaults for a new run, listening to its scene loads (called at start-up).
    static void Initialize();

private:
    static MinMaxProgress& PauseProgress();
    static void SetTimeScale(float p);
    static void OnSceneLoaded(Scene& scene);

    static inline bool _isPause = false;
    // Kept for the whole process and replaced per run; never torn down at exit, when the
    // scheduler it would stop may already be gone.
    static inline MinMaxProgress* _pauseProgress = nullptr;
};

}  // namespace tf
