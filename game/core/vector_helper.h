#pragma once
#include "engine/core/math.h"

namespace tf {

class VectorHelper {
public:
    // a + (b - a) * t per component; t is not clamped.
    static Vec3 LinearInterpolation(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
    // x, y and z drawn in that order, each uniformly from its own [min, max], bounds included.
    static Vec3 RandomVector(const Vec3& min, const Vec3& max);
};

}  // namespace tf
