#pragma once
// Speed limits for a level's route, beside its LevelRoute: the highest speed (units/s) the
// autopilot flies on the leg that ends at each waypoint (slow through a vortex, a shrink area or
// a narrow passage). Missing entries, and 0, leave the route's cruise speed.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace tf {

class RouteSpeedLimits : public Component {
public:
    std::vector<float> SpeedLimits;

    static void Fields(FieldList<RouteSpeedLimits>& f) { f.Add("SpeedLimits", &RouteSpeedLimits::SpeedLimits); }
};

}  // namespace tf
