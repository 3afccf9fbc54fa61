#pragma once
// A designer's suggested line through a level: waypoints in world units from the start platform
// to a point above the finish platform. The autopilot flies it; players never see it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace tf {

class LevelRoute : public Component {
public:
    std::vector<Vec2> Waypoints;
    // How close (world units) the craft must pass a waypoint before heading for the next one.
    float Tolerance = 1.5f;
    // Highest speed (units/s) the autopilot may fly between waypoints in this level.
    float CruiseSpeed = 4.0f;

    static void Fields(FieldList<LevelRoute>& f) {
        f.Add("Waypoints", &LevelRoute::Waypoints);
        f.Add("Tolerance", &LevelRoute::Tolerance);
        f.Add("CruiseSpeed", &LevelRoute::CruiseSpeed);
    }
};

}  // namespace tf
