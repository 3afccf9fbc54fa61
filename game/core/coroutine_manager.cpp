#include "game/core/coroutine_manager.h"

#include <utility>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace tf {

namespace {
// Serial part of automatic links: a random number alone can repeat, and a repeated link would
// silently stop the routine that holds it.
uint64_t& LinkSerial() {
    static uint64_t serial = 0;
    return serial;
}
}  // namespace

CoroutineLink::CoroutineLink(std::string name) {
    if (name.empty()) return;
    _kind = Kind::Named;
    _name = std::make_shared<const std::string>(std::move(name));
}

CoroutineLink CoroutineLink::Automatic(Kind kind, float random, uint64_t serial) {
    CoroutineLink link;
    link._kind = kind;
    link._random = random;
    link._serial = serial;
    return link;
}

std::string CoroutineLink::Text() const {
    switch (_kind) {
        case Kind::None: return {};
        case Kind::Named: return *_name;
        case Kind::Auto: return "Auto_" + std::to_string(_random) + "_" + std::to_string(_serial);
        case Kind::Delay: return "Delay_" + std::to_string(_random) + "_" + std::to_string(_serial);
    }
    return {};
}

size_t CoroutineLink::Hash() const {
    if (_kind == Kind::Named) return std::hash<std::string>{}(*_name);
    return std::hash<uint64_t>{}(_serial * 4 + static_cast<uint64_t>(_kind));
}

bool operator==(const CoroutineLink& a, const CoroutineLink& b) {
    if (a._kind != b._kind) return false;
    if (a._kind == CoroutineLink::Kind::Named) return a._name == b._name || *a._name == *b._name;
    // The serial alone tells automatic links apart; none is ever made twice.
    return a._serial == b._serial;
}

bool operator<(const CoroutineLink& a, const CoroutineLink& b) {
    if (a._kind != b._kind) return a._kind < b._kind;
    if (a._kind == CoroutineLink::Kind::Named) return *a._name < *b._name;
    return a._serial < b._serial;
}

CoroutineLink CoroutineManager::MakeLink(CoroutineLink::Kind kind) {
    // The random number is drawn as it always was, so every seeded stream after it stays the same.
    const float random = Random::Value();
    return CoroutineLink::Automatic(kind, random, ++LinkSerial());
}

Routine CoroutineManager::Wrap(Routine routine, CoroutineLink link, uint64_t id) {
    co_await std::move(routine);
    if (CoroutineManager* m = Existing()) m->Forget(link, id);
}

Routine CoroutineManager::DelayRoutine(float duration, CoroutineLink link, Ref<const Object> owner, bool bound,
                                       Callback callback) {
    const double deadline = Time::TimeSinceStart() + static_cast<double>(duration);
    // Never inside Delay, never earlier than the next frame, and not while time stands still.
    co_await NextFrame{};
    while (Time::TimeSinceStart() < deadline || Time::TimeScale() <= 0) {
        const double left = deadline - Time::TimeSinceStart();
        if (left > 0) {
            co_await WaitSeconds{left};
        } else {
            co_await NextFrame{};
        }
    }
    Stop(link);
    if (callback && (!bound || owner)) callback();
}

CoroutineLink CoroutineManager::Start(Routine routine) {
    CoroutineManager* m = Instance();
    if (!m) return {};
    CoroutineLink link = MakeLink(CoroutineLink::Kind::Auto);
    m->Register(link, std::move(routine));
    return link;
}

void CoroutineManager::DrawLink() {
    // Only a manager that would have made the link draws it.
    if (Instance()) MakeLink(CoroutineLink::Kind::Auto);
}

CoroutineLink CoroutineManager::StartDelay(float duration, const Object* owner, Callback callback) {
    CoroutineManager* m = Instance();
    if (!m) return {};
    CoroutineLink link = MakeLink(CoroutineLink::Kind::Delay);
    // The delay stops its own link before its callback, so it needs no wrapper to forget it: one
    // routine instead of two for every delayed call.
    m->Register(link, DelayRoutine(duration, link, Ref<const Object>(owner), owner != nullptr, std::move(callback)),
                false);
    return link;
}

CoroutineLink CoroutineManager::Delay(float duration, Callback callback) {
    return StartDelay(duration, nullptr, std::move(callback));
}

CoroutineLink CoroutineManager::Delay(float duration, const Object* owner, Callback callback) {
    return StartDelay(duration, owner, std::move(callback));
}

void CoroutineManager::Stop(const CoroutineLink& link) {
    if (CoroutineManager* m = Existing()) m->StopLink(link);
}

bool CoroutineManager::Has(const CoroutineLink& link) {
    CoroutineManager* m = Existing();
    return m && m->Live(link) != nullptr;
}

bool CoroutineManager::Has(const RoutineHandle& handle) {
    CoroutineManager* m = Existing();
    if (!m || !handle) return false;
    auto it = m->_byHandle.find(handle.Id());
    return it != m->_byHandle.end() && m->Live(it->second) != nullptr;
}

RoutineHandle CoroutineManager::Set(const CoroutineLink& link, Routine routine) {
    CoroutineManager* m = Instance();
    if (!m || link.empty()) return {};
    return m->Register(link, std::move(routine));
}

RoutineHandle CoroutineManager::Get(const CoroutineLink& link) {
    CoroutineManager* m = Existing();
    if (!m) return {};
    const Entry* e = m->Live(link);
    return e ? e->handle : RoutineHandle{};
}

RoutineHandle CoroutineManager::Register(const CoroutineLink& link, Routine routine, bool wrap) {
    StopLink(link);
    const uint64_t id = ++_nextId;
    RoutineHandle handle =
        Runtime::Current()->Routines().Start(wrap ? Wrap(std::move(routine), link, id) : std::move(routine));
    // A routine that ended inside its first step has already dropped its (not yet written) link.
    if (!handle.IsRunning()) return handle;
    Insert(link, Entry{handle, id});
    return handle;
}

namespace {

// A new key takes a node left by an earlier erase when there is one, so a steady flow of
// routines allocates nothing once warm.
template <class Map>
void EmplaceReusing(Map& map, std::vector<typename Map::node_type>& spare, const typename Map::key_type& key,
                    const typename Map::mapped_type& value) {
    if (spare.empty()) {
        map.emplace(key, value);
        return;
    }
    typename Map::node_type node = std::move(spare.back());
    spare.pop_back();
    node.key() = key;
    node.mapped() = value;
    map.insert(std::move(node));
}

}  // namespace

void CoroutineManager::Insert(const CoroutineLink& link, const Entry& entry) {
    if (auto it = _coroutineMap.find(link); it != _coroutineMap.end()) {
        EraseHandle(it->second.handle.Id());
        it->second = entry;
    } else {
        EmplaceReusing(_coroutineMap, _spareLinkNodes, link, entry);
    }
    const RoutineState* id = entry.handle.Id();
    if (auto it = _byHandle.find(id); it != _byHandle.end()) {
        it->second = link;
    } else {
        EmplaceReusing(_byHandle, _spareHandleNodes, id, link);
    }
}

void CoroutineManager::Erase(LinkMap::iterator it) {
    EraseHandle(it->second.handle.Id());
    LinkMap::node_type node = _coroutineMap.extract(it);
    // A spare node holds nothing alive: no routine state, no shared name.
    node.key() = CoroutineLink();
    node.mapped() = Entry{};
    _spareLinkNodes.push_back(std::move(node));
}

void CoroutineManager::EraseHandle(const RoutineState* id) {
    auto it = _byHandle.find(id);
    if (it == _byHandle.end()) return;
    HandleMap::node_type node = _byHandle.extract(it);
    node.mapped() = CoroutineLink();
    _spareHandleNodes.push_back(std::move(node));
}

void CoroutineManager::StopLink(const CoroutineLink& link) {
    if (link.empty()) return;
    auto it = _coroutineMap.find(link);
    if (it == _coroutineMap.end()) return;
    RoutineHandle handle = it->second.handle;
    Erase(it);
    if (handle) handle.Stop();
}

void CoroutineManager::Forget(const CoroutineLink& link, uint64_t id) {
    auto it = _coroutineMap.find(link);
    if (it == _coroutineMap.end() || it->second.id != id) return;
    Erase(it);
}

const CoroutineManager::Entry* CoroutineManager::Live(const CoroutineLink& link) {
    if (link.empty()) return nullptr;
    auto it = _coroutineMap.find(link);
    if (it == _coroutineMap.end()) return nullptr;
    if (it->second.handle.IsRunning()) return &it->second;
    // Killed from outside (its owner died): the link goes too.
    Erase(it);
    return nullptr;
}

void CoroutineManager::StopAllCoroutines() {
    auto map = std::move(_coroutineMap);
    _coroutineMap.clear();
    _byHandle.clear();
    for (auto& [link, entry] : map)
        if (entry.handle) entry.handle.Stop();
}

void CoroutineManager::OnEnable() { Runtime::Current()->SceneUnloaded.Add(this, &CoroutineManager::OnSceneUnloaded); }

void CoroutineManager::OnDisable() {
    if (Runtime::Current()) Runtime::Current()->SceneUnloaded.Remove(this, &CoroutineManager::OnSceneUnloaded);
}

void CoroutineManager::OnSceneUnloaded(Scene& /*scene*/) { StopAllCoroutines(); }

void CoroutineManager::OnDestroy() {
    if (!_applicationQuit) StopAllCoroutines();
    MonoSingleton<CoroutineManager>::OnDestroy();
}

TF_REGISTER_COMPONENT(CoroutineManager);

}  // namespace tf
