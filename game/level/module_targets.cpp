/*
 * Completes level targets from what the player does and draws the gauges beside them. A zone
 * reacts to its module: CheckpointArea waits out a delay before it activates its Checkpoint, and
 * ExploreArea runs a progress value to its end before it activates its ReseachArea. BeaconTarget
 * listens to its beacon instead. Targets report through SetIsComplete, and those with an
 * IsActivated flag ignore a call that would not change it.
 */
#include "game/level/module_targets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "game/core/min_max_progress.h"
#include "game/effects/showhide/base_show_hide.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/visual/glow_effects.h"
#include "game/lander/pickups.h"

namespace tf {

// ---- WorldGauge ----

void WorldGauge::SetFill(float v) {
    if (!(v > 0)) v = 0;  // NaN too
    _fill = std::min(v, 1.0f);
    Transform* bar = Bar.Get();
    if (!bar) return;
    Vec3 s = bar->localScale();
    s.x = Width * _fill;
    bar->SetLocalScale(s);
    Vec3 p = bar->localPosition();
    // Scaling shrinks a centred bar from both ends, so it moves left by half the missing width to
    // hold its left end still. With Width 2 and fill 0.25 the scale is 0.5 and x is -0.75, which
    // spans -1 to -0.5.
    p.x = -0.5f * Width * (1 - _fill);
    bar->SetLocalPosition(p);
}

void WorldGauge::SetColor(const Color& c) {
    if (SpriteRenderer* r = BarRenderer.Get()) r->color = c;
}

// ---- TankGauge ----

void TankGauge::OnEnable() {
    if (Tank) Tank->ValueChanged.Add(this, &TankGauge::Show);
    Show(0);
}

void TankGauge::OnDisable() {
    if (Tank) Tank->ValueChanged.Remove(this, &TankGauge::Show);
}

// The event's argument is ignored and the ratio read again, so OnEnable can pass any number to
// draw the present state before the first change.
void TankGauge::Show(float) {
    WorldGauge* g = Gauge.Get();
    if (!g) return;
    const float v = Tank ? Tank->RatioValue() : 0.0f;
    g->SetFill(v);
    g->SetColor(Color.Evaluate(g->Fill()));
}

// ---- Checkpoint ----

void Checkpoint::Start() {
    SetIsComplete(IsActivated);
    if (BaseShowHide* l = Light.Get()) {
        if (IsActivated) {
            l->SetShown();
        } else {
            l->SetHidden();
        }
    }
}

void Checkpoint::Activate() {
    if (IsActivated) return;
    if (BaseShowHide* l = Light.Get()) l->Show();
    if (BaseShow* e = CompleteEffect.Get()) e->ShowHide();
    IsActivated = true;
    SetIsComplete(true);
}

void Checkpoint::Deactivated() {
    if (!IsActivated) return;
    if (BaseShowHide* l = Light.Get()) l->Hide();
    IsActivated = false;
    SetIsComplete(false);
}

// ---- CheckpointArea ----

void CheckpointArea::OnModuleActivated() {
    // A repeated activation while the delay runs must not start a second one, whose link would
    // replace the first and leave it beyond stopping.
    if (Counting()) return;
    if (BaseShowHide* e = ActivationEffect.Get()) e->Show();
    _activationRoutine = CoroutineManager::Delay(ActivationDuration, this, [this] { Activated(); });
}

void CheckpointArea::Activated() {
    // Cleared first, so that an exit or disable set off by Enable(false) finds no delay to stop.
    _activationRoutine.clear();
    if (BaseShowHide* e = ActivationEffect.Get()) e->Hide();
    if (tf::Checkpoint* c = Checkpoint.Get()) c->Activate();
    // Switching off retracts the antenna through the area's own rule.
    Enable(false);
}

void CheckpointArea::OnModuleExit() {
    if (BaseShowHide* e = ActivationEffect.Get()) e->Hide();
    CoroutineManager::Stop(_activationRoutine);
    _activationRoutine.clear();
}

void CheckpointArea::OnDisable() {
    CoroutineManager::Stop(_activationRoutine);
    _activationRoutine.clear();
    BaseArea::OnDisable();
}

// ---- ReseachArea ----

void ReseachArea::Activate() {
    if (IsActivated) return;
    IsActivated = true;
    SetIsComplete(true);
}

void ReseachArea::Deactivated() {
    if (!IsActivated) return;
    IsActivated = false;
    SetIsComplete(false);
}

// ---- ExploreArea ----

ExploreArea::ExploreArea() = default;
// Defined here because the header only forward-declares MinMaxProgress, and the unique_ptr needs
// the full type to delete it.
ExploreArea::~ExploreArea() = default;

void ExploreArea::OnCreate() {
    // The fall takes twice as long as the climb. At the default 5 a full scan takes 5 seconds and
    // a full fall 10, so 2 seconds away cost 0.2 of the progress rather than all of it.
    _progressRoutine = std::make_unique<MinMaxProgress>(0.0f, 1.0f, ExploreDuration, 2 * ExploreDuration,
                                                        [this](float v) { SetProgress(v); });
}

void ExploreArea::Start() {
    _progressRoutine->SetValue(0);
    SetProgress(0);
    if (BaseShowHide* l = Lamp.Get()) l->SetHidden();
}

float ExploreArea::Progress() const { return _progressRoutine ? _progressRoutine->Value() : 0.0f; }

void ExploreArea::SetProgress(float v) {
    if (WorldGauge* g = ProgressImage.Get()) {
        g->SetFill(v);
        g->SetColor(ProgressColor.Evaluate(std::clamp(v, 0.0f, 1.0f)));
    }
}

void ExploreArea::OnModuleActivated() {
    _progressRoutine->Front(BindWeak(this, [this] { Complete(); }));
    if (ScanningEffect* e = Effect.Get()) e->Play();
}

void ExploreArea::OnModuleExit() {
    _progressRoutine->Back();
    if (ScanningEffect* e = Effect.Get()) e->Stop();
}

void ExploreArea::Complete() {
    if (ReseachArea* r = Research.Get()) r->Activate();
    if (BaseShowHide* l = Lamp.Get()) l->Show();
    if (ScanningEffect* e = Effect.Get()) e->Stop();
    if (BaseShowHide* r = Rays.Get()) r->Hide();
    if (BaseShowHide* c = Canvas.Get()) c->Hide();
    Enable(false);
}

// ---- BeaconTarget ----

void BeaconTarget::OnEnable() {
    if (tf::Beacon* b = Beacon.Get()) b->Activated.Add(this, &BeaconTarget::Found);
}
void BeaconTarget::OnDisable() {
    if (tf::Beacon* b = Beacon.Get()) b->Activated.Remove(this, &BeaconTarget::Found);
}
void BeaconTarget::Start() {
    tf::Beacon* b = Beacon.Get();
    // The beacon may have been found before this target subscribed, so its present state is read
    // as well.
    SetIsComplete(b && b->Found());
}

TF_REGISTER_COMPONENT(BeaconTarget);
TF_REGISTER_COMPONENT(WorldGauge);
TF_REGISTER_COMPONENT(TankGauge);
TF_REGISTER_COMPONENT(Checkpoint);
TF_REGISTER_COMPONENT(CheckpointArea);
TF_REGISTER_COMPONENT(ReseachArea);
TF_REGISTER_COMPONENT(ExploreArea);

}  // namespace tf
