/*
 * Sets off one-shot hazards, directly or after a warm-up, and chooses which alternative set-ups of
 * a level are live. A trigger calls Activate on its live entries, and the guard there decides
 * whether OnActivate runs; an entry's Death event takes it off the trigger's list. Area triggers
 * fire as a body enters, timers fire from a coroutine, and the prepare area fires when its
 * progress has run to the front. The two controllers make their choice in Start and only light
 * warning signs when activated, so activating one before its Start shows nothing.
 */
#include "game/hazards/activatable.h"

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "game/hazards/hazard_lists.h"

namespace tf {

TF_REGISTER_COMPONENT(ActivatableTriggerArea);
TF_REGISTER_COMPONENT(ActivatableTriggerTimer);
TF_REGISTER_COMPONENT(ActivatablePrepareTriggerArea);
TF_REGISTER_COMPONENT(RandomActivatableController);
TF_REGISTER_COMPONENT(ActivatableWarningGroup);
TF_REGISTER_COMPONENT(ActivatableWarningGroupController);
TF_REGISTER_COMPONENT(ActivatableCalls);

namespace {

// The value itself is unused; initialising it is what runs the registrations. The guarded Activate
// is registered rather than OnActivate, so calls made by name also respect the fire-once rule.
const bool g_calls [[maybe_unused]] = [] {
    ObjectCall::RegisterMethod<Activatable>("Activatable", "Activate", &Activatable::Activate);
    ObjectCall::RegisterMethod<ActivatableTrigger>("ActivatableTrigger", "Activate", &ActivatableTrigger::Activate);
    return true;
}();

void SetActive(GameObject* go, bool active) {
    if (go && go->activeSelf() != active) go->SetActive(active);
}

// Takes a reference to a component but switches its whole game object, not just the component.
template <class T>
void SetActive(const Ref<T>& ref, bool active) {
    if (T* t = ref.Get()) SetActive(t->gameObject(), active);
}
void SetActive(const Ref<GameObject>& ref, bool active) { SetActive(ref.Get(), active); }

// A uniform index into n alternatives; none for an empty list.
int ChooseIndex(size_t n) { return n == 0 ? -1 : Random::Range(0, static_cast<int>(n)); }

// The body a collider brings in; a collider without one counts as its own.
Rigidbody2D* BodyOf(const Collider2D& c) { return c.attachedRigidbody(); }

}  // namespace

// ---- Activatable ----

void Activatable::Activate() {
    if (_isActivate && !_multi) return;
    // Set before OnActivate, so a chain of calls that leads back here stops at the guard unless
    // `_multi` is set.
    _isActivate = true;
    OnActivate();
}

void Activatable::OnDestroy() { Death.Raise(this); }

// ---- ActivatableTrigger ----

void ActivatableTrigger::Awake() {
    // Entries left empty in content, or already gone, are dropped now rather than called later.
    DropMissing(_activatables, *this, "_activatables", "ActivatableTrigger");
    for (const Ref<Activatable>& a : _activatables) a->Death.Add(this, &ActivatableTrigger::OnDeath);
}

void ActivatableTrigger::AddActivatable(Activatable* a) {
    if (!a) return;
    _activatables.emplace_back(a);
    // Before the trigger wakes, its wake-up subscribes the whole list.
    if (ComponentAccess::Awoken(this)) a->Death.Add(this, &ActivatableTrigger::OnDeath);
}

void ActivatableTrigger::OnDestroy() {
    for (const Ref<Activatable>& a : _activatables)
        if (Activatable* live = a.Get()) live->Death.Remove(this, &ActivatableTrigger::OnDeath);
}

void ActivatableTrigger::OnDeath(Activatable* a) {
    a->Death.Remove(this, &ActivatableTrigger::OnDeath);
    // Compares the raw pointer, so the match does not depend on whether Get still returns an
    // object that is being destroyed. An entry listed twice is erased in both places.
    std::erase_if(_activatables, [a](const Ref<Activatable>& r) { return r.Raw() == a; });
}

// Counts as fired even with an empty list, which also opens the route gate. Looping by index stays
// valid if an activation adds an entry; that entry is then set off in the same pass.
void ActivatableTrigger::Activate() {
    _fired = true;
    // Destruction is deferred, so no activation shortens the list under this loop.
    for (size_t i = 0; i < _activatables.size(); ++i)
        if (Activatable* live = _activatables[i].Get()) live->Activate();
    if (!Multiple) SetEnabled(false);
}

// ---- ActivatableTriggerArea ----

void ActivatableTriggerArea::OnTriggerEnter2D(Collider2D& other) {
    // A trigger without `Multiple` disables itself in Activate, so this test is what keeps later
    // visitors from firing it again.
    if (!Enabled()) return;
    Rigidbody2D* body = BodyOf(other);
    // A body is one visitor however many colliders it brings.
    if (body && !_bodies.Enter(other, body)) return;
    // A craft with three colliders gets here once, with the first of them. A collider without a
    // body bypasses the counter, so each of its entries gets here.
    Activate();
}

void ActivatableTriggerArea::OnTriggerExit2D(Collider2D& other) {
    bool alive = false;
    _bodies.Exit(other, &alive);
}

void ActivatableTriggerArea::FixedUpdate() {
    if (_bodies.Count() > 0) _bodies.Prune([](Rigidbody2D*, bool) {});
}

void ActivatableTriggerArea::OnDisable() {
    // Forgets who is inside, so after being enabled again the area counts its visitors afresh.
    _bodies.Clear([](Rigidbody2D*, bool) {});
}

// ---- ActivatableTriggerTimer ----

void ActivatableTriggerTimer::Awake() {
    ActivatableTrigger::Awake();
    if (std::max(MinDuration, MaxDuration) <= 0)
        Log::Warning("ActivatableTriggerTimer " + name() + ": MaxDuration is not above 0; it fires once a frame");
}

void ActivatableTriggerTimer::OnEnable() {
    // Ends any earlier loop first, so at most one is linked to this timer. Enabling it again draws
    // a new wait instead of resuming the old one.
    CoroutineManager::Stop(_link);
    _link = CoroutineManager::Start(Loop());
}

void ActivatableTriggerTimer::OnDisable() {
    CoroutineManager::Stop(_link);
    _link.clear();
}

Routine ActivatableTriggerTimer::Loop() {
    for (;;) {
        // The bounds are sorted, so a minimum of 5 and a maximum of 2 still draw from 2 to 5. A
        // negative draw is treated like zero below.
        const float wait = Random::Range(std::min(MinDuration, MaxDuration), std::max(MinDuration, MaxDuration));
        _nextFiring = Time::TimeSinceStart() + std::max(0.0f, wait);
        // A zero wait fires once a frame, never in a loop within one.
        if (wait > 0) {
            co_await WaitSeconds{wait};
        } else {
            co_await NextFrame{};
        }
        Activate();
        if (!Multiple) co_return;
    }
}

float ActivatableTriggerTimer::GateOpenFor() const {
    if (!Multiple) return ActivatableTrigger::GateOpenFor();
    // A `Multiple` timer that is not running has no firing ahead, so nothing will close the gate.
    if (!Running()) return kOpenForGood;
    // With the next firing due at 12.5 and the time now 10, the gate is open for 2.5 seconds. The
    // clamp covers the moment when the firing is due but the loop has not resumed yet.
    return static_cast<float>(std::max(0.0, _nextFiring - Time::TimeSinceStart()));
}

// ---- ActivatablePrepareTriggerArea ----

void ActivatablePrepareTriggerArea::Awake() {
    DropMissing(_activatables, *this, "_activatables", "ActivatablePrepareTriggerArea");
    // Each progress value is passed on to the entries still alive at that moment, so one destroyed
    // during the warm-up is simply skipped. Negative durations count as zero.
    _prepareProgress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, std::max(0.0f, FrontPrepareDuration),
                                                        std::max(0.0f, BackPrepareDuration), [this](float p) {
                                                            for (const Ref<ActivatablePrepare>& a : _activatables)
                                                                if (ActivatablePrepare* live = a.Get())
                                                                    live->SetPrepareProgress(p);
                                                        });
}

void ActivatablePrepareTriggerArea::OnTriggerEnter2D(Collider2D& other) {
    if (!Enabled() || !_prepareProgress) return;
    Rigidbody2D* body = BodyOf(other);
    // Only the body that makes the area occupied starts the warm-up; a second one joining changes
    // nothing. Colliders without a body are ignored here, unlike in ActivatableTriggerArea.
    if (!body || !_bodies.Enter(other, body) || _bodies.Count() != 1) return;
    for (const Ref<ActivatablePrepare>& a : _activatables)
        if (ActivatablePrepare* live = a.Get()) live->BeginPrepare();
    _prepareProgress->Front(BindWeak(this, [this] { Activate(); }));
}

void ActivatablePrepareTriggerArea::OnTriggerExit2D(Collider2D& other) {
    bool alive = false;
    // While another body remains inside, the warm-up goes on.
    if (_bodies.Exit(other, &alive) && _bodies.Count() == 0) Left();
}

// Pruning can empty the area without an exit callback, so the cool-down has to be started from
// here as well.
void ActivatablePrepareTriggerArea::FixedUpdate() {
    if (_bodies.Count() == 0) return;
    _bodies.Prune([](Rigidbody2D*, bool) {});
    if (_bodies.Count() == 0) Left();
}

// EndPrepare is handed over as the callback of the way back, so the activatables are not told at
// the moment the body leaves.
void ActivatablePrepareTriggerArea::Left() {
    if (_prepareProgress) _prepareProgress->Back(BindWeak(this, [this] { EndPrepare(); }));
}

void ActivatablePrepareTriggerArea::OnDisable() {
    // A switched-off area neither finishes a warm-up nor sets anything off later.
    if (_prepareProgress) _prepareProgress->Stop();
    _bodies.Clear([](Rigidbody2D*, bool) {});
}

void ActivatablePrepareTriggerArea::EndPrepare() {
    for (const Ref<ActivatablePrepare>& a : _activatables)
        if (ActivatablePrepare* live = a.Get()) live->EndPrepare();
}

void ActivatablePrepareTriggerArea::Activate() {
    for (size_t i = 0; i < _activatables.size(); ++i)
        if (ActivatablePrepare* live = _activatables[i].Get()) live->Activate();
    // Switches off the whole object, where ActivatableTrigger only disables its own component.
    if (Single) gameObject()->SetActive(false);
}

// ---- RandomActivatableController ----

void RandomActivatableController::Start() {
    // One entry per slot, with -1 for an empty one, keeps these indexes aligned with Groups.
    _workGroup.assign(Groups.size(), -1);
    for (size_t slot = 0; slot < Groups.size(); ++slot) {
        const std::vector<ActivatableWorkGroup>& alternatives = Groups[slot].WorkGroups;
        if (alternatives.empty()) {
            Log::Warning("RandomActivatableController " + name() + ": Groups[" + std::to_string(slot) +
                         "].WorkGroups is empty; the slot chooses nothing");
            continue;
        }
        const int chosen = ChooseIndex(alternatives.size());
        _workGroup[slot] = chosen;
        for (size_t i = 0; i < alternatives.size(); ++i) {
            const ActivatableWorkGroup& g = alternatives[i];
            // With three alternatives and 1 chosen, items and triggers 0 and 2 go off while 1
            // stays as the content set it. All three signs go dark until OnActivate.
            if (static_cast<int>(i) != chosen) {
                SetActive(g.ActivatableItem, false);
                SetActive(g.Trigger, false);
            }
            SetActive(g.WarningSign, false);
        }
    }
}

void RandomActivatableController::OnActivate() {
    for (size_t slot = 0; slot < _workGroup.size() && slot < Groups.size(); ++slot) {
        const int chosen = _workGroup[slot];
        // Groups is public and may have changed since the choice was made, so the stored index is
        // checked again.
        if (chosen < 0 || static_cast<size_t>(chosen) >= Groups[slot].WorkGroups.size()) continue;
        SetActive(Groups[slot].WorkGroups[static_cast<size_t>(chosen)].WarningSign, true);
    }
}

// ---- warning groups ----

void ActivatableWarningGroup::Awake() { SetActive(WarningSign, WarningEnableOnStart); }

// Also puts out a sign that WarningEnableOnStart lit in Awake, so a chosen group stays dark until
// ShowWarning.
void ActivatableWarningGroup::SetEnable() {
    _enable = true;
    SetActive(ActivatableItem, true);
    SetActive(Trigger, true);
    SetActive(WarningSign, false);
}

void ActivatableWarningGroup::SetDisable() {
    _enable = false;
    SetActive(ActivatableItem, false);
    SetActive(Trigger, false);
    SetActive(WarningSign, false);
}

void ActivatableWarningGroup::ShowWarning() {
    // A group switched off by its controller shows no warning for a hazard that is not there.
    if (_enable) SetActive(WarningSign, true);
}

void ActivatableWarningGroupController::Start() {
    _workGroups.clear();
    for (size_t n = 0; n < WarningGroups.size(); ++n) {
        std::vector<ActivatableWarningGroup*> groups;
        // Missing groups are left out before the draw, so the choice is even among the live ones
        // and cannot fall on an empty entry.
        for (const Ref<ActivatableWarningGroup>& g : WarningGroups[n].Groups)
            if (ActivatableWarningGroup* live = g.Get()) groups.push_back(live);
        if (groups.empty()) {
            Log::Warning("ActivatableWarningGroupController " + name() + ": WarningGroups[" + std::to_string(n) +
                         "].Groups has no group; the list chooses nothing");
            continue;
        }
        const int chosen = ChooseIndex(groups.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            if (static_cast<int>(i) == chosen) {
                groups[i]->SetEnable();
            } else {
                // A group that appears in two lists keeps the state set by the later one; if that
                // list rejects it, ShowWarning does nothing even though the earlier list chose it.
                groups[i]->SetDisable();
            }
        }
        // Skipped lists add no entry, so positions here need not match those in WarningGroups.
        _workGroups.emplace_back(groups[static_cast<size_t>(chosen)]);
    }
}

void ActivatableWarningGroupController::OnActivate() {
    for (const Ref<ActivatableWarningGroup>& g : _workGroups)
        if (ActivatableWarningGroup* live = g.Get()) live->ShowWarning();
}

}  // namespace tf
