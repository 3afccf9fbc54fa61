#pragma once
// A light's intensity as a show/hide effect (a ramp) and as a one-shot flash.
#include <memory>

#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/routine.h"
#include "game/core/coroutine_manager.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class Light2D;
class MinMaxProgress;

class LightShowHide : public BaseShowHide {
public:
    static void Fields(FieldList<LightShowHide>& f);
    LightShowHide();
    ~LightShowHide() override;
    void Awake() override;

    Ref<Light2D> _light;
    AnimationCurve _intensityCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float _intensityDuration = 1;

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
    void SetLightActive(bool active);

    float _intensity = 1;
    std::unique_ptr<MinMaxProgress> _progress;
};

class LightShow : public BaseShow {
public:
    static void Fields(FieldList<LightShow>& f);
    void Awake() override;

    Ref<Light2D> _light;
    AnimationCurve _intensityCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float _intensityDuration = 1;

protected:
    void OnShowHide() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    Routine Flash();

    float _intensity = 1;
    RoutineHandle _routine;
};

}  // namespace tf
