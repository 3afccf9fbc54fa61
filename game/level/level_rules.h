#pragma once
// The rules of a level flight, apart from the plumbing that feeds them from the scene: how a
// flight ends (landed, crashed, lost out of range, stranded), which ends count a crash, and how a
// landing is rated in stars. LevelManager reads the scene, asks these rules and acts on their
// answers (screens, saves, statistics, the run report).
#include <string>
#include <vector>

#include "game/level/level_types.h"

namespace tf {

// A hull above this share of its maximum at touchdown earns the health star.
inline constexpr float kHealthStarShare = 0.75f;

// One target of the level as the rating sees it.
struct TargetTally {
    const TargetData* kind = nullptr;
    bool complete = false;
};

// A landing on the finish earns the landing star; every target complete earns the target star (a
// level without targets has it); the hull above kHealthStarShare earns the health star. Targets
// are counted by kind, in the order their kinds first appear.
LevelResult RateLanding(const std::vector<TargetTally>& targets, float health, float maxHealth);

// Tells when a craft lies still where it cannot fly on: on its side or roof, or held fast while
// its main engine fires. Upright and idle is a pilot resting, and a side thruster alone may not
// move a craft on flat ground: neither is a stranded craft.
class StrandedWatch {
public:
    float StillSpeed = 0.1f;  // metres per second
    float StillSpin = 5.0f;   // degrees per second
    float TiltLimit = 60.0f;  // degrees from upright
    float Delay = 3.0f;       // seconds

    // One physics step; true once the craft has lain stranded for Delay seconds on end.
    bool Step(float dt, float speed, float spinDegrees, float rotationDegrees, bool engineFiring);
    float StrandedTime() const { return _time; }
    void Reset() { _time = 0; }

private:
    float _time = 0;
};

// How a flight ends. The first end decides it; only a landing on the finish may come again (a
// craft that lifts off the pad and sets down again is rated again), and nothing after a failure
// undoes it.
class FlightOutcome {
public:
    LevelState State() const { return _state; }
    // Why the flight failed: "hull", "range" or "stranded"; empty while it has not.
    const std::string& FailReason() const { return _failReason; }

    // Each answers whether it decided the flight. A crash (hull gone, or lost beyond the level's
    // bounds) counts one crash in the planet's statistic; a stranded craft counts none.
    bool Land();
    bool Crash(bool outOfRange);
    bool Strand();
    int CrashesCounted() const { return _crashes; }

private:
    LevelState _state = LevelState::Other;
    std::string _failReason;
    int _crashes = 0;
};

}  // namespace tf
