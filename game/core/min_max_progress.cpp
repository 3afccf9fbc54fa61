#include "game/core/min_max_progress.h"

#include <utility>

#include "engine/core/runtime.h"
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
    // this object (its destructor stops the ramp before the next step). After a resume the owner
    // still lives: a stopped ramp never resumes.
    const bool unscaled = self->_unscaled;
    const WaitFactory wait = self->_routineEnumerator;
    Leg leg{from, to, duration, 0, std::move(onComplete)};
    self->_leg = &leg;
    while (leg.elapsed < leg.duration) {
        const float value = leg.from + (leg.to - leg.from) * leg.elapsed / leg.duration;
        self->_value = value;
        leg.stepping = true;
        self->_progressAction(value);
        leg.stepping = false;
        leg.elapsed += unscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime();
        if (wait) {
            co_await wait();
        } else {
            co_await NextFrame{};
        }
    }
    self->_leg = nullptr;
    const float end = leg.to;
    Callback done = std::move(leg.onComplete);
    self->_value = end;
    self->_progressAction(end);
    if (done) done();
}

bool MinMaxProgress::Retarget(float to, float duration, Callback& onComplete) {
    // Only a ramp that waits frame by frame, still runs and has a way to go can be taken over; it
    // then steps as a new ramp started now would: its first step now, the next ones from the next
    // frame on, behind the routines already waiting.
    if (!_leg || _leg->stepping || _routineEnumerator || !(duration > 0) || !CoroutineManager::Has(_coroutineLink))
        return false;
    if (!Runtime::Current() || !Runtime::Current()->Routines().WaitAgainFromNow(CoroutineManager::Get(_coroutineLink)))
        return false;
    // A new ramp would have drawn a link: the same draw keeps every seeded stream as it was.
    CoroutineManager::DrawLink();
    Leg& leg = *_leg;
    leg.from = _value;
    leg.to = to;
    leg.duration = duration;
    leg.elapsed = DeltaTime();
    leg.onComplete = std::move(onComplete);
    // The first step; the progress call may end this object, so nothing is touched after it.
    _progressAction(_value);
    return true;
}

void MinMaxProgress::StartRamp(float to, float duration, Callback onComplete) {
    CoroutineLink link = CoroutineManager::Start(Ramp(this, _value, to, duration, std::move(onComplete)));
    // A ramp that completed inside its first step keeps no link (its callback may have started the next one).
    if (CoroutineManager::Has(link)) _coroutineLink = std::move(link);
}

void MinMaxProgress::Front(Callback onComplete) {
    const float duration = Scaled(_frontDuration, _max - _value);
    if (Retarget(_max, duration, onComplete)) return;
    Stop();
    StartRamp(_max, duration, std::move(onComplete));
}

void MinMaxProgress::Back(Callback onComplete) {
    const float duration = Scaled(_backDuration, _value - _min);
    if (Retarget(_min, duration, onComplete)) return;
    Stop();
    StartRamp(_min, duration, std::move(onComplete));
}

void MinMaxProgress::Front(float value, Callback onComplete) {
    if (value <= _value) {
        Stop();
        if (onComplete) onComplete();
        return;
    }
    if (value < _min) value = _min;
    if (value > _max) value = _max;
    const float duration = Scaled(_frontDuration, value - _value);
    if (Retarget(value, duration, onComplete)) return;
    Stop();
    StartRamp(value, duration, std::move(onComplete));
}

void MinMaxProgress::Back(float value, Callback onComplete) {
    if (value >= _value) {
        Stop();
        if (onComplete) onComplete();
        return;
    }
    if (value < _min) value = _min;
    if (value > _max) value = _max;
    const float duration = Scaled(_backDuration, _value - value);
    if (Retarget(value, duration, onComplete)) return;
    Stop();
    StartRamp(value, duration, std::move(onComplete));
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
    _leg = nullptr;
    if (_coroutineLink.empty()) return;
    CoroutineManager::Stop(_coroutineLink);
    _coroutineLink.clear();
}

}  // namespace tf
