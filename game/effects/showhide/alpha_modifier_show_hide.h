#pragma once
// Alpha modifiers as show/hide effects: a ramp from 0 (hidden) to 1 (shown) mapped through a curve
// onto the Alpha (or AlphaMaster) of a set of modifiers; and the one-shot that ramps up per play.
#include <memory>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "game/core/min_max_progress.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class AlphaModifierShowHide : public BaseShowHide {
public:
    std::vector<Ref<AlphaModifier>> AlphaModifiers;
    bool ChangeActive = true;
    float ShowDuration = 1;
    float HideDuration = 1;
    AnimationCurve AlphaCurve = AnimationCurve::Linear(0, 0, 1, 1);
    bool AlphaMaster = false;
    bool UnscaledTime = false;

    static void Fields(FieldList<AlphaModifierShowHide>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("AlphaModifiers", &AlphaModifierShowHide::AlphaModifiers);
        f.Add("ChangeActive", &AlphaModifierShowHide::ChangeActive);
        f.Add("ShowDuration", &AlphaModifierShowHide::ShowDuration);
        f.Add("HideDuration", &AlphaModifierShowHide::HideDuration);
        f.Add("AlphaCurve", &AlphaModifierShowHide::AlphaCurve);
        f.Add("AlphaMaster", &AlphaModifierShowHide::AlphaMaster);
        f.Add("UnscaledTime", &AlphaModifierShowHide::UnscaledTime);
    }
    void Awake() override;
    float Value() const { return _progress ? _progress->Value() : 0.0f; }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;
    bool TurnsInPlace(bool) const override { return true; }  // its ramp takes the new target

private:
    // Made when the component wakes, or on first use when it is driven before that.
    MinMaxProgress& Progress();
    void SetActive(bool value);

    std::unique_ptr<MinMaxProgress> _progress;
};

class AlphaModifierShow : public BaseShow {
public:
    std::vector<Ref<AlphaModifier>> AlphaModifiers;
    bool ChangeActive = true;
    float ShowDuration = 1;
    AnimationCurve AlphaCurve = AnimationCurve::Linear(0, 0, 1, 1);
    bool AlphaMaster = false;
    bool UnscaledTime = false;

    static void Fields(FieldList<AlphaModifierShow>& f) {
        f.Add("AlphaModifiers", &AlphaModifierShow::AlphaModifiers);
        f.Add("ChangeActive", &AlphaModifierShow::ChangeActive);
        f.Add("ShowDuration", &AlphaModifierShow::ShowDuration);
        f.Add("AlphaCurve", &AlphaModifierShow::AlphaCurve);
        f.Add("AlphaMaster", &AlphaModifierShow::AlphaMaster);
        f.Add("UnscaledTime", &AlphaModifierShow::UnscaledTime);
    }
    void Awake() override;
    float Value() const { return _progress ? _progress->Value() : 0.0f; }

protected:
    void OnShowHide() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    MinMaxProgress& Progress();
    void SetActive(bool value);

    std::unique_ptr<MinMaxProgress> _progress;
};

}  // namespace tf
