/*
 * Registers LanderReference as a component and holds no other logic.
 */
#include "game/lander/lander_reference.h"

#include "engine/core/registry.h"
#include "game/lander/lander.h"

namespace tf {
TF_REGISTER_COMPONENT(LanderReference);
}  // namespace tf
