/*
 * Fades a set of alpha modifiers by running a ramp between 0 and 1 and writing its value, mapped
 * through a curve, to each modifier still present. Show, hide, set and stop requests go to the
 * ramp, which is built on first need and calls back into Write. With ChangeActive on, objects are
 * switched on before a fade in starts and switched off once a fade out has ended.
 */
#include "game/effects/showhide/alpha_modifier_show_hide.h"

#include <string>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace tf {
namespace {
void WarnMissing(const Component* c, const char* kind, const std::vector<Ref<AlphaModifier>>& list) {
    if (list.empty()) Log::Warning(c->name() + ": " + kind + ".AlphaModifiers is empty");
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) Log::Warning(c->name() + ": " + kind + ".AlphaModifiers[" + std::to_string(i) + "] is missing");
}

// Missing modifiers are skipped. The master flag picks which of the two factors is written; the
// other keeps its value.
void Write(const std::vector<Ref<AlphaModifier>>& list, bool master, float value) {
    for (auto& m : list)
        if (AlphaModifier* a = m.Get()) master ? a->SetAlphaMaster(value) : a->SetAlpha(value);
}

// Its own object first, then each modifier's object.
void Activate(GameObject* own, const std::vector<Ref<AlphaModifier>>& list, bool value) {
    if (own->activeSelf() != value) own->SetActive(value);
    for (auto& m : list)
        if (AlphaModifier* a = m.Get(); a && a->gameObject()->activeSelf() != value) a->gameObject()->SetActive(value);
}
}  // namespace

// ---- AlphaModifierShowHide ----

void AlphaModifierShowHide::Awake() {
    WarnMissing(this, "AlphaModifierShowHide", AlphaModifiers);
    Progress();
}

MinMaxProgress& AlphaModifierShowHide::Progress() {
    // Built once, so a value reached before Awake survives the call made there. The callback reads
    // the list, the curve and AlphaMaster through this at each write, so edits to them show from
    // the next write on. With the default linear curve, a ramp value of 0.25 writes 0.25.
    if (!_progress)
        _progress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, 0.0f, ShowDuration, HideDuration, UnscaledTime,
                                                     MinMaxProgress::WaitFactory{},
                                                     [this](float v) { Write(AlphaModifiers, AlphaMaster, AlphaCurve.Evaluate(v)); });
    return *_progress;
}

void AlphaModifierShowHide::SetActive(bool value) {
    if (ChangeActive) Activate(gameObject(), AlphaModifiers, value);
}

void AlphaModifierShowHide::OnShow(Callback onCompleted) {
    SetActive(true);
    Progress().Front(std::move(onCompleted));
}

void AlphaModifierShowHide::OnHide(Callback onCompleted) {
    // Deactivation waits for the end of the ramp and comes before the caller's completion, so a
    // completion that shows the effect again is not undone afterwards.
    Progress().Back([this, cb = std::move(onCompleted)] {
        SetActive(false);
        if (cb) cb();
    });
}

void AlphaModifierShowHide::OnSetShown() {
    SetActive(true);
    Progress().SetValue(1);
}

void AlphaModifierShowHide::OnSetHidden() {
    Progress().SetValue(0);
    SetActive(false);
}

void AlphaModifierShowHide::OnStop() {
    // A ramp that was never built has nothing to stop, so none is created here.
    if (_progress) _progress->Stop();
}

// ---- AlphaModifierShow ----

void AlphaModifierShow::Awake() {
    WarnMissing(this, "AlphaModifierShow", AlphaModifiers);
    Progress();
}

MinMaxProgress& AlphaModifierShow::Progress() {
    // This effect never ramps back, so ShowDuration merely fills the place of the backward
    // duration.
    if (!_progress)
        _progress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, 0.0f, ShowDuration, ShowDuration, UnscaledTime,
                                                     MinMaxProgress::WaitFactory{},
                                                     [this](float v) { Write(AlphaModifiers, AlphaMaster, AlphaCurve.Evaluate(v)); });
    return *_progress;
}

void AlphaModifierShow::SetActive(bool value) {
    if (ChangeActive) Activate(gameObject(), AlphaModifiers, value);
}

void AlphaModifierShow::OnShowHide() {
    SetActive(true);
    // Every play runs the curve once from its start.
    Progress().SetValue(0);
    Progress().Front([this] { OnCompleted(); });
}

void AlphaModifierShow::OnSetHidden() {
    SetActive(false);
    Progress().SetValue(0);
}

void AlphaModifierShow::OnStop() {
    if (_progress) _progress->Stop();
}

TF_REGISTER_COMPONENT(AlphaModifierShowHide);
TF_REGISTER_COMPONENT(AlphaModifierShow);

}  // namespace tf
