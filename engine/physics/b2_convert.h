#pragma once
// Conversions between our math and Box2D's, for the physics sources only.
#include <box2d/box2d.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace tf {

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 ToVec(b2Vec2 v) { return {v.x, v.y}; }

// Turn about the view axis in radians, read from where the object's right axis points.
inline float Angle2D(const Transform* t) {
    const Vec3 r = t->rotation() * Vec3(1, 0, 0);
    return std::atan2(r.y, r.x);
}

// The unscaled 2D frame of a transform: the space a body's shapes live in.
inline Mat4 Frame2D(const Transform* t) {
    const Vec3 p = t->position();
    return glm::rotate(glm::translate(Mat4(1.0f), Vec3(p.x, p.y, 0)), Angle2D(t), Vec3(0, 0, 1));
}

}  // namespace tf
