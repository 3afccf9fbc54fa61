/*
 * Drives several show/hide effects as one and reports once when they all rest in the wanted state.
 * The group handles any number of members alike, while the switch pairs an on effect with an off
 * effect and tracks which side is active. Both number their calls: each member's completion
 * carries the number of the call that started it, and a check with an old number does nothing.
 * Members are asked for their state at every check, so the order in which they finish doesn't
 * matter.
 */
#include "game/effects/showhide/show_hide_group.h"

#include <utility>

#include "engine/core/registry.h"

namespace tf {

// ---- group ----

ShowHideGroup::ShowHideGroup() : _core(std::make_shared<Core>()) {}

// Null entries are kept in the list and skipped wherever it is walked.
ShowHideGroup::ShowHideGroup(const std::vector<BaseShowHide*>& components) : ShowHideGroup() {
    for (BaseShowHide* c : components) _core->components.emplace_back(c);
}

ShowHideGroup::ShowHideGroup(const std::vector<Ref<BaseShowHide>>& components) : ShowHideGroup() {
    _core->components = components;
}

// Static and given the core, so it can run from a member's completion without touching the group
// object.
void ShowHideGroup::Check(const std::shared_ptr<Core>& core, uint64_t call, ShowHideState state) {
    // If Show is call 1 and Hide then becomes call 2, completions still arriving from call 1 stop
    // here.
    if (core->call != call || core->fired) return;
    for (const auto& m : core->components)
        if (m && m->State() != state) return;
    // Once per call, also when the last member completes inside the call and the final check passes again.
    core->fired = true;
    // Copied because the callback may start another call, which replaces onComplete while it runs.
    const Callback cb = core->onComplete;
    if (cb) cb();
}

void ShowHideGroup::Begin(Callback onComplete, ShowHideState state) {
    // This local reference keeps the core alive even if a callback destroys the group during the
    // loop.
    std::shared_ptr<Core> core = _core;
    core->onComplete = std::move(onComplete);
    core->fired = false;
    const uint64_t call = ++core->call;
    // Members hold only a weak link, so a pending completion neither prolongs the core's life nor
    // reaches a dead one.
    std::weak_ptr<Core> weak = core;
    Callback check = [weak, call, state] {
        if (auto c = weak.lock()) Check(c, call, state);
    };
    const bool show = state == ShowHideState::Shown;
    // Walks a copy, since a completion may change the member list in the middle of the loop.
    for (const auto& m : std::vector<Ref<BaseShowHide>>(core->components)) {
        if (!m || m->State() == state) continue;
        if (show) {
            m->ShowAlter(check);
        } else {
            m->HideAlter(check);
        }
    }
    // Covers an empty group and members already at rest, where no completion would arrive to
    // trigger the check.
    Check(core, call, state);
}

void ShowHideGroup::Show(Callback onComplete) { Begin(std::move(onComplete), ShowHideState::Shown); }
void ShowHideGroup::Hide(Callback onComplete) { Begin(std::move(onComplete), ShowHideState::Hidden); }

void ShowHideGroup::SetShown() {
    for (const auto& m : std::vector<Ref<BaseShowHide>>(_core->components))
        if (m) m->SetShown();
}

void ShowHideGroup::SetHidden() {
    for (const auto& m : std::vector<Ref<BaseShowHide>>(_core->components))
        if (m) m->SetHidden();
}

void ShowHideGroup::Stop() {
    for (const auto& m : std::vector<Ref<BaseShowHide>>(_core->components))
        if (m) m->Stop();
}

// Drops only the callback; the members go on with their effects.
void ShowHideGroup::ClearCallback() { _core->onComplete = nullptr; }

// ---- switch ----

void ShowHideSwitch::SetState(SwitchState state) {
    // StateChanged is raised only for a real change.
    if (_state == state) return;
    _state = state;
    StateChanged.Raise(this, state);
}

// Finishes a call once both effects rest where the target wants them; for None that means both
// hidden. A missing effect counts as ready.
void ShowHideSwitch::Check(uint64_t call, SwitchState target) {
    if (call != _call || _fired) return;
    const ShowHideState onWanted = target == SwitchState::On ? ShowHideState::Shown : ShowHideState::Hidden;
    const ShowHideState offWanted = target == SwitchState::Off ? ShowHideState::Shown : ShowHideState::Hidden;
    if (OnEffect && OnEffect->State() != onWanted) return;
    if (OffEffect && OffEffect->State() != offWanted) return;
    // If the off effect is already hidden, the on effect's completion passes the check, and a
    // report from the off effect would pass it again. The flag stops that second run.
    _fired = true;
    // Set before the callback, so the callback sees the new state.
    SetState(target);
    const Callback cb = _onComplete;
    if (cb) cb();
}

void ShowHideSwitch::Begin(Callback onComplete, bool showOn, bool showOff, SwitchState target) {
    _onComplete = std::move(onComplete);
    _fired = false;
    const uint64_t call = ++_call;
    // The weak binding keeps a late completion from reaching a destroyed switch.
    Callback check = BindWeak(this, [this, call, target] { Check(call, target); });
    if (BaseShowHide* on = OnEffect.Get()) {
        if (showOn) {
            on->ShowAlter(check);
        } else {
            on->HideAlter(check);
        }
    }
    if (BaseShowHide* off = OffEffect.Get()) {
        if (showOff) {
            off->ShowAlter(check);
        } else {
            off->HideAlter(check);
        }
    }
    // With both effects missing nothing would report back.
    if (!OnEffect && !OffEffect) Check(call, target);
}

void ShowHideSwitch::On(Callback onComplete) { Begin(std::move(onComplete), true, false, SwitchState::On); }
void ShowHideSwitch::Off(Callback onComplete) { Begin(std::move(onComplete), false, true, SwitchState::Off); }
void ShowHideSwitch::None(Callback onComplete) { Begin(std::move(onComplete), false, false, SwitchState::None); }

void ShowHideSwitch::SetOn() {
    _onComplete = nullptr;
    // Outdates completions still on their way from an animated call, which could otherwise set the
    // state back to that call's target.
    ++_call;
    if (OnEffect) OnEffect->SetShown();
    if (OffEffect) OffEffect->SetHidden();
    SetState(SwitchState::On);
}

void ShowHideSwitch::SetOff() {
    _onComplete = nullptr;
    ++_call;
    if (OnEffect) OnEffect->SetHidden();
    if (OffEffect) OffEffect->SetShown();
    SetState(SwitchState::Off);
}

void ShowHideSwitch::SetNone() {
    _onComplete = nullptr;
    ++_call;
    if (OnEffect) OnEffect->SetHidden();
    if (OffEffect) OffEffect->SetHidden();
    SetState(SwitchState::None);
}

void ShowHideSwitch::Stop() {
    if (OnEffect) OnEffect->Stop();
    if (OffEffect) OffEffect->Stop();
}

// Brings the effects in line with the current state at once, without animation. SetState finds the
// same value, so StateChanged is not raised for it.
void ShowHideSwitch::Start() {
    switch (_state) {
        case SwitchState::On: SetOn(); break;
        case SwitchState::None: SetNone(); break;
        case SwitchState::Off: SetOff(); break;
    }
}

TF_REGISTER_COMPONENT(ShowHideSwitch);

}  // namespace tf
