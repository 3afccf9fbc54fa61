/*
 * Registers the route's speed-limit component with the engine's component registry.
 */
#include "game/autopilot/route_speed_limits.h"

#include "engine/core/registry.h"

namespace tf {

TF_REGISTER_COMPONENT(RouteSpeedLimits);

}  // namespace tf
