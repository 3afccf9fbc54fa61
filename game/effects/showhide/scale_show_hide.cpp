#include "game/effects/showhide/scale_show_hide.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "game/core/min_max_progress.h"

namespace tf {

ScaleShowHide::ScaleShowHide() = default;
ScaleShowHide::~ScaleShowHide() = default;

void ScaleShowHide::Awake() {
    _progress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, ShowDuration, HideDuration,
                                                 [this](float v) { Progress(v); });
}

void ScaleShowHide::Progress(float v) {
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
    _progress->Front(std::move(onCompleted));
}

void ScaleShowHide::OnHide(Callback onCompleted) {
    _progress->Back([this, cb = std::move(onCompleted)] {
        SetItemsActive(false);
        if (cb) cb();
    });
}

void ScaleShowHide::OnSetShown() {
    SetItemsActive(true);
    _progress->SetValue(1);
}

void ScaleShowHide::OnSetHidden() {
    _progress->SetValue(0);
    SetItemsActive(false);
}

void ScaleShowHide::OnStop() {
    if (_progress) _progress->Stop();
}

TF_REGISTER_COMPONENT(ScaleShowHide);

}  // namespace tf
