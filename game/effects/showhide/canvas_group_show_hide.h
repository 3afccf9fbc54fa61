#pragma once
// Fades a canvas group in and out: one ramp from 0 (hidden) to 1 (shown) mapped through a curve
// onto the group's opacity.
#include <memory>

#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "game/core/min_max_progress.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class CanvasGroup;

struct AlphaShowHideSettings {
    float ShowDuration = 1;
    float HideDuration = 1;
    AnimationCurve AlphaCurve = AnimationCurve::Linear(0, 0, 1, 1);

    static void Fields(FieldList<AlphaShowHideSettings>& f) {
        f.Add("ShowDuration", &AlphaShowHideSettings::ShowDuration);
        f.Add("HideDuration", &AlphaShowHideSettings::HideDuration);
        f.Add("AlphaCurve", &AlphaShowHideSettings::AlphaCurve);
    }
};

class CanvasGroupShowHide : public BaseShowHide {
public:
    AlphaShowHideSettings AlphaSettings;
    bool ChangeActive = true;
    bool ChangeInteractable = false;
    bool UnscaledTime = false;

    static void Fields(FieldList<CanvasGroupShowHide>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("AlphaSettings", &CanvasGroupShowHide::AlphaSettings);
        f.Add("ChangeActive", &CanvasGroupShowHide::ChangeActive);
        f.Add("ChangeInteractable", &CanvasGroupShowHide::ChangeInteractable);
        f.Add("UnscaledTime", &CanvasGroupShowHide::UnscaledTime);
    }

    void Awake() override { Progress(); }
    float Value() const { return _progress ? _progress->Value() : 0.0f; }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    // Made when the component wakes, or on first use when it is driven before that.
    MinMaxProgress& Progress();
    void SetInteractable(bool value);
    void SetActive(bool value);

    CanvasGroup* _canvasGroup = nullptr;
    std::unique_ptr<MinMaxProgress> _progress;
};

}  // namespace tf
