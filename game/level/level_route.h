#pragma once
// A designer's suggested line through a level: waypoints in world units from the start platform
// to a point above the finish platform. The autopilot flies it; players never see it.
//
// A waypoint may also make the craft wait there before it flies on: for a number of seconds
// (`Hold`), or until a gate on the way ahead is open long enough (`Gate`):
//
//   "Waits": [ { "Waypoint": 3, "Hold": 1.5 },
//              { "Waypoint": 5, "Gate": "#door", "OpenFor": 4 } ]
//
// A gate is any component that implements RouteGate; the reference names its object, and the
// first component there that is a gate answers.
#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace tf {

// Something on the route that is sometimes passable: a door moved by a switch, a wind that gusts,
// a trigger that must have fired, a module's target that must be done. A player reads the same
// from its lamps, streaks or flames; the autopilot asks.
class RouteGate {
public:
    // Seconds from now that the way stays open: 0 (or less) while it is shut, kOpenForGood when
    // nothing will shut it again. Called once a frame while a craft waits; keep it cheap and free
    // of side effects.
    virtual float GateOpenFor() const = 0;

    static constexpr float kOpenForGood = std::numeric_limits<float>::infinity();

    virtual ~RouteGate() = default;
};

// A reference to a gate on another object of the same file: "#id/Child/Path"; null for none.
struct RouteGateRef {
    Ref<Component> component;

    // The gate, or null once its object is gone (or when none was named).
    const RouteGate* Get() const {
        Component* c = component.Get();
        return c ? dynamic_cast<const RouteGate*>(c) : nullptr;
    }
    bool Named() const { return component.Raw() != nullptr; }
};

template <>
struct FieldCodec<RouteGateRef> {
    static bool Decode(RouteGateRef& out, const Json& v, FieldContext& c);
};

// Where the craft waits, and for what.
struct RouteWait {
    int Waypoint = -1;  // index into the route's waypoints
    // Seconds to hover at the waypoint once reached.
    float Hold = 0;
    // Then hover until this gate answers open for at least OpenFor seconds.
    RouteGateRef Gate;
    // 0: long enough to fly the next leg at its speed, with a margin.
    float OpenFor = 0;

    static void Fields(FieldList<RouteWait>& f) {
        f.Add("Waypoint", &RouteWait::Waypoint);
        f.Add("Hold", &RouteWait::Hold);
        f.Add("Gate", &RouteWait::Gate);
        f.Add("OpenFor", &RouteWait::OpenFor);
    }
};

class LevelRoute : public Component {
public:
    std::vector<Vec2> Waypoints;
    // How close (world units) the craft must pass a waypoint before heading for the next one.
    float Tolerance = 1.5f;
    // Highest speed (units/s) the autopilot may fly between waypoints in this level.
    float CruiseSpeed = 4.0f;
    std::vector<RouteWait> Waits;

    static void Fields(FieldList<LevelRoute>& f) {
        f.Add("Waypoints", &LevelRoute::Waypoints);
        f.Add("Tolerance", &LevelRoute::Tolerance);
        f.Add("CruiseSpeed", &LevelRoute::CruiseSpeed);
        f.Add("Waits", &LevelRoute::Waits);
    }
};

}  // namespace tf
