#pragma once
// Tuning of the craft and of its thrusters' exhaust probe, as content.
#include "engine/core/asset.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace tf {

class LanderParameters : public DataAsset {
public:
    static void Fields(FieldList<LanderParameters>& f);

    float ThrusterTorque() const { return _thrusterTorque; }
    float ThrusterUpForce() const { return _thrusterUpForse; }
    float ThrusterSideForce() const { return _thrusterSideForce; }
    // A side thruster's push; the side part adds to its size, it never pushes sideways.
    float ThrusterForce() const { return _thrusterUpForse + _thrusterSideForce; }
    float EngineForce() const { return _engineUpForce; }
    float SpeedDivider() const { return _speedDivider; }
    float RotationSpeedDivider() const { return _rotationSpeedDivider; }
    float EngineForceBoost(float t) const { return _engineForceBoostMultiplier * _engineForceBoostCurve.Evaluate(t); }
    float ThrusterTorqueBoost(float t) const {
        return _thrusterTorqueBoostMultiplier * _thrusterTorqueBoostCurve.Evaluate(t);
    }

    float _thrusterTorque = 0;
    float _thrusterUpForse = 0;
    float _thrusterSideForce = 0;
    float _engineUpForce = 0;
    AnimationCurve _engineForceBoostCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float _engineForceBoostMultiplier = 1;
    float _speedDivider = 10;
    AnimationCurve _thrusterTorqueBoostCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float _thrusterTorqueBoostMultiplier = 1;
    float _rotationSpeedDivider = 1;
};

class LanderThrusterParameters : public DataAsset {
public:
    static void Fields(FieldList<LanderThrusterParameters>& f);

    float DustRaycastDistance() const { return _dustRaycastDistance; }
    float DustRaycastFrequency() const { return _dustReycastFrequency; }

    float _dustRaycastDistance = 1;
    float _dustReycastFrequency = 0.4f;
    LayerMask Mask;
};

// The flight rules, free of any body so they can be checked on their own.
namespace LanderFlight {
// 1 + the engine curve at (how much the craft moves against its own up axis) × speed / divider.
float EngineBoost(const LanderParameters& p, Vec2 velocity, Vec2 up);
// 1 + the thruster curve at |spin / divider|.
float ThrusterBoost(const LanderParameters& p, float rotationSpeed);
// The left thruster turns clockwise (negative torque), the right one counter-clockwise; each is
// boosted only while it works against the current spin.
float ThrusterTorque(const LanderParameters& p, bool left, float rotationSpeed);
}  // namespace LanderFlight

}  // namespace tf
