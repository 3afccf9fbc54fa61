#pragma once
// Designer curves and colour gradients as the particle, trail and animation code evaluates them.
// Kept small and local to the rendering layer; they hold keys and evaluate with linear blending.
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace tf {

struct CurveKey {
    float time = 0;
    float value = 0;
};

class RenderCurve {
public:
    RenderCurve() = default;
    explicit RenderCurve(std::vector<CurveKey> keys);
    static RenderCurve Constant(float v) { return RenderCurve({{0, v}, {1, v}}); }
    static RenderCurve Linear(float t0, float v0, float t1, float v1) { return RenderCurve({{t0, v0}, {t1, v1}}); }

    // An empty curve evaluates to 0; outside its keys it holds the end values.
    float Evaluate(float t) const;
    const std::vector<CurveKey>& Keys() const { return _keys; }
    void SetKeys(std::vector<CurveKey> keys);

private:
    std::vector<CurveKey> _keys;
};

struct ColorKey {
    Color color;  // alpha ignored: alpha lives in its own keys
    float time = 0;
};
struct AlphaKey {
    float alpha = 1;
    float time = 0;
};

class RenderGradient {
public:
    RenderGradient() = default;
    RenderGradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
    static RenderGradient Solid(const Color& c) { return RenderGradient({{c, 0}}, {{c.a, 0}}); }
    static RenderGradient TwoColors(const Color& a, const Color& b) {
        return RenderGradient({{a, 0}, {b, 1}}, {{a.a, 0}, {b.a, 1}});
    }

    // An empty gradient is opaque white.
    Color Evaluate(float t) const;
    const std::vector<ColorKey>& ColorKeys() const { return _colors; }
    const std::vector<AlphaKey>& AlphaKeys() const { return _alphas; }
    void SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);

private:
    std::vector<ColorKey> _colors;
    std::vector<AlphaKey> _alphas;
};

// A value that is a constant, random between two constants, a curve, or random between two curves.
struct MinMaxCurve {
    enum class Mode { Constant, TwoConstants, Curve, TwoCurves };
    Mode mode = Mode::Constant;
    float constantMin = 0;
    float constantMax = 0;  // the single constant in Constant mode
    RenderCurve curveMin;
    RenderCurve curveMax;  // the single curve in Curve mode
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
    static MinMaxCurve FromCurve(RenderCurve curve, float multiplier = 1) {
        MinMaxCurve c;
        c.mode = Mode::Curve;
        c.curveMax = std::move(curve);
        c.curveMultiplier = multiplier;
        return c;
    }
    static MinMaxCurve BetweenCurves(RenderCurve a, RenderCurve b, float multiplier = 1) {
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
    RenderGradient gradientMin;
    RenderGradient gradientMax;  // the single gradient in Gradient mode

    MinMaxGradient() = default;
    MinMaxGradient(const tf::Color& c) : colorMin(c), colorMax(c) {}  // NOLINT: reads as a colour
    MinMaxGradient(const tf::Color& a, const tf::Color& b) : mode(Mode::TwoColors), colorMin(a), colorMax(b) {}
    MinMaxGradient(RenderGradient g) : mode(Mode::Gradient), gradientMax(std::move(g)) {}  // NOLINT
    MinMaxGradient(RenderGradient a, RenderGradient b)
        : mode(Mode::TwoGradients), gradientMin(std::move(a)), gradientMax(std::move(b)) {}

    tf::Color Evaluate(float t, float lerp = 1.0f) const;
};

}  // namespace tf
