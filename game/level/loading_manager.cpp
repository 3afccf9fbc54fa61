/*
 * Runs a scene change behind a covering screen as a chain of callbacks, each step handed to the
 * one before it. Begin raises _busy, the backdrop goes up, LoadSceneRoutine loads the scene, and
 * the closing steps lower the backdrop, clear _busy and deactivate the object. A fast load goes
 * straight through that chain. A full load that succeeds stops at Play, and OnPlay runs the rest.
 * A path that passes Begin has to reach the step that clears _busy, or later loads are refused.
 */
#include "game/level/loading_manager.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/effects/showhide/show_hide_group.h"
#include "game/level/loading_info_panel.h"

namespace tf {

void LoadingManager::Fields(FieldList<LoadingManager>& f) {
    f.Add("Header", &LoadingManager::Header);
    f.Add("PlayButton", &LoadingManager::PlayButton);
    f.Add("ShortInfo", &LoadingManager::ShortInfo);
    f.Add("TutorialInfo", &LoadingManager::TutorialInfo);
    f.Add("TutorialGroup", &LoadingManager::TutorialGroup);
    f.Add("BackgroundEffect", &LoadingManager::BackgroundEffect);
    f.Add("HeaderEffect", &LoadingManager::HeaderEffect);
    f.Add("ProgressEffect", &LoadingManager::ProgressEffect);
    f.Add("ButtonEffect", &LoadingManager::ButtonEffect);
    f.Add("ShowrtInfoEffect", &LoadingManager::ShowrtInfoEffect);
    f.Add("TutorialInfoEffect", &LoadingManager::TutorialInfoEffect);
}

void LoadingManager::OnInitialize() {
    if (Button* b = PlayButton.Get()) b->Clicked.Add(this, &LoadingManager::OnPlay);
    SetPlayInteractable(false);
    // Between loads the screen is down.
    if (!_busy && gameObject()) gameObject()->SetActive(false);
}

void LoadingManager::OnDestroy() {
    if (Button* b = PlayButton.Get()) b->Clicked.Remove(this, &LoadingManager::OnPlay);
    ResourceSingleton<LoadingManager>::OnDestroy();
}

void LoadingManager::LoadScene(const std::string& scene) {
    if (LoadingManager* m = Instance()) m->FastLoadAsync(scene);
}

void LoadingManager::LoadScene(const std::string& scene, const LoadingData& data) {
    if (LoadingManager* m = Instance()) m->LoadAsync(scene, data);
}

// Both kinds of load pass this gate before they touch the screen, so a refused request leaves the
// header, the panels and _contentEffect of the running load as they were.
bool LoadingManager::Begin(const std::string& scene) {
    if (_busy) {
        // A second request would tangle two sequences on the same effects.
        Log::Warning("Loading screen busy, ignored the load of " + scene);
        return false;
    }
    _busy = true;
    SetPlayInteractable(false);
    gameObject()->SetActive(true);
    return true;
}

// The scene name is taken by value because the coroutine outlives the call: a reference could
// dangle after the first co_await.
Routine LoadingManager::LoadSceneRoutine(std::string scene, std::function<void(bool)> onLoaded) {
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(scene);
    // The body runs before the test, so even an operation that is done at once waits a frame here
    // and another below: onLoaded comes two frames after the start at the earliest.
    do {
        co_await NextFrame{};
    } while (!op->isDone());
    co_await NextFrame{};
    onLoaded(!op->failed());
}

// A missing effect counts as already finished: next runs at once, so a screen built without that
// effect still gets through the chain.
static void ShowAlterThen(BaseShowHide* e, Callback next) {
    if (e)
        e->ShowAlter(std::move(next));
    else if (next)
        next();
}
static void HideAlterThen(BaseShowHide* e, Callback next) {
    if (e)
        e->HideAlter(std::move(next));
    else if (next)
        next();
}

void LoadingManager::FastLoadAsync(const std::string& scene) {
    if (!Begin(scene)) return;
    ShowAlterThen(BackgroundEffect.Get(), BindWeak(this, [this, scene] {
        ShowAlterThen(ProgressEffect.Get(), BindWeak(this, [this, scene] {
            StartRoutine(LoadSceneRoutine(scene, [this](bool) {
                // A failed load leaves the current scene: uncover it all the same.
                HideAlterThen(ProgressEffect.Get(), BindWeak(this, [this] {
                    HideAlterThen(BackgroundEffect.Get(), BindWeak(this, [this] {
                        _busy = false;
                        gameObject()->SetActive(false);
                    }));
                }));
            }));
        }));
    }));
}

void LoadingManager::LoadAsync(const std::string& scene, const LoadingData& data) {
    if (!Begin(scene)) return;
    if (Text* h = Header.Get()) h->text = data.Header;
    // A single picture is enough to choose the tutorial panel. The group built below shows only
    // _contentEffect, so the other panel has to be hidden here.
    if (!data.TutorialFrames.empty()) {
        if (TutorialInfo) TutorialInfo->Init(data.Content, data.DispatcherName);
        if (TutorialGroup) TutorialGroup->Init(data.TutorialFrames);
        _contentEffect = TutorialInfoEffect;
        if (ShowrtInfoEffect) ShowrtInfoEffect->SetHidden();
    } else {
        if (ShortInfo) ShortInfo->Init(data.Content, data.DispatcherName);
        _contentEffect = ShowrtInfoEffect;
        if (TutorialInfoEffect) TutorialInfoEffect->SetHidden();
    }
    ShowAlterThen(BackgroundEffect.Get(), BindWeak(this, [this, scene] {
        _group = std::make_unique<ShowHideGroup>(
            std::vector<BaseShowHide*>{HeaderEffect.Get(), _contentEffect.Get(), ProgressEffect.Get()});
        _group->Show(BindWeak(this, [this, scene] {
            StartRoutine(LoadSceneRoutine(scene, [this, scene](bool ok) {
                if (!ok) {
                    // Nothing to play: the level did not load. Uncover the scene still running.
                    Log::Warning("Level scene did not load: " + scene);
                    Uncover();
                    return;
                }
                // Progress gives way to Play, which accepts clicks only after its effect has
                // finished showing. _busy stays set while the screen waits for the player.
                HideAlterThen(ProgressEffect.Get(), BindWeak(this, [this] {
                    ShowAlterThen(ButtonEffect.Get(), BindWeak(this, [this] { SetPlayInteractable(true); }));
                }));
            }));
        }));
    }));
}

// The button is not in this group because a failed load never got as far as showing it. The
// backdrop goes last, after the other parts have hidden.
void LoadingManager::Uncover() {
    _group = std::make_unique<ShowHideGroup>(
        std::vector<BaseShowHide*>{HeaderEffect.Get(), _contentEffect.Get(), ProgressEffect.Get()});
    _group->Hide(BindWeak(this, [this] {
        HideAlterThen(BackgroundEffect.Get(), BindWeak(this, [this] {
            _busy = false;
            gameObject()->SetActive(false);
        }));
    }));
}

void LoadingManager::OnPlay() {
    Button* b = PlayButton.Get();
    if (!b || !b->interactable()) return;
    // Disabled before the hiding starts, so a second click returns at the check above.
    SetPlayInteractable(false);
    _group = std::make_unique<ShowHideGroup>(
        std::vector<BaseShowHide*>{ButtonEffect.Get(), HeaderEffect.Get(), _contentEffect.Get()});
    _group->Hide(BindWeak(this, [this] {
        HideAlterThen(BackgroundEffect.Get(), BindWeak(this, [this] {
            _busy = false;
            gameObject()->SetActive(false);
        }));
    }));
}

void LoadingManager::SetPlayInteractable(bool value) {
    if (Button* b = PlayButton.Get()) b->SetInteractable(value);
}

TF_REGISTER_COMPONENT(LoadingManager);

}  // namespace tf
