#pragma once
// Values that are a constant, random between two constants, a designer curve or random between two
// curves (and the same for colours), as particle systems use them.
#include <utility>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/math.h"

namespace tf {

// A blend from a to b (colour and alpha) over 0..1.
inline Gradient TwoColorGradient(const Color& a, const Color& b) {
    return Gradient({{a, 0}, {b, 1}}, {{a.a, 0}, {b.a, 1}});
}

// A value that is a constant, random between two constants, a curve, or random between two curves.
struct MinMaxCurve {
    enum class Mode { Constant, TwoConstants, Curve, TwoCurves };
    Mode mode = Mode::Constant;
    float constantMin = 0;
    float constantMax = 0;  // the single constant in Constant mode
    AnimationCurve curveMin;
    AnimationCurve curveMax;  // the single curve in Curve mode
    float curveMultiplier = 1;

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMin(constant), constantMax(constant) {}  // NOLINT: reads as a number
    static MinMaxCurve Between(float a, float b) {
        MinMaxCurve c;
        c.mode = Mode::TwoConstants;
        c.constantMin = a;
        c.constantMax = b;
        return c;
    }
    static MinMaxCurve FromCurve(AnimationCurve curve, float multiplier = 1) {
        MinMaxCurve c;
        c.mode = Mode::Curve;
        c.curveMax = std::move(curve);
        c.curveMultiplier = multiplier;
        return c;
    }
    static MinMaxCurve BetweenCurves(AnimationCurve a, AnimationCurve b, float multiplier = 1) {
        MinMaxCurve c;
        c.mode = Mode::TwoCurves;
        c.curveMin = std::move(a);
        c.curveMax = std::move(b);
        c.curveMultiplier = multiplier;
        return c;
    }

    float Constant() const { return constantMax; }
    void SetConstant(float v) {
        mode = Mode::Constant;
        constantMin = constantMax = v;
    }
    // t is the normalised time (curves), lerp the per-particle random factor in 0..1.
    float Evaluate(float t, float lerp = 1.0f) const;
    // The largest value it can produce (used for worst-case lifetimes and delays).
    float MaxValue() const;
};

// A colour that is constant, random between two colours, a gradient or random between two gradients.
struct MinMaxGradient {
    enum class Mode { Color, TwoColors, Gradient, TwoGradients };
    Mode mode = Mode::Color;
    tf::Color colorMin = Color::White();
    tf::Color colorMax = Color::White();  // the single colour in Color mode
    Gradient gradientMin;
    Gradient gradientMax;  // the single gradient in Gradient mode

    MinMaxGradient() = default;
    MinMaxGradient(const tf::Color& c) : colorMin(c), colorMax(c) {}  // NOLINT: reads as a colour
    MinMaxGradient(const tf::Color& a, const tf::Color& b) : mode(Mode::TwoColors), colorMin(a), colorMax(b) {}
    MinMaxGradient(Gradient g) : mode(Mode::Gradient), gradientMax(std::move(g)) {}  // NOLINT
    MinMaxGradient(Gradient a, Gradient b)
        : mode(Mode::TwoGradients), gradientMin(std::move(a)), gradientMax(std::move(b)) {}

    tf::Color Evaluate(float t, float lerp = 1.0f) const;
};

}  // namespace tf
