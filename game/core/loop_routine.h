#pragma once
// Drives a value back and forth between two ends until it is told to stop.
#include <functional>

#include "engine/core/routine.h"
#include "game/core/callback.h"
#include "game/core/coroutine_manager.h"

namespace tf {

enum class LoopMode { PingPong = 0 };

class LoopRoutine {
public:
    using ProgressAction = std::function<void(float)>;

    LoopRoutine(float min, float max, float startValue, float duration, bool unscaledTime, LoopMode mode,
                ProgressAction progressAction);
    ~LoopRoutine();
    LoopRoutine(const LoopRoutine&) = delete;
    LoopRoutine& operator=(const LoopRoutine&) = delete;

    // Starts or restarts the loop from the current value.
    void Play();
    // Ends the loop at the end of the sweep in progress, then calls onCompleted (may be empty).
    void Stop(Callback onCompleted);
    // Ends the loop now; no callback.
    void ImmediateStop();

    float TimeMultiplier() const { return _timeMultiplier; }
    void SetTimeMultiplier(float m) { _timeMultiplier = m; }
    float Value() const { return _value; }
    bool IsRunning() const { return CoroutineManager::Has(_coroutineLink); }

private:
    static Routine Loop(LoopRoutine* self);

    CoroutineLink _coroutineLink;
    bool _unscaled = false;
    bool _stop = false;
    float _value = 0;
    float _min = 0, _max = 1;
    float _duration = 1;
    ProgressAction _progressAction;
    Callback _onCompleted;
    float _timeMultiplier = 0;
};

}  // namespace tf
