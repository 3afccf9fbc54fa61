#pragma once
// The lander's gauges: the hull, and the carried item with its fill level while there is one.
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/core/float_variable.h"
#include "game/lander/inventory.h"
#include "game/lander/lander_health.h"
#include "game/ui/base_layer.h"

namespace tf {

class LanderViewLayer : public BaseLayer {
public:
    Ref<tf::HullSlider> HullSlider;
    FloatVariable* Hull = nullptr;
    // Not shown; kept for the layer's designers.
    FloatVariable* Fuel = nullptr;
    InventoryData* Inventory = nullptr;
    Ref<GameObject> InventoryPanel;
    Ref<Image> ItemImage;
    Ref<Slider> VolumeSlider;

    static void Fields(FieldList<LanderViewLayer>& f) {
        f.Inherit<BaseLayer>();
        f.Add("HullSlider", &LanderViewLayer::HullSlider);
        f.Add("Hull", &LanderViewLayer::Hull);
        f.Add("Fuel", &LanderViewLayer::Fuel);
        f.Add("Inventory", &LanderViewLayer::Inventory);
        f.Add("InventoryPanel", &LanderViewLayer::InventoryPanel);
        f.Add("ItemImage", &LanderViewLayer::ItemImage);
        f.Add("VolumeSlider", &LanderViewLayer::VolumeSlider);
    }

    VisibilityType Visibility() const override { return VisibilityType::NeverHiding; }
    HidingType Hiding() const override { return HidingType::Default; }

    void OnEnable() override;
    void OnDisable() override;
    // Its own start-up step: the gauge starts at the hull's level.
    void Start() override;

private:
    void OnItemChanged(ItemData* item);
    void OnVolumeChanged(float value);
    void OnHullChanged(float value);

    FloatVariable* _watchedVolume = nullptr;
};

}  // namespace tf
