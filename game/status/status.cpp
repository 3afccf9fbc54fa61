/*
 * Reduces the values that several sources push into a lasting status to one total, and runs each
 * status until it is over. A trigger area finds the manager on the object that entered, asks it
 * for the status of the area's asset and hands both to a subclass hook. The sign of a status's
 * total picks the step function that Execute calls every frame. The manager's entry list owns the
 * status objects, so a raw pointer from AddStatus or GetStatus is good only until Update removes
 * the finished status or the manager is disabled.
 */
#include "game/status/status.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"

namespace tf {

TF_REGISTER_ASSET(StatusManagerObserver);
TF_REGISTER_COMPONENT(StatusManager);

// ---- BaseStatus ----

BaseStatus::BaseStatus(float defaultValue) : _defaultValue(std::isfinite(defaultValue) ? defaultValue : 0.0f) {
    // Virtual calls made from a constructor stop at BaseStatus, so a subclass's own totalling or
    // strategy choice first applies at the next recalculation.
    RecalculateTotalValue();
}

// A non-finite value is stored as 0, and the source still counts as present, which keeps the
// default out of the total.
void BaseStatus::AddValue(const Object* source, float value) {
    if (!HasValue(source)) _sourceValues.emplace_back(source, std::isfinite(value) ? value : 0.0f);
    RecalculateTotalValue();
}

void BaseStatus::AddOrReplaceValue(const Object* source, float value) {
    if (!std::isfinite(value)) value = 0;
    auto it = std::find_if(_sourceValues.begin(), _sourceValues.end(), [source](auto& p) { return p.first == source; });
    if (it != _sourceValues.end()) it->second = value;
    else _sourceValues.emplace_back(source, value);
    RecalculateTotalValue();
}

void BaseStatus::RemoveValue(const Object* source) {
    std::erase_if(_sourceValues, [source](auto& p) { return p.first == source; });
    RecalculateTotalValue();
}

bool BaseStatus::HasValue(const Object* source) const {
    return std::any_of(_sourceValues.begin(), _sourceValues.end(), [source](auto& p) { return p.first == source; });
}

// The total comes first because the strategy choice reads it, and the event last so that listeners
// see both. It is raised even when the total has not changed.
void BaseStatus::RecalculateTotalValue() {
    // The default stands in for missing sources and is not added to them: with a default of -1, a
    // single source of 0 gives 0.
    if (_sourceValues.empty()) _totalValue = _defaultValue;
    else OnRecalculateTotalValue();
    ChoiseExecuteStrategy();
    RaiseParameterChanged();
}

void BaseStatus::OnRecalculateTotalValue() {
    // Two frost areas overlapping freeze at the stronger one's rate, not at their sum.
    float positive = 0, negative = 0;
    for (auto& [source, value] : _sourceValues) {
        positive = std::max(positive, value);
        negative = std::min(negative, value);
    }
    // Values 2, 3, -1 and -4 give 3 + -4 = -1. A sign without sources adds 0.
    _totalValue = positive + negative;
}

void BaseStatus::ChoiseExecuteStrategy() {
    // A total of exactly 0 counts as Decrement.
    SetStrategy(_totalValue > 0 ? StatusStrategy::Increment : StatusStrategy::Decrement);
}

void BaseStatus::SetStrategy(StatusStrategy strategyType) {
    StrategyType = strategyType;
    // Calling through a pointer to a virtual member still dispatches virtually, so the subclass's
    // step runs.
    _executeStrategy = strategyType == StatusStrategy::Increment ? &BaseStatus::IncrementStrategy
                                                                 : &BaseStatus::DecrementStrategy;
}

void BaseStatus::Start() {
    IsOver = false;
    OnStart();
}

// Only marks the status as over; the manager destroys it in a later pass.
void BaseStatus::Stop() {
    IsOver = true;
    OnStop();
}

void BaseStatus::Destroy() { OnDestroy(); }

// ---- StatusManagerObserver ----

StatusManager* StatusManagerObserver::ObservedStatusManager() const { return _observerStatusManager.Get(); }

void StatusManagerObserver::SetObservedStatusManager(StatusManager* manager) {
    _observerStatusManager = manager;
    StatusManagerChanged.Raise(manager);
}

// ---- StatusManager ----

// Statuses kept through a quit are dropped with the manager: their pieces go with the scene, and
// each status lets go of the events it listens to.
StatusManager::~StatusManager() = default;

void StatusManager::Awake() {
    if (!MainObject) MainObject = gameObject();
}

void StatusManager::OnEnable() {
    if (StatusManagerObserver) StatusManagerObserver->SetObservedStatusManager(this);
}

void StatusManager::OnDisable() {
    if (_applicationQuit) return;
    // Another manager may have taken over the observer since, and its entry must not be cleared.
    if (StatusManagerObserver && StatusManagerObserver->ObservedStatusManager() == this)
        StatusManagerObserver->SetObservedStatusManager(nullptr);
    std::vector<Entry> statuses;
    // Emptied before the hooks run, so a hook that calls back into the manager cannot disturb this
    // loop.
    statuses.swap(_statuses);
    for (auto& e : statuses) {
        if (!e.status->IsOver) e.status->Stop();
        e.status->Destroy();
    }
    _pastStatuses.clear();
}

void StatusManager::Update() {
    const float dt = Time::DeltaTime();
    // Walked by index because a status may add another while it executes, and growing the vector
    // would invalidate iterators.
    for (size_t i = 0; i < _statuses.size(); ++i) {
        BaseStatus* s = _statuses[i].status.get();
        if (s->IsOver) _pastStatuses.push_back(_statuses[i].data);
        else s->Execute(dt);
    }
    for (StatusData* data : _pastStatuses) {
        auto it = std::find_if(_statuses.begin(), _statuses.end(), [data](const Entry& e) { return e.data == data; });
        if (it == _statuses.end()) continue;
        // Taken out of the list before Destroy and the event, so a listener asking for the same
        // asset finds no entry and can add a fresh status. The old object lives until the end of
        // this pass.
        std::unique_ptr<BaseStatus> status = std::move(it->status);
        _statuses.erase(it);
        status->Destroy();
        StatusRemoved.Raise(data);
    }
    _pastStatuses.clear();
}

// Shares its flag with quitting: a manager disabled while paused keeps its statuses, and resuming
// clears the flag.
void StatusManager::OnApplicationPause(bool paused) { _applicationQuit = paused; }

void StatusManager::OnApplicationQuit() { _applicationQuit = true; }

BaseStatus* StatusManager::AddStatus(StatusData* statusData) {
    if (!statusData) return nullptr;
    for (auto& e : _statuses)
        if (e.data == statusData) return e.status.get();
    std::unique_ptr<BaseStatus> status;
    if (!statusData->CreateStatus(MainObject.Get(), status) || !status) return nullptr;
    BaseStatus* s = status.get();
    // Listed before Start, so a lookup from OnStart finds this status instead of creating a second
    // one.
    _statuses.push_back({statusData, std::move(status)});
    s->Start();
    StatusAdded.Raise(statusData);
    return s;
}

BaseStatus* StatusManager::GetStatus(StatusData* statusData, bool create) {
    for (auto& e : _statuses)
        if (e.data == statusData) return e.status.get();
    return create ? AddStatus(statusData) : nullptr;
}

std::vector<StatusData*> StatusManager::EnumerateStatusData() const {
    std::vector<StatusData*> out;
    out.reserve(_statuses.size());
    for (auto& e : _statuses) out.push_back(e.data);
    return out;
}

// ---- StatusArea ----

void StatusArea::Awake() {
    _collider = GetComponent<Collider2D>();
    if (!StatusData) {
        Log::Warning(std::string(Type() ? Type()->name : "StatusArea") + " " + name() +
                     ": StatusData is missing; it acts on nothing");
        _harmless = true;
    }
}

bool StatusArea::Tracks(const StatusManager* manager) const {
    return std::any_of(_buffableList.begin(), _buffableList.end(),
                       [manager](const Ref<StatusManager>& m) { return m.Get() == manager; });
}

size_t StatusArea::BuffableCount() const {
    return static_cast<size_t>(
        std::count_if(_buffableList.begin(), _buffableList.end(), [](const Ref<StatusManager>& m) { return m.Get(); }));
}

void StatusArea::OnTriggerEnter2D(Collider2D& other) {
    if (_harmless) return;
    StatusManager* manager = other.gameObject()->GetComponent<StatusManager>();
    if (!manager || Tracks(manager)) return;
    // Without AddStatusOnEnter only an existing status is fed, yet the manager is tracked either
    // way.
    if (BaseStatus* status = manager->GetStatus(StatusData, AddStatusOnEnter)) OnBuffableEnter(manager, status);
    _buffableList.emplace_back(manager);
}

void StatusArea::OnTriggerExit2D(Collider2D& other) {
    StatusManager* manager = other.gameObject()->GetComponent<StatusManager>();
    if (manager && Tracks(manager)) Leave(manager);
}

void StatusArea::Leave(StatusManager* manager) {
    // Looked up without creating: a status that ended while the craft was inside must not be
    // revived by leaving.
    if (BaseStatus* status = manager->GetStatus(StatusData, false)) OnBuffableExit(manager, status);
    std::erase_if(_buffableList, [manager](const Ref<StatusManager>& m) { return !m || m.Get() == manager; });
}

void StatusArea::OnDisable() {
    // An area switched off (or unloaded) stops feeding: whoever is inside leaves it.
    std::vector<Ref<StatusManager>> inside;
    inside.swap(_buffableList);
    for (auto& m : inside)
        if (StatusManager* manager = m.Get(); manager && !manager->IsDestroying()) {
            // Put back just for its own Leave, so the hook finds the manager tracked while the
            // loop walks the local copy that Leave does not erase from.
            _buffableList.push_back(m);
            Leave(manager);
        }
    _buffableList.clear();
}

}  // namespace tf
