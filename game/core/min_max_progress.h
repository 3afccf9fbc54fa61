#pragma once
// A value ramp between a minimum and a maximum, driven forward or back at a constant rate. Each
// ramp is a named routine of the scheduler, so a scene unload stops it where it stands.
#include <functional>

#include "engine/core/routine.h"
#include "game/core/callback.h"
#include "game/core/coroutine_manager.h"

namespace tf {

class MinMaxProgress {
public:
    using ProgressAction = std::function<void(float)>;
    // What every ramp step waits on instead of the next frame; empty for the next frame.
    using WaitFactory = std::function<Routine()>;

    // Starts at 0 (not at min), on scaled time.
    MinMaxProgress(float min, float max, float frontDuration, float backDuration, ProgressAction progressAction);
    MinMaxProgress(float min, float max, float startValue, float frontDuration, float backDuration, bool unscaledTime,
                   WaitFactory routineEnumerator, ProgressAction progressAction);
    ~MinMaxProgress();
    MinMaxProgress(const MinMaxProgress&) = delete;
    MinMaxProgress& operator=(const MinMaxProgress&) = delete;

    void Front(Callback onComplete = {});
    void Back(Callback onComplete = {});
    void Front(float value, Callback onComplete);
    void Back(float value, Callback onComplete);
    void SetMin();
    void SetMax();
    void SetValue(float value);
    // Reports value without changing anything.
    void Execute(float value);
    // Halts the running ramp where it stands; its completion is dropped.
    void Stop();

    float Value() const { return _value; }
    bool IsRunning() const { return CoroutineManager::Has(_coroutineLink); }

private:
    // What the running ramp heads for. It lives in the ramp's frame; a new ramp that can take over
    // the running one rewrites it instead of starting a routine of its own.
    struct Leg {
        float from = 0, to = 0, duration = 0, elapsed = 0;
        Callback onComplete;
        bool stepping = false;  // inside its own progress call
    };
    static Routine Ramp(MinMaxProgress* self, float from, float to, float duration, Callback onComplete);
    // Turns the running ramp toward to; false when a new ramp must start instead.
    bool Retarget(float to, float duration, Callback& onComplete);
    void StartRamp(float to, float duration, Callback onComplete);
    // Seconds for the distance at the rate of a full run; an empty range is crossed at once.
    float Scaled(float fullDuration, float distance) const;
    float DeltaTime() const;

    float _value = 0;
    bool _unscaled = false;
    ProgressAction _progressAction;
    CoroutineLink _coroutineLink;
    Leg* _leg = nullptr;  // the running ramp's, while it runs
    WaitFactory _routineEnumerator;
    float _min = 0, _max = 1;
    float _frontDuration = 0;
    float _backDuration = 0;
};

}  // namespace tf
