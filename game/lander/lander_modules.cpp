/*
 * Runs deployable equipment as a four-state machine and gates it by permission. A controller's
 * command goes to its module, which enters the moving state, starts its effects with a guarded
 * completion and takes the resting state when that completion runs. The transition counter ties
 * this together: raising it voids older completions, so a command calls Halt before it builds its
 * guard. The extinguisher's controller adds a per-frame routine that drains the tank once
 * deployment completes and retracts the module when the tank is empty.
 */
#include "game/lander/lander_modules.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "game/core/float_variable.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/lander/inventory.h"

namespace tf {

// ---- BaseModule ----

void BaseModule::SetState(ModuleState state) {
    if (_state == state) return;
    // Stored before the event, so a listener that reads State() sees the new value.
    _state = state;
    StateChanged.Raise(this, state);
}

void BaseModule::Halt() {
    // Raised before OnStop, so a completion fired by stopping an effect is already void. If a
    // deployment was guarded at 4, a retraction moves the counter to 5 and the deployment's end is
    // ignored.
    ++_transition;
    OnStop();
}

Callback BaseModule::Guard(Callback fn) { return BindToTransition(this, _transition, std::move(fn)); }

void BaseModule::Activate(Callback onComplete) {
    _onComplete = std::move(onComplete);
    if (_state == ModuleState::Activation) return;
    if (_state == ModuleState::Activated) {
        // Called through a copy, because the callback may itself call Activate or Deactivate and
        // overwrite _onComplete while it runs.
        const Callback cb = _onComplete;
        if (cb) cb();
        return;
    }
    Halt();
    SetState(ModuleState::Activation);
    // The completion reads _onComplete when it runs, not when it is built, so a call that arrives
    // during the deployment only has to replace the member.
    OnActivate(Guard([this] {
        SetState(ModuleState::Activated);
        const Callback cb = _onComplete;
        if (cb) cb();
    }));
}

void BaseModule::Deactivate(Callback onComplete) {
    _onComplete = onComplete;
    if (_state == ModuleState::Deactivation) return;
    if (_state == ModuleState::Deactivated) {
        if (onComplete) onComplete();
        return;
    }
    Halt();
    SetState(ModuleState::Deactivation);
    // Captures its own callback, unlike the deployment, so a later call cannot change whom this
    // retraction reports to.
    OnDeactivate(Guard([this, cb = std::move(onComplete)] {
        SetState(ModuleState::Deactivated);
        if (cb) cb();
    }));
}

// Jumps to the deployed look and calls no completion; Halt has voided the one a running transition
// was waiting for.
void BaseModule::SetActivated() {
    Halt();
    SetState(ModuleState::Activated);
    OnSetActive();
}

void BaseModule::SetDeactive() {
    Halt();
    SetState(ModuleState::Deactivated);
    OnSetDeactive();
}

void BaseModule::Stop() { Halt(); }

void BaseModule::Retract() {
    Halt();
    SetState(ModuleState::Deactivated);
    OnSetDeactive();
}

void BaseModule::Start() {
    if (!_setOnStart) return;
    // The stored state's look. A module that starts mid-transition plays it and then rests at
    // its end, so that later commands are not refused by a transition that never finishes.
    switch (_state) {
        case ModuleState::Deactivated: OnSetDeactive(); break;
        case ModuleState::Activated: OnSetActive(); break;
        case ModuleState::Deactivation:
            OnDeactivate(Guard([this] { SetState(ModuleState::Deactivated); }));
            break;
        case ModuleState::Activation:
            OnActivate(Guard([this] { SetState(ModuleState::Activated); }));
            break;
    }
}

// ---- BaseModuleController ----

void BaseModuleController::SetIsOn(bool value) {
    _isOn = value;
    CheckEnable();
}

void BaseModuleController::CheckEnable() {
    const bool v = IsEnabled();
    if (v == _isEnable) return;
    // Stored before raising, so a listener that calls CheckEnable again finds no change and the
    // event does not repeat.
    _isEnable = v;
    Enabled.Raise(this, v);
}

void BaseModuleController::ActivateModule(Callback onComplete) {
    Stop();
    if (BaseModule* m = Module.Get()) m->Activate(std::move(onComplete));
}

// While held, the request is dropped, not queued: onComplete is not called, and releasing the last
// hold does not retract the module by itself.
void BaseModuleController::DeactivateModule(Callback onComplete) {
    // Another area of the same kind still wants the module out.
    if (Held()) return;
    // For the extinguisher this ends the drain first, so the tank loses nothing more while the
    // module retracts.
    Stop();
    if (BaseModule* m = Module.Get()) m->Deactivate(std::move(onComplete));
}

// Restores permission only; the module stays as it is until it is told to deploy.
void BaseModuleController::OnModule() {
    Stop();
    _isOn = true;
    CheckEnable();
}

// Does not ask Held(), so an area cannot delay it. Listeners of Enabled hear of the lost
// permission before the module retracts.
void BaseModuleController::OffModule() {
    Stop();
    _isOn = false;
    CheckEnable();
    if (BaseModule* m = Module.Get()) m->Retract();
}

// An area is listed at most once, so repeated holds need one release. With two areas holding, the
// first release leaves one entry and Held() stays true. Releasing an unlisted area does nothing.
void BaseModuleController::Hold(const Object* area, bool held) {
    auto it = std::find(_holders.begin(), _holders.end(), area);
    if (held && it == _holders.end()) _holders.push_back(area);
    if (!held && it != _holders.end()) _holders.erase(it);
}

// ---- looks ----

void LandingModule::OnActivate(Callback onComplete) {
    // When the legs are missing or already out, the completion runs inside this call, so Activate
    // reaches Activated before it returns.
    BaseShowHide* legs = _legs.Get();
    // Legs already out (a look set by hand): nothing to play.
    if (!legs || legs->State() == ShowHideState::Shown) {
        if (onComplete) onComplete();
        return;
    }
    legs->Show(std::move(onComplete));
}

void LandingModule::OnDeactivate(Callback onComplete) {
    BaseShowHide* legs = _legs.Get();
    if (!legs || legs->State() == ShowHideState::Hidden) {
        if (onComplete) onComplete();
        return;
    }
    legs->Hide(std::move(onComplete));
}

void LandingModule::OnSetActive() {
    if (BaseShowHide* legs = _legs.Get()) legs->SetShown();
}
void LandingModule::OnSetDeactive() {
    if (BaseShowHide* legs = _legs.Get()) legs->SetHidden();
}

void CheckpointModule::OnActivate(Callback onComplete) {
    // Hides from an interrupted retraction may still call back; with the stored callback cleared
    // they have nothing to report.
    _onDeactivated = nullptr;
    auto raised = BindWeak(this, [this, cb = std::move(onComplete)] {
        // The module counts as deployed once the antenna is up; the completion does not wait for
        // the signal effect.
        if (BaseShowHide* s = SignalEffect.Get()) s->Show();
        if (cb) cb();
    });
    if (BaseShowHide* a = Antenna.Get()) {
        a->ShowAlter(std::move(raised));
    } else {
        raised();
    }
}

void CheckpointModule::OnDeactivate(Callback onComplete) {
    // Stored before the hides are started, in case one of them finishes at once.
    _onDeactivated = std::move(onComplete);
    auto check = BindWeak(this, [this] { CheckDeactivated(); });
    if (BaseShowHide* s = SignalEffect.Get()) s->HideAlter(check);
    if (BaseShowHide* a = Antenna.Get()) a->HideAlter(check);
    CheckDeactivated();  // neither effect present: done now
}

// Reached from both hides and once directly, yet reports once: the first call that finds both
// effects hidden takes the callback, and later calls find it empty.
void CheckpointModule::CheckDeactivated() {
    if (!ShowHideHelper::CheckHidden({SignalEffect.Get(), Antenna.Get()})) return;
    Callback cb = std::move(_onDeactivated);
    _onDeactivated = nullptr;
    if (cb) cb();
}

void CheckpointModule::OnSetActive() {
    _onDeactivated = nullptr;
    if (BaseShowHide* a = Antenna.Get()) a->SetShown();
    if (BaseShowHide* s = SignalEffect.Get()) s->SetShown();
}

void CheckpointModule::OnSetDeactive() {
    _onDeactivated = nullptr;
    if (BaseShowHide* a = Antenna.Get()) a->SetHidden();
    if (BaseShowHide* s = SignalEffect.Get()) s->SetHidden();
}

void ExploreModule::OnActivate(Callback onComplete) {
    if (BaseShowHide* s = Scaner.Get()) {
        s->ShowAlter(std::move(onComplete));
    } else if (onComplete) {
        onComplete();
    }
}

void ExploreModule::OnDeactivate(Callback onComplete) {
    BaseShowHide* s = Scaner.Get();
    if (!s || s->State() == ShowHideState::Hidden) {
        if (onComplete) onComplete();
        return;
    }
    s->Hide(std::move(onComplete));
}

void ExploreModule::OnSetActive() {
    if (BaseShowHide* s = Scaner.Get()) s->SetShown();
}
void ExploreModule::OnSetDeactive() {
    if (BaseShowHide* s = Scaner.Get()) s->SetHidden();
}
// The one kind that stops its effect on Halt, so an old show or hide does not run on under the
// next look.
void ExploreModule::OnStop() {
    if (BaseShowHide* s = Scaner.Get()) s->Stop();
}

// The group is fixed here from the effects present now; a reference filled in later is not part of
// it.
void ExtinguisherModule::Awake() {
    std::vector<BaseShowHide*> members;
    if (BaseShowHide* e = Extinguisher.Get()) members.push_back(e);
    if (BaseShowHide* f = FoamEffect.Get()) members.push_back(f);
    _group = ShowHideGroup(members);
}

void ExtinguisherModule::SetNozzleActive(bool active) {
    if (BaseShowHide* e = Extinguisher.Get()) e->gameObject()->SetActive(active);
}

void ExtinguisherModule::OnActivate(Callback onComplete) {
    // Undoes the switch-off that ended the last retraction, before the show is asked for.
    SetNozzleActive(true);
    auto out = BindWeak(this, [this, cb = std::move(onComplete)] {
        if (BaseShowHide* f = FoamEffect.Get()) f->ShowAlter();
        if (cb) cb();
    });
    if (BaseShowHide* e = Extinguisher.Get()) {
        e->ShowAlter(std::move(out));
    } else {
        out();
    }
}

void ExtinguisherModule::OnDeactivate(Callback onComplete) {
    // The nozzle object stays active until the whole group is hidden, and is switched off before
    // the completion marks the module Deactivated.
    _group.Hide(BindWeak(this, [this, cb = std::move(onComplete)] {
        SetNozzleActive(false);
        if (cb) cb();
    }));
}

void ExtinguisherModule::OnSetActive() {
    SetNozzleActive(true);
    _group.SetShown();
}

void ExtinguisherModule::OnSetDeactive() {
    SetNozzleActive(false);
    _group.SetHidden();
}

// ---- ExtinguisherModuleController ----

bool ExtinguisherModuleController::TankEmpty() const {
    FloatVariable* tank = Inventory ? Inventory->Volume() : nullptr;
    return !tank || tank->IsMin();
}

void ExtinguisherModuleController::Awake() {
    if (!Inventory) Log::Warning(gameObject()->name() + ": ExtinguisherModuleController.Inventory is missing; it never works");
    if (FloatVariable* tank = Inventory ? Inventory->Volume() : nullptr) {
        tank->StateChanged.Add(this, &ExtinguisherModuleController::TankStateChanged);
        tank->ValueChanged.Add(this, &ExtinguisherModuleController::TankValueChanged);
        _listening = true;
    }
    // With the default flags, a filled tank makes IsEnabled() true, equal to _isEnable, and
    // nothing is announced; an empty one makes it false and raises Enabled.
    _isEmpty = TankEmpty();
    // Made with an empty tank it is off from the start, so a refill later switches it on.
    CheckEnable();
}

void ExtinguisherModuleController::OnDestroy() {
    if (_listening)
        if (FloatVariable* tank = Inventory ? Inventory->Volume() : nullptr) {
            tank->StateChanged.Remove(this, &ExtinguisherModuleController::TankStateChanged);
            tank->ValueChanged.Remove(this, &ExtinguisherModuleController::TankValueChanged);
        }
    _listening = false;
    // Raises Destroyed, so it comes last, when the tank no longer calls this object.
    BaseModuleController::OnDestroy();
}

void ExtinguisherModuleController::TankStateChanged(ValueState state) {
    if (state != ValueState::Min) return;
    _isEmpty = true;
    CheckEnable();
}

// Refilling is read from the value, not the state: with MinValue 0, a rise from 0 to 0.01 clears
// _isEmpty, and further rises return early.
void ExtinguisherModuleController::TankValueChanged(float value) {
    FloatVariable* tank = Inventory ? Inventory->Volume() : nullptr;
    if (!_isEmpty || !tank || !(value > tank->MinValue)) return;
    _isEmpty = false;
    CheckEnable();
}

void ExtinguisherModuleController::ActivateModule(Callback onComplete) {
    // An empty tank refuses the command: the module is not touched and onComplete is not called.
    if (TankEmpty()) return;
    BaseModule* m = Module.Get();
    if (!m) return;
    // Draining starts when deployment completes, not when it is asked for. On a module already
    // deployed this runs at once and restarts the routine.
    m->Activate(BindWeak(this, [this, cb = std::move(onComplete)] {
        // One work routine per controller: a second deployment call replaces the first.
        StopRoutine(_workRoutineLink);
        _workRoutineLink = StartRoutine(Work());
        if (cb) cb();
    }));
}

void ExtinguisherModuleController::Stop() {
    StopRoutine(_workRoutineLink);
    _workRoutineLink = {};
}

bool ExtinguisherModuleController::Working() const { return _workRoutineLink.IsRunning(); }

Routine ExtinguisherModuleController::Work() {
    while (true) {
        FloatVariable* tank = Inventory ? Inventory->Volume() : nullptr;
        if (!tank || tank->IsMin()) {
            _isEmpty = true;
            CheckEnable();
            // Goes straight to the module: DeactivateModule would refuse while an area holds the
            // controller.
            if (BaseModule* m = Module.Get()) m->Deactivate();
            co_return;
        }
        // Scaled by frame time, so the drain does not depend on the frame rate: at 0.19 per
        // second, a 0.02 s frame takes 0.0038.
        tank->SetValue(tank->Value() - ConsumptionPerSecond * Time::DeltaTime());
        co_await NextFrame{};
    }
}

// Only the concrete kinds are registered; BaseModule has pure virtual methods and cannot be
// created.
TF_REGISTER_COMPONENT(LandingModule);
TF_REGISTER_COMPONENT(CheckpointModule);
TF_REGISTER_COMPONENT(ExploreModule);
TF_REGISTER_COMPONENT(ExtinguisherModule);
TF_REGISTER_COMPONENT(LandingModuleController);
TF_REGISTER_COMPONENT(CheckpointModuleController);
TF_REGISTER_COMPONENT(ExploreModuleController);
TF_REGISTER_COMPONENT(ExtinguisherModuleController);

}  // namespace tf
