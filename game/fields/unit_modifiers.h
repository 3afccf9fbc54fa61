#pragma once
// The unit modifier framework: areas stack influences on a unit (in practice the lander). Each
// source on an area feeds a value record into the unit's modifier of one type asset; the
// modifier combines its sources by its kind's rule and applies the result every frame, recording
// the unit's own value when the first source arrives and restoring it when the last has left.
//
// The framework's generic classes carry a T suffix where their non-generic base has the plain
// name (BaseUnitModifier and BaseUnitModifierT<Value>).
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/callback.h"
#include "game/fields/collider_counter.h"

namespace tf {

class UnitModifierManager;
class BaseUnitModifier;
class BaseUnitModifierSource;

struct UnitModifierContext {
    Ref<GameObject> MainObject;
    Ref<Transform> MainTransform;
    Ref<Rigidbody2D> MainRigidbody;
    Ref<Transform> CenterSlot;
    Ref<UnitModifierManager> ModifierManager;

    static void Fields(FieldList<UnitModifierContext>& f);
};

enum class ModifierState : int { Idle = 0, InWork = 1, Finish = 2 };
TF_ENUM_NAMES(ModifierState, {"Idle", ModifierState::Idle}, {"InWork", ModifierState::InWork},
              {"Finish", ModifierState::Finish})

// The identity of one modifier on a unit.
class BaseUnitModifierType : public DataAsset {
public:
    virtual bool TryCreateModifier(const UnitModifierContext& context, std::unique_ptr<BaseUnitModifier>& modifier) = 0;
};

template <class TModifier>
class BaseUnitModifierTypeT : public BaseUnitModifierType {
public:
    using Modifier = TModifier;
    using Value = typename TModifier::Value;

    static void Fields(FieldList<BaseUnitModifierTypeT>& f) { f.Add("DefaultValue", &BaseUnitModifierTypeT::DefaultValue); }

    bool TryCreateModifier(const UnitModifierContext& context, std::unique_ptr<BaseUnitModifier>& modifier) override {
        auto m = TModifier::Create(context);
        if (!m) return false;
        m->DefaultValue = DefaultValue;
        modifier = std::move(m);
        return true;
    }

    Value DefaultValue;
};

class BaseUnitModifier {
public:
    virtual ~BaseUnitModifier() = default;

    ModifierState State() const { return _state; }
    void SetState(ModifierState state);

    void Start();
    void Stop();
    void Execute() { (this->*_executeStrategy)(); }

    virtual int SourceValuesCount() const = 0;

protected:
    virtual void OnStart(Callback callback) = 0;
    virtual void OnStop(Callback callback) = 0;
    virtual void CalculateValue() = 0;
    virtual void OnExecute() = 0;

private:
    void Work() {
        CalculateValue();
        OnExecute();
    }
    void Rest() {}

    void (BaseUnitModifier::*_executeStrategy)() = &BaseUnitModifier::Rest;
    ModifierState _state = ModifierState::Idle;
    // Completions of an earlier start or stop that have not come yet are stale once a newer one
    // began, and harmless once the modifier is gone.
    std::shared_ptr<unsigned> _transition = std::make_shared<unsigned>(0);
};

template <class TValue>
class BaseUnitModifierT : public BaseUnitModifier {
public:
    using Value = TValue;

    int SourceValuesCount() const override { return static_cast<int>(_sourceValues.size()); }

    void AddSourceValue(const BaseUnitModifierSource* source, std::shared_ptr<TValue> value) {
        for (auto& [s, v] : _sourceValues)
            if (s == source) {
                v = std::move(value);
                return;
            }
        _sourceValues.emplace_back(source, std::move(value));
        OnAddSourceValue();
    }
    void RemoveSourceValue(const BaseUnitModifierSource* source) {
        for (size_t i = 0; i < _sourceValues.size(); ++i)
            if (_sourceValues[i].first == source) {
                _sourceValues.erase(_sourceValues.begin() + static_cast<std::ptrdiff_t>(i));
                OnRemoveSourceValue();
                return;
            }
    }
    const TValue* SourceValue(const BaseUnitModifierSource* source) const {
        for (auto& [s, v] : _sourceValues)
            if (s == source) return v.get();
        return nullptr;
    }

    TValue DefaultValue;
    TValue TotalValue;

protected:
    virtual void OnAddSourceValue() {
        if (_sourceValues.size() == 1) Start();
    }
    virtual void OnRemoveSourceValue() {
        if (_sourceValues.empty()) Stop();
    }

    std::vector<std::pair<const BaseUnitModifierSource*, std::shared_ptr<TValue>>> _sourceValues;
};

class UnitModifierManager : public Component {
public:
    static void Fields(FieldList<UnitModifierManager>& f) { f.Add("Context", &UnitModifierManager::Context); }

    void Awake() override;
    void Update() override;

    BaseUnitModifier* AddModifier(BaseUnitModifierType* type) { return GetModifier(type, true); }
    BaseUnitModifier* GetModifier(BaseUnitModifierType* type, bool create);
    template <class TModifier>
    TModifier* AddModifier(BaseUnitModifierTypeT<TModifier>* type) {
        return static_cast<TModifier*>(GetModifier(type, true));
    }
    template <class TModifier>
    TModifier* GetModifier(BaseUnitModifierTypeT<TModifier>* type, bool create) {
        return static_cast<TModifier*>(GetModifier(static_cast<BaseUnitModifierType*>(type), create));
    }

    const std::vector<std::pair<BaseUnitModifierType*, std::unique_ptr<BaseUnitModifier>>>& Modifiers() const {
        return _modifiers;
    }
    const std::vector<BaseUnitModifierType*>& FinishedModifiers() const { return _finishedModifiers; }

    Event<UnitModifierManager, BaseUnitModifierType*, BaseUnitModifier*> ModifierAdded;
    Event<UnitModifierManager, BaseUnitModifierType*, BaseUnitModifier*> ModifierRemoved;

    UnitModifierContext Context;

private:
    std::vector<std::pair<BaseUnitModifierType*, std::unique_ptr<BaseUnitModifier>>> _modifiers;
    std::vector<BaseUnitModifierType*> _finishedModifiers;
};

// A component on an area that feeds one modifier type on every unit inside.
class BaseUnitModifierSource : public Component {
public:
    virtual void AddModifier(UnitModifierManager* manager) = 0;
    virtual void RemoveModifier(UnitModifierManager* manager) = 0;
    // Forgets units that are gone (their managers died).
    virtual void PruneUnits() = 0;
};

template <class TType>
class BaseUnitModifierSourceT : public BaseUnitModifierSource {
public:
    using Modifier = typename TType::Modifier;
    using Value = typename TType::Value;

    static void Fields(FieldList<BaseUnitModifierSourceT>& f) { f.Add("ModifierType", &BaseUnitModifierSourceT::ModifierType); }

    virtual std::shared_ptr<Value> GetModifierValue() const = 0;

    TType* ModifierType = nullptr;

protected:
    Modifier* ModifierOf(UnitModifierManager* manager, bool create) const {
        if (!manager || !ModifierType) return nullptr;
        return manager->GetModifier<Modifier>(ModifierType, create);
    }
};

// Sources whose value is the same for every unit.
template <class TType>
class BaseUnitModifierConstanteSource : public BaseUnitModifierSourceT<TType> {
public:
    using Base = BaseUnitModifierSourceT<TType>;
    using typename Base::Modifier;
    using typename Base::Value;

    void AddModifier(UnitModifierManager* manager) override {
        Modifier* modifier = this->ModifierOf(manager, true);
        if (!modifier) return;
        auto value = this->GetModifierValue();
        modifier->AddSourceValue(this, value);
        for (auto& [m, v] : _modifierValues)
            if (m.Raw() == manager) {
                v = value;
                return;
            }
        _modifierValues.emplace_back(manager, value);
    }
    void RemoveModifier(UnitModifierManager* manager) override {
        if (manager && manager->IsAlive())
            if (Modifier* modifier = this->ModifierOf(manager, false)) modifier->RemoveSourceValue(this);
        std::erase_if(_modifierValues, [manager](auto& e) { return e.first.Raw() == manager; });
    }
    void PruneUnits() override {
        std::erase_if(_modifierValues, [](auto& e) { return !e.first; });
    }
    size_t UnitCount() const { return _modifierValues.size(); }

protected:
    std::vector<std::pair<Ref<UnitModifierManager>, std::shared_ptr<Value>>> _modifierValues;
};

// Sources whose value is worked out per unit every physics step from something of the unit's
// (its transform, say).
template <class TType, class T>
class BaseUnitModifierCachedSource : public BaseUnitModifierSourceT<TType> {
public:
    using Base = BaseUnitModifierSourceT<TType>;
    using typename Base::Modifier;
    using typename Base::Value;

    std::shared_ptr<Value> GetModifierValue() const override { return std::make_shared<Value>(); }

    void AddModifier(UnitModifierManager* manager) override {
        Modifier* modifier = this->ModifierOf(manager, true);
        if (!modifier) return;
        T parameter{};
        if (!TryGetParameter(manager->Context, parameter)) return;
        auto value = this->GetModifierValue();
        modifier->AddSourceValue(this, value);
        for (auto& e : _modifierValues)
            if (e.manager.Raw() == manager) {
                e.parameter = parameter;
                e.value = value;
                return;
            }
        _modifierValues.push_back({manager, parameter, value});
    }
    void RemoveModifier(UnitModifierManager* manager) override {
        if (manager && manager->IsAlive())
            if (Modifier* modifier = this->ModifierOf(manager, false)) modifier->RemoveSourceValue(this);
        std::erase_if(_modifierValues, [manager](auto& e) { return e.manager.Raw() == manager; });
    }
    void PruneUnits() override {
        std::erase_if(_modifierValues, [](auto& e) { return !e.manager; });
    }
    void FixedUpdate() override { UpdateValues(); }
    void UpdateValues() {
        if (_modifierValues.empty()) return;
        BeginUpdate();
        for (auto& e : _modifierValues)
            if (e.manager) UpdateValue(e.parameter, *e.value);
    }
    size_t UnitCount() const { return _modifierValues.size(); }

protected:
    virtual bool TryGetParameter(const UnitModifierContext& context, T& parameter) const = 0;
    virtual void UpdateValue(const T& parameter, Value& value) const = 0;
    // Once per step before the values: what every unit's value reads (the epicentre).
    virtual void BeginUpdate() {}

    struct Entry {
        Ref<UnitModifierManager> manager;
        T parameter;
        std::shared_ptr<Value> value;
    };
    std::vector<Entry> _modifierValues;
};

// A trigger area that attaches its sources to every unit inside. A unit with several colliders
// is inside from its first collider in to its last out; switching the area off detaches all.
class UnitModifyArea : public Component {
public:
    static void Fields(FieldList<UnitModifyArea>& f) { f.Add("ModifierSources", &UnitModifyArea::ModifierSources); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    // The unit a collider belongs to: a manager on the collider's own object, else on its body's.
    static UnitModifierManager* ManagerOf(const Collider2D& c);
    size_t UnitCount() const { return _units.Count(); }

    // Empty in content: every source on this object, in order.
    std::vector<Ref<BaseUnitModifierSource>> ModifierSources;

private:
    void Attach(UnitModifierManager* manager);
    void Detach(UnitModifierManager* manager, bool alive);

    Ref<Collider2D> _collider;
    ColliderCounter<UnitModifierManager> _units;
};

}  // namespace tf
