#pragma once
// A scene owns its objects. Systems (physics) hang off it, one each per scene.
#include <memory>
#include <string>
#include <vector>

namespace tf {

class GameObject;
class Scene;

// Per-scene machinery the frame loop drives (a physics world is one).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // The physics step and its contact dispatch.
    virtual void Step() {}
    // After the step's routines: write simulation results back to transforms.
    virtual void AfterStep() {}
};

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    int buildIndex() const { return _buildIndex; }
    const std::vector<GameObject*>& roots() const { return _roots; }
    // Every object, in no particular order.
    std::vector<GameObject*> AllObjects() const;
    size_t ObjectCount() const { return _objects.size(); }

    template <class T>
    T* GetSystem() const {
        for (auto& s : _systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<SceneSystem>>& systems() const { return _systems; }

    // The loaded scenes: the active one first, then the one that holds surviving objects.
    static std::vector<Scene*> Loaded();

    // Internal bookkeeping used by objects and the runtime.
    void Adopt(std::unique_ptr<GameObject> object, bool asRoot);
    std::unique_ptr<GameObject> Release(GameObject* object);
    // Grows with every object that leaves; systems that keep lists of the scene's parts check it.
    uint64_t ReleaseCount() const { return _releases; }
    void AddRoot(GameObject* object);
    void RemoveRoot(GameObject* object);
    int RootIndexOf(const GameObject* object) const;
    void SetRootIndex(GameObject* object, int index);
    void CreateSystems();

private:
    std::string _name;
    int _buildIndex;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    std::vector<std::unique_ptr<SceneSystem>> _systems;
    uint64_t _releases = 0;
};

}  // namespace tf
