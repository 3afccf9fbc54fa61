#pragma once
// Designer curves (cubic Hermite keyframes) and colour gradients.
#include <vector>

#include "engine/core/math.h"

namespace tf {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // Straight line between two points (tangents equal to its slope).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // Holds the end values outside the keyed range; 0 for a curve without keys.
    float Evaluate(float t) const;
    const std::vector<Keyframe>& keys() const { return _keys; }
    void SetKeys(std::vector<Keyframe> keys);
    void AddKey(const Keyframe& key);
    size_t length() const { return _keys.size(); }

private:
    std::vector<Keyframe> _keys;  // sorted by time
};

enum class GradientMode { Blend = 0, Fixed = 1 };

struct GradientColorKey {
    Color color;
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas,
             GradientMode mode = GradientMode::Blend);
    static Gradient Solid(const Color& c);

    // Colour keys give rgb, alpha keys give alpha; no keys reads white and opaque.
    Color Evaluate(float t) const;
    const std::vector<GradientColorKey>& colorKeys() const { return _colors; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return _alphas; }
    GradientMode mode() const { return _mode; }
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    // The same, copied into the storage the gradient already holds: no allocation once it has held
    // as many keys, for writers that rewrite the keys every frame.
    void CopyKeys(const std::vector<GradientColorKey>& colors, const std::vector<GradientAlphaKey>& alphas);
    void SetMode(GradientMode m) { _mode = m; }

private:
    std::vector<GradientColorKey> _colors;
    std::vector<GradientAlphaKey> _alphas;
    GradientMode _mode = GradientMode::Blend;
};

}  // namespace tf
