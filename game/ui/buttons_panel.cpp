/*
 * Opens and closes a row of buttons by starting their effects one after another. Run() queues a
 * delayed step per participating effect, each effect reports to Check() when it finishes, and
 * Check() completes the row once all of them are in the wanted state. The phase number ties these
 * reports to one run, so those from an earlier run are ignored.
 */
#include "game/ui/buttons_panel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/selectable.h"

namespace tf {

TF_REGISTER_COMPONENT(ButtonsPanel);
TF_REGISTER_COMPONENT(DynamicButtonsPanel);

// Called from Awake and again by each run, so lists filled after Awake are checked too.
void ButtonsPanel::Warn() {
    if (!_warned && ButtonsEffects.size() < Buttons.size()) {
        _warned = true;
        Log::Warning("Buttons panel " + gameObject()->name() + ": " + std::to_string(Buttons.size()) +
                     " buttons but " + std::to_string(ButtonsEffects.size()) + " effects");
    }
}

void ButtonsPanel::Interactable(bool value) {
    for (auto& b : Buttons)
        if (Button* button = b.Get()) button->SetInteractable(value);
}

// Cancels only the steps still waiting. An effect already started goes on, which is why its report
// also carries a phase.
void ButtonsPanel::StopDelays() {
    for (const CoroutineLink& link : _delays) CoroutineManager::Stop(link);
    _delays.clear();
}

void ButtonsPanel::OnOpen(Callback onCompleted) { Run(true, std::move(onCompleted)); }

void ButtonsPanel::OnClose(Callback onCompleted) {
    // Buttons stop reacting before the first effect starts to hide; on opening they react only
    // once the whole row is shown.
    if (AutoInteractable) Interactable(false);
    Run(false, std::move(onCompleted));
}

void ButtonsPanel::Run(bool show, Callback onCompleted) {
    Warn();
    StopDelays();
    _onComplete = std::move(onCompleted);
    const uint64_t phase = ++_phase;
    const ShowHideState wanted = show ? ShowHideState::Shown : ShowHideState::Hidden;
    const size_t n = std::min(ActiveCount(), ButtonsEffects.size());
    // Without effects nothing would ever report back, so the row completes here.
    if (n == 0) {
        Check(phase, wanted);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        Callback step = [this, i, phase, show, wanted] {
            BaseShowHide* effect = i < ButtonsEffects.size() ? ButtonsEffects[i].Get() : nullptr;
            Callback check = BindWeak(this, [this, phase, wanted] { Check(phase, wanted); });
            // A button taken off the row (switched off by its menu) has nothing to show.
            if (!effect || !effect->gameObject()->activeSelf()) {
                check();
            } else if (show) {
                effect->ShowAlter(std::move(check));
            } else {
                effect->HideAlter(std::move(check));
            }
        };
        // With ShowDelay 0.1 and three effects, the steps start at 0, 0.1 and 0.2 seconds. Closing
        // uses the same order.
        _delays.push_back(CoroutineManager::Delay(ShowDelay * static_cast<float>(i), this, std::move(step)));
    }
}

void ButtonsPanel::Check(uint64_t phase, ShowHideState wanted) {
    // A check left over from an earlier open or close is not this row's business any more.
    if (phase != _phase) return;
    // Missing effects and switched-off buttons are skipped, so they cannot keep the row waiting.
    // An effect whose step has not started normally still has the old state and holds completion
    // back.
    const size_t n = std::min(ActiveCount(), ButtonsEffects.size());
    for (size_t i = 0; i < n; ++i)
        if (BaseShowHide* e = ButtonsEffects[i].Get(); e && e->gameObject()->activeSelf() && e->State() != wanted)
            return;
    if (wanted == ShowHideState::Shown && AutoInteractable) Interactable(true);
    StopDelays();
    // Any further report from this run is now out of date, so the callback runs once. It is moved
    // out of the member before the call because it may open or close the row again and store a new
    // one.
    ++_phase;
    Callback cb = std::move(_onComplete);
    _onComplete = nullptr;
    if (cb) cb();
}

void ButtonsPanel::OnSetOpened() {
    // Effects still running from an open or close may report later; the new phase makes Check()
    // ignore them.
    ++_phase;
    if (AutoInteractable) Interactable(true);
    const size_t n = std::min(ActiveCount(), ButtonsEffects.size());
    for (size_t i = 0; i < n; ++i)
        if (BaseShowHide* e = ButtonsEffects[i].Get()) e->SetShown();
}

void ButtonsPanel::OnSetClosed() {
    ++_phase;
    if (AutoInteractable) Interactable(false);
    const size_t n = std::min(ActiveCount(), ButtonsEffects.size());
    for (size_t i = 0; i < n; ++i)
        if (BaseShowHide* e = ButtonsEffects[i].Get()) e->SetHidden();
}

// ---- DynamicButtonsPanel ----

int DynamicButtonsPanel::ActiveButtonsCount() const {
    const int all = static_cast<int>(Buttons.size());
    // Limited again on reading, as Buttons may have shrunk since: a count of 3 with two buttons
    // left gives 2.
    return _activeButtonsCount < 0 ? all : std::min(_activeButtonsCount, all);
}

size_t DynamicButtonsPanel::ActiveCount() const { return static_cast<size_t>(ActiveButtonsCount()); }

void DynamicButtonsPanel::SetActiveButtonsCount(int buttonsCount) {
    // With three buttons, 5 becomes 3 and -1 becomes 0, so a call here never brings back the "all
    // of them" default.
    _activeButtonsCount = std::clamp(buttonsCount, 0, static_cast<int>(Buttons.size()));
    for (size_t i = 0; i < ButtonsEffects.size(); ++i) {
        BaseShowHide* e = ButtonsEffects[i].Get();
        if (!e) continue;
        if (static_cast<int>(i) < _activeButtonsCount) {
            e->gameObject()->SetActive(true);
        } else {
            // Hidden before being switched off, so a button brought back by a larger count starts
            // from the hidden state.
            e->SetHidden();
            e->gameObject()->SetActive(false);
        }
    }
}

}  // namespace tf
