#pragma once
// An observable float kept in a data asset and clamped to its bounds.
#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"

namespace tf {

enum class ValueState { Min = 0, Max = 1 };
TF_ENUM_NAMES(ValueState, {"Min", ValueState::Min}, {"Max", ValueState::Max})

class FloatVariable : public DataAsset {
public:
    Event<FloatVariable, ValueState> StateChanged;
    Event<FloatVariable, float> ValueChanged;
    float MinValue = 0;
    float MaxValue = 1;

    static void Fields(FieldList<FloatVariable>& f) {
        f.Add("MinValue", &FloatVariable::MinValue);
        f.Add("MaxValue", &FloatVariable::MaxValue);
        f.Add("Value", &FloatVariable::_value);
    }

    float Value() const { return _value; }
    // Clamps, stores, then raises ValueChanged and at most one StateChanged; an unchanged value raises nothing.
    void SetValue(float v);
    bool IsMin() const { return _value <= MinValue; }
    bool IsMax() const { return _value >= MaxValue; }
    // Where the value stands in its range, 0 at MinValue and 1 at MaxValue; 0 for an empty range.
    float RatioValue() const;

private:
    float _value = 0;
};

}  // namespace tf
