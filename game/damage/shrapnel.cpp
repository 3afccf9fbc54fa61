/*
 * Draws a number of shells and lays out their spots once, in Awake, then fires them all from one
 * shooter when activated. Positions and rotations are kept in two lists of equal length, matched
 * by index. Since the draw is not repeated, later activations throw the same fan.
 */
#include "game/damage/shrapnel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "game/hazards/shooter.h"

namespace tf {

TF_REGISTER_COMPONENT(Shrapnel);

namespace {
// Runs during static initialisation, so Activate can be called by its name through ObjectCall.
const bool g_calls [[maybe_unused]] = [] {
    ObjectCall::RegisterMethod<Shrapnel>("Shrapnel", "Activate", &Shrapnel::Activate);
    return true;
}();
}  // namespace

int Shrapnel::DrawCount(int minCount, int maxCount) {
    const int count = maxCount > minCount ? Random::Range(minCount, maxCount) : minCount;
    return std::max(0, count);
}

std::vector<float> Shrapnel::FanAngles(int count, float angleRange) {
    std::vector<float> out;
    if (count <= 0) return out;
    // A lone shell goes straight ahead; the spacing below would divide by zero for it.
    if (count == 1) {
        out.push_back(0.0f);
        return out;
    }
    const float range = std::isfinite(angleRange) ? angleRange : 0.0f;
    // Both ends of the range are used: 3 shells over 90 degrees turn by -45, 0 and 45.
    for (int i = 0; i < count; ++i)
        out.push_back(range / static_cast<float>(count - 1) * static_cast<float>(i) - range / 2);
    return out;
}

void Shrapnel::Awake() {
    const std::string who = "Shrapnel " + gameObject()->name();
    if (MaxShellCount <= MinShellCount)
        Log::Warning(who + ": MaxShellCount is not above MinShellCount; it throws " +
                     std::to_string(std::max(0, MinShellCount)) + " shells");
    if (!ShellShooter) Log::Warning(who + ": ShellShooter is missing; it throws nothing");
    else if (ShellShooter->ShootDelay > 0)
        Log::Warning(who + ": its shooter waits before each launch; every delayed shell leaves from the last spot");
    _shellsCount = DrawCount(MinShellCount, MaxShellCount);
    const float distance = std::isfinite(DistanceRange) ? DistanceRange : 0.0f;
    _shooterDirections.clear();
    _shoterRotations.clear();
    for (float a : FanAngles(_shellsCount, AngleRange)) {
        const Quat turn = Transform::EulerToQuat(Vec3(0, 0, a));
        // The offset is turned along with the shell, so the spots lie on an arc of radius distance
        // around the local origin.
        _shooterDirections.push_back(turn * Vec3(0, distance, 0));
        _shoterRotations.push_back(_shellsCount == 1 ? Quat(1, 0, 0, 0) : turn);
    }
}

void Shrapnel::Activate() {
    Shooter* shooter = ShellShooter.Get();
    if (!shooter) return;
    Transform* t = shooter->transform();
    // The shooter itself is moved, so each shot must follow its own placement. Afterwards the
    // shooter stays at the last spot.
    for (size_t i = 0; i < _shooterDirections.size(); ++i) {
        t->SetLocalPosition(_shooterDirections[i]);
        t->SetLocalRotation(_shoterRotations[i]);
        shooter->Shoot();
    }
}

}  // namespace tf
