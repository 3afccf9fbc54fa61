/*
 * Gives GLM's float types short project names and adds component-wise colour arithmetic and scalar
 * helpers. These are pure value functions, so they share no state and need no call order. Colour
 * results are not clamped and may leave 0..1.
 */
#pragma once
// Vector math for the whole project (GLM), plus the colour type and a few helpers.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// RGBA in 0..1, not premultiplied.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    friend constexpr Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    // Alpha is scaled too: White() * 0.5f has alpha 0.5. WithAlpha changes alpha alone.
    friend constexpr Color operator*(const Color& x, float k) { return {x.r * k, x.g * k, x.b * k, x.a * k}; }
    friend constexpr Color operator+(const Color& x, const Color& y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

inline Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// t is not clamped, so Lerp(0, 10, 1.5) extrapolates to 15.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Equal ends give 0 instead of a division by zero. Reversed ends work: (10, 0, 2.5) gives -7.5 /
// -10 = 0.75.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target prevents overshoot: with maxDelta 3 and target 10, 2 becomes 5
    // but 9 becomes 10.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace tf
