/*
 * Evaluates number and colour settings that are fixed, random between two ends, or follow a curve
 * or gradient. The mode decides which fields are read; t moves along the curve, while lerp picks a
 * point between the min and max sides.
 */
#include "engine/render/curves.h"

#include <algorithm>

namespace tf {
float MinMaxCurve::Evaluate(float t, float lerp) const {
    switch (mode) {
        case Mode::Constant: return constantMax;
        // With ends 2 and 6, a lerp of 0.25 gives 3.
        case Mode::TwoConstants: return Lerp(constantMin, constantMax, lerp);
        case Mode::Curve: return curveMax.Evaluate(t) * curveMultiplier;
        case Mode::TwoCurves: return Lerp(curveMin.Evaluate(t), curveMax.Evaluate(t), lerp) * curveMultiplier;
    }
    return constantMax;
}

// Curves are judged by their key values alone; one without keys counts as 0.
float MinMaxCurve::MaxValue() const {
    auto curveMaxOf = [](const AnimationCurve& c) {
        float m = 0;
        bool any = false;
        for (const auto& k : c.keys()) {
            // The first key replaces the starting 0, so keys of -3 and -1 give -1.
            m = any ? std::max(m, k.value) : k.value;
            any = true;
        }
        return m;
    };
    switch (mode) {
        case Mode::Constant: return constantMax;
        case Mode::TwoConstants: return std::max(constantMin, constantMax);
        case Mode::Curve: return curveMaxOf(curveMax) * curveMultiplier;
        case Mode::TwoCurves: return std::max(curveMaxOf(curveMin), curveMaxOf(curveMax)) * curveMultiplier;
    }
    return constantMax;
}

Color MinMaxGradient::Evaluate(float t, float lerp) const {
    switch (mode) {
        case Mode::Color: return colorMax;
        case Mode::TwoColors: return Lerp(colorMin, colorMax, lerp);
        case Mode::Gradient: return gradientMax.Evaluate(t);
        case Mode::TwoGradients: return Lerp(gradientMin.Evaluate(t), gradientMax.Evaluate(t), lerp);
    }
    return colorMax;
}

}  // namespace tf
