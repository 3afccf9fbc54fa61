#include "game/ui/ingame_menu_layer.h"

#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/focus.h"

namespace tf {

TF_REGISTER_COMPONENT(IngameMenuLayer);

void IngameMenuLayer::Awake() {
    // The pause button sits under the flight keys: it never takes the keyboard focus.
    if (Button* b = PauseButton.Get()) b->navigable = false;
    if (Button* b = PauseButton.Get()) b->Clicked.Add(this, &IngameMenuLayer::OnPauseClicked);
    if (tf::PausePanel* p = PausePanel.Get()) p->StateChanged.Add(this, &IngameMenuLayer::OnPanelStateChanged);
}

void IngameMenuLayer::OnDestroy() {
    if (Button* b = PauseButton.Get()) b->Clicked.Remove(this, &IngameMenuLayer::OnPauseClicked);
    if (tf::PausePanel* p = PausePanel.Get()) p->StateChanged.Remove(this, &IngameMenuLayer::OnPanelStateChanged);
}

void IngameMenuLayer::OnPauseClicked() {
    if (tf::PausePanel* p = PausePanel.Get()) {
        p->Open();
        UiFocus::Prefer(p->ResumeButton.Get());
    }
    if (BaseShowHide* e = PauseButtonEffect.Get()) e->Hide();
}

void IngameMenuLayer::Update() {
    if (State() != ShowHideState::Shown) return;
    if (Input::RestartKey()) {
        Restart();
        return;
    }
    // The back key reaches TogglePause through the layer stack; a pause key that is not also
    // the back key comes here.
    if (Input::PauseKey() && !Input::BackKey()) TogglePause();
}

void IngameMenuLayer::OnCloseLayer() {
    if (!Input::RestartKey()) TogglePause();
}

void IngameMenuLayer::TogglePause() {
    tf::PausePanel* p = PausePanel.Get();
    if (!p) return;
    switch (p->State()) {
        case PanelState::Closed: OnPauseClicked(); break;
        case PanelState::Opened: p->Resume(); break;
        default: break;
    }
}

void IngameMenuLayer::Restart() {
    if (tf::PausePanel* p = PausePanel.Get()) p->Repeat();
}

void IngameMenuLayer::OnPanelStateChanged(BasePanel*, PanelState state) {
    // The button comes back as soon as the panel starts closing.
    if (state == PanelState::Close)
        if (BaseShowHide* e = PauseButtonEffect.Get()) e->Show();
}

}  // namespace tf
