#include "game/lander/speedometer.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace tf {

float NormalizeAngle360(float degrees) {
    // Within a turn either way the remainder is the angle itself (exactly): no division needed.
    float a = degrees > -360.0f && degrees < 360.0f ? degrees : std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a = 0;
    return a;
}

float ShortestAngleDelta(float fromDegrees, float toDegrees) {
    float d = toDegrees - fromDegrees;
    if (!(d > -360.0f && d < 360.0f)) d = std::fmod(d, 360.0f);  // as above; NaN goes through fmod
    if (d < -180.0f) d += 360.0f;
    if (d >= 180.0f) d -= 360.0f;
    return d;
}

// The turn about the view axis, read from where the up axis points (cheaper than full Euler angles).
float Speedometer::ViewAngle() const {
    const Vec3 up = _transform->up();
    return glm::degrees(std::atan2(-up.x, up.y));
}

void Speedometer::Awake() {
    _transform = transform();
    const Vec3 p = _transform->position();
    _position = _lastPosition = Vec2(p.x, p.y);
    // Start from the pose the craft is in, so a craft spawned at an angle does not read a spin.
    _angle = _lastAngle = NormalizeAngle360(ViewAngle());
}

void Speedometer::FixedUpdate() {
    const Vec3 p = _transform->position();
    Measure(Vec2(p.x, p.y), ViewAngle(), Time::FixedDeltaTime());
}

void Speedometer::Measure(Vec2 position, float angleDegrees, float dt) {
    if (dt <= 0) return;
    _position = position;
    Velocity = (_position - _lastPosition) / dt;
    _lastPosition = _position;
    _angle = NormalizeAngle360(angleDegrees);
    // Across the 0/360 seam a plain difference would read almost a full turn the wrong way; the
    // short way round reads a steady spin the same on both sides of it.
    RotationSpeed = ShortestAngleDelta(_lastAngle, _angle) / dt;
    _lastAngle = _angle;
}

TF_REGISTER_COMPONENT(Speedometer);

}  // namespace tf
