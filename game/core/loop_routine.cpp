#include "game/core/loop_routine.h"

#include <utility>

#include "engine/core/time.h"

namespace tf {

LoopRoutine::LoopRoutine(float min, float max, float startValue, float duration, bool unscaledTime, LoopMode /*mode*/,
                         ProgressAction progressAction)
    : _unscaled(unscaledTime),
      _value(startValue),
      _min(min),
      _max(max),
      _duration(duration),
      _progressAction(std::move(progressAction)) {}

LoopRoutine::~LoopRoutine() { ImmediateStop(); }

Routine LoopRoutine::Loop(LoopRoutine* self) {
    float start = self->_min;
    float finish = self->_max;
    const float duration = self->_duration;
    if (!(duration > 0) || start == finish) {
        // Nothing to sweep: report the end and finish instead of turning for ever inside one frame.
        self->_value = finish;
        self->_progressAction(finish);
        self->_coroutineLink.clear();
        co_return;
    }
    // Enter the first sweep where the current value stands (half-way from the midpoint).
    float elapsed = duration * (self->_value - start) / (finish - start);
    if (elapsed < 0) elapsed = 0;
    if (elapsed > duration) elapsed = duration;
    for (;;) {
        while (elapsed < duration) {
            self->_value = start + (finish - start) * elapsed / duration;
            self->_progressAction(self->_value);
            elapsed += (self->_unscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime()) * self->_timeMultiplier;
            co_await NextFrame{};
        }
        std::swap(start, finish);
        elapsed -= duration;
        if (self->_stop) {
            self->_coroutineLink.clear();
            Callback done = self->_onCompleted;
            if (done) done();
            co_return;
        }
    }
}

void LoopRoutine::Play() {
    _stop = false;
    CoroutineManager::Stop(_coroutineLink);
    _coroutineLink.clear();
    CoroutineLink link = CoroutineManager::Start(Loop(this));
    // A loop that ended inside its first step keeps no link.
    if (CoroutineManager::Has(link)) _coroutineLink = std::move(link);
}

void LoopRoutine::Stop(Callback onCompleted) {
    _onCompleted = std::move(onCompleted);
    _stop = true;
}

void LoopRoutine::ImmediateStop() {
    _stop = true;
    if (_coroutineLink.empty()) return;
    CoroutineManager::Stop(_coroutineLink);
    _coroutineLink.clear();
}

}  // namespace tf
