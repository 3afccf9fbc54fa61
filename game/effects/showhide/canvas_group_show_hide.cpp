/*
 * Drives a canvas group's opacity from one ramp, with separate show and hide durations. Showing
 * activates the object first and enables interaction at the end; hiding disables interaction first
 * and deactivates the object at the end.
 */
#include "game/effects/showhide/canvas_group_show_hide.h"

#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"

namespace tf {

TF_REGISTER_COMPONENT(CanvasGroupShowHide);

MinMaxProgress& CanvasGroupShowHide::Progress() {
    if (!_progress) {
        _canvasGroup = GetComponent<CanvasGroup>();
        _progress = std::make_unique<MinMaxProgress>(
            0.0f, 1.0f, 0.0f, AlphaSettings.ShowDuration, AlphaSettings.HideDuration, UnscaledTime,
            MinMaxProgress::WaitFactory{}, [this](float v) {
                // With the default linear curve, a ramp value of 0.25 gives an opacity of 0.25.
                if (_canvasGroup) _canvasGroup->alpha = AlphaSettings.AlphaCurve.Evaluate(v);
            });
    }
    return *_progress;
}

void CanvasGroupShowHide::SetInteractable(bool value) {
    if (ChangeInteractable && _canvasGroup) _canvasGroup->interactable = value;
}

void CanvasGroupShowHide::SetActive(bool value) {
    if (ChangeActive && gameObject()->activeSelf() != value) gameObject()->SetActive(value);
}

void CanvasGroupShowHide::OnShow(Callback onCompleted) {
    SetActive(true);
    Progress().Front([this, cb = std::move(onCompleted)] {
        SetInteractable(true);
        if (cb) cb();
    });
}

void CanvasGroupShowHide::OnHide(Callback onCompleted) {
    // Called for its side effect: it looks up the canvas group, without which SetInteractable
    // would do nothing.
    Progress();
    SetInteractable(false);
    Progress().Back([this, cb = std::move(onCompleted)] {
        // Deactivation waits for the ramp to end, so the fade-out remains visible.
        SetActive(false);
        if (cb) cb();
    });
}

void CanvasGroupShowHide::OnSetShown() {
    SetActive(true);
    SetInteractable(true);
    Progress().SetValue(1);
}

void CanvasGroupShowHide::OnSetHidden() {
    Progress().SetValue(0);
    SetInteractable(false);
    SetActive(false);
}

void CanvasGroupShowHide::OnStop() {
    if (_progress) _progress->Stop();
}

}  // namespace tf
