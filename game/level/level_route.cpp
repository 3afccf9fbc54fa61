#include "game/level/level_route.h"

#include "engine/core/registry.h"

namespace tf {
TF_REGISTER_COMPONENT(LevelRoute);
}
