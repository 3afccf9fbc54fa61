/*
 * Runs the two screens that end a level, one for success and one for failure. The success screen
 * opens the result panel and then the row of buttons, and closes them in the opposite order; the
 * shared completion check reports only when both have arrived. The failure screen has just the
 * row, so the caller's callback goes straight to it. On both, a button that leaves the level first
 * passes a one-time gate and then loads a scene.
 */
#include "game/ui/result_menu_layer.h"

#include <utility>

#include "engine/core/registry.h"
#include "engine/ui/focus.h"
#include "game/data/player_data.h"
#include "game/practice/practice_mode.h"
#include "game/ui/level_navigation.h"

namespace tf {

TF_REGISTER_COMPONENT(ResultMenuLayer);
TF_REGISTER_COMPONENT(FailMenuLayer);

namespace {
// Both end screens leave once (the back key repeats while held) and lock their buttons as they go.
bool LeaveOnce(bool& leaving, const Ref<ButtonsPanel>& buttons) {
    if (leaving) return false;
    leaving = true;
    // Locking the row covers clicks, while the flag also stops calls that do not come through a
    // button.
    if (ButtonsPanel* row = buttons.Get()) row->Interactable(false);
    return true;
}
}  // namespace

// ---- ResultMenuLayer ----

bool ResultMenuLayer::Leave() { return LeaveOnce(_leaving, Buttons); }

void ResultMenuLayer::Awake() {
    if (Button* b = RepeatButton.Get()) b->Clicked.Add(this, &ResultMenuLayer::Repeat);
    if (Button* b = MenuButton.Get()) b->Clicked.Add(this, &ResultMenuLayer::Menu);
    if (Button* b = ContinueButton.Get()) b->Clicked.Add(this, &ResultMenuLayer::Continue);
}

void ResultMenuLayer::OnDestroy() {
    for (Ref<Button>* r : {&RepeatButton, &MenuButton, &ContinueButton})
        if (Button* b = r->Get()) b->Clicked.RemoveAll(this);
}

// Called when an opening or closing step ends. A part that is not assigned counts as ready, but
// one in another state holds the callback back.
void ResultMenuLayer::Complete(PanelState wanted) {
    tf::ResultPanel* panel = ResultPanel.Get();
    ButtonsPanel* row = Buttons.Get();
    if ((panel && panel->State() != wanted) || (row && row->State() != wanted)) return;
    // The member is cleared before the call, so a callback that shows or hides the layer again can
    // store a new one without losing it.
    Callback cb = std::move(_completeAction);
    _completeAction = nullptr;
    if (cb) cb();
}

// Gives the level after the selected one, but only if the stars earned on the selected planet
// reach its requirement: with 6 required, 5 stars give null and 6 give the level. Missing game
// data, selection or planet also gives null.
const LevelData* ResultMenuLayer::NextOpenLevel() const {
    const LevelData* next = GameData && GameData->SelectedLevelData() ? GameData->NextLevelData() : nullptr;
    const PlanetData* planet = GameData ? GameData->SelectedPlanetData() : nullptr;
    if (next && planet && PlayerData::GetPlanetsStars({planet->PlanetId}) >= next->UnlockStarsCount) return next;
    return nullptr;
}

// Continue is preferred only when it leads to another level; otherwise Repeat is. With no Repeat
// button it falls back to Continue, which then goes to the menu, and the result may be null.
Button* ResultMenuLayer::MainAction() const {
    if (Button* c = ContinueButton.Get(); c && NextOpenLevel()) return c;
    if (Button* r = RepeatButton.Get()) return r;
    return ContinueButton.Get();
}

LevelResult ResultMenuLayer::Shown(const LevelResult& result) {
    if (!PracticeMode::Active()) return result;
    // Practice runs show no stars. They are cleared on a copy, so the result held by the game data
    // keeps its own.
    LevelResult unrated = result;
    unrated.LandingStar = unrated.HealthStar = unrated.TargetStar = false;
    return unrated;
}

void ResultMenuLayer::ShowHeader() {
    if (LocalizedText* h = Header.Get()) h->SetTextId(PracticeMode::Active() ? "result.practice" : "result.header");
}

void ResultMenuLayer::OnShow(Callback onCompleted) {
    // The layer is enabled before its parts are opened.
    SetLayerEnabled(true);
    // Keys and the pad land on the main action, not on the first button of the row.
    UiFocus::Prefer(MainAction());
    _completeAction = std::move(onCompleted);
    // Second stage of the opening: the row starts only after the result panel has opened, and its
    // own callback triggers the completion check.
    Callback panelOpened = BindWeak(this, [this] {
        if (ButtonsPanel* row = Buttons.Get()) {
            row->Open(BindWeak(this, [this] { Complete(PanelState::Opened); }));
        } else {
            Complete(PanelState::Opened);
        }
    });
    tf::ResultPanel* panel = ResultPanel.Get();
    if (!panel) {
        // With no result panel the opening goes straight to the row.
        panelOpened();
        return;
    }
    // Filled in the same call, before the stars are driven (an effect may show at once).
    const LevelResult result = Shown(GameData ? GameData->Result() : LevelResult{});
    ShowHeader();
    // The panel is handed a pointer to a local copy, valid only until this function returns. Null
    // tells it there is no game data.
    panel->Init(GameData ? &result : nullptr);
    panel->Open(std::move(panelOpened));
}

void ResultMenuLayer::OnHide(Callback onCompleted) {
    _completeAction = std::move(onCompleted);
    // Mirror of the opening: once the row has closed, the result panel closes, and then completion
    // is checked.
    Callback rowClosed = BindWeak(this, [this] {
        if (tf::ResultPanel* panel = ResultPanel.Get()) {
            panel->Close(BindWeak(this, [this] { Complete(PanelState::Closed); }));
        } else {
            Complete(PanelState::Closed);
        }
    });
    if (ButtonsPanel* row = Buttons.Get()) {
        row->Close(std::move(rowClosed));
    } else {
        rowClosed();
    }
}

void ResultMenuLayer::OnSetShown() {
    SetLayerEnabled(true);
    UiFocus::Prefer(MainAction());
    if (ButtonsPanel* row = Buttons.Get()) row->SetOpened();
    if (tf::ResultPanel* panel = ResultPanel.Get()) {
        // Without a stored result the panel is opened with whatever it already holds, whereas
        // OnShow fills it in regardless.
        if (GameData && GameData->HasResult()) {
            const LevelResult result = Shown(GameData->Result());
            ShowHeader();
            panel->Init(&result);
        }
        panel->SetOpened();
    }
}

void ResultMenuLayer::OnSetHidden() {
    if (ButtonsPanel* row = Buttons.Get()) row->SetClosed();
    if (tf::ResultPanel* panel = ResultPanel.Get()) panel->SetClosed();
    // The layer goes off last, after its parts have been put in their closed state.
    SetLayerEnabled(false);
}

void ResultMenuLayer::OnStop() {
    if (ButtonsPanel* row = Buttons.Get()) row->Stop();
    if (tf::ResultPanel* panel = ResultPanel.Get()) panel->Stop();
}

void ResultMenuLayer::Repeat() {
    if (Leave()) LevelNavigation::LoadScene(LevelNavigation::RepeatSceneName(GameData));
}

void ResultMenuLayer::Menu() {
    if (Leave()) LevelNavigation::LoadScene(LevelNavigation::kMenuScene);
}

void ResultMenuLayer::Continue() {
    if (!Leave()) return;
    if (const LevelData* next = NextOpenLevel()) {
        // GameData needs no check, since NextOpenLevel returns a level only when it is set. The
        // selection is changed before the load, so the new scene finds the next level selected.
        GameData->SetSelectedLevelData(next);
        LevelNavigation::LoadScene(next->SceneName, LevelNavigation::BriefingOf(*GameData, *next));
        return;
    }
    // No open level follows, so Continue ends up in the menu.
    LevelNavigation::LoadScene(LevelNavigation::kMenuScene);
}

// ---- FailMenuLayer ----

bool FailMenuLayer::Leave() { return LeaveOnce(_leaving, Buttons); }

void FailMenuLayer::Awake() {
    if (Button* b = RepeatButton.Get()) b->Clicked.Add(this, &FailMenuLayer::Repeat);
    if (Button* b = MenuButton.Get()) b->Clicked.Add(this, &FailMenuLayer::Menu);
}

// Picks the header and description by the cause of the failure. A reason not in the table changes
// nothing, so the texts already on the screen stay.
void FailMenuLayer::SetReason(const std::string& reason) {
    struct Texts {
        const char *reason, *header, *description;
    };
    static constexpr Texts kTexts[] = {
        {"hull", "fail.header", "fail.description"},
        {"range", "fail.header", "fail.range.description"},
        {"stranded", "fail.stranded.header", "fail.stranded.description"},
    };
    for (const Texts& t : kTexts) {
        if (reason != t.reason) continue;
        if (LocalizedText* h = Header.Get()) h->SetTextId(t.header);
        if (LocalizedText* d = Description.Get()) d->SetTextId(t.description);
        return;
    }
}

void FailMenuLayer::OnDestroy() {
    for (Ref<Button>* r : {&RepeatButton, &MenuButton})
        if (Button* b = r->Get()) b->Clicked.RemoveAll(this);
}

void FailMenuLayer::OnShow(Callback onCompleted) {
    SetLayerEnabled(true);
    UiFocus::Prefer(MainAction());
    // With no row to animate, the callback is called at once so that the caller is not left
    // waiting; OnHide does the same.
    if (ButtonsPanel* row = Buttons.Get()) {
        row->Open(std::move(onCompleted));
    } else if (onCompleted) {
        onCompleted();
    }
}

void FailMenuLayer::OnHide(Callback onCompleted) {
    if (ButtonsPanel* row = Buttons.Get()) {
        row->Close(std::move(onCompleted));
    } else if (onCompleted) {
        onCompleted();
    }
}

void FailMenuLayer::OnSetShown() {
    SetLayerEnabled(true);
    UiFocus::Prefer(MainAction());
    if (ButtonsPanel* row = Buttons.Get()) row->SetOpened();
}

void FailMenuLayer::OnSetHidden() {
    if (ButtonsPanel* row = Buttons.Get()) row->SetClosed();
    // As on the success screen, the row is closed before the layer goes off.
    SetLayerEnabled(false);
}

void FailMenuLayer::OnStop() {
    if (ButtonsPanel* row = Buttons.Get()) row->Stop();
}

void FailMenuLayer::Repeat() {
    // The gate comes first, so a repeated call neither works out the scene name nor loads it
    // again.
    if (Leave()) LevelNavigation::LoadScene(LevelNavigation::RepeatSceneName(GameData));
}

void FailMenuLayer::Menu() {
    if (Leave()) LevelNavigation::LoadScene(LevelNavigation::kMenuScene);
}

}  // namespace tf
