#pragma once
// The one global host of named routines. Code starts a routine and gets back its link, by which it
// can ask whether the routine still runs, stop it or replace it. Every routine dies when a scene
// is unloaded.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"
#include "game/core/callback.h"
#include "game/core/singleton.h"

namespace tf {

class Scene;

// A routine's name: a text a caller chooses ("WindCycle_7"), or an automatic one. An automatic
// link ("Auto_0.548814_12", "Delay_0.592845_13": a random number and a serial) keeps its parts
// as numbers and is spelled out only when asked, so making, copying and comparing one never
// allocates. A chosen text is shared between copies. The empty link is "no link".
class CoroutineLink {
public:
    CoroutineLink() = default;
    CoroutineLink(const char* name) : CoroutineLink(std::string(name ? name : "")) {}
    CoroutineLink(std::string name);

    bool empty() const { return _kind == Kind::None; }
    void clear() { *this = CoroutineLink(); }
    // The link as text, the same as it has always been spelled.
    std::string Text() const;
    size_t Hash() const;

    friend bool operator==(const CoroutineLink& a, const CoroutineLink& b);
    friend bool operator<(const CoroutineLink& a, const CoroutineLink& b);

private:
    friend class CoroutineManager;
    enum class Kind : uint8_t { None, Named, Auto, Delay };
    static CoroutineLink Automatic(Kind kind, float random, uint64_t serial);

    Kind _kind = Kind::None;
    float _random = 0;
    uint64_t _serial = 0;
    std::shared_ptr<const std::string> _name;
};

struct CoroutineLinkHash {
    size_t operator()(const CoroutineLink& link) const { return link.Hash(); }
};

class CoroutineManager : public MonoSingleton<CoroutineManager> {
public:
    using Component::Start;  // the start hook; the manager itself needs none
    // Starts routine under a new "Auto_" link; its first step runs before this returns.
    static CoroutineLink Start(Routine routine);
    // Runs callback once, on a later frame, after duration seconds of scaled time.
    static CoroutineLink Delay(float duration, Callback callback);
    // The same, skipped when owner is gone by then.
    static CoroutineLink Delay(float duration, const Object* owner, Callback callback);
    // Draws what a new automatic link draws (its random number and serial) and starts nothing:
    // code that takes over a running routine instead of starting one keeps every seeded stream,
    // and every later link, as they were.
    static void DrawLink();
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
    static CoroutineLink MakeLink(CoroutineLink::Kind kind);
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

    using LinkMap = std::unordered_map<CoroutineLink, Entry, CoroutineLinkHash>;
    using HandleMap = std::unordered_map<const RoutineState*, CoroutineLink>;
    // Entries come and go with every routine: their nodes are kept and reused instead of freed.
    void Insert(const CoroutineLink& link, const Entry& entry);
    void Erase(LinkMap::iterator it);
    void EraseHandle(const RoutineState* id);

    LinkMap _coroutineMap;
    HandleMap _byHandle;
    std::vector<LinkMap::node_type> _spareLinkNodes;
    std::vector<HandleMap::node_type> _spareHandleNodes;
    bool _applicationQuit = false;
    uint64_t _nextId = 0;
};


}  // namespace tf
