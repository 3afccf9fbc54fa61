/*
 * Connects the pause panel's buttons and its show effect to the game's pause state. Opening pauses
 * first and then plays the effect, and the buttons accept clicks only once it has finished.
 * Closing lifts the pause and locks the buttons before the hide effect plays. The instant variants
 * set the same states without animation.
 */
#include "game/ui/pause_panel.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/level/pause_manager.h"
#include "game/ui/level_navigation.h"

namespace tf {

TF_REGISTER_COMPONENT(PausePanel);

void PausePanel::Awake() {
    if (Button* b = ResumeButton.Get()) b->Clicked.Add(this, &PausePanel::Resume);
    if (Button* b = RepeatButton.Get()) b->Clicked.Add(this, &PausePanel::Repeat);
    if (Button* b = MenuButton.Get()) b->Clicked.Add(this, &PausePanel::Menu);
    // Exit only closes the panel, just as Resume does; leaving the level is Menu's job.
    if (Button* b = ExitButton.Get()) b->Clicked.Add(this, &PausePanel::Resume);
}

void PausePanel::OnDestroy() {
    for (Ref<Button>* r : {&ResumeButton, &RepeatButton, &MenuButton, &ExitButton})
        if (Button* b = r->Get()) b->Clicked.RemoveAll(this);
}

void PausePanel::Interactable(bool value) {
    for (Ref<Button>* r : {&ResumeButton, &RepeatButton, &MenuButton, &ExitButton})
        if (Button* b = r->Get()) b->SetInteractable(value);
}

void PausePanel::Resume() {
    GamePauseManager::SetPause(false, PauseType::Smooth);
    Close();
}

void PausePanel::Repeat() {
    // Shared with Menu, and nothing in this class clears it: the first of the two to be clicked
    // wins, and later clicks cannot start a second scene load.
    if (_leaving) return;
    _leaving = true;
    // The pause is not lifted first: the scene load ends it.
    const std::string scene = LevelNavigation::RepeatSceneName(GameData);
    Interactable(false);
    LevelNavigation::LoadScene(scene);
}

void PausePanel::Menu() {
    if (_leaving) return;
    _leaving = true;
    Interactable(false);
    LevelNavigation::LoadScene(LevelNavigation::kMenuScene);
}

void PausePanel::OnOpen(Callback onCompleted) {
    Log::Info("Pause panel opens");
    GamePauseManager::SetPause(true, PauseType::Smooth);
    // The caller's callback is moved into this wrapper, so the buttons are unlocked before the
    // caller hears that the panel is open. With no effect the wrapper runs at once.
    Callback shown = BindWeak(this, [this, cb = std::move(onCompleted)] {
        Interactable(true);
        if (cb) cb();
    });
    if (BaseShowHide* e = PanelEffect.Get()) {
        e->ShowAlter(std::move(shown));
    } else {
        shown();
    }
}

void PausePanel::OnClose(Callback onCompleted) {
    GamePauseManager::SetPause(false, PauseType::Smooth);
    Interactable(false);
    // Without an effect the close completes within this call; the callback may be empty.
    if (BaseShowHide* e = PanelEffect.Get()) {
        e->HideAlter(std::move(onCompleted));
    } else if (onCompleted) {
        onCompleted();
    }
}

void PausePanel::OnSetOpened() {
    GamePauseManager::SetPause(true, PauseType::Smooth);
    Interactable(true);
    if (BaseShowHide* e = PanelEffect.Get()) e->SetShown();
}

void PausePanel::OnSetClosed() {
    GamePauseManager::SetPause(false, PauseType::Smooth);
    Interactable(false);
    if (BaseShowHide* e = PanelEffect.Get()) e->SetHidden();
}

void PausePanel::OnStop() {
    if (BaseShowHide* e = PanelEffect.Get()) e->Stop();
}

}  // namespace tf
