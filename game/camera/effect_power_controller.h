#pragma once
// A float power, 0 to 1, that hazards turn up and down and concrete controllers map onto
// particles, sound, light or physics.
#include "engine/core/component.h"

namespace tf {

class EffectPowerController : public Component {
public:
    virtual void Init() {}
    virtual float Power() const = 0;
    virtual void SetPower(float power) = 0;
};

}  // namespace tf
