#pragma once
// The craft's deployable equipment. A module is the animated part and its state; its controller
// says whether it may work and carries the commands module areas use to deploy and retract it.
// The craft switches every controller off when it is wrecked.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/callback.h"
#include "game/effects/showhide/show_hide_group.h"
#include "game/core/float_variable.h"
#include "game/lander/inventory.h"

namespace tf {

class BaseShowHide;

enum class ModuleState : int32_t { Deactivated = 0, Activated = 1, Deactivation = 2, Activation = 3 };
TF_ENUM_NAMES(ModuleState, {"Deactivated", ModuleState::Deactivated}, {"Activated", ModuleState::Activated},
              {"Deactivation", ModuleState::Deactivation}, {"Activation", ModuleState::Activation})

class BaseModule : public Component {
public:
    Event<BaseModule, BaseModule*, ModuleState> StateChanged;
    Event<BaseModule, BaseModule*> Destroyed;

    static void Fields(FieldList<BaseModule>& f) {
        f.Add("_state", &BaseModule::_state);
        f.Add("_setOnStart", &BaseModule::_setOnStart);
    }

    ModuleState State() const { return _state; }
    // Only a different value is stored and announced.
    void SetState(ModuleState state);

    // onComplete runs once deployed; a deployment already running calls the newest callback.
    void Activate(Callback onComplete = {});
    // onComplete runs once retracted; a retraction already running keeps its own callback.
    void Deactivate(Callback onComplete = {});
    void SetActivated();
    void SetDeactive();
    void Stop();
    // Retracted at once, whatever ran: the controller's switch-off.
    void Retract();

    void Start() override;
    void OnDestroy() override { Destroyed.Raise(this); }

protected:
    virtual void OnActivate(Callback onComplete) = 0;
    virtual void OnDeactivate(Callback onComplete) = 0;
    virtual void OnSetActive() = 0;
    virtual void OnSetDeactive() = 0;
    virtual void OnStop() = 0;

private:
    void Halt();
    // A completion that does nothing once another transition began or the module is gone.
    Callback Guard(Callback fn);

    Callback _onComplete;
    ModuleState _state = ModuleState::Deactivated;
    bool _setOnStart = false;
    uint64_t _transition = 0;
};

class BaseModuleController : public Component {
public:
    Ref<BaseModule> Module;
    Event<BaseModuleController, BaseModuleController*> Destroyed;
    Event<BaseModuleController, BaseModuleController*, bool> Enabled;

    static void Fields(FieldList<BaseModuleController>& f) {
        f.Add("_isEnable", &BaseModuleController::_isEnable);
        f.Add("_isOn", &BaseModuleController::_isOn);
        f.Add("Module", &BaseModuleController::Module);
    }

    // The last computed permission to work.
    bool Enable() const { return _isEnable; }
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool value);
    // Announces only a change.
    void CheckEnable();

    virtual bool IsEnabled() const { return _isOn; }
    virtual void ActivateModule(Callback onComplete = {});
    virtual void DeactivateModule(Callback onComplete = {});
    virtual void OnModule();
    // Stops the controller and retracts its module at once.
    virtual void OffModule();
    virtual void Stop() {}

    // Module areas of one kind may overlap: each area that tracks the controller holds it, and a
    // retraction asked by one area waits while another still holds it.
    void Hold(const Object* area, bool held);
    bool Held() const { return !_holders.empty(); }

    void OnDestroy() override { Destroyed.Raise(this); }

protected:
    bool _isEnable = true;
    bool _isOn = true;

private:
    std::vector<const Object*> _holders;
};

// ---- kinds ----

class LandingModule : public BaseModule {
public:
    Ref<BaseShowHide> _legs;
    static void Fields(FieldList<LandingModule>& f) {
        f.Inherit<BaseModule>();
        f.Add("_legs", &LandingModule::_legs);
    }

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override {}
};

class CheckpointModule : public BaseModule {
public:
    Ref<BaseShowHide> Antenna;
    Ref<BaseShowHide> SignalEffect;
    static void Fields(FieldList<CheckpointModule>& f) {
        f.Inherit<BaseModule>();
        f.Add("Antenna", &CheckpointModule::Antenna);
        f.Add("SignalEffect", &CheckpointModule::SignalEffect);
    }

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override {}

private:
    void CheckDeactivated();
    Callback _onDeactivated;
};

class ExploreModule : public BaseModule {
public:
    Ref<BaseShowHide> Scaner;
    static void Fields(FieldList<ExploreModule>& f) {
        f.Inherit<BaseModule>();
        f.Add("Scaner", &ExploreModule::Scaner);
    }

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override;
};

class ExtinguisherModule : public BaseModule {
public:
    Ref<BaseShowHide> Extinguisher;
    Ref<BaseShowHide> FoamEffect;
    static void Fields(FieldList<ExtinguisherModule>& f) {
        f.Inherit<BaseModule>();
        f.Add("Extinguisher", &ExtinguisherModule::Extinguisher);
        f.Add("FoamEffect", &ExtinguisherModule::FoamEffect);
    }
    void Awake() override;

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override {}

private:
    void SetNozzleActive(bool active);
    ShowHideGroup _group;
};

// Each controller kind exists so that a module area accepts only its own kind.
class LandingModuleController : public BaseModuleController {
public:
    static void Fields(FieldList<LandingModuleController>& f) { f.Inherit<BaseModuleController>(); }
};

class CheckpointModuleController : public BaseModuleController {
public:
    static void Fields(FieldList<CheckpointModuleController>& f) { f.Inherit<BaseModuleController>(); }
};

class ExploreModuleController : public BaseModuleController {
public:
    static void Fields(FieldList<ExploreModuleController>& f) { f.Inherit<BaseModuleController>(); }
};

// Draws foam from the craft's tank while deployed; an empty tank switches it off until refilled.
class ExtinguisherModuleController : public BaseModuleController {
public:
    InventoryData* Inventory = nullptr;
    float ConsumptionPerSecond = 0.19f;

    static void Fields(FieldList<ExtinguisherModuleController>& f) {
        f.Inherit<BaseModuleController>();
        f.Add("Inventory", &ExtinguisherModuleController::Inventory);
        f.Add("ConsumptionPerSecond", &ExtinguisherModuleController::ConsumptionPerSecond);
    }

    void Awake() override;
    void OnDestroy() override;

    bool IsEnabled() const override { return _isOn && !_isEmpty; }
    void ActivateModule(Callback onComplete = {}) override;
    void Stop() override;

    bool IsEmpty() const { return _isEmpty; }
    bool Working() const;

private:
    bool TankEmpty() const;
    void TankStateChanged(ValueState state);
    void TankValueChanged(float value);
    Routine Work();

    RoutineHandle _workRoutineLink;
    bool _isEmpty = true;
    bool _listening = false;
};

}  // namespace tf
