#pragma once
// The runtime: scenes, the frame loop, services and application notices.
//
// One frame:
//   services begin (input) → starts → fixed steps (FixedUpdate → physics step and contact dispatch →
//   destroy flush → routines waiting for the physics step → body poses to transforms) × n → starts →
//   Update → routines waiting for a frame or for seconds → LateUpdate → destroy flush → scene change →
//   services end (render, audio)
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/content_error.h"
#include "engine/core/cycle_clock.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace tf {

class Component;
class GameObject;
class Runtime;

struct RuntimeConfig {
    std::string contentDir;  // empty: the built-in content folder
    std::string dataDir;     // empty: no data folder (nothing is persisted)
    bool headless = true;
    uint64_t seed = 0;
    // The scene the run was started on (--scene), for rules that apply to a level run on its own.
    std::string launchScene;
};

// Machinery that runs once per frame around the game (input, rendering, audio).
class RuntimeService {
public:
    virtual ~RuntimeService() = default;
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
};

class AsyncOperation {
public:
    bool isDone() const { return _done; }
    bool failed() const { return _failed; }
    float progress() const { return _done ? 1.0f : 0.0f; }
    const std::string& sceneName() const { return _scene; }
    Event<Runtime, AsyncOperation&> Completed;

private:
    friend class Runtime;
    std::string _scene;
    bool _done = false;
    bool _failed = false;
};

class Runtime {
public:
    explicit Runtime(RuntimeConfig config = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();

    // Reads the project settings and runs the start-up hooks; false with a message on failure.
    bool Init(std::string* error = nullptr);
    const RuntimeConfig& config() const { return _config; }

    // One frame of dt real seconds.
    void Frame(float dt);
    // Work for after this frame's late updates, before a scene switch; slow work (disk) that a
    // physics callback asks for goes here instead of into the step. Runs at teardown at the latest.
    void AtEndOfFrame(std::function<void()> work) { _endOfFrame.push_back(std::move(work)); }

    // Scenes.
    Scene* ActiveScene() const { return _active.get(); }
    Scene* PersistentScene() const { return _persistent.get(); }
    std::vector<Scene*> LoadedScenes() const;
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at once (start-up, tests); false with the errors when the file cannot be loaded.
    bool LoadSceneNow(const std::string& name, std::vector<LoadError>* errors = nullptr);
    // A scene from a file that need not be in the scene list (tools and tests).
    bool LoadSceneFile(const std::string& contentPath, const std::string& name, int buildIndex,
                       std::vector<LoadError>* errors);
    Event<Runtime, Scene&> SceneLoaded;
    Event<Runtime, Scene&> SceneUnloaded;

    // Services, in the order added.
    template <class T>
    T* AddService(std::unique_ptr<T> service) {
        T* p = service.get();
        _services.push_back(std::move(service));
        return p;
    }
    template <class T>
    T* GetService() const {
        for (auto& s : _services)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Application notices.
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }
    // Tells every component and listener that the application quits (once).
    void NotifyQuit();
    bool IsQuitting() const { return _quitting; }
    Event<Runtime, bool> PauseChanged;
    Event<Runtime, bool> FocusChanged;
    Event<Runtime> Quitting;

    RoutineHost& Routines() { return _routines; }

    // Hooks for objects and components.
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void QueueDestroy(Object* o);
    void FlushDestroyed();
    void RunStarts();
    void DestroyObjectNow(GameObject* go);

    // Per-scene systems every new scene gets (physics registers its world here).
    using SceneSystemFactory = std::function<std::unique_ptr<SceneSystem>(Scene&)>;
    static void RegisterSceneSystem(SceneSystemFactory factory);
    static const std::vector<SceneSystemFactory>& SceneSystemFactories();

    size_t UpdateListSize() const { return _update.size(); }
    // Wall time spent in fixed steps (FixedUpdate, physics, contacts, routines, pose sync).
    double FixedStepSeconds() const { return cycle_clock::Seconds(_fixedTicks); }

private:
    void FixedStep();
    void RunList(std::vector<Component*>& list, void (Component::*hook)());
    void AddTo(std::vector<Component*>& list, int& slot, Component* c);
    void AddToLists(Component* c);
    void RemoveFrom(std::vector<Component*>& list, int& slot);
    void Compact(std::vector<Component*>& list, int Component::*slot);
    void DestroyComponentNow(Component* c);
    void ProcessSceneLoad();
    bool SwapInScene(std::unique_ptr<Scene> next, std::vector<GameObject*> roots);
    void UnloadActive();
    void Broadcast(const std::function<void(Component*)>& fn);

    friend struct ComponentAccess;
    RuntimeConfig _config;
    RoutineHost _routines;
    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _persistent;
    std::vector<std::unique_ptr<RuntimeService>> _services;
    std::vector<Component*> _update, _late, _fixed;
    int _iterating = 0;
    bool _listsDirty = false;
    std::vector<Ref<Component>> _startQueue;
    std::vector<Ref<Object>> _destroyQueue;
    struct PendingLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<PendingLoad> _pendingLoads;
    std::vector<std::function<void()>> _endOfFrame;
    void RunEndOfFrame(int rounds);
    uint64_t _fixedTicks = 0;
    bool _quitRequested = false;
    bool _quitting = false;
    bool _paused = false;
    Runtime* _previous = nullptr;
};

// Scene facade in the runtime's terms.
class SceneManager {
public:
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) {
        return Runtime::Current()->LoadSceneAsync(name);
    }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) {
        return Runtime::Current()->LoadSceneAsync(buildIndex);
    }
    static Scene* GetActiveScene() { return Runtime::Current()->ActiveScene(); }
    static int sceneCountInBuildSettings();
};

// Application facade.
class Application {
public:
    static void Quit();
    static bool IsQuitting();
    static bool IsHeadless();
    static const std::string& PersistentDataPath();
    static std::string Version();
    // Opens a web page in the player's browser; only http and https addresses are opened.
    static bool OpenURL(const std::string& url);
    // Runs once per run, before the first scene loads.
    static void AddStartupHook(std::function<void()> hook);
    static const std::vector<std::function<void()>>& StartupHooks();
};

}  // namespace tf
