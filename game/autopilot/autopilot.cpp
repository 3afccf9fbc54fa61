#include "game/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace tf {

namespace {

// -180 <= result < 180
float WrapDegrees(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

Vec2 ClampLength(Vec2 v, float most) {
    const float l = glm::length(v);
    return l > most && l > 0 ? v * (most / l) : v;
}

Vec2 Direction(Vec2 v) {
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec2(0, 0);
}

}  // namespace

const char* ThrustName(Thrust thrust) {
    switch (thrust) {
        case Thrust::None: return "none";
        case Thrust::Left: return "left";
        case Thrust::Right: return "right";
        case Thrust::Engine: return "engine";
    }
    return "none";
}

const char* PhaseName(AutopilotPhase phase) {
    switch (phase) {
        case AutopilotPhase::Route: return "route";
        case AutopilotPhase::Descent: return "descent";
        case AutopilotPhase::Done: return "done";
    }
    return "done";
}

ButtonState ButtonsFor(Thrust thrust, bool inverseControl) {
    ButtonState b;
    switch (thrust) {
        case Thrust::None: break;
        case Thrust::Engine: b.left = b.right = true; break;
        case Thrust::Left: (inverseControl ? b.right : b.left) = true; break;
        case Thrust::Right: (inverseControl ? b.left : b.right) = true; break;
    }
    return b;
}

void Autopilot::Begin(FlightPlan plan, Vec2 start) {
    _plan = std::move(plan);
    _next = 0;
    _segmentStart = start;
    _integral = {0, 0};
    _thrustDebt = 0;
    _restTime = 0;
    _descentTime = 0;
    _stillTime = 0;
    _holding = false;
    _held = 0;
    _onGround = static_cast<bool>(_plan.takeOffReady);
    _groundTime = 0;
    _phase = _plan.waypoints.empty() ? AutopilotPhase::Descent : AutopilotPhase::Route;
}

Thrust Autopilot::Step(const CraftView& craft, float dt) {
    if (_phase == AutopilotPhase::Done || dt <= 0) return Thrust::None;
    if (_onGround) {
        _groundTime += dt;
        if (_groundTime < _plan.takeOffLimit && !_plan.takeOffReady()) return Thrust::None;
        _onGround = false;
    }
    Vec2 wanted{0, 0};
    float tilt = _tuning.maxTilt;
    if (_phase == AutopilotPhase::Route) wanted = RouteVelocity(craft, dt);
    if (_phase == AutopilotPhase::Descent) {
        wanted = DescentVelocity(craft, &tilt);
        // On its feet (or a hand's breadth above them) and hardly moving: let go, so the body
        // comes to rest. Without a pad, the ground is found by the craft no longer sinking.
        // A craft that has stopped sinking while asked to go down stands on something too,
        // whatever the pad's height was taken to be.
        // The thrusters' kicks on the ground shake it a little, so the time stood counts down
        // slower than it counts up.
        _descentTime += dt;
        const bool standing = craft.velocity.y > -0.12f && std::abs(craft.velocity.x) < 0.35f &&
                              std::abs(craft.angle) < 15.0f && wanted.y < -0.2f;
        _restTime = standing ? _restTime + dt : std::max(0.0f, _restTime - 0.5f * dt);
        _stillTime = standing ? _stillTime + dt : 0;
        bool down = _descentTime > 1.0f && _restTime >= 0.4f;
        if (_plan.pad) {
            // Let go on contact, not above it: a drop of a few centimetres already lands hard
            // enough to hurt on a pad that bites.
            const float height = craft.position.y - _tuning.footDepth - _plan.pad->y;
            const bool centred = std::abs(_plan.pad->x - craft.position.x) < 0.7f;
            down = centred && ((height < 0.03f && std::abs(craft.velocity.y) < 0.35f &&
                                std::abs(craft.velocity.x) < 0.5f && std::abs(craft.angle) < 10.0f) ||
                               (_stillTime >= 0.2f && height < 0.15f));
        }
        if (down) {
            _phase = AutopilotPhase::Done;
            return Thrust::None;
        }
    }
    return Fly(craft, wanted, tilt, dt);
}

float Autopilot::LegSpeed(size_t i) const {
    float cruise = std::max(0.5f, _plan.cruiseSpeed);
    if (i < _plan.speedLimits.size() && _plan.speedLimits[i] > 0) cruise = std::max(0.3f, std::min(cruise, _plan.speedLimits[i]));
    return cruise;
}

bool Autopilot::HasWait(size_t i) const {
    if (i >= _plan.waits.size()) return false;
    const WaypointWait& w = _plan.waits[i];
    return w.hold > 0 || static_cast<bool>(w.gate);
}

float Autopilot::GateTimeNeeded(size_t i) const {
    if (i < _plan.waits.size() && _plan.waits[i].openFor > 0) return _plan.waits[i].openFor;
    const std::vector<Vec2>& wp = _plan.waypoints;
    if (i >= wp.size()) return 0;
    // The next leg (or the way down to the pad after the last waypoint), flown at its speed
    // from a standstill, with room for the start and a little to spare.
    const Vec2 to = i + 1 < wp.size() ? wp[i + 1] : (_plan.pad ? *_plan.pad : wp[i]);
    const float speed = i + 1 < wp.size() ? LegSpeed(i + 1) : std::min(2.0f, LegSpeed(i));
    return 1.3f * glm::length(to - wp[i]) / speed + 1.5f;
}

bool Autopilot::ReadyToLeave(size_t i) const {
    if (i >= _plan.waits.size()) return true;
    const WaypointWait& w = _plan.waits[i];
    if (_held < w.hold) return false;
    if (!w.gate) return true;
    const float open = w.gate();
    return std::isfinite(open) ? open >= GateTimeNeeded(i) : open > 0;
}

Vec2 Autopilot::RouteVelocity(const CraftView& craft, float dt) {
    const std::vector<Vec2>& wp = _plan.waypoints;
    const Vec2 p = craft.position;
    if (_holding) _held += dt;
    while (_next < wp.size()) {
        if (!_holding) {
            if (glm::length(wp[_next] - p) >= _plan.tolerance) break;
            if (HasWait(_next)) {
                _holding = true;
                _held = 0;
            }
        }
        if (_holding) {
            // Hover over the waypoint itself (not just inside the tolerance), drifting back to it
            // gently, until it is time to go.
            if (!ReadyToLeave(_next)) return ClampLength((wp[_next] - p) * 1.2f, 1.5f);
            _holding = false;
        }
        _segmentStart = wp[_next];
        ++_next;
    }
    if (_next >= wp.size()) {
        _phase = AutopilotPhase::Descent;
        return {0, 0};
    }
    const Vec2 target = wp[_next];
    const float cruise = LegSpeed(_next);
    Vec2 u = target - _segmentStart;
    const float length = glm::length(u);
    u = length > 1e-3f ? u / length : Direction(target - p);
    // Chase a point a little ahead on the line, so the craft flies the designer's line rather
    // than cutting corners; past the end of the line it heads back to the waypoint itself.
    const float along = std::clamp(glm::dot(p - _segmentStart, u), 0.0f, length);
    const Vec2 carrot = _segmentStart + u * std::min(length, along + 2.0f);
    // Arrive slow enough to make the turn onto the next line, or nearly stopped at the last one.
    float endSpeed = 0.6f;
    if (_next + 1 < wp.size() && !HasWait(_next)) {
        const Vec2 nextDir = Direction(wp[_next + 1] - target);
        const float turn = glm::dot(u, nextDir);
        endSpeed = std::min(cruise, LegSpeed(_next + 1)) * std::clamp(0.3f + 0.7f * turn, 0.3f, 1.0f);
    }
    const float remaining = std::max(0.0f, glm::length(target - p) - 0.5f * _plan.tolerance);
    const float speed = std::min(cruise, std::sqrt(endSpeed * endSpeed + 2 * _tuning.brakeAccel * remaining));
    return Direction(carrot - p) * speed;
}

Vec2 Autopilot::DescentVelocity(const CraftView& craft, float* tiltLimit) {
    const Vec2 p = craft.position;
    const Vec2 over = _plan.pad ? *_plan.pad : (_plan.waypoints.empty() ? p : _plan.waypoints.back());
    const float cruise = std::max(0.5f, _plan.cruiseSpeed);
    const float dx = over.x - p.x;
    Vec2 v;
    v.x = std::clamp(1.0f * dx, -std::min(cruise, 2.0f), std::min(cruise, 2.0f));
    // Come all the way down only over the pad's middle and not sliding; off it, stay high enough
    // to lean and slide across.
    const float offCentre = std::clamp((std::abs(dx) - _tuning.padCentreTolerance) / 0.4f, 0.0f, 1.0f);
    const float off = std::max(offCentre, std::clamp((std::abs(craft.velocity.x) - 0.3f) / 0.5f, 0.0f, 1.0f));
    const float floor = 1.6f * off;
    float height = 3.0f;
    if (_plan.pad) height = p.y - _tuning.footDepth - _plan.pad->y;
    const float above = height - floor;
    if (!_plan.pad) {
        // No pad to measure the height from: come down at a pace the hull takes on any ground.
        v.y = -1.0f * (1.0f - offCentre);
    } else if (above > 0) {
        v.y = -std::clamp(0.5f * above + _tuning.touchdownSpeed, _tuning.touchdownSpeed, std::min(cruise, 3.0f));
    } else {
        v.y = std::min(1.5f, -1.2f * above);
    }
    // Upright for the touchdown: lean less the lower it gets.
    const float t = std::clamp((height - 0.6f) / 1.4f, 0.0f, 1.0f);
    *tiltLimit = _tuning.finalTilt + (_tuning.descentTilt - _tuning.finalTilt) * t;
    return v;
}

Thrust Autopilot::Fly(const CraftView& craft, Vec2 wantedVelocity, float tiltLimit, float dt) {
    const AutopilotTuning& k = _tuning;
    const Vec2 error = wantedVelocity - craft.velocity;
    _integral = ClampLength(_integral + error * (k.integralGain * dt), 2.5f);
    const Vec2 accel = ClampLength(error * k.velocityGain + _integral, k.maxAccel);
    // The push wanted from the craft: the acceleration plus what holds it against gravity.
    // Gravity as the craft feels it now: a low-gravity field needs less to hover, a heavy one more.
    const float g = k.gravity * (std::isfinite(craft.gravityScale) ? craft.gravityScale : 1.0f);
    Vec2 push = accel + Vec2(0, g);
    push.y = std::max(push.y, 0.25f * std::max(g, 0.0f));
    // The lean is judged against the level's own pull: where gravity is weak a small sideways
    // wish would otherwise ask for a steep lean, and the side thrusters that chase it lift the
    // craft more than gravity pulls it down.
    const float wantedAngle =
        std::clamp(glm::degrees(std::atan2(-push.x, std::max(push.y, 0.25f * k.gravity))), -tiltLimit, tiltLimit);

    // Attitude: a turn rate toward the wanted lean, from where the craft will be when the
    // thrusters answer; a side thruster fires when the spin is off by more than the band.
    const float ahead = craft.angle + craft.spin * k.lookAhead;
    float angleError = WrapDegrees(wantedAngle - ahead);
    angleError = angleError > 0 ? std::max(0.0f, angleError - k.angleDeadband) : std::min(0.0f, angleError + k.angleDeadband);
    const float wantedSpin = std::clamp(k.angleGain * angleError, -k.maxTurnRate, k.maxTurnRate);
    const float spinError = wantedSpin - craft.spin;

    // Thrust along the axis the craft has now; none while it points far from where it should.
    const float a = glm::radians(craft.angle);
    const Vec2 up(-std::sin(a), std::cos(a));
    const float misaligned = std::abs(WrapDegrees(wantedAngle - craft.angle));
    const float along = std::max(0.0f, glm::dot(push, up)) * std::clamp((60.0f - misaligned) / 40.0f, 0.0f, 1.0f);

    // Thrust comes in frames of all or nothing: keep account of what was asked and what was
    // given so that on average the craft gets what it needs.
    _thrustDebt += along * dt;
    // A side thruster costs the engine its frame: the more thrust is owed, the larger the spin
    // error it takes to spend a frame on turning.
    const float owed = std::max(0.0f, _thrustDebt / (0.5f * k.engineAccel * dt));
    // Every side thruster frame lifts too; where gravity is weak that lift soon outweighs it, so
    // once more lift was given than asked, small spin errors are let be rather than paid for
    // with lift nobody wants. At the level's own pull nothing changes.
    const float overpaid = std::max(0.0f, -_thrustDebt / (0.5f * k.engineAccel * dt));
    const float weak = std::clamp(1.0f - g / k.gravity, 0.0f, 1.0f);
    const float band =
        k.spinBand * (1.0f + 0.5f * std::min(owed, 2.0f) + 1.5f * weak * std::min(overpaid, 2.0f));
    Thrust out = Thrust::None;
    if (spinError > band) {
        out = Thrust::Right;
    } else if (spinError < -band) {
        out = Thrust::Left;
    }
    if (out != Thrust::None) {
        _thrustDebt -= k.sideAccel * dt;
    } else if (_thrustDebt >= 0.5f * k.engineAccel * dt) {
        out = Thrust::Engine;
        _thrustDebt -= k.engineAccel * dt;
    }
    _thrustDebt = std::clamp(_thrustDebt, -k.engineAccel * dt, k.engineAccel * dt);
    return out;
}

}  // namespace tf
