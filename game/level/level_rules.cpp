/*
 * Decides how a flight ends and how a landing is rated, from plain numbers. FlightOutcome starts
 * at Other and its calls move it on. StrandedWatch keeps a running time that each physics step
 * extends or clears, while RateLanding holds no state.
 */
#include "game/level/level_rules.h"

#include <cmath>

namespace tf {

LevelResult RateLanding(const std::vector<TargetTally>& targets, float health, float maxHealth) {
    LevelResult result;
    bool allComplete = true;
    for (const TargetTally& t : targets) {
        Fraction<int32_t>* found = result.TargetValues.Find(t.kind);
        Fraction<int32_t>& f = found ? *found : result.TargetValues.Set(t.kind, Fraction<int32_t>(0, 0));
        f.Total += 1;
        if (t.complete) {
            f.Part += 1;
        } else {
            allComplete = false;
        }
    }
    result.HealthValue = Fraction<float>(health, maxHealth);
    result.LandingStar = true;
    result.TargetStar = allComplete;
    // Strictly above the share: 75 of 100 earns no star. A maximum of 0 earns none either and
    // skips the division.
    result.HealthStar = maxHealth > 0 && health / maxHealth > kHealthStarShare;
    return result;
}

bool StrandedWatch::Step(float dt, float speed, float spinDegrees, float rotationDegrees, bool engineFiring) {
    // Folds the angle to 0 to 180 degrees from upright: 350 becomes 10, and -270 becomes 90.
    float tilt = std::fmod(std::fabs(rotationDegrees), 360.0f);
    if (tilt > 180.0f) tilt = 360.0f - tilt;
    const bool still = speed < StillSpeed && std::fabs(spinDegrees) < StillSpin;
    if (still && (tilt > TiltLimit || engineFiring)) {
        _time += dt;
    } else {
        // A single step of movement, or of idling upright, starts the count over.
        _time = 0;
    }
    return _time >= Delay;
}

bool FlightOutcome::Land() {
    if (_state == LevelState::Fail) return false;
    _state = LevelState::Won;
    return true;
}

bool FlightOutcome::Crash(bool outOfRange) {
    if (_state != LevelState::Other) return false;
    _state = LevelState::Fail;
    _failReason = outOfRange ? "range" : "hull";
    _crashes = 1;
    return true;
}

bool FlightOutcome::Strand() {
    if (_state != LevelState::Other) return false;
    _state = LevelState::Fail;
    _failReason = "stranded";
    _crashes = 0;
    return true;
}

}  // namespace tf
