/*
 * Drives a light's brightness in two ways: as a ramp that can run forward, back or turn midway,
 * and as a coroutine that plays a curve once. Both take the light's own intensity as the full
 * value and write it multiplied by the curve. The light's object is switched on before either
 * begins, and the ramp switches it off again only when a hide has finished.
 */
#include "game/effects/showhide/light_show_hide.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/render/components.h"
#include "game/core/min_max_progress.h"

namespace tf {

void LightShow::Fields(FieldList<LightShow>& f) {
    f.Add("_light", &LightShow::_light);
    f.Add("_intensityCurve", &LightShow::_intensityCurve);
    f.Add("_intensityDuration", &LightShow::_intensityDuration);
}

void LightShowHide::Fields(FieldList<LightShowHide>& f) {
    f.Inherit<BaseShowHide>();
    f.Add("_light", &LightShowHide::_light);
    f.Add("_intensityCurve", &LightShowHide::_intensityCurve);
    f.Add("_intensityDuration", &LightShowHide::_intensityDuration);
}

LightShowHide::LightShowHide() = default;
LightShowHide::~LightShowHide() = default;

void LightShowHide::Awake() { Ramp(); }

// Builds the ramp on the first call and hands out the same one afterwards. The duration is passed
// in only here, once for each direction.
MinMaxProgress& LightShowHide::Ramp() {
    if (!_progress) {
        // The designer intensity is taken before the ramp first writes it.
        if (_light) _intensity = _light->intensity;
        _progress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, _intensityDuration, _intensityDuration,
                                                     [this](float v) { Progress(v); });
        _progress->SetValue(0);
    }
    return *_progress;
}

void LightShowHide::Progress(float v) {
    // The curve is a factor: with an intensity of 2 and the linear curve, v = 0.25 writes 0.5.
    if (_light) _light->intensity = _intensity * _intensityCurve.Evaluate(v);
}

void LightShowHide::SetLightActive(bool active) {
    if (_light) _light->gameObject()->SetActive(active);
}

void LightShowHide::OnShow(Callback onCompleted) {
    // Comes before the activation, so on first use the light is already at the curve's start value
    // when its object turns on.
    Ramp();
    SetLightActive(true);
    _progress->Front(std::move(onCompleted));
}

void LightShowHide::OnHide(Callback onCompleted) {
    Ramp().Back([this, cb = std::move(onCompleted)] {
        // The object goes dark before cb runs, so the caller finds the hide fully done.
        SetLightActive(false);
        if (cb) cb();
    });
}

void LightShowHide::OnSetShown() {
    Ramp();
    SetLightActive(true);
    _progress->SetValue(1);
}

void LightShowHide::OnSetHidden() {
    Ramp().SetValue(0);
    SetLightActive(false);
}

void LightShowHide::OnStop() {
    if (_progress) _progress->Stop();
}

void LightShow::Awake() {
    if (_light) _intensity = _light->intensity;
}

void LightShow::OnShowHide() {
    if (_light) _light->gameObject()->SetActive(true);
    _routine = StartRoutine(Flash());
}

Routine LightShow::Flash() {
    float elapsed = 0;
    // A duration of 0 skips the loop, and with it the division. A frame step can overshoot the
    // end, so the exact end value is written after the loop.
    while (elapsed < _intensityDuration) {
        if (_light) _light->intensity = _intensity * _intensityCurve.Evaluate(elapsed / _intensityDuration);
        co_await NextFrame{};
        elapsed += Time::DeltaTime();
    }
    if (_light) _light->intensity = _intensity * _intensityCurve.Evaluate(1);
    // Cleared before OnCompleted, so a flash started from the completion keeps its own handle.
    _routine = {};
    OnCompleted();
}

void LightShow::OnSetHidden() {
    if (_light) _light->gameObject()->SetActive(false);
}

void LightShow::OnStop() {
    StopRoutine(_routine);
    _routine = {};
}

TF_REGISTER_COMPONENT(LightShowHide);
TF_REGISTER_COMPONENT(LightShow);

}  // namespace tf
