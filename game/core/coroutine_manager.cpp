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

CoroutineLink CoroutineManager::MakeLink(const char* prefix) {
    return std::string(prefix) + std::to_string(Random::Value()) + "_" + std::to_string(++LinkSerial());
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
    CoroutineLink link = MakeLink("Auto_");
    m->Register(link, std::move(routine));
    return link;
}

CoroutineLink CoroutineManager::StartDelay(float duration, const Object* owner, Callback callback) {
    CoroutineManager* m = Instance();
    if (!m) return {};
    CoroutineLink link = MakeLink("Delay_");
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
    _coroutineMap[link] = Entry{handle, id};
    _byHandle[handle.Id()] = link;
    return handle;
}

void CoroutineManager::StopLink(const CoroutineLink& link) {
    if (link.empty()) return;
    auto it = _coroutineMap.find(link);
    if (it == _coroutineMap.end()) return;
    RoutineHandle handle = std::move(it->second.handle);
    _byHandle.erase(handle.Id());
    _coroutineMap.erase(it);
    if (handle) handle.Stop();
}

void CoroutineManager::Forget(const CoroutineLink& link, uint64_t id) {
    auto it = _coroutineMap.find(link);
    if (it == _coroutineMap.end() || it->second.id != id) return;
    _byHandle.erase(it->second.handle.Id());
    _coroutineMap.erase(it);
}

const CoroutineManager::Entry* CoroutineManager::Live(const CoroutineLink& link) {
    if (link.empty()) return nullptr;
    auto it = _coroutineMap.find(link);
    if (it == _coroutineMap.end()) return nullptr;
    if (it->second.handle.IsRunning()) return &it->second;
    // Killed from outside (its owner died): the link goes too.
    _byHandle.erase(it->second.handle.Id());
    _coroutineMap.erase(it);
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
