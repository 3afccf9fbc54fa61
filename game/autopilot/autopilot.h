#pragma once
// The autopilot's flying: from what a player sees of the craft (where it is, how fast it moves,
// how it leans and spins) to which of the two controls to hold this frame. It follows a route of
// waypoints, descends over the last one onto the landing pad and lets go once the craft stands.
//
// Nothing here touches a body: Step() is fed a view of the craft and answers with the thrust it
// wants, which ButtonsFor() turns into the two buttons for either control mapping.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input_state.h"

namespace tf {

// What the pilot sees of the craft in one frame.
struct CraftView {
    Vec2 position{0, 0};
    Vec2 velocity{0, 0};  // units per second
    float angle = 0;      // degrees, counter-clockwise from upright
    float spin = 0;       // degrees per second, counter-clockwise positive
    // How strongly gravity pulls the craft now, as a share of the level's (fields change it).
    float gravityScale = 1;
};

// What the pilot wants fired. Left turns the craft clockwise, Right counter-clockwise, both push
// along its up axis; Engine is the main engine alone.
enum class Thrust { None, Left, Right, Engine };

const char* ThrustName(Thrust thrust);

// The buttons that fire a thrust: with the normal mapping "Left" fires the left thruster, with the
// inverse mapping it fires the right one; both buttons always fire the engine.
ButtonState ButtonsFor(Thrust thrust, bool inverseControl);

// A stop on the route: once the craft reaches the waypoint it hovers there for `hold` seconds,
// then until `gate` (when set) answers that the way ahead stays open for at least `openFor`
// seconds (0: the next leg's flight time at its speed, with a margin).
struct WaypointWait {
    float hold = 0;
    std::function<float()> gate;  // seconds the way stays open from now; 0 or less: shut
    float openFor = 0;
};

// The line to fly and where to set down.
struct FlightPlan {
    std::vector<Vec2> waypoints;
    float tolerance = 1.5f;
    float cruiseSpeed = 4.0f;
    // Highest speed on the leg that ends at waypoint i; none, or 0 or less, for the cruise speed.
    std::vector<float> speedLimits;
    // Where to wait, by waypoint; missing entries (and entries with nothing to wait for) fly on.
    std::vector<WaypointWait> waits;
    // Before lifting off the craft stays on the ground with the controls let go until this says
    // it is ready (a tank filled at the start), or for at most takeOffLimit seconds. None: it
    // lifts off at once.
    std::function<bool()> takeOffReady;
    float takeOffLimit = 20;
    // Top centre of the landing pad, when the level shows one. Without it the craft sets down
    // straight below the last waypoint, on whatever it finds.
    std::optional<Vec2> pad;
};

enum class AutopilotPhase { Route, Descent, Done };

const char* PhaseName(AutopilotPhase phase);

// How this craft answers its controls, as a pilot learns it, and how firmly to fly it.
struct AutopilotTuning {
    float gravity = 9.81f;       // units/s² pulling down
    float engineAccel = 19.6f;   // push of the main engine
    float sideAccel = 7.8f;      // push of one side thruster along the up axis
    float footDepth = 0.70f;     // from the craft's origin down to the soles of its feet
    float velocityGain = 2.2f;   // 1/s: acceleration asked per unit/s of velocity error
    float integralGain = 0.6f;   // 1/s²
    float maxAccel = 7.0f;       // the most the pilot asks for besides holding against gravity
    float crossTrackGain = 1.2f; // 1/s: pull back onto the route's line
    float brakeAccel = 2.5f;     // planned deceleration ahead of a stop
    float maxTilt = 32.0f;       // degrees from upright while flying the route
    float descentTilt = 18.0f;   // ... while coming down over the pad
    float finalTilt = 6.0f;      // ... just above it
    float angleGain = 6.0f;      // 1/s: turn rate asked per degree of lean error
    float maxTurnRate = 160.0f;  // degrees/s
    float angleDeadband = 1.5f;  // degrees of lean error not worth a turn
    float spinBand = 30.0f;      // degrees/s of turn-rate error before a side thruster fires
    float lookAhead = 0.04f;     // s: the controls act a little after they are pressed
    float touchdownSpeed = 0.3f;   // units/s of the final descent
    float padCentreTolerance = 0.2f;   // how far off the pad's centre a descent may start
};

class Autopilot {
public:
    explicit Autopilot(AutopilotTuning tuning = {}) : _tuning(tuning) {}

    // A new flight from where the craft is now.
    void Begin(FlightPlan plan, Vec2 start);
    // One frame of dt seconds: the thrust wanted until the next frame.
    Thrust Step(const CraftView& craft, float dt);

    AutopilotPhase Phase() const { return _phase; }
    // The waypoint flown to (the number of waypoints once the route is done).
    size_t Waypoint() const { return _next; }
    const FlightPlan& Plan() const { return _plan; }
    const AutopilotTuning& Tuning() const { return _tuning; }

    // The cruise speed on the leg to waypoint i.
    float LegSpeed(size_t i) const;
    // Still on the ground at the start, waiting to be ready to lift off.
    bool WaitingToLiftOff() const { return _onGround; }
    // Hovering at the current waypoint until its hold time is up and its gate is open.
    bool Holding() const { return _holding; }
    // How long a gate must stay open before the craft sets off from waypoint i.
    float GateTimeNeeded(size_t i) const;

private:
    Vec2 RouteVelocity(const CraftView& craft, float dt);
    bool HasWait(size_t i) const;
    bool ReadyToLeave(size_t i) const;
    Vec2 DescentVelocity(const CraftView& craft, float* tiltLimit);
    Thrust Fly(const CraftView& craft, Vec2 wantedVelocity, float tiltLimit, float dt);

    AutopilotTuning _tuning;
    FlightPlan _plan;
    AutopilotPhase _phase = AutopilotPhase::Done;
    size_t _next = 0;
    Vec2 _segmentStart{0, 0};
    Vec2 _integral{0, 0};
    float _thrustDebt = 0;  // thrust asked for but not yet given (units/s)
    float _restTime = 0;     // how long the craft has stood still while asked to go down
    float _stillTime = 0;    // ... without a break
    float _descentTime = 0;
    bool _holding = false;
    float _held = 0;  // seconds hovered at the current waypoint
    bool _onGround = false;  // still waiting to lift off
    float _groundTime = 0;
};

}  // namespace tf
