/*
 * Draws a random point in an axis-aligned box, each axis from its own independent Random draw.
 */
#include "game/core/vector_helper.h"

#include "engine/core/random.h"

namespace tf {

Vec3 VectorHelper::RandomVector(const Vec3& min, const Vec3& max) {
    const float x = Random::Range(min.x, max.x);
    const float y = Random::Range(min.y, max.y);
    const float z = Random::Range(min.z, max.z);
    return {x, y, z};
}

}  // namespace tf
