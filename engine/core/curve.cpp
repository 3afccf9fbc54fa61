/*
 * Evaluates keyframed float curves by cubic Hermite interpolation, and gradients from two separate
 * tracks of colour and alpha keys. Both evaluators depend on keys being in time order, so the
 * setters sort what they are given and AddKey inserts at the sorted place. Outside the keyed range
 * the nearest end key's value holds.
 */
#include "engine/core/curve.h"

#include <algorithm>

namespace tf {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two points at the same time have no slope, so 0 avoids dividing by zero. Linear(0, 1, 2, 5)
    // gives slope 2 at both keys, and Evaluate(1) returns 3.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    _keys = std::move(keys);
    // Stable, so keys that share a time keep their given order. In a longer curve that order
    // shapes a step: the first of them ends the segment before, the last starts the one after.
    std::stable_sort(_keys.begin(), _keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(const Keyframe& key) {
    // Goes after existing keys of the same time, the order SetKeys would also give.
    auto it = std::upper_bound(_keys.begin(), _keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    _keys.insert(it, key);
}

float AnimationCurve::Evaluate(float t) const {
    if (_keys.empty()) return 0.0f;
    if (t <= _keys.front().time) return _keys.front().value;
    // Past these two checks a finite t lies strictly between the end keys, so the search below can
    // return neither begin nor end, and hi - 1 is valid.
    if (t >= _keys.back().time) return _keys.back().value;
    // Most curves are one segment; the search is for the rest.
    auto hi = _keys.size() == 2 ? _keys.begin() + 1
                                : std::upper_bound(_keys.begin(), _keys.end(), t,
                                                   [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& k1 = *hi;
    const Keyframe& k0 = *(hi - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    const float s = (t - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are in value per unit of time while s runs from 0 to 1, so each is scaled by dt.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas, GradientMode mode)
    : _mode(mode) {
    SetKeys(std::move(colors), std::move(alphas));
}

// The alpha needs a key of its own, since Evaluate ignores the alpha inside a colour key.
Gradient Gradient::Solid(const Color& c) { return Gradient({{c, 0}}, {{c.a, 0}}); }

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    _colors = std::move(colors);
    _alphas = std::move(alphas);
    std::stable_sort(_colors.begin(), _colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(_alphas.begin(), _alphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

void Gradient::CopyKeys(const std::vector<GradientColorKey>& colors, const std::vector<GradientAlphaKey>& alphas) {
    _colors.assign(colors.begin(), colors.end());
    _alphas.assign(alphas.begin(), alphas.end());
    // Keys that come in order (the usual case) skip the sort, whose buffer would be an allocation.
    auto byTime = [](auto& a, auto& b) { return a.time < b.time; };
    if (!std::is_sorted(_colors.begin(), _colors.end(), byTime))
        std::stable_sort(_colors.begin(), _colors.end(), byTime);
    if (!std::is_sorted(_alphas.begin(), _alphas.end(), byTime))
        std::stable_sort(_alphas.begin(), _alphas.end(), byTime);
}

namespace {
// Index of the first key with time >= t (clamped), and the blend factor from the previous key.
template <class K>
std::pair<size_t, float> Locate(const std::vector<K>& keys, float t) {
    if (t <= keys.front().time) return {0, 1.0f};
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            // With keys at 0 and 2, t = 0.5 gives index 1 and factor 0.25.
            return {i, span > 0 ? (t - keys[i - 1].time) / span : 1.0f};
        }
    }
    return {keys.size() - 1, 1.0f};
}
}  // namespace

Color Gradient::Evaluate(float t) const {
    Color out = Color::White();
    if (!_colors.empty()) {
        auto [i, f] = Locate(_colors, t);
        Color c = _colors[i].color;
        // Fixed mode skips the blend and shows the key at or after t: with keys at 0 and 1, t =
        // 0.25 already has the second key's colour.
        if (_mode == GradientMode::Blend && i > 0 && t <= _colors.back().time) c = Lerp(_colors[i - 1].color, c, f);
        out.r = c.r;
        out.g = c.g;
        out.b = c.b;
    }
    if (!_alphas.empty()) {
        auto [i, f] = Locate(_alphas, t);
        float a = _alphas[i].alpha;
        if (_mode == GradientMode::Blend && i > 0 && t <= _alphas.back().time) a = Lerp(_alphas[i - 1].alpha, a, f);
        out.a = a;
    }
    return out;
}

}  // namespace tf
