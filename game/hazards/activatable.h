#pragma once
// One-shot level objects and what sets them off: trigger areas, random timers, a warm-up area, and
// two controllers that choose at level start which of several alternative set-ups are live.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/coroutine_manager.h"
#include "game/core/min_max_progress.h"
#include "game/fields/collider_counter.h"
#include "game/level/level_route.h"

namespace tf {

// Anything that can be set off. Fires once, or every time when `_multi` is set. As a route gate it
// is open once it has fired (the rock has fallen, the wall is down).
class Activatable : public Component, public RouteGate {
public:
    static void Fields(FieldList<Activatable>& f) { f.Add("_multi", &Activatable::_multi); }

    // Raised when the activatable is destroyed, so triggers drop it.
    Event<Activatable, Activatable*> Death;

    bool IsActivate() const { return _isActivate; }
    bool Multi() const { return _multi; }
    void SetMulti(bool multi) { _multi = multi; }
    // The guarded activation: the first time, or every time with `_multi`.
    void Activate();

    void OnDestroy() override;
    float GateOpenFor() const override { return _isActivate ? kOpenForGood : 0.0f; }

protected:
    virtual void OnActivate() = 0;

    bool _isActivate = false;
    bool _multi = false;
};

// An activatable that warms up before it fires (a bomb's seams glowing brighter).
class ActivatablePrepare : public Activatable {
public:
    static void Fields(FieldList<ActivatablePrepare>& f) { f.Inherit<Activatable>(); }

    virtual void BeginPrepare() = 0;
    virtual void EndPrepare() = 0;
    // t from 0 (cold) to 1 (ready).
    virtual void SetPrepareProgress(float t) = 0;
};

// Sets off a list of activatables. Missing entries (left empty in content, or destroyed) are
// skipped. Unless `Multiple`, it switches itself off after its first firing; as a route gate it is
// open once it has fired.
class ActivatableTrigger : public Component, public RouteGate {
public:
    static void Fields(FieldList<ActivatableTrigger>& f) {
        f.Add("_activatables", &ActivatableTrigger::_activatables);
        f.Add("Multiple", &ActivatableTrigger::Multiple);
    }

    bool Multiple = false;

    void Awake() override;
    void OnDestroy() override;
    void Activate();

    size_t ActivatableCount() const { return _activatables.size(); }
    void AddActivatable(Activatable* a);
    bool Fired() const { return _fired; }
    float GateOpenFor() const override { return _fired ? kOpenForGood : 0.0f; }

protected:
    void OnDeath(Activatable* a);

    std::vector<Ref<Activatable>> _activatables;
    bool _fired = false;
};

// Fires when a body comes in. A body counts once however many of its colliders enter, so one
// craft sets off a `Multiple` trigger once per visit.
class ActivatableTriggerArea : public ActivatableTrigger {
public:
    static void Fields(FieldList<ActivatableTriggerArea>& f) { f.Inherit<ActivatableTrigger>(); }

    void OnDisable() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    size_t BodiesInside() const { return _bodies.Count(); }

private:
    ColliderCounter<Rigidbody2D> _bodies;
};

// Fires after a random wait in [MinDuration, MaxDuration] seconds of scaled time; a `Multiple`
// timer goes on firing.
class ActivatableTriggerTimer : public ActivatableTrigger {
public:
    static void Fields(FieldList<ActivatableTriggerTimer>& f) {
        f.Inherit<ActivatableTrigger>();
        f.Add("MinDuration", &ActivatableTriggerTimer::MinDuration);
        f.Add("MaxDuration", &ActivatableTriggerTimer::MaxDuration);
    }

    float MinDuration = 1;
    float MaxDuration = 1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool Running() const { return CoroutineManager::Has(_link); }
    // A `Multiple` timer is open until its next firing (a gun that fires on it); a one-shot timer
    // is open once it has fired.
    float GateOpenFor() const override;

private:
    Routine Loop();

    CoroutineLink _link;
    double _nextFiring = -1;  // scaled time of the firing waited for
};

// Warms its activatables up while a body is inside, and sets them off once fully warm; a body
// leaving early lets them cool down from where they stand.
class ActivatablePrepareTriggerArea : public Component {
public:
    static void Fields(FieldList<ActivatablePrepareTriggerArea>& f) {
        f.Add("_activatables", &ActivatablePrepareTriggerArea::_activatables);
        f.Add("Single", &ActivatablePrepareTriggerArea::Single);
        f.Add("FrontPrepareDuration", &ActivatablePrepareTriggerArea::FrontPrepareDuration);
        f.Add("BackPrepareDuration", &ActivatablePrepareTriggerArea::BackPrepareDuration);
    }

    bool Single = true;
    float FrontPrepareDuration = 0;
    float BackPrepareDuration = 0;

    void Awake() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    float Progress() const { return _prepareProgress ? _prepareProgress->Value() : 0.0f; }
    size_t BodiesInside() const { return _bodies.Count(); }

private:
    void Activate();
    void EndPrepare();
    void Left();

    std::unique_ptr<MinMaxProgress> _prepareProgress;
    std::vector<Ref<ActivatablePrepare>> _activatables;
    ColliderCounter<Rigidbody2D> _bodies;
};

// One alternative of a slot: the hazard, what sets it off, and its warning sign.
struct ActivatableWorkGroup {
    Ref<Activatable> ActivatableItem;
    Ref<ActivatableTrigger> Trigger;
    Ref<GameObject> WarningSign;

    static void Fields(FieldList<ActivatableWorkGroup>& f) {
        f.Add("ActivatableItem", &ActivatableWorkGroup::ActivatableItem);
        f.Add("Trigger", &ActivatableWorkGroup::Trigger);
        f.Add("WarningSign", &ActivatableWorkGroup::WarningSign);
    }
};

struct ActivatableWorkGroups {
    std::vector<ActivatableWorkGroup> WorkGroups;

    static void Fields(FieldList<ActivatableWorkGroups>& f) { f.Add("WorkGroups", &ActivatableWorkGroups::WorkGroups); }
};

// Chooses one alternative per slot at level start and switches the others off; activated, it
// lights the warning signs of the chosen ones.
class RandomActivatableController : public Activatable {
public:
    static void Fields(FieldList<RandomActivatableController>& f) {
        f.Inherit<Activatable>();
        f.Add("Groups", &RandomActivatableController::Groups);
    }

    std::vector<ActivatableWorkGroups> Groups;

    void Start() override;
    // The chosen alternative of each slot (-1 for a slot with none).
    const std::vector<int>& Chosen() const { return _workGroup; }

protected:
    void OnActivate() override;

private:
    std::vector<int> _workGroup;
};

// A hazard with its trigger and warning sign that a controller switches on or off.
class ActivatableWarningGroup : public Component {
public:
    static void Fields(FieldList<ActivatableWarningGroup>& f) {
        f.Add("WarningEnableOnStart", &ActivatableWarningGroup::WarningEnableOnStart);
        f.Add("ActivatableItem", &ActivatableWarningGroup::ActivatableItem);
        f.Add("Trigger", &ActivatableWarningGroup::Trigger);
        f.Add("WarningSign", &ActivatableWarningGroup::WarningSign);
    }

    bool WarningEnableOnStart = false;
    Ref<Activatable> ActivatableItem;
    Ref<ActivatableTrigger> Trigger;
    Ref<GameObject> WarningSign;

    // The sign's start state is applied when the group wakes, before any controller's start, so a
    // controller that switches the group off has the last word.
    void Awake() override;
    void SetEnable();
    void SetDisable();
    void ShowWarning();
    bool IsEnabled() const { return _enable; }

private:
    bool _enable = true;
};

struct ActivatableWarningGroupList {
    std::vector<Ref<ActivatableWarningGroup>> Groups;

    static void Fields(FieldList<ActivatableWarningGroupList>& f) {
        f.Add("Groups", &ActivatableWarningGroupList::Groups);
    }
};

class ActivatableWarningGroupController : public Activatable {
public:
    static void Fields(FieldList<ActivatableWarningGroupController>& f) {
        f.Inherit<Activatable>();
        f.Add("WarningGroups", &ActivatableWarningGroupController::WarningGroups);
    }

    std::vector<ActivatableWarningGroupList> WarningGroups;

    void Start() override;
    const std::vector<Ref<ActivatableWarningGroup>>& Chosen() const { return _workGroups; }

protected:
    void OnActivate() override;

private:
    std::vector<Ref<ActivatableWarningGroup>> _workGroups;
};

// Sets the designer's calls going when activated: the bridge from a one-shot trigger to doors,
// lamps and other objects of the level.
class ActivatableCalls : public Activatable {
public:
    static void Fields(FieldList<ActivatableCalls>& f) {
        f.Inherit<Activatable>();
        f.Add("Activated", &ActivatableCalls::Activated);
    }

    ObjectCalls Activated;

protected:
    void OnActivate() override { Activated.Invoke(); }
};

}  // namespace tf
