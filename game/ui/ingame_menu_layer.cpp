#include "game/ui/ingame_menu_layer.h"

#include "engine/core/registry.h"

namespace tf {

TF_REGISTER_COMPONENT(IngameMenuLayer);

void IngameMenuLayer::Awake() {
    if (Button* b = PauseButton.Get()) b->onClick.Add(this, &IngameMenuLayer::OnPauseClicked);
    if (tf::PausePanel* p = PausePanel.Get()) p->StateChanged.Add(this, &IngameMenuLayer::OnPanelStateChanged);
}

void IngameMenuLayer::OnDestroy() {
    if (Button* b = PauseButton.Get()) b->onClick.Remove(this, &IngameMenuLayer::OnPauseClicked);
    if (tf::PausePanel* p = PausePanel.Get()) p->StateChanged.Remove(this, &IngameMenuLayer::OnPanelStateChanged);
}

void IngameMenuLayer::OnPauseClicked() {
    if (tf::PausePanel* p = PausePanel.Get()) p->Open();
    if (BaseShowHide* e = PauseButtonEffect.Get()) e->Hide();
}

void IngameMenuLayer::OnPanelStateChanged(BasePanel*, PanelState state) {
    // The button comes back as soon as the panel starts closing.
    if (state == PanelState::Close)
        if (BaseShowHide* e = PauseButtonEffect.Get()) e->Show();
}

}  // namespace tf
