/*
 * Shows and hides a set of trail renderers together with the object that carries them. Showing
 * completes inside the call, while hiding stops emission, keeps the objects active for the longest
 * trail time and only then switches them off and reports. That pending wait lives in _wait, which
 * OnStop cancels.
 */
#include "game/effects/showhide/trail_show_hide.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/components.h"

namespace tf {

void TrailShowHide::Awake() {
    if (Trails.empty()) Log::Warning(name() + ": TrailShowHide.Trails is empty");
    for (size_t i = 0; i < Trails.size(); ++i)
        if (!Trails[i]) Log::Warning(name() + ": TrailShowHide.Trails[" + std::to_string(i) + "] is missing");
}

float TrailShowHide::LongestTime() const {
    float t = 0;
    for (auto& tr : Trails)
        if (tr) t = std::max(t, tr->time);
    return t;
}

void TrailShowHide::SetActive(bool value) {
    if (gameObject()->activeSelf() != value) gameObject()->SetActive(value);
    for (auto& tr : Trails)
        if (tr && tr->gameObject()->activeSelf() != value) tr->gameObject()->SetActive(value);
}

// A hide passes false for clear, because clearing would wipe the pieces that still have to fade.
void TrailShowHide::SetEmitting(bool value, bool clear) {
    for (auto& tr : Trails) {
        if (!tr) continue;
        if (clear) tr->Clear();
        tr->emitting = value;
    }
}

void TrailShowHide::OnShow(Callback onCompleted) {
    SetActive(true);
    // A fresh trail: nothing left over from before the hide is drawn from the old place.
    SetEmitting(true, true);
    if (onCompleted) onCompleted();
}

void TrailShowHide::OnHide(Callback onCompleted) {
    SetEmitting(false, false);
    // The time is read once: trails of 0.5 and 2 seconds give a wait of 2.
    _wait = CoroutineManager::Delay(LongestTime(), this, [this, cb = std::move(onCompleted)] {
        // Emptied before cb runs, since cb may start another hide that stores its own wait here.
        _wait.clear();
        SetActive(false);
        if (cb) cb();
    });
}

void TrailShowHide::OnSetShown() {
    SetActive(true);
    SetEmitting(true, true);
}

void TrailShowHide::OnSetHidden() {
    SetEmitting(false, true);
    SetActive(false);
}

void TrailShowHide::OnStop() {
    CoroutineManager::Stop(_wait);
    _wait.clear();
}

TF_REGISTER_COMPONENT(TrailShowHide);

}  // namespace tf
