#pragma once
// Frame clock. Inside a physics step DeltaTime() is the fixed step, as components expect.
#include <cstdint>

namespace tf {

class Time {
public:
    static float DeltaTime() { return _inFixedStep ? _fixedDeltaTime : _deltaTime; }
    static float UnscaledDeltaTime() { return _unscaledDeltaTime; }
    static float FixedDeltaTime() { return _fixedDeltaTime; }
    static float TimeScale() { return _timeScale; }
    static void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    // Scaled seconds since start (the fixed clock inside a physics step).
    static double TimeSinceStart() { return _inFixedStep ? _fixedTime : _time; }
    static double UnscaledTime() { return _unscaledTime; }
    static double FixedTime() { return _fixedTime; }
    static uint64_t FrameCount() { return _frameCount; }
    static uint64_t FixedStepCount() { return _fixedStepCount; }
    static bool InFixedStep() { return _inFixedStep; }
    // Longest frame the clock accepts; a slower frame is treated as this long.
    static float MaximumDeltaTime() { return _maximumDeltaTime; }
    static int MaxCatchUpSteps() { return _maxCatchUpSteps; }

private:
    friend class Runtime;
    friend class TimeTestAccess;
    static void Reset();

    static inline float _deltaTime = 0;
    static inline float _unscaledDeltaTime = 0;
    static inline float _fixedDeltaTime = 0.02f;
    static inline float _timeScale = 1;
    static inline double _time = 0;
    static inline double _unscaledTime = 0;
    static inline double _fixedTime = 0;
    static inline double _accumulator = 0;
    static inline uint64_t _frameCount = 0;
    static inline uint64_t _fixedStepCount = 0;
    static inline bool _inFixedStep = false;
    static inline float _maximumDeltaTime = 1.0f / 3.0f;
    static inline int _maxCatchUpSteps = 8;
};

}  // namespace tf
