/*
 * Runs the game's main loop and owns its scenes, component lists, routines and deferred work.
 * Frame is the hub: it runs queued Start hooks, as many fixed steps as the accumulated time
 * allows, Update, routines and LateUpdate, then destroys queued objects, runs end-of-frame work
 * and performs a pending scene load. Components join the per-frame lists through ActivateComponent
 * and RunStarts and leave them through DeactivateComponent, each remembering its index in a slot.
 * Destruction, starts, scene loads and end-of-frame work are queued and swapped out before
 * processing, so hooks may queue more while a batch runs. The active scene is replaced by a load,
 * while the persistent one stays until teardown.
 */
#include "engine/core/runtime.h"

#include <SDL2/SDL_misc.h>

#include <algorithm>
#include <chrono>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/loader.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

#ifndef TF_DEFAULT_CONTENT_DIR
#define TF_DEFAULT_CONTENT_DIR "content"
#endif

namespace tf {

namespace {
Runtime*& CurrentRuntime() {
    static Runtime* rt = nullptr;
    return rt;
}
// A function-local static is built on first use, so static initialisers elsewhere can register
// factories whatever order they run in.
std::vector<Runtime::SceneSystemFactory>& Factories() {
    static std::vector<Runtime::SceneSystemFactory> f;
    return f;
}
std::vector<std::function<void()>>& StartupHookList() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

void Time::Reset() {
    _deltaTime = 0;
    _unscaledDeltaTime = 0;
    _timeScale = 1;
    _time = 0;
    _unscaledTime = 0;
    _fixedTime = 0;
    _accumulator = 0;
    _frameCount = 0;
    _fixedStepCount = 0;
    _inFixedStep = false;
}

// Remembers the runtime that was current and the destructor puts it back, so nested runtimes must
// be destroyed in reverse order of creation.
Runtime::Runtime(RuntimeConfig config) : _config(std::move(config)), _previous(CurrentRuntime()) {
    CurrentRuntime() = this;
    cycle_clock::TheOrigin();  // the step clocks need a rate by the time they are read
    if (_config.contentDir.empty()) _config.contentDir = TF_DEFAULT_CONTENT_DIR;
    content::SetDir(_config.contentDir);
    Time::Reset();
    Random::InitState(_config.seed);
    // An empty scene with build index -1 stands in until the first load, so there is an active
    // scene from the start.
    _active = std::make_unique<Scene>("", -1);
    _active->CreateSystems();
    _persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    _persistent->CreateSystems();
}

Runtime::~Runtime() {
    // Queued work may queue more, so teardown gives it up to eight rounds. The limit keeps work
    // that requeues itself from holding up teardown forever.
    RunEndOfFrame(8);
    _routines.StopAll();
    // Tear the scenes down with their hooks so components release what they hold.
    UnloadActive();
    if (_persistent) {
        // Iterates over a copy, because destroying a root releases it from the scene that owns the
        // list.
        for (GameObject* root : std::vector<GameObject*>(_persistent->roots())) DestroyObjectNow(root);
        FlushDestroyed();
    }
    _active.reset();
    _persistent.reset();
    _services.clear();
    AssetDatabase::Clear();
    CurrentRuntime() = _previous;
}

Runtime* Runtime::Current() { return CurrentRuntime(); }

bool Runtime::Init(std::string* error) {
    if (!ProjectSettings::Current().Load(_config.contentDir, error)) return false;
    // Hooks run only once the project settings have loaded; after a failed load none of them run.
    for (auto& hook : StartupHookList()) hook();
    return true;
}

void Runtime::RegisterSceneSystem(SceneSystemFactory factory) { Factories().push_back(std::move(factory)); }
const std::vector<Runtime::SceneSystemFactory>& Runtime::SceneSystemFactories() { return Factories(); }

std::vector<Scene*> Runtime::LoadedScenes() const {
    std::vector<Scene*> out;
    if (_active) out.push_back(_active.get());
    if (_persistent) out.push_back(_persistent.get());
    return out;
}

// ---- component lists ----

void Runtime::AddTo(std::vector<Component*>& list, int& slot, Component* c) {
    // A slot of -1 means not listed. Any other value is the component's index, so adding it twice
    // has no effect.
    if (slot >= 0) return;
    slot = static_cast<int>(list.size());
    list.push_back(c);
}

// Leaves a null hole instead of erasing, because erasing would shift the indices held in other
// components' slots and upset a RunList loop in progress. Compact closes the holes later.
void Runtime::RemoveFrom(std::vector<Component*>& list, int& slot) {
    if (slot < 0) return;
    list[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    _listsDirty = true;
}

// Moves the remaining entries down in order and rewrites their slots. [A, null, B, C] becomes [A,
// B, C], with B's slot going from 2 to 1 and C's from 3 to 2.
void Runtime::Compact(std::vector<Component*>& list, int Component::*slot) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (Component* c = list[r]) {
            list[w] = c;
            c->*slot = static_cast<int>(w);
            ++w;
        }
    }
    list.resize(w);
}

void Runtime::RunList(std::vector<Component*>& list, void (Component::*hook)()) {
    ++_iterating;
    // The count is fixed up front, so components added by a hook first run in the next pass.
    // Entries are read by index because such an addition may reallocate the vector.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = list[i]) (c->*hook)();
    // Hooks can nest passes, so only the outermost one compacts; doing it earlier would move
    // entries under an outer loop. A hook may have removed components from any list, hence all
    // three.
    if (--_iterating == 0 && _listsDirty) {
        Compact(_update, &Component::_updateSlot);
        Compact(_late, &Component::_lateSlot);
        Compact(_fixed, &Component::_fixedSlot);
        _listsDirty = false;
    }
}

void Runtime::ActivateComponent(Component* c) {
    if (c->_destroying) return;
    if (!c->_awoken) {
        // Set before the call so that Awake runs once even if it leads back here. Awake comes
        // before the enabled check, so a disabled component gets it too.
        c->_awoken = true;
        c->Awake();
    }
    GameObject* go = c->_gameObject;
    // Tested after Awake, which may itself have disabled, destroyed or already enabled the
    // component.
    if (!go->activeInHierarchy() || !c->_enabled || c->_enabledState || c->_destroying) return;
    c->_enabledState = true;
    if (c->_started) {
        AddToLists(c);
    } else if (!c->_startQueued && (c->_hooks & (hook::Start | hook::Update | hook::LateUpdate | hook::FixedUpdate))) {
        // Per-frame hooks begin only after Start, which runs at the next start pass.
        c->_startQueued = true;
        _startQueue.emplace_back(c);
    }
    c->OnEnable();
}

void Runtime::AddToLists(Component* c) {
    if (c->_hooks & hook::Update) AddTo(_update, c->_updateSlot, c);
    if (c->_hooks & hook::LateUpdate) AddTo(_late, c->_lateSlot, c);
    if (c->_hooks & hook::FixedUpdate) AddTo(_fixed, c->_fixedSlot, c);
}

void Runtime::DeactivateComponent(Component* c) {
    if (!c->_enabledState) return;
    // Cleared before OnDisable, so a nested or repeated call returns at once and each OnEnable is
    // matched by at most one OnDisable.
    c->_enabledState = false;
    RemoveFrom(_update, c->_updateSlot);
    RemoveFrom(_late, c->_lateSlot);
    RemoveFrom(_fixed, c->_fixedSlot);
    c->OnDisable();
}

void Runtime::RunStarts() {
    if (_startQueue.empty()) return;
    std::vector<Ref<Component>> queue;
    // Components activated by a Start hook go into the fresh queue and wait for the next pass.
    queue.swap(_startQueue);
    for (auto& ref : queue) {
        Component* c = ref.Get();
        if (!c) continue;
        // Cleared even when the component is skipped below, so one that was disabled while queued
        // can be queued again when next enabled.
        c->_startQueued = false;
        if (c->_started || !c->_enabledState || c->_destroying) continue;
        c->_started = true;
        if (c->_hooks & hook::Start) c->Start();
        // Start may have disabled or destroyed its own component. If it was switched off and on
        // again, ActivateComponent has already listed it and AddTo ignores the second add.
        if (c->_enabledState && !c->_destroying) AddToLists(c);
    }
}

// ---- destruction ----

void Runtime::QueueDestroy(Object* o) { _destroyQueue.emplace_back(o); }

void Runtime::FlushDestroyed() {
    // Destroy hooks can queue further objects, so this repeats until nothing is left. References
    // that no longer resolve, such as a child destroyed along with its parent, are skipped.
    while (!_destroyQueue.empty()) {
        std::vector<Ref<Object>> queue;
        queue.swap(_destroyQueue);
        for (auto& ref : queue) {
            Object* o = ref.Get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                DestroyObjectNow(go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                DestroyComponentNow(c);
            }
        }
    }
}

namespace {
// Lists parents before their children; DestroyObjectNow relies on this when it walks the list
// backwards to free children first.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

void Runtime::DestroyObjectNow(GameObject* go) {
    if (!go || !go->IsAlive()) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    for (GameObject* o : subtree) o->_destroying = true;
    // Disable hooks first, then destroy hooks, while the whole subtree still exists.
    if (go->_live) {
        Transform* p = go->transform()->parent();
        go->RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
    }
    subtree.clear();
    CollectSubtree(go, subtree);  // hooks may have added children
    for (GameObject* o : subtree) {
        if (!o->IsAlive()) continue;
        // Indexes and rereads the size, since a hook may add components to this object and
        // invalidate iterators.
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            c->_destroying = true;
            DeactivateComponent(c);
            if (c->_awoken && o->_live) {
                // Cleared first so OnDestroy cannot run twice. Components that never had Awake get
                // no OnDestroy.
                c->_awoken = false;
                c->OnDestroy();
            }
        }
    }
    subtree.clear();
    // Collected again because OnDestroy hooks may have changed the tree. The extra
    // DeactivateComponent below does nothing for components already off and catches those enabled
    // in the meantime.
    CollectSubtree(go, subtree);
    for (GameObject* o : subtree) {
        for (auto& c : o->_components) {
            DeactivateComponent(c.get());
            c->MarkDead();
        }
        o->MarkDead();
    }
    Transform* t = go->transform();
    if (Transform* p = t->parent()) {
        auto& sib = p->_children;
        // A parent outside the subtree survives, so the root must leave its child list before
        // being freed or a dangling pointer would remain there.
        sib.erase(std::find(sib.begin(), sib.end(), t));
        ++p->_childrenVersion;
        t->_parent = nullptr;
    }
    // Children first so each object's scene bookkeeping is gone before its memory.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        if (Scene* s = o->scene()) s->Release(o).reset();
    }
}

void Runtime::DestroyComponentNow(Component* c) {
    if (!c->IsAlive()) return;
    GameObject* go = c->_gameObject;
    DeactivateComponent(c);
    if (c->_awoken && go->_live) {
        c->_awoken = false;
        c->OnDestroy();
    }
    c->MarkDead();
    auto& list = go->_components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
            list.erase(it);
            break;
        }
    }
}

// ---- frame ----

void Runtime::FixedStep() {
    const uint64_t started = cycle_clock::Now();
    Time::_inFixedStep = true;
    RunList(_fixed, &Component::FixedUpdate);
    Scene* const scenes[] = {_active.get(), _persistent.get()};  // as LoadedScenes, without a list
    for (Scene* s : scenes)
        if (s)
            for (auto& sys : s->systems()) sys->Step();
    // Objects destroyed during the step go before routines resume, so routines bound to them do
    // not run on.
    FlushDestroyed();
    Time::_fixedStepCount++;
    _routines.ResumeFixed();
    Scene* const after[] = {_active.get(), _persistent.get()};  // a hook may have switched scenes
    for (Scene* s : after)
        if (s)
            for (auto& sys : s->systems()) sys->AfterStep();
    // Advanced at the end, so code inside the first 0.02 s step still finds 0 here and the next
    // step finds 0.02.
    Time::_fixedTime += Time::_fixedDeltaTime;
    Time::_inFixedStep = false;
    _fixedTicks += cycle_clock::Now() - started;
}

void Runtime::Frame(float dt) {
    if (dt < 0) dt = 0;
    // Unscaled time is capped too. With a maximum of 0.1, a dt of 0.5 counts as 0.1, and a time
    // scale of 2 then gives a delta of 0.2.
    Time::_unscaledDeltaTime = std::min(dt, Time::_maximumDeltaTime);
    Time::_deltaTime = Time::_unscaledDeltaTime * Time::_timeScale;
    Time::_unscaledTime += Time::_unscaledDeltaTime;
    Time::_frameCount++;

    for (auto& s : _services) s->BeginFrame();
    RunStarts();

    // Time left over carries to the next frame: with a step of 0.02, a delta of 0.05 runs two
    // steps and keeps 0.01.
    Time::_accumulator += Time::_deltaTime;
    const double step = Time::_fixedDeltaTime;
    int steps = 0;
    // A small tolerance keeps 0.02 s frames at exactly one step despite float sums.
    while (Time::_accumulator + 1e-7 >= step && steps < Time::_maxCatchUpSteps) {
        FixedStep();
        Time::_accumulator -= step;
        ++steps;
    }
    if (steps == Time::_maxCatchUpSteps && Time::_accumulator > step) Time::_accumulator = 0;  // drop what it cannot catch up
    // The tolerance above can start a step slightly early, leaving a tiny negative remainder.
    if (Time::_accumulator < 0) Time::_accumulator = 0;
    // Advanced after the fixed steps, so they still see the previous frame's time while Update
    // sees the new one.
    Time::_time += Time::_deltaTime;

    // A second pass gives components activated during the fixed steps their Start before this
    // frame's Update.
    RunStarts();
    RunList(_update, &Component::Update);
    _routines.ResumeFrame();
    RunList(_late, &Component::LateUpdate);
    FlushDestroyed();
    RunEndOfFrame(1);
    // Loads come after the component passes, so no hook list is being walked when the old scene is
    // torn down.
    ProcessSceneLoad();
    for (auto& s : _services) s->EndFrame();
}

void Runtime::RunEndOfFrame(int rounds) {
    // Work queued by this work waits for the next round (the next frame, or teardown's next pass).
    for (int i = 0; i < rounds && !_endOfFrame.empty(); ++i) {
        std::vector<std::function<void()>> work;
        work.swap(_endOfFrame);
        for (auto& w : work) w();
    }
}

// ---- scenes ----

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(const std::string& name) {
    // Only queues the request. The load happens in ProcessSceneLoad at the end of a frame, which
    // leaves the caller time to subscribe to Completed.
    auto op = std::make_shared<AsyncOperation>();
    op->_scene = name;
    _pendingLoads.push_back({name, op});
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(int buildIndex) {
    const auto& scenes = ProjectSettings::Current().scenes();
    if (buildIndex >= 0 && buildIndex < static_cast<int>(scenes.size()))
        return LoadSceneAsync(scenes[static_cast<size_t>(buildIndex)].name);
    // An index out of range, say 7, becomes the name "#7". Unless a scene has that name, the
    // request fails through the normal path and the caller still gets an operation that completes.
    std::string missing = "#";
    missing += std::to_string(buildIndex);
    return LoadSceneAsync(missing);
}

void Runtime::ProcessSceneLoad() {
    if (_pendingLoads.empty()) return;
    // The last request wins; earlier ones complete without loading.
    std::vector<PendingLoad> loads;
    // Swapped out first, so a load requested from a Completed handler waits for the next frame. Of
    // requests A, B and C, A and B are marked failed and C is loaded.
    loads.swap(_pendingLoads);
    for (size_t i = 0; i + 1 < loads.size(); ++i) {
        loads[i].op->_done = true;
        loads[i].op->_failed = true;
        loads[i].op->Completed.Raise(*loads[i].op);
    }
    PendingLoad& load = loads.back();
    std::vector<LoadError> errors;
    const bool ok = LoadSceneNow(load.name, &errors);
    // The result is stored before the event is raised, so handlers can read it. LoadSceneNow has
    // already logged any errors.
    load.op->_done = true;
    load.op->_failed = !ok;
    load.op->Completed.Raise(*load.op);
}

bool Runtime::LoadSceneNow(const std::string& name, std::vector<LoadError>* errors) {
    const ProjectSettings& ps = ProjectSettings::Current();
    const int index = ps.SceneIndex(name);
    std::vector<LoadError> local;
    std::vector<LoadError>& errs = errors ? *errors : local;
    if (index < 0) {
        errs.push_back({"content/project.json", "scenes", "no scene named \"" + name + "\""});
        AssetDatabase::LogErrors(errs);
        return false;
    }
    const bool ok = LoadSceneFile(ps.scenes()[static_cast<size_t>(index)].file, name, index, &errs);
    if (!ok) AssetDatabase::LogErrors(errs);
    return ok;
}

bool Runtime::LoadSceneFile(const std::string& contentPath, const std::string& name, int buildIndex,
                            std::vector<LoadError>* errors) {
    // The new scene is built completely before the active one is touched; a build failure returns
    // without replacing the active scene.
    auto next = std::make_unique<Scene>(name, buildIndex);
    next->CreateSystems();
    SceneBuilder builder(next.get());
    if (!builder.BuildSceneFile(contentPath)) {
        if (errors) *errors = builder.errors;
        builder.Abort();
        return false;
    }
    std::vector<GameObject*> roots = builder.Roots();
    builder.Release();
    return SwapInScene(std::move(next), std::move(roots));
}

void Runtime::UnloadActive() {
    if (!_active) return;
    for (GameObject* root : std::vector<GameObject*>(_active->roots())) DestroyObjectNow(root);
    FlushDestroyed();
}

bool Runtime::SwapInScene(std::unique_ptr<Scene> next, std::vector<GameObject*> roots) {
    // The old scene is emptied while still active, so its destroy hooks run against it.
    // SceneUnloaded listeners then get the emptied scene with the new one already active, and the
    // new objects are activated only after the old scene is freed.
    UnloadActive();
    std::unique_ptr<Scene> old = std::move(_active);
    _active = std::move(next);
    if (old) SceneUnloaded.Raise(*old);
    old.reset();
    SceneBuilder::Activate(roots);
    SceneLoaded.Raise(*_active);
    return true;
}

// ---- notices ----

void Runtime::Broadcast(const std::function<void(Component*)>& fn) {
    for (Scene* s : LoadedScenes())
        for (GameObject* go : s->AllObjects())
            for (size_t i = 0; i < go->_components.size(); ++i) {
                Component* c = go->_components[i].get();
                if ((c->_hooks & hook::AppNotices) && c->_enabledState) fn(c);
            }
}

void Runtime::NotifyPause(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    Broadcast([paused](Component* c) { c->OnApplicationPause(paused); });
    PauseChanged.Raise(paused);
}

void Runtime::NotifyFocus(bool focused) {
    Broadcast([focused](Component* c) { c->OnApplicationFocus(focused); });
    FocusChanged.Raise(focused);
}

void Runtime::NotifyQuit() {
    if (_quitting) return;
    // Set before the broadcast, so a quit notice raised from a hook returns at once.
    _quitting = true;
    Broadcast([](Component* c) { c->OnApplicationQuit(); });
    Quitting.Raise();
}

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(ProjectSettings::Current().scenes().size());
}

// ---- application ----

void Application::Quit() {
    if (Runtime* rt = Runtime::Current()) rt->RequestQuit();
}
bool Application::IsQuitting() {
    Runtime* rt = Runtime::Current();
    return rt && rt->IsQuitting();
}
bool Application::IsHeadless() {
    Runtime* rt = Runtime::Current();
    // Having no runtime counts as headless, so OpenURL then only logs.
    return !rt || rt->config().headless;
}
const std::string& Application::PersistentDataPath() {
    static const std::string none;
    Runtime* rt = Runtime::Current();
    return rt ? rt->config().dataDir : none;
}
std::string Application::Version() { return "0.1.0"; }

bool Application::OpenURL(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warning("Refusing to open a non-web address: " + url);
        return false;
    }
    if (IsHeadless()) {
        Log::Info("Open URL: " + url);
        return true;
    }
    // SDL returns 0 on success and -1 on failure.
    return SDL_OpenURL(url.c_str()) == 0;
}

// Hooks run in the order added, from Runtime::Init, so one added after Init waits for a later
// Init.
void Application::AddStartupHook(std::function<void()> hook) { StartupHookList().push_back(std::move(hook)); }
const std::vector<std::function<void()>>& Application::StartupHooks() { return StartupHookList(); }

}  // namespace tf
