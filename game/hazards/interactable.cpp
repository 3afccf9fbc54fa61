/*
 * Drives level objects that switch on and off through timed transitions, alone, in groups, or on
 * orders from trigger areas and timers. An order goes down from a trigger through its group to
 * each member's state machine, and completions come back up the same way. Both machine and group
 * stamp their work with a counter, so a late completion from replaced work is recognised by its
 * old number and dropped. Awake must have built a trigger's or combine's group before orders have
 * any effect. State changes are also raised as events, which the last component here turns into
 * designer-wired calls.
 */
#include "game/hazards/interactable.h"

#include <algorithm>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "game/hazards/hazard_lists.h"

namespace tf {

TF_REGISTER_COMPONENT(InteractableCombine);
TF_REGISTER_COMPONENT(InteractableTriggerArea);
TF_REGISTER_COMPONENT(InteractableTriggerTimer);
TF_REGISTER_COMPONENT(InteractableEvents);

namespace {

// Runs during static initialisation, so the names are known before a level is loaded. Activate and
// Deactivate need lambdas because a member pointer would lose their default completion argument.
// The dynamic_cast test is what makes the static_cast in the other two lambdas valid.
const bool g_calls [[maybe_unused]] = [] {
    const auto act = [](Component& c) { static_cast<Interactable&>(c).Activate(); };
    const auto deact = [](Component& c) { static_cast<Interactable&>(c).Deactivate(); };
    const auto is = [](Component& c) { return dynamic_cast<Interactable*>(&c) != nullptr; };
    ObjectCall::RegisterMethod("Interactable", "Activate", is, act);
    ObjectCall::RegisterMethod("Interactable", "Deactivate", is, deact);
    ObjectCall::RegisterMethod<Interactable>("Interactable", "SetActive", &Interactable::SetActive);
    ObjectCall::RegisterMethod<Interactable>("Interactable", "SetDeactive", &Interactable::SetDeactive);
    return true;
}();

// Takes its bounds in either order: 3 and 1 draw from the same range as 1 and 3.
float Draw(float a, float b) { return Random::Range(std::min(a, b), std::max(a, b)); }

}  // namespace

const char* InteractableStateName(InteractableState state) {
    switch (state) {
        case InteractableState::Deactivated: return "Deactivated";
        case InteractableState::Activated: return "Activated";
        case InteractableState::Deactivating: return "Deactivating";
        case InteractableState::Activating: return "Activating";
    }
    return "Deactivated";
}

// ---- Interactable ----

void Interactable::SetState(InteractableState value) {
    // Setting the state it already has raises no event, so a repeated SetActive runs its hook
    // again but stays silent to listeners.
    if (value == _state) return;
    _state = value;
    StateChanged.Raise(this, value);
}

// The counter moves before OnStop, so a completion that a kind calls while stopping is already out
// of date. The state and the stored completion are left as they are.
void Interactable::Halt() {
    ++_transition;
    OnStop();
}

// Starts a transition under a fresh token. If Halt raises the counter from 4 to 5, this
// transition's completion works only while the counter is still 5; a reversal makes it 6 and the
// old completion does nothing.
void Interactable::Begin(bool activate) {
    Halt();
    const uint64_t token = _transition;
    SetState(activate ? InteractableState::Activating : InteractableState::Deactivating);
    // A state handler may already have turned the machine elsewhere.
    if (token != _transition) return;
    Callback done = BindWeak(this, [this, token, activate] {
        if (token != _transition) return;
        // Uses up the token, so a kind that calls its completion twice finishes only once.
        ++_transition;
        SetState(activate ? InteractableState::Activated : InteractableState::Deactivated);
        // The slot is emptied before the call, so the callback can order a new transition with its
        // own completion without that one being wiped afterwards.
        Callback cb = std::exchange(_onComplete, Callback{});
        if (cb) cb();
    });
    if (activate) {
        // The kind may call done from inside this hook; the machine is then already Activated when
        // Activate returns.
        OnActivate(std::move(done));
    } else {
        OnDeactivate(std::move(done));
    }
}

void Interactable::Activate(Callback onComplete) {
    // Replaced before the state is looked at: a repeated order during the transition keeps it
    // running but swaps who is told, and the earlier completion is dropped without being run.
    _onComplete = std::move(onComplete);
    if (_state == InteractableState::Activating) return;
    if (_state == InteractableState::Activated) {
        Callback cb = std::exchange(_onComplete, Callback{});
        if (cb) cb();
        return;
    }
    Begin(true);
}

void Interactable::Deactivate(Callback onComplete) {
    _onComplete = std::move(onComplete);
    if (_state == InteractableState::Deactivating) return;
    if (_state == InteractableState::Deactivated) {
        Callback cb = std::exchange(_onComplete, Callback{});
        if (cb) cb();
        return;
    }
    Begin(false);
}

void Interactable::SetActive() {
    // Whatever a transition had scheduled must not land after the jump.
    Halt();
    _onComplete = {};
    // The hook comes before the state change, so listeners hear of the new state once the kind has
    // made its jump. The completion cleared above is not run.
    OnSetActive();
    SetState(InteractableState::Activated);
}

void Interactable::SetDeactive() {
    Halt();
    _onComplete = {};
    OnSetDeactive();
    SetState(InteractableState::Deactivated);
}

void Interactable::Stop() { Halt(); }

void Interactable::Start() {
    if (!_setOnStart) return;
    // The state was preset by the designer, so the settled cases only bring the kind into line
    // with it and raise no event.
    switch (_state) {
        case InteractableState::Deactivated: OnSetDeactive(); break;
        case InteractableState::Activated: OnSetActive(); break;
        // A start in the middle of a transition runs it through the state machine, so it ends
        // in its state like any other.
        case InteractableState::Activating: Begin(true); break;
        case InteractableState::Deactivating: Begin(false); break;
    }
}

void Interactable::OnEnable() {
    if (!_resumeOnEnable) return;
    // Set only by OnDisable in mid-transition, so the first enable does nothing here. The
    // completion stored before the disable is still held and runs when the restarted transition
    // ends.
    _resumeOnEnable = false;
    if (_state == InteractableState::Activating) Begin(true);
    if (_state == InteractableState::Deactivating) Begin(false);
}

void Interactable::OnDisable() {
    // Nothing scheduled for a transition runs while switched off; it picks up again when enabled.
    const bool moving = _state == InteractableState::Activating || _state == InteractableState::Deactivating;
    Halt();
    _resumeOnEnable = moving;
}

// ---- InteractableGroup ----

InteractableGroup::InteractableGroup(const Object* owner, const std::vector<Ref<Interactable>>& interactables)
    : _owner(owner) {
    // A member listed twice is kept twice; it is then asked twice, which is harmless because both
    // completions make the same check.
    for (const Ref<Interactable>& i : interactables)
        if (i) _interactables.push_back(i);
}

bool InteractableGroup::All(InteractableState state) const {
    return std::all_of(_interactables.begin(), _interactables.end(), [state](const Ref<Interactable>& i) {
        const Interactable* live = i.Get();
        // A member that is gone counts as being in the state, so it can't hold up the others.
        return !live || live->State() == state;
    });
}

// Each member's completion lands here, and the one that finds them all ready wins. If every member
// is already on, the first check of request 7 runs the callback and moves the number to 8, so the
// remaining checks of request 7 are ignored.
void InteractableGroup::Check(InteractableState wanted, uint64_t request) {
    if (request != _request || !All(wanted)) return;
    ++_request;  // once per request
    Callback cb = std::exchange(_onCompleted, Callback{});
    if (cb) cb();
}

void InteractableGroup::Request(bool activate, Callback onCompleted) {
    _onCompleted = std::move(onCompleted);
    // A new number also silences checks still outstanding from an earlier request, whose
    // completion was replaced above without being run.
    const uint64_t request = ++_request;
    const InteractableState wanted = activate ? InteractableState::Activated : InteractableState::Deactivated;
    for (size_t i = 0; i < _interactables.size(); ++i) {
        Interactable* live = _interactables[i].Get();
        if (!live) continue;
        // Bound to the owner because the lambda holds a bare pointer to the group, which lives
        // only as long as the owner keeps it.
        Callback check = BindWeak(_owner, [this, wanted, request] { Check(wanted, request); });
        if (activate) {
            live->Activate(std::move(check));
        } else {
            live->Deactivate(std::move(check));
        }
    }
    // No member to wait for (or none left): done now.
    Check(wanted, request);
}

void InteractableGroup::Activate(Callback onCompleted) { Request(true, std::move(onCompleted)); }
void InteractableGroup::Deactivate(Callback onCompleted) { Request(false, std::move(onCompleted)); }

void InteractableGroup::SetActive() {
    // Dropped and renumbered before the members jump, so no pending check can report the old
    // request as done.
    _onCompleted = {};
    ++_request;
    for (const Ref<Interactable>& m : _interactables)
        if (Interactable* live = m.Get()) live->SetActive();
}

void InteractableGroup::SetDeactive() {
    _onCompleted = {};
    ++_request;
    for (const Ref<Interactable>& m : _interactables)
        if (Interactable* live = m.Get()) live->SetDeactive();
}

void InteractableGroup::Stop() {
    for (const Ref<Interactable>& m : _interactables)
        if (Interactable* live = m.Get()) live->Stop();
}

// ---- InteractableCombine ----

void InteractableCombine::Awake() {
    DropMissing(_interactables, *this, "_interactables", "InteractableCombine");
    _group = std::make_unique<InteractableGroup>(this, _interactables);
}

void InteractableCombine::OnActivate(Callback onComplete) {
    // The completion handed down is the one made by Begin, so the combine becomes Activated when
    // its last member does. With an empty list that happens within this call.
    if (_group) _group->Activate(std::move(onComplete));
}
void InteractableCombine::OnDeactivate(Callback onComplete) {
    if (_group) _group->Deactivate(std::move(onComplete));
}
void InteractableCombine::OnSetActive() {
    if (_group) _group->SetActive();
}
void InteractableCombine::OnSetDeactive() {
    if (_group) _group->SetDeactive();
}

// ---- InteractableTrigger ----

void InteractableTrigger::Awake() {
    DropMissing(_interactables, *this, "_interactables", "InteractableTrigger");
    _interactableGroup = std::make_unique<InteractableGroup>(this, _interactables);
}

void InteractableTrigger::Activate(Callback onCompleted) {
    // A trigger keeps no state of its own: every order is passed on, and each member decides
    // whether there is anything to do.
    if (_interactableGroup) _interactableGroup->Activate(std::move(onCompleted));
}
void InteractableTrigger::Deactivate(Callback onCompleted) {
    if (_interactableGroup) _interactableGroup->Deactivate(std::move(onCompleted));
}
void InteractableTrigger::SetActive() {
    if (_interactableGroup) _interactableGroup->SetActive();
}
void InteractableTrigger::SetDeactive() {
    if (_interactableGroup) _interactableGroup->SetDeactive();
}

// ---- trigger areas ----

void ActivateOnEnterStrategy::OnEnter() { _area->Activate(); }
void ActivateOnEnterStrategy::OnExit() { _area->Deactivate(); }
// The mirror of the strategy above: members go off while a body is inside and on when the last has
// left. Until a first body enters, they keep their own start state.
void ActivateOnExitStrategy::OnEnter() { _area->Deactivate(); }
void ActivateOnExitStrategy::OnExit() { _area->Activate(); }

void InteractableTriggerArea::Awake() {
    InteractableTrigger::Awake();
    // Chosen once; changing Strategy after Awake has no effect.
    if (Strategy == TriggerAreaStrategyType::ActivateOnExit) {
        _strategy = std::make_unique<ActivateOnExitStrategy>(this);
    } else {
        _strategy = std::make_unique<ActivateOnEnterStrategy>(this);
    }
}

void InteractableTriggerArea::Enter(Collider2D& other) {
    Rigidbody2D* body = other.attachedRigidbody();
    // Colliders without a body are ignored. A body's second collider must stop here too, since the
    // count would still be 1 and the strategy would be run again.
    if (!body || !_bodies.Enter(other, body)) return;
    if (_bodies.Count() == 1 && _strategy) _strategy->OnEnter();
}

void InteractableTriggerArea::OnTriggerEnter2D(Collider2D& other) {
    // Contacts made while switched off are skipped; OnEnable picks up whatever is still touching.
    if (Enabled()) Enter(other);
}

void InteractableTriggerArea::OnTriggerExit2D(Collider2D& other) {
    bool alive = false;
    if (_bodies.Exit(other, &alive) && _bodies.Count() == 0 && _strategy) _strategy->OnExit();
}

void InteractableTriggerArea::FixedUpdate() {
    // Leaving early on an empty area keeps OnExit to one call, in the step whose pruning removed
    // the last body.
    if (_bodies.Count() == 0) return;
    _bodies.Prune([](Rigidbody2D*, bool) {});
    if (_bodies.Count() == 0 && _strategy) _strategy->OnExit();
}

void InteractableTriggerArea::OnEnable() {
    // Bodies already inside when the area comes (back) on count as entering.
    EnterTouching(*gameObject(), [this](Collider2D& c) { Enter(c); });
}

void InteractableTriggerArea::OnDisable() {
    // Emptied without running OnExit, so the members stay as they are while the area is off.
    _bodies.Clear([](Rigidbody2D*, bool) {});
}

// ---- InteractableTriggerTimer ----

void InteractableTriggerTimer::Awake() {
    InteractableTrigger::Awake();
    if (std::max(MinInterval, MaxInterval) <= 0 && std::max(MinDuration, MaxDuration) <= 0)
        Log::Warning("InteractableTriggerTimer " + name() +
                     ": MaxInterval and MaxDuration are not above 0; it switches once a frame");
}

void InteractableTriggerTimer::OnEnable() {
    // Stopping an earlier loop first keeps two from switching the same members. Each enable begins
    // again with a pause.
    CoroutineManager::Stop(_routineLink);
    _routineLink = CoroutineManager::Start(Loop());
}

void InteractableTriggerTimer::OnDisable() {
    CoroutineManager::Stop(_routineLink);
    _routineLink.clear();
    // Shuts the route gate at once; the members themselves are not switched.
    _onUntil = -1;
}

float InteractableTriggerTimer::GateOpenFor() const {
    const double left = _onUntil - Time::TimeSinceStart();
    // With the on phase ending at 12.5 and the time at 10, the gate is open for 2.5 seconds, but
    // only once every live member is fully Activated; during their transition it is 0.
    if (left <= 0 || !_interactableGroup || !_interactableGroup->All(InteractableState::Activated)) return 0;
    return static_cast<float>(left);
}

Routine InteractableTriggerTimer::Loop() {
    for (;;) {
        const float interval = Draw(MinInterval, MaxInterval);
        const float duration = Draw(MinDuration, MaxDuration);
        // Zero waits switch once a frame, never in a loop within one.
        if (interval > 0) {
            co_await WaitSeconds{interval};
        } else {
            co_await NextFrame{};
        }
        // Set before Activate, so anything that asks the gate during the call sees the new end.
        // The duration includes the transition: 3 seconds with a 1 second transition leaves 2
        // fully on.
        _onUntil = Time::TimeSinceStart() + duration;
        Activate();
        if (duration > 0) {
            co_await WaitSeconds{duration};
        } else {
            co_await NextFrame{};
        }
        _onUntil = -1;
        Deactivate();
    }
}

// ---- InteractableEvents ----

void InteractableEvents::OnEnable() {
    Interactable* target = Target ? Target.Get() : GetComponent<Interactable>();
    // Remembered so that OnDisable unsubscribes from this same object even if Target has changed
    // since.
    _bound = target;
    if (target) target->StateChanged.Add(this, &InteractableEvents::OnStateChanged);
}

void InteractableEvents::OnDisable() {
    if (Interactable* target = _bound.Get()) target->StateChanged.Remove(this, &InteractableEvents::OnStateChanged);
    _bound.Reset();
}

// Hears changes only: a settled start state applied by Interactable::Start raises no event, so it
// makes no call here.
void InteractableEvents::OnStateChanged(Interactable*, InteractableState state) {
    switch (state) {
        case InteractableState::Activating: Activating.Invoke(); break;
        case InteractableState::Activated: Activated.Invoke(); break;
        case InteractableState::Deactivating: Deactivating.Invoke(); break;
        case InteractableState::Deactivated: Deactivated.Invoke(); break;
    }
}

}  // namespace tf
