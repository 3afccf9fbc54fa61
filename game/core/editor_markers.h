#pragma once
// Markers on designer fields that only the editing tools read; they do nothing while the game runs.

namespace tf {

// The rectangle in which a curve field is edited, from (startTime, minValue) to (endTime, maxValue).
struct CurveRangeAttribute {
    float _startTime = 0;
    float _endTime = 1;
    float _minValue = 0;
    float _maxValue = 1;
    constexpr CurveRangeAttribute(float endTime, float maxValue) : _endTime(endTime), _maxValue(maxValue) {}
    constexpr CurveRangeAttribute(float startTime, float endTime, float minValue, float maxValue)
        : _startTime(startTime), _endTime(endTime), _minValue(minValue), _maxValue(maxValue) {}
};

// Shown in the editor without being editable.
struct ReadOnlyAttribute {};

}  // namespace tf
