#include "game/core/min_max_progress.h"

#include <utility>

#include "engine/core/time.h"

namespace tf {

MinMaxProgress::MinMaxProgress(float min, float max, float frontDuration, float backDuration,
                               ProgressAction progressAction)
    : MinMaxProgress(min, max, 0, frontDuration, backDuration, false, {}, std::move(progressAction)) {}

MinMaxProgress::MinMaxProgress(float min, float max, float startValue, float frontDuration, float backDuration,
                               bool unscaledTime, WaitFactory routineEnumerator, ProgressAction progressAction)
    : _value(startValue),
      _unscaled(unscaledTime),
      _progressAction(std::move(progressAction)),
      _routineEnumerator(std::move(routineEnumerator)),
      _min(min),
      _max(max),
      _frontDuration(frontDuration),
      _backDuration(backDuration) {}

MinMaxProgress::~MinMaxProgress() { Stop(); }

float MinMaxProgress::DeltaTime() const { return _unscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime(); }

float MinMaxProgress::Scaled(float fullDuration, float distance) const {
    const float range = _max - _min;
    if (!(range > 0)) return 0;
    return fullDuration * distance / range;
}

Routine MinMaxProgress::Ramp(MinMaxProgress* self, float from, float to, float duration, Callback onComplete) {
    // Everything the loop needs is copied first: a progress call may end the owner, and with it
    // this object (its destructor stops the ramp before the next step).
    const bool unscaled = self->_unscaled;
    const WaitFactory wait = self->_routineEnumerator;
    float elapsed = 0;
    while (elapsed < duration) {
        self->_value = from + (to - from) * elapsed / duration;
        self->_progressAction(self->_value);
        elapsed += unscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime();
        if (wait) {
            co_await wait();
        } else {
            co_await NextFrame{};
        }
    }
    self->_value = to;
    self->_progressAction(to);
    if (onComplete) onComplete();
}

void MinMaxProgress::StartRamp(float to, float duration, Callback onComplete) {
    CoroutineLink link = CoroutineManager::Start(Ramp(this, _value, to, duration, std::move(onComplete)));
    // A ramp that completed inside its first step keeps no link (its callback may have started the next one).
    if (CoroutineManager::Has(link)) _coroutineLink = std::move(link);
}

void MinMaxProgress::Front(Callback onComplete) {
    Stop();
    StartRamp(_max, Scaled(_frontDuration, _max - _value), std::move(onComplete));
}

void MinMaxProgress::Back(Callback onComplete) {
    Stop();
    StartRamp(_min, Scaled(_backDuration, _value - _min), std::move(onComplete));
}

void MinMaxProgress::Front(float value, Callback onComplete) {
    Stop();
    if (value <= _value) {
        if (onComplete) onComplete();
        return;
    }
    if (value < _min) value = _min;
    if (value > _max) value = _max;
    StartRamp(value, Scaled(_frontDuration, value - _value), std::move(onComplete));
}

void MinMaxProgress::Back(float value, Callback onComplete) {
    Stop();
    if (value >= _value) {
        if (onComplete) onComplete();
        return;
    }
    if (value < _min) value = _min;
    if (value > _max) value = _max;
    StartRamp(value, Scaled(_backDuration, _value - value), std::move(onComplete));
}

void MinMaxProgress::SetMin() {
    Stop();
    _value = _min;
    _progressAction(_value);
}

void MinMaxProgress::SetMax() {
    Stop();
    _value = _max;
    _progressAction(_value);
}

void MinMaxProgress::SetValue(float value) {
    Stop();
    _value = value;
    _progressAction(_value);
}

void MinMaxProgress::Execute(float value) { _progressAction(value); }

void MinMaxProgress::Stop() {
    if (_coroutineLink.empty()) return;
    CoroutineManager::Stop(_coroutineLink);
    _coroutineLink.clear();
}

}  // namespace tf
