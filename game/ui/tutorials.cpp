/*
 * Walks the player through a list of tutorial screens one click at a time, closes input hints
 * after a delay, and switches a canvas off while the game is paused or once a level has ended.
 * Button clicks reach NextScreen and Close through handlers added in OnEnable and removed in
 * OnDisable. In the control tutorial a click hides the current screen, the end of that hide shows
 * the next one, and the Next button stays disabled until that show ends, so two steps cannot
 * overlap. Completion is a stored preference flag that Start reads before it shows anything.
 */
#include "game/ui/tutorials.h"

#include <algorithm>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "game/level/pause_manager.h"
#include "game/ui/layers_manager.h"
#include "game/ui/result_menu_layer.h"
#include "game/data/storage.h"
#include "game/ui/localized_text.h"

namespace tf {

TF_REGISTER_COMPONENT(DotCounter);
TF_REGISTER_COMPONENT(ControlTutorial);
TF_REGISTER_COMPONENT(InputTutorial);
TF_REGISTER_COMPONENT(YieldToScreens);

// ---- dots ----

void DotCounter::Init(int count) {
    _num = 0;
    _count = count > 0 ? count : 0;
    for (auto& d : _dots)
        if (d) Destroy(d->gameObject());
    _dots.clear();
    if (!DotTemplate) return;
    // Without a DotsRoot the dots are put under the counter's own transform.
    Transform* root = DotsRoot ? DotsRoot.Get() : transform();
    for (int i = 0; i < _count; ++i) {
        GameObject* go = Instantiate(DotTemplate, root);
        if (!go) continue;
        go->SetActive(true);
        // A dot without a show/hide effect is instanced but not listed, so _dots can be shorter
        // than _count; SetDot therefore clamps to the size of _dots.
        if (BaseShowHide* dot = go->GetComponentInChildren<BaseShowHide>(true)) _dots.push_back(dot);
    }
}

void DotCounter::SetDot(int num) {
    if (_dots.empty()) return;
    // With three dots, 5 lights dot 2 and -1 lights dot 0.
    num = std::clamp(num, 0, static_cast<int>(_dots.size()) - 1);
    // The old dot goes out before the new one lights. On the first SetDot(0) both are dot 0, and
    // this order leaves it lit.
    if (_num >= 0 && _num < static_cast<int>(_dots.size()))
        if (BaseShowHide* d = _dots[static_cast<size_t>(_num)].Get()) d->HideAlter();
    if (BaseShowHide* d = _dots[static_cast<size_t>(num)].Get()) d->ShowAlter();
    _num = num;
}

// ---- the control tutorial ----

void ControlTutorial::Fields(FieldList<ControlTutorial>& f) {
    f.Add("TutorialScreens", &ControlTutorial::TutorialScreens);
    f.Add("LockScreen", &ControlTutorial::LockScreen);
    f.Add("NextButton", &ControlTutorial::NextButton);
    f.Add("NextButtonText", &ControlTutorial::NextButtonText);
    f.Add("NextButtonEffect", &ControlTutorial::NextButtonEffect);
    f.Add("Counter", &ControlTutorial::Counter);
    f.Add("NextTextId", &ControlTutorial::NextTextId);
    f.Add("CompleteTextId", &ControlTutorial::CompleteTextId);
    f.Add("ShowAlways", &ControlTutorial::ShowAlways);
}

ControlTutorial::ControlTutorial() : _storage(std::make_unique<PlayerPrefsStorage>()) {}
// Defined here because the header only forward-declares IStorage, and destroying the unique_ptr
// needs the complete type.
ControlTutorial::~ControlTutorial() = default;

// The dots have to exist before Start reaches SetDot, which does nothing while the list is empty.
void ControlTutorial::Awake() {
    if (DotCounter* c = Counter.Get()) c->Init(static_cast<int>(TutorialScreens.size()));
}

void ControlTutorial::OnEnable() {
    if (Button* b = NextButton.Get()) b->Clicked.Add(this, &ControlTutorial::NextScreen);
}

void ControlTutorial::OnDisable() {
    if (Button* b = NextButton.Get()) b->Clicked.Remove(this, &ControlTutorial::NextScreen);
}

void ControlTutorial::Start() {
    if (LocalizedText* t = NextButtonText.Get()) t->SetTextId(NextTextId);
    // ShowAlways overrides the stored flag, so the tutorial runs again even after it was
    // completed.
    if (_storage->GetBool(CompleteKey, false) && !ShowAlways) {
        gameObject()->SetActive(false);
        return;
    }
    if (TutorialScreens.empty()) {
        // Nothing to teach: gone at once, and the flag stays as it was.
        Log::Error("Control tutorial without screens on " + gameObject()->name());
        gameObject()->SetActive(false);
        return;
    }
    _screenNum = 0;
    // The lock screen is put in place without a fade and stays until Finish hides it.
    if (BaseShowHide* lock = LockScreen.Get()) lock->SetShown();
    NextScreen();
}

// Collects the effects that show and hide together: the button's, the counter's and the given
// screen. References that are not set are left out, so the group may hold fewer than three.
std::unique_ptr<ShowHideGroup> ControlTutorial::Group(BaseShowHide* screen) const {
    std::vector<BaseShowHide*> members;
    if (BaseShowHide* e = NextButtonEffect.Get()) members.push_back(e);
    if (const DotCounter* c = Counter.Get())
        if (BaseShowHide* e = c->MainEffect.Get()) members.push_back(e);
    if (screen) members.push_back(screen);
    return std::make_unique<ShowHideGroup>(members);
}

// _screenNum is the index of the screen to show next, one ahead of the visible one. With three
// screens, Start shows 0, two clicks show 1 and 2 and leave it at 3, and the third click finds 3
// >= 3 and finishes.
void ControlTutorial::NextScreen() {
    const int count = static_cast<int>(TutorialScreens.size());
    if (_screenNum >= count) {
        Finish();
        return;
    }
    if (Button* b = NextButton.Get()) b->SetInteractable(false);
    BaseShowHide* screen = TutorialScreens[static_cast<size_t>(_screenNum)].Get();
    // Copied because _screenNum is raised below, while the callback may run only when the hide has
    // ended.
    const int index = _screenNum;
    if (BaseShowHide* current = _currentScreen.Get()) {
        Ref<BaseShowHide> next = screen;
        // Only the page itself hides between steps; the button effect and the counter are hidden
        // in Finish.
        current->HideAlter(BindWeak(this, [this, next, index] { ShowScreen(next.Get(), index); }));
    } else {
        ShowScreen(screen, index);
    }
    ++_screenNum;
    // The label changes together with the move to the last screen. With a single screen this
    // happens in the call from Start and replaces NextTextId at once.
    if (_screenNum == count)
        if (LocalizedText* t = NextButtonText.Get()) t->SetTextId(CompleteTextId);
}

void ControlTutorial::ShowScreen(BaseShowHide* screen, int index) {
    _currentScreen = screen;
    // Held in a member so that the group outlives this call while its effects are still running.
    _group = Group(screen);
    _group->Show(BindWeak(this, [this] {
        if (Button* b = NextButton.Get()) b->SetInteractable(true);
    }));
    if (DotCounter* c = Counter.Get()) c->SetDot(index);
}

// Ends in a chain: screen, button and counter hide together, then the lock screen, and only then
// is the flag stored and the object switched off. Without a lock screen the last step runs
// directly.
void ControlTutorial::Finish() {
    if (Button* b = NextButton.Get()) b->SetInteractable(false);
    _group = Group(_currentScreen.Get());
    _group->Hide(BindWeak(this, [this] {
        auto done = BindWeak(this, [this] {
            // On disk at once: a quit or a crash right after must not bring the tutorial back.
            _storage->SetBool(CompleteKey, true);
            _storage->Save();
            gameObject()->SetActive(false);
        });
        if (BaseShowHide* lock = LockScreen.Get())
            lock->HideAlter(done);
        else
            done();
    }));
}

// ---- stepping aside for the pause panel and the end screens ----

void YieldToScreens::OnEnable() {
    // A pause request sets the flag and moves the time scale in the same call, so the canvas is
    // gone before the pause panel's first frame; a resume raises Paused(false) at once.
    GamePauseManager::TimeScaleChanged.Add(this, &YieldToScreens::OnTimeScale);
    GamePauseManager::Paused.Add(this, &YieldToScreens::OnPaused);
    // A pause may have begun while this component was disabled, and no event would report it now.
    Follow();
}

void YieldToScreens::Start() {
    auto* layers = FindObjectOfType<LayersManager>();
    if (!layers) return;
    // Either layer may be absent from the level, so null results are skipped.
    for (BaseLayer* end : {static_cast<BaseLayer*>(layers->GetLayer<ResultMenuLayer>()),
                           static_cast<BaseLayer*>(layers->GetLayer<FailMenuLayer>())}) {
        if (!end) continue;
        end->StateChanged.Add(this, &YieldToScreens::OnEndScreen);
        _endScreens.emplace_back(end);
    }
}

// These subscriptions last from Start to here rather than ending in OnDisable, so an end screen
// that appears while the component is disabled still sets _ended.
void YieldToScreens::OnDestroy() {
    for (auto& r : _endScreens)
        if (BaseLayer* end = r.Get()) end->StateChanged.Remove(this, &YieldToScreens::OnEndScreen);
}

void YieldToScreens::OnEndScreen(BaseLayer*, ShowHideState state) {
    if (state != ShowHideState::Show && state != ShowHideState::Shown) return;
    // Nothing clears this flag, so from now on Follow yields whatever the pause state is.
    _ended = true;
    Follow();
}

void YieldToScreens::OnDisable() {
    GamePauseManager::TimeScaleChanged.Remove(this, &YieldToScreens::OnTimeScale);
    GamePauseManager::Paused.Remove(this, &YieldToScreens::OnPaused);
    // Reset together with the canvas. If _yielding stayed true, Follow on the next enable during a
    // pause would see no change and leave the canvas drawn.
    _yielding = false;
    if (Canvas* c = GetComponent<Canvas>()) c->SetEnabled(true);
}

void YieldToScreens::Follow() {
    const bool yield = _ended || GamePauseManager::IsPause();
    // Both pause events lead here, so one pause can call this twice; only a real change touches
    // the canvas.
    if (yield == _yielding) return;
    _yielding = yield;
    if (Canvas* c = GetComponent<Canvas>()) c->SetEnabled(!yield);
}

// ---- input hints ----

void InputTutorial::Fields(FieldList<InputTutorial>& f) {
    f.Add("CloseButton", &InputTutorial::CloseButton);
    f.Add("ButtonEffect", &InputTutorial::ButtonEffect);
    f.Add("Effects", &InputTutorial::Effects);
    f.Add("ShowDuration", &InputTutorial::ShowDuration);
    f.Add("CompletedKey", &InputTutorial::CompletedKey);
}

void InputTutorial::Awake() {
    // Keeps the button dead until Start has decided whether the hints are shown at all.
    if (Button* b = CloseButton.Get()) b->SetInteractable(false);
}

void InputTutorial::OnEnable() {
    if (Button* b = CloseButton.Get()) b->Clicked.Add(this, &InputTutorial::Close);
}

void InputTutorial::OnDisable() {
    if (Button* b = CloseButton.Get()) b->Clicked.Remove(this, &InputTutorial::Close);
}

void InputTutorial::Start() {
    if (!CompletedKey.empty() && PlayerPrefsStorage().GetBool(CompletedKey, false)) {
        gameObject()->SetActive(false);
        return;
    }
    if (Button* b = CloseButton.Get()) b->SetInteractable(true);
    if (BaseShowHide* e = ButtonEffect.Get()) e->SetShown();
    if (BaseShowHide* e = Effects.Get()) e->SetShown();
}

void InputTutorial::Close() {
    if (Button* b = CloseButton.Get()) {
        // A second call finds the button already disabled and returns, so the flag is saved and
        // the delay started once.
        if (!b->interactable()) return;
        b->SetInteractable(false);
    }
    if (BaseShowHide* e = ButtonEffect.Get()) e->Hide();
    // Stored before the delay, so quitting while the effects are still up counts as closed.
    if (!CompletedKey.empty()) {
        PlayerPrefsStorage storage;
        storage.SetBool(CompletedKey, true);
        storage.Save();
    }
    // The button effect goes at once, while Effects stays up for ShowDuration before it hides; the
    // object is switched off only after that hide.
    _delay = CoroutineManager::Delay(ShowDuration, this, [this] {
        auto off = BindWeak(this, [this] { gameObject()->SetActive(false); });
        if (BaseShowHide* e = Effects.Get())
            e->HideAlter(off);
        else
            off();
    });
}

}  // namespace tf
