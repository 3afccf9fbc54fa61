/*
 * Runs the life of a unit's modifiers and connects sources to the units inside a trigger area. The
 * area turns entering and leaving units into AddModifier and RemoveModifier calls on its sources,
 * passing the unit's manager. The manager creates one modifier per type on request, executes it on
 * each update and drops it once it has reached Finish. Start and Stop change a modifier's state
 * through callbacks that may arrive late.
 */
#include "game/fields/unit_modifiers.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace tf {

void UnitModifierContext::Fields(FieldList<UnitModifierContext>& f) {
    f.Add("MainObject", &UnitModifierContext::MainObject);
    f.Add("MainTransform", &UnitModifierContext::MainTransform);
    f.Add("MainRigidbody", &UnitModifierContext::MainRigidbody);
    f.Add("CenterSlot", &UnitModifierContext::CenterSlot);
    f.Add("ModifierManager", &UnitModifierContext::ModifierManager);
}

void BaseUnitModifier::SetState(ModifierState state) {
    if (_state == state) return;
    _state = state;
    // Only InWork runs Work; Idle and Finish both rest, so a stopping modifier has no effect while
    // it waits.
    _executeStrategy = state == ModifierState::InWork ? &BaseUnitModifier::Work : &BaseUnitModifier::Rest;
}

void BaseUnitModifier::Start() {
    if (_state != ModifierState::Idle) SetState(ModifierState::Idle);
    // Each Start or Stop takes a new number, and a callback counts only if its number is still
    // current. If Stop raises it from 1 to 2 before Start's callback arrives, that callback is
    // ignored. The weak pointer keeps the callback from touching a modifier that no longer exists.
    const unsigned token = ++*_transition;
    std::weak_ptr<unsigned> alive = _transition;
    OnStart([this, token, alive] {
        auto t = alive.lock();
        if (t && *t == token) SetState(ModifierState::InWork);
    });
}

void BaseUnitModifier::Stop() {
    if (_state != ModifierState::Idle) SetState(ModifierState::Idle);
    const unsigned token = ++*_transition;
    std::weak_ptr<unsigned> alive = _transition;
    OnStop([this, token, alive] {
        auto t = alive.lock();
        // Finish only marks the modifier; the manager's next Update removes it. A Start before
        // then revives it.
        if (t && *t == token) SetState(ModifierState::Finish);
    });
}

BaseUnitModifier* UnitModifierManager::GetModifier(BaseUnitModifierType* type, bool create) {
    if (!type) return nullptr;
    for (auto& [t, m] : _modifiers)
        if (t == type) return m.get();
    if (!create) return nullptr;
    std::unique_ptr<BaseUnitModifier> made;
    if (!type->TryCreateModifier(Context, made) || !made) return nullptr;
    // Stays valid after the move below, since only ownership changes hands. The manager owns the
    // object, so callers must not keep the pointer past its removal.
    BaseUnitModifier* m = made.get();
    _modifiers.emplace_back(type, std::move(made));
    // Raised after the modifier is stored, so a listener that calls GetModifier finds it and does
    // not create another.
    ModifierAdded.Raise(type, m);
    return m;
}

void UnitModifierManager::Awake() {
    // Room for the usual handful of kinds, so the frame update never allocates.
    _modifiers.reserve(8);
    _finishedModifiers.reserve(8);
}

void UnitModifierManager::Update() {
    // An index survives Execute adding a modifier, which could move the vector's storage. Removal
    // waits for the second loop so no entry is skipped.
    for (size_t i = 0; i < _modifiers.size(); ++i) {
        BaseUnitModifier* m = _modifiers[i].second.get();
        if (m->State() == ModifierState::Finish) {
            _finishedModifiers.push_back(_modifiers[i].first);
        } else {
            m->Execute();
        }
    }
    for (BaseUnitModifierType* type : _finishedModifiers) {
        for (size_t i = 0; i < _modifiers.size(); ++i) {
            if (_modifiers[i].first != type) continue;
            // Taken out of the list before listeners are told, yet kept alive until they return. A
            // listener asking for this type gets a new modifier.
            std::unique_ptr<BaseUnitModifier> m = std::move(_modifiers[i].second);
            _modifiers.erase(_modifiers.begin() + static_cast<std::ptrdiff_t>(i));
            ModifierRemoved.Raise(type, m.get());
            break;
        }
    }
    _finishedModifiers.clear();
}

// ---- area ----

void UnitModifyArea::Awake() {
    _collider = GetComponent<Collider2D>();
    if (!_collider || !_collider->isTrigger())
        Log::Warning("UnitModifyArea on " + gameObject()->name() + " does nothing: it needs a trigger collider");
    // A list filled by hand is left as it is; only an empty one is completed from the area's own
    // object.
    if (ModifierSources.empty())
        for (BaseUnitModifierSource* s : gameObject()->GetComponents<BaseUnitModifierSource>()) ModifierSources.emplace_back(s);
}

void UnitModifyArea::OnEnable() {
    // Units already inside when the area comes (back) on are attached now.
    EnterTouching(*gameObject(), [this](Collider2D& other) { OnTriggerEnter2D(other); });
}

void UnitModifyArea::OnDisable() {
    _units.Clear([this](UnitModifierManager* m, bool alive) { Detach(m, alive); });
}

UnitModifierManager* UnitModifyArea::ManagerOf(const Collider2D& c) { return UnitOf<UnitModifierManager>(c); }

void UnitModifyArea::OnTriggerEnter2D(Collider2D& other) {
    UnitModifierManager* manager = ManagerOf(other);
    if (!manager) return;
    // The sources are attached only when the set reports an entry, and Exit decides in the same
    // way when to detach.
    if (_units.Enter(other, manager)) Attach(manager);
}

void UnitModifyArea::OnTriggerExit2D(Collider2D& other) {
    bool alive = false;
    if (UnitModifierManager* manager = _units.Exit(other, &alive)) Detach(manager, alive);
}

void UnitModifyArea::FixedUpdate() {
    // Handles units that drop out without an exit event, such as destroyed ones.
    _units.Prune([this](UnitModifierManager* m, bool alive) { Detach(m, alive); });
}

void UnitModifyArea::Attach(UnitModifierManager* manager) {
    // Detach walks this same list, so it should not change while units are inside.
    for (auto& s : ModifierSources)
        if (BaseUnitModifierSource* source = s.Get()) source->AddModifier(manager);
}

void UnitModifyArea::Detach(UnitModifierManager* manager, bool alive) {
    for (auto& s : ModifierSources)
        if (BaseUnitModifierSource* source = s.Get()) {
            // A dead unit's pointer must not be passed on, so the source is told to prune instead.
            if (alive) {
                source->RemoveModifier(manager);
            } else {
                source->PruneUnits();
            }
        }
}

TF_REGISTER_COMPONENT(UnitModifierManager);
TF_REGISTER_COMPONENT(UnitModifyArea);

}  // namespace tf
