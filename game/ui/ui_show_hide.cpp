/*
 * Moves a position between 0 and 1 on unscaled time and draws it as the alpha of a canvas group.
 * Run sets the direction, Update steps the position until it reaches its end, and Finish reports
 * completion.
 */
#include "game/ui/ui_show_hide.h"

#include <algorithm>
#include <utility>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"

namespace tf {

void UiTimedShowHide::Run(int dir, Callback onCompleted) {
    _dir = dir;
    _done = std::move(onCompleted);
    // A zero Duration ends here, so Update does not divide by it.
    if (Duration <= 0 || (dir > 0 && _t >= 1) || (dir < 0 && _t <= 0)) {
        Jump(dir > 0 ? 1.0f : 0.0f);
        Finish();
    }
}

void UiTimedShowHide::Jump(float t) {
    _t = t;
    Apply(_t);
}

// The direction and the stored callback are cleared before the call, so a callback that starts
// another run does not have it wiped afterwards.
void UiTimedShowHide::Finish() {
    _dir = 0;
    Callback done = std::move(_done);
    _done = {};
    if (done) done();
}

void UiTimedShowHide::Update() {
    if (_dir == 0) return;
    // With a Duration of 0.25, a frame of 0.05 s moves the position by 0.2. A reversed run
    // continues from where the last one stopped.
    _t = std::clamp(_t + static_cast<float>(_dir) * Time::UnscaledDeltaTime() / Duration, 0.0f, 1.0f);
    Apply(_t);
    if ((_dir > 0 && _t >= 1) || (_dir < 0 && _t <= 0)) Finish();
}

void UiFadeShowHide::Awake() {
    if (!Group) Group = GetComponent<CanvasGroup>();
    if (!Group && gameObject()) Group = gameObject()->AddComponent<CanvasGroup>();
}

void UiFadeShowHide::Apply(float t) {
    CanvasGroup* g = Group.Get();
    if (!g) return;
    // Smoothstep: slow at both ends, so t = 0.25 gives an alpha of about 0.16.
    g->alpha = t * t * (3 - 2 * t);
    const bool live = t >= 1;
    g->interactable = live;
    // The group catches pointers during the whole fade, but its controls respond only at full
    // position.
    g->blocksRaycasts = t > 0;
}

TF_REGISTER_COMPONENT(UiFadeShowHide);

}  // namespace tf
