#include "game/core/float_variable.h"

#include "engine/core/registry.h"

namespace tf {

void FloatVariable::SetValue(float v) {
    const float old = _value;
    if (v < MinValue) v = MinValue;
    if (v > MaxValue) v = MaxValue;
    _value = v;
    if (_value == old) return;
    ValueChanged.Raise(_value);
    // A handler may have moved the value again; the state reported is where it stands now.
    if (_value == MinValue && old > MinValue) {
        StateChanged.Raise(ValueState::Min);
    } else if (_value == MaxValue && old < MaxValue) {
        StateChanged.Raise(ValueState::Max);
    }
}

float FloatVariable::RatioValue() const {
    const float range = MaxValue - MinValue;
    if (!(range > 0)) return 0;
    return (_value - MinValue) / range;
}

TF_REGISTER_ASSET(FloatVariable);

}  // namespace tf
