#pragma once
// The craft's cargo slot: one kind of cargo and the tank's fill level.
#include <string>

#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"

namespace tf {

class FloatVariable;

class ItemData : public DataAsset {
public:
    std::string Icon;    // sprite shown in the lander view
    std::string TextId;  // localization key of the cargo's name

    static void Fields(FieldList<ItemData>& f) {
        f.Add("Icon", &ItemData::Icon);
        f.Add("TextId", &ItemData::TextId);
    }
};

class InventoryData : public DataAsset {
public:
    static void Fields(FieldList<InventoryData>& f) {
        f.Add("_itemData", &InventoryData::_itemData);
        f.Add("_volume", &InventoryData::_volume);
    }

    // Raised on every write, also of the same value.
    Event<InventoryData, ItemData*> ItemChanged;

    ItemData* GetItemData() const { return _itemData; }
    void SetItemData(ItemData* item) {
        _itemData = item;
        ItemChanged.Raise(item);
    }
    FloatVariable* Volume() const { return _volume; }
    void SetVolume(FloatVariable* volume) { _volume = volume; }

    // No cargo and an empty tank.
    void Reset();

private:
    ItemData* _itemData = nullptr;
    FloatVariable* _volume = nullptr;
};

}  // namespace tf
