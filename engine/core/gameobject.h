#pragma once
// Scene objects: a name, tag, layer, active flag, a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace tf {

class Template;
class Scene;
struct TypeInfo;

class GameObject : public Object {
public:
    // A new, active object in the active scene (or under parent, in the parent's scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int layer() const { return _layer; }
    void SetLayer(int layer) {
        if (layer == _layer) return;
        _layer = layer;
        ++s_layerEdits;
    }
    // Grows with every change of any object's layer (physics re-filters only after one).
    static uint64_t LayerEdits() { return s_layerEdits; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    Transform* transform() const { return _transform; }
    Scene* scene() const { return _scene; }
    bool IsDestroying() const { return _destroying; }

    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // This object first, then its children depth-first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : _transform->children())
            if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = _transform; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // Swaps the transform for another kind (a UI rectangle), keeping placement and hierarchy.
    void ReplaceTransform(std::unique_ptr<Transform> replacement, const TypeInfo* type);

    // Finders over every loaded scene; only active objects are found.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Runtime;
    friend class Scene;
    friend class Transform;
    friend class SceneBuilder;
    friend struct ComponentAccess;

    friend void Destroy(GameObject*);
    friend void DontDestroyOnLoad(GameObject*);
    friend class Component;
    explicit GameObject(std::string name);
    void RefreshActive(bool parentActive);
    Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type, uint32_t hooks);
    void OnParentChanged();
    void MoveToScene(Scene* scene);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (Transform* c : _transform->children()) c->gameObject()->CollectInChildren(out, includeInactive);
    }

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    static inline uint64_t s_layerEdits = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _live = false;  // built and handed to the runtime: hooks run
    bool _destroying = false;
    Scene* _scene = nullptr;
    size_t _sceneIndex = 0;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
T* Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    extern const TypeInfo* TypeInfoOf(const std::type_info&);
    return static_cast<T*>(Attach(std::make_unique<T>(), TypeInfoOf(typeid(T)), HookMaskOf<T>()));
}

// Destroying is deferred to the next flush point; destroying twice is harmless.
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);

// Instances of object templates. Every reference inside the template points into the new copy.
GameObject* Instantiate(const Template* original, Transform* parent = nullptr);
GameObject* Instantiate(const Template* original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const Template* original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
    GameObject* go = Instantiate(original, position, rotation, parent);
    return go ? go->GetComponent<T>() : nullptr;
}

// First active-and-enabled component of T in the loaded scenes (or any, with includeInactive).
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

}  // namespace tf

#include "engine/core/scene.h"

namespace tf {
namespace detail {
// Calls fn for every component of T in the loaded scenes until it returns false.
template <class T, class Fn>
void ForEachObjectOfType(bool includeInactive, Fn fn) {
    for (Scene* s : Scene::Loaded())
        for (GameObject* go : s->AllObjects()) {
            if (go->IsDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
            for (auto& c : go->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying() && (includeInactive || c->Enabled()))
                    if (!fn(t)) return;
        }
}
}  // namespace detail

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    detail::ForEachObjectOfType<T>(includeInactive, [&](T* t) {
        found = t;
        return false;
    });
    return found;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    detail::ForEachObjectOfType<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        return true;
    });
    return out;
}
}  // namespace tf
