/*
 * Empties the cargo slot: item listeners hear null first, then the volume drops to its MinValue.
 */
#include "game/lander/inventory.h"

#include "engine/core/registry.h"
#include "game/core/float_variable.h"

namespace tf {

void InventoryData::Reset() {
    SetItemData(nullptr);
    if (_volume) _volume->SetValue(_volume->MinValue);
}

TF_REGISTER_ASSET(ItemData);
TF_REGISTER_ASSET(InventoryData);

}  // namespace tf
