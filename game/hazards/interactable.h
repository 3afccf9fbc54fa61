#pragma once
// Two-state level objects (on and off, with timed transitions between them), groups that drive
// several as one, and the trigger areas and timers that switch them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/callback.h"
#include "game/core/coroutine_manager.h"
#include "game/fields/collider_counter.h"
#include "game/level/level_route.h"

namespace tf {

enum class InteractableState : int32_t { Deactivated = 0, Activated = 1, Deactivating = 2, Activating = 3 };
TF_ENUM_NAMES(InteractableState, {"Deactivated", InteractableState::Deactivated},
              {"Activated", InteractableState::Activated}, {"Deactivating", InteractableState::Deactivating},
              {"Activating", InteractableState::Activating})

const char* InteractableStateName(InteractableState state);

// The state machine every interactable kind shares. A kind does its own work in the five hooks and
// calls the completion it is given once its transition is done; a completion that arrives after
// the transition was stopped or replaced is ignored. As a route gate it is open while Activated.
class Interactable : public Component, public RouteGate {
public:
    static void Fields(FieldList<Interactable>& f) {
        f.Add("_state", &Interactable::_state);
        f.Add("_setOnStart", &Interactable::_setOnStart);
    }

    Event<Interactable, Interactable*, InteractableState> StateChanged;

    InteractableState State() const { return _state; }
    // Switches on; onComplete (replacing an earlier one) runs once on. Already on: it runs at once.
    void Activate(Callback onComplete = {});
    void Deactivate(Callback onComplete = {});
    // Jump to the end state at once, from anywhere; whatever was under way is stopped first.
    void SetActive();
    void SetDeactive();
    // Halts a running transition where it stands.
    void Stop();
    // Forgets the stored completion (groups use it before they take over).
    void ClearCompletion() { _onComplete = {}; }

    // Designer's start state for interactables made in code.
    void InitState(InteractableState state, bool setOnStart = true) {
        _state = state;
        _setOnStart = setOnStart;
    }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    float GateOpenFor() const override { return _state == InteractableState::Activated ? kOpenForGood : 0.0f; }

protected:
    virtual void OnActivate(Callback onComplete) = 0;
    virtual void OnDeactivate(Callback onComplete) = 0;
    virtual void OnSetActive() = 0;
    virtual void OnSetDeactive() = 0;
    // Halt the kind's running transition; its completion is never to be called afterwards.
    virtual void OnStop() = 0;

private:
    void Begin(bool activate);
    void SetState(InteractableState value);
    void Halt();

    Callback _onComplete;
    InteractableState _state = InteractableState::Deactivated;
    bool _setOnStart = true;
    bool _resumeOnEnable = false;
    uint64_t _transition = 0;  // bumped whenever a transition ends or is halted
};

// Several interactables driven as one. Its completion runs once per request, when every member
// has reached the asked state (at once for a group with no members).
class InteractableGroup {
public:
    InteractableGroup(const Object* owner, const std::vector<Ref<Interactable>>& interactables);

    void Activate(Callback onCompleted = {});
    void Deactivate(Callback onCompleted = {});
    void SetActive();
    void SetDeactive();
    void Stop();

    size_t Count() const { return _interactables.size(); }
    // Every live member is in this state (true for a group with none).
    bool All(InteractableState state) const;

private:
    void Request(bool activate, Callback onCompleted);
    void Check(InteractableState wanted, uint64_t request);

    const Object* _owner;
    Callback _onCompleted;
    std::vector<Ref<Interactable>> _interactables;
    uint64_t _request = 0;
};

// An interactable made of others: its transitions are its group's.
class InteractableCombine : public Interactable {
public:
    static void Fields(FieldList<InteractableCombine>& f) {
        f.Inherit<Interactable>();
        f.Add("_interactables", &InteractableCombine::_interactables);
    }

    void Awake() override;

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override {}

private:
    std::unique_ptr<InteractableGroup> _group;
    std::vector<Ref<Interactable>> _interactables;
};

// Switches a list of interactables; the kinds below decide when.
class InteractableTrigger : public Component {
public:
    static void Fields(FieldList<InteractableTrigger>& f) { f.Add("_interactables", &InteractableTrigger::_interactables); }

    void Awake() override;
    void Activate(Callback onCompleted = {});
    void Deactivate(Callback onCompleted = {});
    void SetActive();
    void SetDeactive();
    InteractableGroup* Group() const { return _interactableGroup.get(); }

protected:
    std::unique_ptr<InteractableGroup> _interactableGroup;
    std::vector<Ref<Interactable>> _interactables;
};

enum class TriggerAreaStrategyType : int32_t { ActivateOnEnter = 0, ActivateOnExit = 1 };
TF_ENUM_NAMES(TriggerAreaStrategyType, {"ActivateOnEnter", TriggerAreaStrategyType::ActivateOnEnter},
              {"ActivateOnExit", TriggerAreaStrategyType::ActivateOnExit})

class InteractableTriggerArea;

// What an area does when its first body comes in and when its last one has gone.
class InteractableTriggerAreaStrategy {
public:
    explicit InteractableTriggerAreaStrategy(InteractableTriggerArea* area) : _area(area) {}
    virtual ~InteractableTriggerAreaStrategy() = default;
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;

protected:
    InteractableTriggerArea* _area;
};

class ActivateOnEnterStrategy : public InteractableTriggerAreaStrategy {
public:
    using InteractableTriggerAreaStrategy::InteractableTriggerAreaStrategy;
    void OnEnter() override;
    void OnExit() override;
};

class ActivateOnExitStrategy : public InteractableTriggerAreaStrategy {
public:
    using InteractableTriggerAreaStrategy::InteractableTriggerAreaStrategy;
    void OnEnter() override;
    void OnExit() override;
};

// Switches its interactables as bodies come and go: a body is inside from its first collider in
// to its last collider out, and one destroyed or switched off inside leaves too.
class InteractableTriggerArea : public InteractableTrigger {
public:
    static void Fields(FieldList<InteractableTriggerArea>& f) {
        f.Inherit<InteractableTrigger>();
        f.Add("Strategy", &InteractableTriggerArea::Strategy);
    }

    TriggerAreaStrategyType Strategy = TriggerAreaStrategyType::ActivateOnEnter;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    size_t BodiesInside() const { return _bodies.Count(); }

private:
    void Enter(Collider2D& other);

    std::unique_ptr<InteractableTriggerAreaStrategy> _strategy;
    ColliderCounter<Rigidbody2D> _bodies;
};

// Switches its interactables on for a random time after a random pause, over and over. As a route
// gate it is open while its interactables are on, for what is left of the on time.
class InteractableTriggerTimer : public InteractableTrigger, public RouteGate {
public:
    static void Fields(FieldList<InteractableTriggerTimer>& f) {
        f.Inherit<InteractableTrigger>();
        f.Add("MinInterval", &InteractableTriggerTimer::MinInterval);
        f.Add("MaxInterval", &InteractableTriggerTimer::MaxInterval);
        f.Add("MinDuration", &InteractableTriggerTimer::MinDuration);
        f.Add("MaxDuration", &InteractableTriggerTimer::MaxDuration);
    }

    float MinInterval = 1, MaxInterval = 1;
    float MinDuration = 1, MaxDuration = 1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool Running() const { return CoroutineManager::Has(_routineLink); }
    float GateOpenFor() const override;

private:
    Routine Loop();

    CoroutineLink _routineLink;
    double _onUntil = -1;  // scaled time the current on phase ends; below now when off
};

// The designer's calls on each change of an interactable's state (lamps that follow a door).
class InteractableEvents : public Component {
public:
    static void Fields(FieldList<InteractableEvents>& f) {
        f.Add("Interactable", &InteractableEvents::Target);
        f.Add("Activating", &InteractableEvents::Activating);
        f.Add("Activated", &InteractableEvents::Activated);
        f.Add("Deactivating", &InteractableEvents::Deactivating);
        f.Add("Deactivated", &InteractableEvents::Deactivated);
    }

    Ref<Interactable> Target;  // this object's own interactable when left out
    ObjectCalls Activating, Activated, Deactivating, Deactivated;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnStateChanged(Interactable* source, InteractableState state);

    Ref<Interactable> _bound;
};

}  // namespace tf
