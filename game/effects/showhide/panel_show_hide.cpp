/*
 * Runs a panel's two stages in sequence: the size ramp, then the alpha ramp for a show, and the
 * reverse for a hide. The base class owns both ramps and the order of the switches, while the
 * kinds below turn each step into calls on their own objects. The second stage is started from the
 * completion of the first, and the caller's callback travels through both lambdas to the very end.
 */
#include "game/effects/showhide/panel_show_hide.h"

#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace tf {

TF_REGISTER_ASSET(ShowHidePanelData);
TF_REGISTER_COMPONENT(ContentPanelShowHide);
TF_REGISTER_COMPONENT(ButtonPanelShowHide);
TF_REGISTER_COMPONENT(PanelShowHide);

namespace {
// Leaves out a null object and one whose own active flag already has the value, so no redundant
// SetActive is made.
void Activate(GameObject* go, bool value) {
    if (go && go->activeSelf() != value) go->SetActive(value);
}
}  // namespace

void BasePanelShowHide::Create() {
    // Both ramps are made together, so _size alone tells whether this has run.
    if (_size) return;
    // Without Settings both stages get a duration of zero.
    const float sizeDuration = Settings ? Settings->SizeDuration : 0.0f;
    const float alphaDuration = Settings ? Settings->AlphaDuration : 0.0f;
    _size = std::make_unique<MinMaxProgress>(0.0f, 1.0f, 0.0f, sizeDuration, sizeDuration, UnscaledTime,
                                             MinMaxProgress::WaitFactory{}, [this](float t) { SizeProgress(t); });
    _alpha = std::make_unique<MinMaxProgress>(0.0f, 1.0f, 0.0f, alphaDuration, alphaDuration, UnscaledTime,
                                              MinMaxProgress::WaitFactory{}, [this](float t) { AlphaProgress(t); });
}

MinMaxProgress& BasePanelShowHide::Size() {
    Create();
    return *_size;
}

MinMaxProgress& BasePanelShowHide::Alpha() {
    Create();
    return *_alpha;
}

void BasePanelShowHide::OnShow(Callback onCompleted) {
    Panel(true);
    // Input stays blocked until the fade has ended, so a half-shown panel can't be used.
    Interactable(false);
    Content(false);
    BeforeShow();
    // The lambda is mutable because it moves the stored callback on into the second stage.
    Size().Front([this, cb = std::move(onCompleted)]() mutable {
        Content(true);
        Alpha().Front([this, done = std::move(cb)] {
            Interactable(true);
            if (done) done();
        });
    });
}

// With the default data a full hide takes 0.2 s of fading and then 0.25 s of shrinking, 0.45 s in
// all. Interactivity goes first, and the panel's object is switched off last, since the shrinking
// has to be seen on it.
void BasePanelShowHide::OnHide(Callback onCompleted) {
    Interactable(false);
    Alpha().Back([this, cb = std::move(onCompleted)]() mutable {
        Content(false);
        Size().Back([this, done = std::move(cb)] {
            Panel(false);
            if (done) done();
        });
    });
}

void BasePanelShowHide::OnSetShown() {
    Panel(true);
    Content(true);
    Interactable(true);
    Size().SetValue(1);
    Alpha().SetValue(1);
}

void BasePanelShowHide::OnSetHidden() {
    Panel(false);
    Content(false);
    Interactable(false);
    Size().SetValue(0);
    Alpha().SetValue(0);
}

// Either stage may be the running one, so both ramps are halted. A ramp that was never made is not
// created just to be stopped.
void BasePanelShowHide::OnStop() {
    if (_size) _size->Stop();
    if (_alpha) _alpha->Stop();
}

// ---- ContentPanelShowHide ----

void ContentPanelShowHide::SetPanelActive(bool value) {
    if (RectTransform* p = _panel.Get()) Activate(p->gameObject(), value);
}
void ContentPanelShowHide::SetContentActive(bool value) {
    if (CanvasGroup* c = _content.Get()) Activate(c->gameObject(), value);
}
void ContentPanelShowHide::SetContentInteractable(bool value) {
    if (CanvasGroup* c = _content.Get()) c->interactable = value;
}
void ContentPanelShowHide::SizeProgress(float t) {
    // Without Settings there is no size to compute, so the rectangle keeps the one it has.
    if (RectTransform* p = _panel.Get(); p && Settings) p->SetSizeDelta(Settings->GetSizeByProgress(t));
}
void ContentPanelShowHide::AlphaProgress(float t) {
    // Without data the raw progress serves as the opacity.
    if (CanvasGroup* c = _content.Get()) c->alpha = Settings ? Settings->GetAlphaByProgress(t) : t;
}

// ---- ButtonPanelShowHide ----

void ButtonPanelShowHide::SetPanelActive(bool value) {
    if (RectTransform* p = _panel.Get()) Activate(p->gameObject(), value);
}
void ButtonPanelShowHide::SetContentActive(bool value) {
    if (AlphaModifier* c = _content.Get()) Activate(c->gameObject(), value);
}
void ButtonPanelShowHide::SetContentInteractable(bool value) {
    // Here interactivity belongs to the button, apart from the content that fades.
    if (Button* b = _button.Get()) b->SetInteractable(value);
}
void ButtonPanelShowHide::SizeProgress(float t) {
    if (RectTransform* p = _panel.Get(); p && Settings) p->SetSizeDelta(Settings->GetSizeByProgress(t));
}
void ButtonPanelShowHide::AlphaProgress(float t) {
    if (AlphaModifier* c = _content.Get()) c->SetAlpha(Settings ? Settings->GetAlphaByProgress(t) : t);
}

}  // namespace tf
