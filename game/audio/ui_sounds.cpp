/*
 * Registers the interface sounds' asset type with the engine's registry.
 */
#include "game/audio/ui_sounds.h"

#include "engine/core/registry.h"

namespace tf {

TF_REGISTER_ASSET(UiSounds);

}  // namespace tf
