#pragma once
// Velocity and spin of the craft, measured from its pose every physics step.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tf {

// The signed turn from `from` to `to` in degrees, the short way round: -180 <= result < 180.
float ShortestAngleDelta(float fromDegrees, float toDegrees);
// An angle in degrees brought into 0 <= angle < 360.
float NormalizeAngle360(float degrees);

class Speedometer : public Component {
public:
    void Awake() override;
    void FixedUpdate() override;

    // One measurement over dt seconds, with the pose given (what FixedUpdate does with the transform).
    void Measure(Vec2 position, float angleDegrees, float dt);

    Vec2 Velocity{0, 0};     // world units per second
    float RotationSpeed = 0;  // degrees per second, counter-clockwise positive

private:
    float ViewAngle() const;

    Vec2 _lastPosition{0, 0};
    Vec2 _position{0, 0};
    float _lastAngle = 0;
    float _angle = 0;
    Transform* _transform = nullptr;
};

}  // namespace tf
