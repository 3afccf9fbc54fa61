#include "engine/render/curves.h"

#include <algorithm>

namespace tf {
namespace {
template <class Key, class Get>
auto Sample(const std::vector<Key>& keys, float t, Get get) {
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    float span = b.time - a.time;
    float f = span > 0 ? (t - a.time) / span : 1.0f;
    return Lerp(get(a), get(b), f);
}
template <class Key>
void SortKeys(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}
}  // namespace

RenderCurve::RenderCurve(std::vector<CurveKey> keys) { SetKeys(std::move(keys)); }

void RenderCurve::SetKeys(std::vector<CurveKey> keys) {
    _keys = std::move(keys);
    SortKeys(_keys);
}

float RenderCurve::Evaluate(float t) const {
    if (_keys.empty()) return 0;
    return Sample(_keys, t, [](const CurveKey& k) { return k.value; });
}

RenderGradient::RenderGradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
    SetKeys(std::move(colors), std::move(alphas));
}

void RenderGradient::SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
    _colors = std::move(colors);
    _alphas = std::move(alphas);
    SortKeys(_colors);
    SortKeys(_alphas);
}

Color RenderGradient::Evaluate(float t) const {
    Color c = Color::White();
    if (!_colors.empty()) c = Sample(_colors, t, [](const ColorKey& k) { return k.color.WithAlpha(1); });
    c.a = _alphas.empty() ? 1.0f : Sample(_alphas, t, [](const AlphaKey& k) { return k.alpha; });
    return c;
}

float MinMaxCurve::Evaluate(float t, float lerp) const {
    switch (mode) {
        case Mode::Constant: return constantMax;
        case Mode::TwoConstants: return Lerp(constantMin, constantMax, lerp);
        case Mode::Curve: return curveMax.Evaluate(t) * curveMultiplier;
        case Mode::TwoCurves: return Lerp(curveMin.Evaluate(t), curveMax.Evaluate(t), lerp) * curveMultiplier;
    }
    return constantMax;
}

float MinMaxCurve::MaxValue() const {
    auto curveMaxOf = [](const RenderCurve& c) {
        float m = 0;
        bool any = false;
        for (const auto& k : c.Keys()) {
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
