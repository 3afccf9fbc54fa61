/*
 * Moves one speed progress between 0 and 1 and turns each value through a curve into the global
 * time scale. SetPause drives it, by a ramp or in one step, and a scene load returns a paused game
 * to 1. All state is static, so Initialize puts it back to the defaults for each run.
 */
#include "game/level/pause_manager.h"

#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace tf {

void GamePauseManager::Initialize() {
    _isPause = false;
    ToPauseDuration = 0.1f;
    FromPauseDuration = 1.0f;
    TimeScaleChangeCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // Dropping the old progress makes PauseProgress build the next one from the durations just
    // reset.
    delete _pauseProgress;
    _pauseProgress = nullptr;
    if (Runtime* rt = Runtime::Current()) rt->SceneLoaded.Add(&GamePauseManager::OnSceneLoaded);
}

MinMaxProgress& GamePauseManager::PauseProgress() {
    if (!_pauseProgress) {
        // The front ramp resumes, the back ramp pauses; both on real time, so they run at scale 0.
        _pauseProgress = new MinMaxProgress(0.0f, 1.0f, 1.0f, FromPauseDuration, ToPauseDuration, true,
                                            MinMaxProgress::WaitFactory{}, &GamePauseManager::SetTimeScale);
    }
    return *_pauseProgress;
}

float GamePauseManager::Progress() { return _pauseProgress ? _pauseProgress->Value() : 1.0f; }

void GamePauseManager::SetTimeScale(float p) {
    const float scale = TimeScaleChangeCurve.Evaluate(p);
    Time::SetTimeScale(scale);
    TimeScaleChanged.Raise(scale);
}

void GamePauseManager::SetPause(bool value, PauseType pauseType) {
    switch (pauseType) {
        case PauseType::Smooth:
            if (value == _isPause) return;
            // The flag changes as the ramp begins, so IsPause is already true while time is still
            // slowing.
            _isPause = value;
            if (value) {
                PauseProgress().Back([] { Paused.Raise(true); });
            } else {
                Paused.Raise(false);
                PauseProgress().Front();
            }
            return;
        case PauseType::Instance:
            _isPause = value;
            if (value) {
                PauseProgress().SetMin();
            } else {
                PauseProgress().SetMax();
            }
            return;
    }
}

void GamePauseManager::OnSceneLoaded(Scene&) {
    if (!_isPause) return;
    // Cleared before Paused is raised, so a listener that asks IsPause gets false.
    _isPause = false;
    PauseProgress().SetMax();
    Paused.Raise(false);
}

}  // namespace tf
