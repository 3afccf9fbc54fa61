/*
 * Builds a row of planet cards from the catalogue and shows or hides them one after another. Init
 * creates the cards locked against input, and OnShow and OnHide start each card's effect after a
 * growing delay. As effects finish they call ShowCheck or HideCheck, which report completion once
 * the whole row has reached the wanted state. One pending callback and one list of delays serve
 * both directions, so a new show or hide first cancels the delays of the previous one.
 */
#include "game/ui/planets_panel.h"

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/effects/showhide/show_hide_group.h"
#include "game/ui/localized_text.h"

namespace tf {

void PlanetInfoView::Fields(FieldList<PlanetInfoView>& f) {
    f.Add("PlanetImage", &PlanetInfoView::PlanetImage);
    f.Add("PlanetName", &PlanetInfoView::PlanetName);
    f.Add("PlanetDescription", &PlanetInfoView::PlanetDescription);
    f.Add("StarsCount", &PlanetInfoView::StarsCount);
    f.Add("LockScreen", &PlanetInfoView::LockScreen);
    f.Add("UnlockLightStarsCount", &PlanetInfoView::UnlockLightStarsCount);
    f.Add("UnlockParensStarsCount", &PlanetInfoView::UnlockParensStarsCount);
    f.Add("Button", &PlanetInfoView::Button);
    f.Add("Effect", &PlanetInfoView::Effect);
}

void PlanetInfoView::Awake() {
    if (tf::Button* b = Button.Get()) b->Clicked.Add(this, &PlanetInfoView::OnButton);
}

void PlanetInfoView::OnDestroy() {
    if (tf::Button* b = Button.Get()) b->Clicked.Remove(this, &PlanetInfoView::OnButton);
}

void PlanetInfoView::OnButton() {
    if (_onClick) _onClick();
}

// Fills whichever widgets are assigned and replaces the click callback. A score of 7 out of 30
// reads "7/30".
void PlanetInfoView::Init(const PlanetData& planetData, int32_t score, Callback onClick) {
    if (PlanetName) PlanetName->SetTextId(planetData.PlanetNameTextId);
    if (PlanetDescription) PlanetDescription->SetTextId(planetData.DescriptionTextId);
    if (Image* i = PlanetImage.Get()) i->sprite = planetData.PlanetImage;
    if (Text* t = UnlockLightStarsCount.Get()) t->text = std::to_string(planetData.RequestLightStars);
    if (Text* t = UnlockParensStarsCount.Get()) t->text = std::to_string(planetData.RequestParentStars);
    if (Text* t = StarsCount.Get()) t->text = std::to_string(score) + "/" + std::to_string(planetData.MaxStarsCount());
    _onClick = std::move(onClick);
}

void PlanetInfoView::Lock(LockType value) {
    _lock = value;
    // Only StarsLock brings up the lock screen; other lock values leave the card looking open.
    const bool locked = value == LockType::StarsLock;
    if (GameObject* l = LockScreen.Get()) l->SetActive(locked);
    // The lock's requirements take the description's place under the name.
    if (PlanetDescription) PlanetDescription->gameObject()->SetActive(!locked);
}

void PlanetInfoView::Interactable(bool value) {
    if (tf::Button* b = Button.Get()) b->SetInteractable(value);
}

// ---- panel ----

void PlanetsPanel::Fields(FieldList<PlanetsPanel>& f) {
    f.Inherit<BaseShowHide>();
    f.Add("PlanetInfoViewTemplate", &PlanetsPanel::PlanetInfoViewTemplate);
    f.Add("PlanetInfoViewParent", &PlanetsPanel::PlanetInfoViewParent);
    f.Add("PlanetInfoViewShowDelay", &PlanetsPanel::PlanetInfoViewShowDelay);
    f.Add("CardSpacing", &PlanetsPanel::CardSpacing);
}

void PlanetsPanel::Init(const std::vector<PlanetData*>& planetsData, const GameData* catalogue) {
    // Calling Init again rebuilds the row from nothing: old cards are destroyed and the list is
    // emptied before the template check, so a missing template leaves no cards.
    for (auto& v : _views)
        if (v) Destroy(v->gameObject());
    _views.clear();
    if (!PlanetInfoViewTemplate) {
        Log::Error("Planets panel " + name() + ": no card template");
        return;
    }
    Transform* parent = PlanetInfoViewParent ? PlanetInfoViewParent.Get() : transform();
    for (PlanetData* planet : planetsData) {
        if (!planet) {
            Log::Warning("Planets panel " + name() + ": empty planet entry in the catalogue skipped");
            continue;
        }
        GameObject* go = Instantiate(PlanetInfoViewTemplate, parent);
        PlanetInfoView* view = go ? go->GetComponent<PlanetInfoView>() : nullptr;
        if (!view) {
            Log::Error("Planets panel " + name() + ": the card template has no PlanetInfoView");
            // The instance already exists at this point, so it has to be destroyed or it would
            // stay under the parent as a card nobody tracks.
            if (go) Destroy(go);
            continue;
        }
        go->SetActive(true);
        // The click handler keeps the raw planet pointer, so the planet data must outlive the
        // card.
        view->Init(*planet, planet->StarsCount(), BindWeak(this, [this, planet] { PlanetClicked.Raise(planet); }));
        // Without a catalogue there is no rule to ask, and the card is left unlocked.
        const LockType lock = catalogue ? catalogue->PlanetLock(*planet) : LockType::Unlock;
        view->Lock(lock);
        // Cards ignore clicks until ShowCheck finds the row fully shown.
        view->Interactable(false);
        _views.emplace_back(view);
    }
    // Centres the row on the parent: at spacing 400, three cards stand at -400, 0 and 400, two at
    // -200 and 200. The template's y is kept. Skipped cards are not in the list, so they leave no
    // gap.
    if (CardSpacing > 0)
        for (size_t i = 0; i < _views.size(); ++i)
            if (auto* r = RectTransform::Of(_views[i]->transform()))
                r->SetAnchoredPosition({(static_cast<float>(i) - static_cast<float>(_views.size() - 1) * 0.5f) * CardSpacing,
                                        r->anchoredPosition().y});
}

void PlanetsPanel::StopDelays() {
    for (const auto& d : _delays) CoroutineManager::Stop(d);
    _delays.clear();
}

// Runs after each card's effect, and the first card still not shown ends it early. Cards that are
// gone or have no effect do not hold up the row.
void PlanetsPanel::ShowCheck() {
    for (auto& v : _views)
        if (v && v->Effect && v->Effect->State() != ShowHideState::Shown) return;
    for (auto& v : _views)
        if (v) v->Interactable(true);
    // Taken out of the member before the call, because the callback may start another show or hide
    // that stores its own; it also keeps a repeated check from reporting twice.
    Callback cb = std::move(_onComplete);
    _onComplete = {};
    if (cb) cb();
}

void PlanetsPanel::HideCheck() {
    for (auto& v : _views)
        if (v && v->Effect && v->Effect->State() != ShowHideState::Hidden) return;
    Callback cb = std::move(_onComplete);
    _onComplete = {};
    if (cb) cb();
}

void PlanetsPanel::OnShow(Callback onCompleted) {
    StopDelays();
    _onComplete = std::move(onCompleted);
    // With no cards no delay would ever call ShowCheck, so completion is reported here.
    if (_views.empty()) return ShowCheck();
    for (size_t i = 0; i < _views.size(); ++i) {
        Ref<PlanetInfoView> view = _views[i];
        // Card i starts i delays after the call: at the default 0.1 the first three start at 0,
        // 0.1 and 0.2 seconds.
        _delays.push_back(CoroutineManager::Delay(PlanetInfoViewShowDelay * static_cast<float>(i), this, [this, view] {
            if (view && view->Effect)
                view->Effect->ShowAlter(BindWeak(this, [this] { ShowCheck(); }));
            else
                ShowCheck();
        }));
    }
}

void PlanetsPanel::OnHide(Callback onCompleted) {
    StopDelays();
    _onComplete = std::move(onCompleted);
    // Input is cut for the whole row at once, not card by card as the delays run out.
    for (auto& v : _views)
        if (v) v->Interactable(false);
    for (size_t i = 0; i < _views.size(); ++i) {
        Ref<PlanetInfoView> view = _views[i];
        _delays.push_back(CoroutineManager::Delay(PlanetInfoViewShowDelay * static_cast<float>(i), this, [this, view] {
            if (view && view->Effect) view->Effect->Hide(BindWeak(this, [this] { HideCheck(); }));
        }));
    }
    // Reports completion straight away when there is nothing to wait for: no cards, none with an
    // effect, or all of them hidden already. Otherwise it returns early and the effects' callbacks
    // finish the job.
    HideCheck();
}

void PlanetsPanel::OnSetShown() {
    for (auto& v : _views)
        if (v && v->Effect) v->Effect->SetShown();
}

void PlanetsPanel::OnSetHidden() {
    for (auto& v : _views)
        if (v && v->Effect) v->Effect->SetHidden();
}

TF_REGISTER_COMPONENT(PlanetInfoView);
TF_REGISTER_COMPONENT(PlanetsPanel);

}  // namespace tf
