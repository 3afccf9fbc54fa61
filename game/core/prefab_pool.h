#pragma once
// Per-template pools of short-lived effect objects. Instances are taken, handed back, and all
// destroyed on every scene load.
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "game/core/singleton.h"

namespace tf {

class Template;
class Scene;
class PrefabPool;

// Optional hooks for components of pooled objects.
class IPoolObject {
public:
    virtual ~IPoolObject() = default;
    virtual PrefabPool* Pool() const = 0;
    virtual void SetPool(PrefabPool* pool) = 0;
    virtual void POGet() = 0;
    virtual void POReset() = 0;
    virtual void PODestroy() = 0;
};

class PrefabPool {
public:
    PrefabPool(const Template* prefab, int resize, int maxSize, Transform* root);
    virtual ~PrefabPool() = default;
    PrefabPool(const PrefabPool&) = delete;
    PrefabPool& operator=(const PrefabPool&) = delete;

    virtual const Template* Prefab() const { return _prefab; }
    // The first idle instance (inactive), growing the pool when none is idle; null if it cannot.
    virtual GameObject* GetFree();
    virtual GameObject* CreateInstance();
    virtual void Release(GameObject* obj);
    virtual void ResizePool(int size);
    virtual void RemoveAll();

    size_t FreeCount() const;
    size_t TotalCount() const;

private:
    Ref<Transform> _root;
    const Template* _prefab = nullptr;
    std::deque<Ref<GameObject>> _instsFree;
    std::deque<Ref<GameObject>> _instsAll;
    int _resizeValue = 10;
    int _maxPoolSize = 2000;
};

class PrefabPoolManager : public MonoSingleton<PrefabPoolManager> {
public:
    // Shown to designers; every pool is made with the constants below.
    int MaxPoolSize = 1000;
    int PoolResize = 1;
    static constexpr int maxPoolSize = 1000;
    static constexpr int poolResize = 1;

    static void Fields(FieldList<PrefabPoolManager>& f) {
        f.Add("MaxPoolSize", &PrefabPoolManager::MaxPoolSize);
        f.Add("PoolResize", &PrefabPoolManager::PoolResize);
    }

    static GameObject* GetObject(const Template* prefab);
    // Parent, world position and rotation; the scale is left as it was.
    static GameObject* GetObject(const Template* prefab, Transform* parent, const Vec3& position, const Quat& rotation);
    template <class T>
    static T* GetObject(const Template* prefab) {
        GameObject* go = GetObject(prefab);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Parent, world position and rotation, local scale (1, 1, 1).
    template <class T>
    static T* GetObject(const Template* prefab, Transform* parent, const Vec3& position, const Quat& rotation) {
        return GetObject<T>(prefab, parent, position, rotation, Vec3(1, 1, 1));
    }
    template <class T>
    static T* GetObject(const Template* prefab, Transform* parent, const Vec3& position, const Quat& rotation,
                        const Vec3& scale) {
        GameObject* go = GetObject(prefab, parent, position, rotation);
        if (!go) return nullptr;
        go->transform()->SetLocalScale(scale);
        return go->GetComponent<T>();
    }
    static void RemoveObject(GameObject* instance);
    template <class T>
    static void RemoveObject(T* component) {
        if (component && component->IsAlive()) RemoveObject(component->gameObject());
    }
    template <class T>
    static void FillPool(const Template* prefab, int count) {
        FillPoolUntyped(prefab, count);
    }
    static void FillPoolUntyped(const Template* prefab, int count);

    PrefabPool* CreatePool(const Template* prefab, int resize, int maxSize);
    PrefabPool* GetPool(const Template* prefab) const;
    void ResizePoolRow(const Template* prefab, int resize);
    void ClearPool(const Template* prefab);
    void ClearAll();
    GameObject* GetFree(const Template* prefab);
    // False when the instance's pool hook names no pool.
    bool RemoveInstance(GameObject* instance);

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnSceneLoaded(Scene& scene);

    std::unordered_map<const Template*, std::unique_ptr<PrefabPool>> _pools;
    struct Handed {
        const Template* prefab = nullptr;
        bool inUse = false;  // out with a caller, not idle in its pool
    };
    // Every instance handed out since the last scene load, by instance id (an address can be
    // reused once its object is gone).
    std::unordered_map<uint64_t, Handed> _instPrefMap;
};

}  // namespace tf
