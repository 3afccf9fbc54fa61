#pragma once
// The local scale of a set of objects as a show/hide effect.
#include <memory>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class MinMaxProgress;

class ScaleShowHide : public BaseShowHide {
public:
    static void Fields(FieldList<ScaleShowHide>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("Items", &ScaleShowHide::Items);
        f.Add("ChangeActive", &ScaleShowHide::ChangeActive);
        f.Add("ScaleCurve", &ScaleShowHide::ScaleCurve);
        f.Add("StartScale", &ScaleShowHide::StartScale);
        f.Add("TargetScale", &ScaleShowHide::TargetScale);
        f.Add("ShowDuration", &ScaleShowHide::ShowDuration);
        f.Add("HideDuration", &ScaleShowHide::HideDuration);
    }
    ScaleShowHide();
    ~ScaleShowHide() override;
    void Awake() override;

    // The scale at ramp value v: the curve scales the target itself, on top of the start.
    Vec3 ScaleAt(float v) const { return StartScale + TargetScale * ScaleCurve.Evaluate(v); }

    std::vector<Ref<Transform>> Items;
    bool ChangeActive = true;
    AnimationCurve ScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
    Vec3 StartScale{0, 0, 0};
    Vec3 TargetScale{1, 1, 1};
    float ShowDuration = 1;
    float HideDuration = 1;

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;
    bool TurnsInPlace(bool) const override { return true; }  // its ramp takes the new target

private:
    // Made when the component wakes, or on first use when it is driven before that.
    MinMaxProgress& Ramp();
    void Progress(float v);
    void SetItemsActive(bool active);

    std::unique_ptr<MinMaxProgress> _progress;
};

}  // namespace tf
