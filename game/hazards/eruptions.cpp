/*
 * Times lava hazards with coroutines, holding links to planned steps so that they can be stopped.
 * A volcano goes from wind-up to Erupt, which starts two separate routines, one for the end of its
 * flames and one for its volley. A passage runs an endless loop per jet that calls Activate and
 * Deactivate, and the jet answers in its own hooks with a wind-up, flames and a delayed damage
 * start. Before switching a jet off, the loop hands it the time of its next switch-on, from which
 * GateOpenFor works out how long the way stays open. A fuse kills the damageable on its own object
 * on contact or when its time is up.
 */
#include "game/hazards/eruptions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/core/interface_ref.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/damage/damageable.h"
#include "game/damage/damagers.h"
#include "game/damage/destruction.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/fields/force_areas.h"

namespace tf {

TF_REGISTER_COMPONENT(Volcano);
TF_REGISTER_COMPONENT(FireFlowInteractable);
TF_REGISTER_COMPONENT(FireflowPassage);
TF_REGISTER_COMPONENT(ImpactFuse);

namespace {

std::string Who(const Component& c, const char* kind) { return std::string(kind) + " " + c.name(); }

void StopLink(CoroutineLink& link) {
    CoroutineManager::Stop(link);
    link.clear();
}

// Keeps the link only while the routine behind it still runs (it may have ended inside Start).
void Keep(CoroutineLink& into, CoroutineLink link) {
    // A callback that already ran inside Start has cleared the member itself; storing the returned
    // link after that would put a finished one back.
    if (CoroutineManager::Has(link)) into = std::move(link);
}

}  // namespace

bool FieldCodec<ShotSourceRef>::Decode(ShotSourceRef& out, const Json& v, FieldContext& c) {
    return DecodeInterfaceRef<ShotSource>(out.component, v, c, "can shoot");
}

// ---- Volcano ----

void Volcano::Awake() {
    if (!FireballShooter.Get()) Log::Warning(Who(*this, "Volcano") + ": FireballShooter is missing; it throws nothing");
    if (Duration <= 0) Log::Warning(Who(*this, "Volcano") + ": Duration is zero or less; it never erupts");
    if (ShootCount > 1 && ShootDelay <= 0)
        Log::Warning(Who(*this, "Volcano") + ": ShootDelay is zero or less; it throws one fireball per eruption");
}

void Volcano::OnDisable() {
    // Nothing planned runs on a volcano that is switched off or gone.
    StopLink(_prepareLink);
    StopLink(_shootLink);
    // A running wait means the flames are still up, so they are hidden at once. This has to be
    // asked before the link is stopped; after FireEnd has run, its own Hide is left to finish.
    if (CoroutineManager::Has(_waitLink))
        if (BaseShowHide* fire = FireEffect.Get()) fire->SetHidden();
    StopLink(_waitLink);
}

void Volcano::OnActivate() {
    // Checked before the wind-up effect, so a volcano that cannot erupt does not rumble either.
    if (Duration <= 0) return;
    if (BaseShowHide* e = PrepareEffect.Get()) e->Show();
    // Being set off again during the wind-up starts it over: with PrepareDuration 1 and a second
    // call at 0.6 s, it erupts at 1.6 s.
    StopLink(_prepareLink);
    if (PrepareDuration > 0) {
        Keep(_prepareLink, CoroutineManager::Delay(PrepareDuration, this, [this] {
                 _prepareLink.clear();
                 Erupt();
             }));
    } else {
        Erupt();
    }
}

void Volcano::Erupt() {
    if (BaseShowHide* e = FireEffect.Get()) e->Show();
    if (BaseShowHide* e = PrepareEffect.Get()) e->Hide();
    // Replaces the planned end of the flames: with Duration 3, eruptions at 0 s and 2 s end at 5
    // s.
    StopLink(_waitLink);
    Keep(_waitLink, CoroutineManager::Delay(Duration, this, [this] {
             _waitLink.clear();
             FireEnd();
         }));
    StopLink(_shootLink);
    // The volley is not tied to Duration: five shots 0.5 s apart take 2 s, even if the flames go
    // out after 1 s.
    Keep(_shootLink, CoroutineManager::Start(Volley()));
}

void Volcano::FireEnd() {
    if (BaseShowHide* e = FireEffect.Get()) e->Hide();
}

Routine Volcano::Volley() {
    ShotSource* shooter = FireballShooter.Get();
    if (shooter) shooter->Shoot();
    // The first shot is already out, so the loop only adds the rest: ShootCount 3 with ShootDelay
    // 0.5 throws at 0, 0.5 and 1 s. A count below one still gives one shot.
    const int count = ShootDelay > 0 ? std::max(1, ShootCount) : 1;
    for (int shots = 1; shots < count; ++shots) {
        co_await WaitSeconds{ShootDelay};
        // Looked up again after each wait, because the shooter may be gone by then.
        if (ShotSource* s = FireballShooter.Get()) s->Shoot();
    }
    _shootLink.clear();
}

// ---- FireFlowInteractable ----

void FireFlowInteractable::Awake() {
    if (!FireEffect) Log::Warning(Who(*this, "FireFlowInteractable") + ": FireEffect is missing; its flames never show");
    if (!Damager) Log::Warning(Who(*this, "FireFlowInteractable") + ": Damager is missing; it burns nothing");
    // The zone and the push start switched off; the state machine turns them on.
    if (TriggerDamager* d = Damager.Get(); d && State() != InteractableState::Activated) d->SetEnabled(false);
    if (RigidbodyForceArea* a = ForceArea.Get(); a && State() != InteractableState::Activated) {
        a->SetEnabled(false);
        a->Power = 0;
    }
}

void FireFlowInteractable::OnDisable() {
    StopLink(_delayLink);
    Interactable::OnDisable();
}

bool FireFlowInteractable::Burning() const {
    const TriggerDamager* d = Damager.Get();
    // Reads only the damage zone, which SetBurning switches together with the push.
    return d && d->Enabled();
}

void FireFlowInteractable::SetBurning(bool on) {
    if (TriggerDamager* d = Damager.Get()) d->SetEnabled(on);
    if (RigidbodyForceArea* a = ForceArea.Get()) {
        a->SetEnabled(on);
        a->Power = on ? 1.0f : 0.0f;
    }
}

float FireFlowInteractable::GateOpenFor() const {
    // Switched off, the zone and the push stop at once; the flames only die down.
    if (State() != InteractableState::Deactivated && State() != InteractableState::Deactivating) return 0;
    if (_nextOnAt < 0) return kOpenForGood;
    // With the next switch-on planned for 12.5 and the time now 10, the gate stays open for 2.5 s;
    // a plan already past gives 0.
    return static_cast<float>(std::max(0.0, _nextOnAt - Time::TimeSinceStart()));
}

void FireFlowInteractable::OnActivate(Callback onComplete) {
    if (BaseShowHide* e = PrepareEffect.Get()) e->Show();
    StopLink(_prepareLink);
    if (PrepareDuration > 0) {
        // The callback travels with the wind-up and is passed on by Flames, so a wind-up that is
        // stopped never reports the jet as on.
        Keep(_prepareLink, CoroutineManager::Delay(PrepareDuration, this, [this, cb = std::move(onComplete)]() mutable {
                 _prepareLink.clear();
                 Flames(std::move(cb));
             }));
    } else {
        Flames(std::move(onComplete));
    }
}

void FireFlowInteractable::Flames(Callback onComplete) {
    // Always called back, so the jet is on once its flames are out in full even if they already were.
    if (BaseShowHide* e = FireEffect.Get()) e->ShowAlter(std::move(onComplete));
    else if (onComplete) onComplete();
    if (BaseShowHide* e = PrepareEffect.Get()) e->Hide();
    // The delay counts from the moment the flames begin to show, not from when they are fully out:
    // PrepareDuration 0.5 and DamageDelay 0.25 burn from 0.75 s.
    StopLink(_delayLink);
    if (DamageDelay > 0) {
        Keep(_delayLink, CoroutineManager::Delay(DamageDelay, this, [this] {
                 _delayLink.clear();
                 SetBurning(true);
             }));
    } else {
        SetBurning(true);
    }
}

void FireFlowInteractable::OnDeactivate(Callback onComplete) {
    if (BaseShowHide* e = PrepareEffect.Get()) e->Hide();
    SetBurning(false);
    // HideAlter: flames that never came out (switched off in the wind-up) still end the transition.
    if (BaseShowHide* e = FireEffect.Get()) e->HideAlter(std::move(onComplete));
    else if (onComplete) onComplete();
}

void FireFlowInteractable::OnSetActive() {
    if (BaseShowHide* e = PrepareEffect.Get()) e->SetHidden();
    if (BaseShowHide* e = FireEffect.Get()) e->SetShown();
    SetBurning(true);
}

void FireFlowInteractable::OnSetDeactive() {
    if (BaseShowHide* e = PrepareEffect.Get()) e->SetHidden();
    if (BaseShowHide* e = FireEffect.Get()) e->SetHidden();
    SetBurning(false);
}

void FireFlowInteractable::OnStop() {
    // Both steps must go, or a jet switched off early would still bring out its flames or start to
    // burn later.
    StopLink(_prepareLink);
    StopLink(_delayLink);
}

// ---- FireflowPassage ----

void FireflowPassage::Awake() {
    InteractableTrigger::Awake();
    if (Duration <= 0 || Interval <= 0) {
        Log::Warning(Who(*this, "FireflowPassage") + ": Duration and Interval must be above zero; it switches nothing");
        _harmless = true;
    }
    if (Delay < 0) {
        Log::Warning(Who(*this, "FireflowPassage") + ": Delay is below zero; 0 is used");
        Delay = 0;
    }
    // Duration includes the wind-up: 2 s with a PrepareDuration of 0.5 leaves 1.5 s of flames,
    // while equal values leave none.
    for (auto& r : _interactables)
        if (auto* jet = dynamic_cast<FireFlowInteractable*>(r.Get()); jet && !_harmless && Duration <= jet->PrepareDuration)
            Log::Warning(Who(*this, "FireflowPassage") + ": Duration is not longer than " + jet->name() +
                         "'s wind-up; its flames never show");
}

void FireflowPassage::OnEnable() {
    if (_harmless) return;
    _links.assign(_interactables.size(), CoroutineLink{});
    for (size_t i = 0; i < _interactables.size(); ++i) Keep(_links[i], CoroutineManager::Start(JetLoop(i)));
}

void FireflowPassage::OnDisable() {
    // The loops stop before the jets are reset, so that none of them can switch a jet on again
    // afterwards.
    for (auto& link : _links) StopLink(link);
    _links.clear();
    // SetDeactive stops what each jet had planned (its wind-up and damage start) before it jumps.
    for (auto& r : _interactables)
        if (Interactable* jet = r.Get()) {
            jet->SetDeactive();
            // Drops the plan, so that GateOpenFor reports a jet without a running passage as open
            // for good.
            if (auto* fire = dynamic_cast<FireFlowInteractable*>(jet)) fire->PlanNextActivation(-1);
        }
}

size_t FireflowPassage::Running() const {
    size_t n = 0;
    for (auto& link : _links)
        if (CoroutineManager::Has(link)) ++n;
    return n;
}

Routine FireflowPassage::JetLoop(size_t index) {
    // With Delay 1, jets 0, 1 and 2 start at 0, 1 and 2 s; each then repeats every Duration +
    // Interval seconds.
    const float wait = static_cast<float>(index) * Delay;
    // Fetched anew at each use, since the jet may vanish during a wait; the loop then just keeps
    // time.
    auto jet = [this, index]() -> Interactable* { return index < _interactables.size() ? _interactables[index].Get() : nullptr; };
    auto plan = [&](double at) {
        if (auto* fire = dynamic_cast<FireFlowInteractable*>(jet())) fire->PlanNextActivation(at);
    };
    plan(Time::TimeSinceStart() + wait);
    if (wait > 0) co_await WaitSeconds{wait};
    for (;;) {
        if (Interactable* j = jet()) j->Activate();
        co_await WaitSeconds{Duration};
        // Planned before Deactivate, so the gate already has the right closing time when the state
        // changes. Switched off at 2 s with Interval 2, the jet is due again at 4 s.
        plan(Time::TimeSinceStart() + Interval);
        if (Interactable* j = jet()) j->Deactivate();
        co_await WaitSeconds{Interval};
    }
}

// ---- ImpactFuse ----

void ImpactFuse::OnEnable() {
    // Enabling it again gives the full Lifetime anew; with a Lifetime of zero or less only a
    // contact sets it off.
    StopLink(_lifeLink);
    if (Lifetime > 0) Keep(_lifeLink, CoroutineManager::Delay(Lifetime, this, [this] {
                               _lifeLink.clear();
                               Blow();
                           }));
}

void ImpactFuse::OnDisable() { StopLink(_lifeLink); }

void ImpactFuse::OnCollisionEnter2D(const Collision2D&) { Blow(); }

void ImpactFuse::Blow() {
    // Each damageable kind dies once however often it is killed.
    if (Damageable* d = GetComponent<Damageable>()) d->Kill();
}

}  // namespace tf
