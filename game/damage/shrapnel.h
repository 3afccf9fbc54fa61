#pragma once
// A fan of shells fired at once by one shooter, moved to each spot of the fan in turn: what a
// bursting stone bomb throws about.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "game/hazards/shooter.h"

namespace tf {

class Shrapnel : public Component {
public:
    static void Fields(FieldList<Shrapnel>& f) {
        f.Add("ShellShooter", &Shrapnel::ShellShooter);
        f.Add("MinShellCount", &Shrapnel::MinShellCount);
        f.Add("MaxShellCount", &Shrapnel::MaxShellCount);
        f.Add("AngleRange", &Shrapnel::AngleRange);
        f.Add("DistanceRange", &Shrapnel::DistanceRange);
    }

    Ref<Shooter> ShellShooter;
    int MinShellCount = 1;
    int MaxShellCount = 2;  // exclusive
    float AngleRange = 90;  // degrees
    float DistanceRange = 0.5f;

    void Awake() override;
    // Each shell of the fan, in order from -AngleRange/2 to +AngleRange/2 about local up.
    void Activate();

    int ShellsCount() const { return _shellsCount; }
    const std::vector<Vec3>& Directions() const { return _shooterDirections; }
    const std::vector<Quat>& Rotations() const { return _shoterRotations; }

    // The count drawn for a designer's range: min inclusive, max exclusive; a range with no
    // number in it (max at or below min) gives min, and a negative count none.
    static int DrawCount(int minCount, int maxCount);
    // The turns in degrees of a fan of count shells over angleRange.
    static std::vector<float> FanAngles(int count, float angleRange);

private:
    int _shellsCount = 0;
    std::vector<Vec3> _shooterDirections;
    std::vector<Quat> _shoterRotations;
};

}  // namespace tf
