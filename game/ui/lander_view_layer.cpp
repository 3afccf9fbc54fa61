/*
 * Keeps the lander's gauges in step with shared data by listening to change events while the layer
 * is enabled. OnEnable subscribes to the inventory, its volume and the hull, and OnDisable takes
 * the same subscriptions back. The volume and hull handlers ignore the event's argument and read
 * the ratio from the variable itself, while Start gives the hull gauge its first value.
 */
#include "game/ui/lander_view_layer.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace tf {

TF_REGISTER_COMPONENT(LanderViewLayer);

void LanderViewLayer::OnEnable() {
    if (Inventory) {
        Inventory->ItemChanged.Add(this, &LanderViewLayer::OnItemChanged);
        // Remembered so that OnDisable unsubscribes from the very variable used here, whatever
        // Volume() returns by then.
        _watchedVolume = Inventory->Volume();
        if (_watchedVolume) _watchedVolume->ValueChanged.Add(this, &LanderViewLayer::OnVolumeChanged);
        // The event reports later changes only, so the present item is applied by hand.
        OnItemChanged(Inventory->GetItemData());
    }
    if (Hull) Hull->ValueChanged.Add(this, &LanderViewLayer::OnHullChanged);
}

void LanderViewLayer::OnDisable() {
    if (Inventory) Inventory->ItemChanged.Remove(this, &LanderViewLayer::OnItemChanged);
    if (_watchedVolume) _watchedVolume->ValueChanged.Remove(this, &LanderViewLayer::OnVolumeChanged);
    _watchedVolume = nullptr;
    if (Hull) Hull->ValueChanged.Remove(this, &LanderViewLayer::OnHullChanged);
}

void LanderViewLayer::Start() {
    if (tf::HullSlider* gauge = HullSlider.Get(); gauge && Hull) gauge->Initialize(Hull->RatioValue());
}

void LanderViewLayer::OnItemChanged(ItemData* item) {
    GameObject* panel = InventoryPanel.Get();
    if (!item) {
        if (panel) panel->SetActive(false);
        return;
    }
    if (panel) panel->SetActive(true);
    if (Image* image = ItemImage.Get()) image->sprite = item->Icon;
}

void LanderViewLayer::OnVolumeChanged(float) {
    if (Slider* s = VolumeSlider.Get(); s && _watchedVolume) s->SetValue(_watchedVolume->RatioValue());
}

void LanderViewLayer::OnHullChanged(float) {
    if (tf::HullSlider* gauge = HullSlider.Get(); gauge && Hull) gauge->SetValue(Hull->RatioValue());
}

}  // namespace tf
