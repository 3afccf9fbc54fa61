/*
 * Scales a set of transforms together from one ramp, which shows and hides drive in opposite
 * directions. Items are activated before they grow and deactivated only after they have shrunk.
 */
#include "game/effects/showhide/scale_show_hide.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "game/core/min_max_progress.h"

namespace tf {

ScaleShowHide::ScaleShowHide() = default;
ScaleShowHide::~ScaleShowHide() = default;

void ScaleShowHide::Awake() { Ramp(); }

MinMaxProgress& ScaleShowHide::Ramp() {
    // Made once; the show and hide durations are handed over only here.
    if (!_progress)
        _progress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, ShowDuration, HideDuration,
                                                     [this](float v) { Progress(v); });
    return *_progress;
}

void ScaleShowHide::Progress(float v) {
    // Computed once for all items. The target is added to the start: with a start of 0.5, a target
    // of 1 and the linear curve, v = 1 gives 1.5.
    const Vec3 s = ScaleAt(v);
    for (auto& t : Items)
        if (t) t->SetLocalScale(s);
}

void ScaleShowHide::SetItemsActive(bool active) {
    if (!ChangeActive) return;
    for (auto& t : Items)
        if (t) t->gameObject()->SetActive(active);
}

void ScaleShowHide::OnShow(Callback onCompleted) {
    SetItemsActive(true);
    Ramp().Front(std::move(onCompleted));
}

void ScaleShowHide::OnHide(Callback onCompleted) {
    Ramp().Back([this, cb = std::move(onCompleted)] {
        // Deactivating earlier would cut the shrinking short.
        SetItemsActive(false);
        if (cb) cb();
    });
}

void ScaleShowHide::OnSetShown() {
    SetItemsActive(true);
    Ramp().SetValue(1);
}

void ScaleShowHide::OnSetHidden() {
    Ramp().SetValue(0);
    SetItemsActive(false);
}

void ScaleShowHide::OnStop() {
    if (_progress) _progress->Stop();
}

TF_REGISTER_COMPONENT(ScaleShowHide);

}  // namespace tf
