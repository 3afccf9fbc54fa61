#pragma once
// Lasting statuses of a craft (freezing, …): one per status asset on the craft's StatusManager,
// fed by the areas it flies through. Each source contributes one value; the strongest of each
// sign counts, and the sign of the total picks whether the status builds up or wears off.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/gameobject.h"

namespace tf {

class Collider2D;
class BaseStatus;
class StatusManager;

enum class StatusStrategy : int32_t { Increment = 0, Decrement = 1 };
TF_ENUM_NAMES(StatusStrategy, {"Increment", StatusStrategy::Increment}, {"Decrement", StatusStrategy::Decrement})

// One asset per kind of status; also the key under which a manager holds it.
class StatusData : public DataAsset {
public:
    static void Fields(FieldList<StatusData>& f) {
        f.Add("Icon", &StatusData::Icon);
        f.Add("NameTextId", &StatusData::NameTextId);
        f.Add("DescriptionTextId", &StatusData::DescriptionTextId);
        f.Add("DefaultValue", &StatusData::DefaultValue);
    }

    std::string Icon;  // picture or vector shape under content/
    std::string NameTextId;
    std::string DescriptionTextId;
    // The total when no source contributes (for freezing: the rate outside the frost; below zero
    // it melts).
    float DefaultValue = 0;

    // A new status acting on `mainObject`; false and no status when it cannot be made.
    virtual bool CreateStatus(GameObject* mainObject, std::unique_ptr<BaseStatus>& status) = 0;
};

class BaseStatus {
public:
    explicit BaseStatus(float defaultValue);
    virtual ~BaseStatus() = default;
    BaseStatus(const BaseStatus&) = delete;
    BaseStatus& operator=(const BaseStatus&) = delete;

    Event<BaseStatus> ParameterChanged;

    StatusStrategy StrategyType = StatusStrategy::Increment;
    bool IsOver = false;

    // A source's first value stays until it is removed.
    void AddValue(const Object* source, float value);
    void AddOrReplaceValue(const Object* source, float value);
    void RemoveValue(const Object* source);
    bool HasValue(const Object* source) const;
    float TotalValue() const { return _totalValue; }
    size_t SourceCount() const { return _sourceValues.size(); }
    // How strongly it acts now, 0 … 1 (what the status panel's bar shows).
    virtual float Strength() const { return 0; }

    virtual void SetStrategy(StatusStrategy strategyType);
    void Start();
    void Stop();
    void Destroy();
    void Execute(float deltaTime) {
        if (_executeStrategy) (this->*_executeStrategy)(deltaTime);
    }

protected:
    using Strategy = void (BaseStatus::*)(float);

    void RecalculateTotalValue();
    virtual void OnRecalculateTotalValue();
    virtual void ChoiseExecuteStrategy();
    virtual void OnStart() = 0;
    virtual void OnStop() = 0;
    virtual void OnDestroy() = 0;
    virtual void IncrementStrategy(float deltaTime) = 0;
    virtual void DecrementStrategy(float deltaTime) = 0;
    void RaiseParameterChanged() { ParameterChanged.Raise(); }

    Strategy _executeStrategy = nullptr;
    StatusData* _statusData = nullptr;
    Ref<GameObject> _target;
    // In the order the sources came; keys are identities only (a source may be gone).
    std::vector<std::pair<const Object*, float>> _sourceValues;
    float _defaultValue = 0;
    float _totalValue = 0;
};

// Which manager the status panel should follow; every write is announced.
class StatusManagerObserver : public DataAsset {
public:
    static void Fields(FieldList<StatusManagerObserver>&) {}

    Event<StatusManagerObserver, StatusManager*> StatusManagerChanged;

    StatusManager* ObservedStatusManager() const;
    void SetObservedStatusManager(StatusManager* manager);

private:
    Ref<StatusManager> _observerStatusManager;
};

// The holder of a craft's statuses: at most one per status asset, run every frame with the scaled
// frame time, removed the frame after they are over.
class StatusManager : public Component {
public:
    static void Fields(FieldList<StatusManager>& f) {
        f.Add("MainObject", &StatusManager::MainObject);
        f.Add("StatusManagerObserver", &StatusManager::StatusManagerObserver);
    }

    // The object the statuses act on; its own object when unset.
    Ref<GameObject> MainObject;
    tf::StatusManagerObserver* StatusManagerObserver = nullptr;

    Event<StatusManager, StatusData*> StatusAdded;
    Event<StatusManager, StatusData*> StatusRemoved;

    ~StatusManager() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    BaseStatus* AddStatus(StatusData* statusData);
    BaseStatus* GetStatus(StatusData* statusData, bool create);
    std::vector<StatusData*> EnumerateStatusData() const;
    size_t Count() const { return _statuses.size(); }

private:
    struct Entry {
        StatusData* data;
        std::unique_ptr<BaseStatus> status;
    };
    std::vector<Entry> _statuses;
    std::vector<StatusData*> _pastStatuses;
    bool _applicationQuit = false;
};

// A trigger that feeds one status of every manager inside it. The manager is looked up on the
// entering collider's own object, so a craft counts once however many colliders it has.
class StatusArea : public Component {
public:
    static void Fields(FieldList<StatusArea>& f) {
        f.Add("StatusData", &StatusArea::StatusData);
        f.Add("AddStatusOnEnter", &StatusArea::AddStatusOnEnter);
    }

    tf::StatusData* StatusData = nullptr;
    bool AddStatusOnEnter = true;

    void Awake() override;
    void OnDisable() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

    size_t BuffableCount() const;
    bool Tracks(const StatusManager* manager) const;

protected:
    virtual void OnBuffableEnter(StatusManager* buffable, BaseStatus* status) = 0;
    virtual void OnBuffableExit(StatusManager* buffable, BaseStatus* status) = 0;

    Ref<Collider2D> _collider;
    std::vector<Ref<StatusManager>> _buffableList;

private:
    void Leave(StatusManager* manager);
    bool _harmless = false;
};

}  // namespace tf
