#pragma once
// The one global host of named routines. Code starts a routine and gets back its link, by which it
// can ask whether the routine still runs, stop it or replace it. Every routine dies when a scene
// is unloaded.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/routine.h"
#include "game/core/callback.h"
#include "game/core/singleton.h"

namespace tf {

class Scene;

// A routine's name. The empty text is "no link".
using CoroutineLink = std::string;

class CoroutineManager : public MonoSingleton<CoroutineManager> {
public:
    using Component::Start;  // the start hook; the manager itself needs none
    // Starts routine under a new "Auto_" link; its first step runs before this returns.
    static CoroutineLink Start(Routine routine);
    // Runs callback once, on a later frame, after duration seconds of scaled time.
    static CoroutineLink Delay(float duration, Callback callback);
    // The same, skipped when owner is gone by then.
    static CoroutineLink Delay(float duration, const Object* owner, Callback callback);
    static void Stop(const CoroutineLink& link);
    static bool Has(const CoroutineLink& link);
    static bool Has(const RoutineHandle& handle);
    // Stops whatever runs under link and starts routine under it.
    static RoutineHandle Set(const CoroutineLink& link, Routine routine);
    static RoutineHandle Get(const CoroutineLink& link);

    void StopAllCoroutines();
    size_t Count() const { return _coroutineMap.size(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override { _applicationQuit = paused; }
    void OnApplicationQuit() override { _applicationQuit = true; }

private:
    struct Entry {
        RoutineHandle handle;
        uint64_t id = 0;
    };
    static CoroutineLink MakeLink(const char* prefix);
    static Routine Wrap(Routine routine, CoroutineLink link, uint64_t id);
    // owner, when bound, skips the callback once it is gone (held here, not in a second callback).
    static Routine DelayRoutine(float duration, CoroutineLink link, Ref<const Object> owner, bool bound,
                                Callback callback);
    static CoroutineLink StartDelay(float duration, const Object* owner, Callback callback);

    // A routine that drops its own link when it ends (a delay) runs unwrapped.
    RoutineHandle Register(const CoroutineLink& link, Routine routine, bool wrap = true);
    void StopLink(const CoroutineLink& link);
    void Forget(const CoroutineLink& link, uint64_t id);
    const Entry* Live(const CoroutineLink& link);
    void OnSceneUnloaded(Scene& scene);

    std::unordered_map<CoroutineLink, Entry> _coroutineMap;
    std::unordered_map<const RoutineState*, CoroutineLink> _byHandle;
    bool _applicationQuit = false;
    uint64_t _nextId = 0;
};


}  // namespace tf
