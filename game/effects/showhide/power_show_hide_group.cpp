/*
 * Registers PowerShowHideGroup with the engine's component registry.
 */
#include "game/effects/showhide/power_show_hide_group.h"

#include "engine/core/registry.h"

namespace tf {
TF_REGISTER_COMPONENT(PowerShowHideGroup);
}  // namespace tf
