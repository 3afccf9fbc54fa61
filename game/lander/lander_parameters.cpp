/*
 * Lists the tuning fields and turns them into boost factors and torque. The flight functions keep
 * no state: each reads the parameters and the motion passed in, and ThrusterTorque builds on
 * ThrusterBoost.
 */
#include "game/lander/lander_parameters.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace tf {

void LanderParameters::Fields(FieldList<LanderParameters>& f) {
    f.Add("_thrusterTorque", &LanderParameters::_thrusterTorque);
    f.Add("_thrusterUpForse", &LanderParameters::_thrusterUpForse);
    f.Add("_thrusterSideForce", &LanderParameters::_thrusterSideForce);
    f.Add("_engineUpForce", &LanderParameters::_engineUpForce);
    f.Add("_engineForceBoostCurve", &LanderParameters::_engineForceBoostCurve);
    f.Add("_engineForceBoostMultiplier", &LanderParameters::_engineForceBoostMultiplier);
    f.Add("_speedDivider", &LanderParameters::_speedDivider);
    f.Add("_thrusterTorqueBoostCurve", &LanderParameters::_thrusterTorqueBoostCurve);
    f.Add("_thrusterTorqueBoostMultiplier", &LanderParameters::_thrusterTorqueBoostMultiplier);
    f.Add("_rotationSpeedDivider", &LanderParameters::_rotationSpeedDivider);
}

void LanderThrusterParameters::Fields(FieldList<LanderThrusterParameters>& f) {
    f.Add("_dustRaycastDistance", &LanderThrusterParameters::_dustRaycastDistance);
    f.Add("_dustReycastFrequency", &LanderThrusterParameters::_dustReycastFrequency);
    f.Add("Mask", &LanderThrusterParameters::Mask);
}

namespace LanderFlight {

// With divider 10 and the default curve and multiplier, falling at 5 straight against up gives
// align 1, t 0.5 and a boost of 1.5. Climbing along up clamps align to 0, so t is 0.
float EngineBoost(const LanderParameters& p, Vec2 velocity, Vec2 up) {
    const float speed = glm::length(velocity);
    // A craft nearly at rest has no usable direction; the zero vector avoids dividing by zero.
    const Vec2 dir = speed > 1e-5f ? velocity / speed : Vec2(0, 0);
    const float align = std::clamp(-glm::dot(dir, up), 0.0f, 1.0f);
    const float t = align * speed / p.SpeedDivider();
    return 1 + p.EngineForceBoost(t);
}

float ThrusterBoost(const LanderParameters& p, float rotationSpeed) {
    return 1 + p.ThrusterTorqueBoost(std::fabs(rotationSpeed / p.RotationSpeedDivider()));
}

float ThrusterTorque(const LanderParameters& p, bool left, float rotationSpeed) {
    const float sign = left ? -1.0f : 1.0f;
    // With torque 2, spin 0.5 and the default boost settings, the left thruster opposes the spin
    // and gives 1.5 × -2 = -3, while the right one gives a plain 2.
    const bool opposes = left ? rotationSpeed > 0 : rotationSpeed < 0;
    const float boost = opposes ? ThrusterBoost(p, rotationSpeed) : 1.0f;
    return boost * (sign * p.ThrusterTorque());
}

}  // namespace LanderFlight

TF_REGISTER_ASSET(LanderParameters);
TF_REGISTER_ASSET(LanderThrusterParameters);

}  // namespace tf
