/*
 * Builds scene objects with their components, and carries active state and scene membership down
 * the transform tree. Create hands a new object to a scene, gives it a transform and then marks it
 * live; from then on Attach and RefreshActive pass components to the Runtime. The effective state
 * is cached in _activeInHierarchy, which the Find functions filter on. Destroy marks its target
 * and queues it with the Runtime.
 */
#include "engine/core/gameobject.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/types.h"

namespace tf {

GameObject::GameObject(std::string name) : _name(std::move(name)) {}

GameObject::~GameObject() {
    // Components go in reverse order of adding; the transform, added first, goes last.
    while (!_components.empty()) _components.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Runtime* rt = Runtime::Current();
    Scene* scene = parent && parent->gameObject() ? parent->gameObject()->scene() : rt->ActiveScene();
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    scene->Adopt(std::move(owned), parent == nullptr);
    // _live is still false here, so Attach stores the transform without activating it. It must
    // come before SetParent and RefreshActive, which go through _transform.
    go->Attach(std::make_unique<Transform>(), TypeInfoOf(typeid(Transform)), 0);
    if (parent) go->_transform->SetParent(parent, false);
    go->_live = true;
    go->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
    return go;
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type, uint32_t hooks) {
    Component* p = c.get();
    p->_gameObject = this;
    p->_type = type;
    p->_hooks = hooks;
    if (auto* t = dynamic_cast<Transform*>(p)) {
        if (_transform) {
            Log::Error("An object has one transform: " + _name);
            // c still owns the refused transform, so it is freed on return.
            return nullptr;
        }
        _transform = t;
    }
    _components.push_back(std::move(c));
    if (_live && _activeInHierarchy) Runtime::Current()->ActivateComponent(p);
    return p;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (type.kind != TypeKind::Component) return nullptr;
    std::unique_ptr<Object> o = type.create();
    auto* c = dynamic_cast<Component*>(o.get());
    if (!c) return nullptr;
    // Ownership passes on after the cast has succeeded; on the failure path above, o still frees
    // the object.
    o.release();
    return Attach(std::unique_ptr<Component>(c), &type, type.hooks);
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> replacement, const TypeInfo* type) {
    Transform* old = _transform;
    Transform* t = replacement.get();
    t->_localPosition = old->_localPosition;
    t->_localRotation = old->_localRotation;
    t->_localScale = old->_localScale;
    t->_carriesPhysics = old->_carriesPhysics;
    t->_parent = old->_parent;
    t->_children = std::move(old->_children);
    // One past the old count, so a version remembered from the old transform does not match.
    t->_childrenVersion = old->_childrenVersion + 1;
    old->_children.clear();
    for (Transform* c : t->_children) c->_parent = t;
    if (t->_parent)
        for (auto& sib : t->_parent->_children)
            if (sib == old) sib = t;
    if (t->_parent) ++t->_parent->_childrenVersion;
    t->_gameObject = this;
    t->_type = type;
    for (auto& c : _components) {
        if (c.get() == old) {
            // This destroys the old transform, so its values and links must have been taken over
            // by now. Reusing its slot keeps the component order, which the destructor relies on.
            c = std::move(replacement);
            break;
        }
    }
    _transform = t;
    t->Invalidate(true);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    Transform* p = _transform->parent();
    RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
    // An object with _activeSelf true under an inactive parent gets false here, and turns on once
    // the parent does.
    const bool now = parentActive && _activeSelf && !_destroying;
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    if (_live) {
        Runtime* rt = Runtime::Current();
        // Indexed, with the size read again on each pass, because a hook may add components and
        // reallocate the vector.
        for (size_t i = 0; i < _components.size(); ++i) {
            if (_activeInHierarchy != now) return;  // a hook changed it again; that call finished the job
            Component* c = _components[i].get();
            if (now) {
                rt->ActivateComponent(c);
            } else {
                rt->DeactivateComponent(c);
            }
        }
    }
    // A copy, since hooks run further down may reparent children and change the live list.
    const std::vector<Transform*> children = _transform->children();
    for (Transform* c : children) {
        if (_activeInHierarchy != now) return;
        if (c->gameObject()->IsAlive()) c->gameObject()->RefreshActive(now);
    }
}

void GameObject::OnParentChanged() {
    Transform* p = _transform->parent();
    RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::MoveToScene(Scene* scene) {
    if (_scene == scene) return;
    // Read for the flag given to Adopt: moving A with child B adopts A as a root and B as a
    // non-root, since parent links stay untouched.
    const bool root = _transform->parent() == nullptr;
    if (_scene) {
        std::unique_ptr<GameObject> owned = _scene->Release(this);
        scene->Adopt(std::move(owned), root);
    }
    for (Transform* c : _transform->children()) c->gameObject()->MoveToScene(scene);
}

namespace {
template <class Pred>
GameObject* FindFirst(Pred pred) {
    // Inactive objects and those waiting for destruction are passed over; the first match in scene
    // order wins.
    for (Scene* s : Scene::Loaded())
        for (GameObject* go : s->AllObjects())
            if (go->activeInHierarchy() && !go->IsDestroying() && pred(go)) return go;
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    return FindFirst([&](GameObject* go) { return go->name() == name; });
}
GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FindFirst([&](GameObject* go) { return go->tag() == tag; });
}
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (Scene* s : Scene::Loaded())
        for (GameObject* go : s->AllObjects())
            if (go->activeInHierarchy() && !go->IsDestroying() && go->tag() == tag) out.push_back(go);
    return out;
}

void Destroy(GameObject* object) {
    if (!object || !object->IsAlive() || object->IsDestroying()) return;
    // Set before queueing, so a repeated Destroy returns early and RefreshActive can no longer
    // turn the object on.
    object->_destroying = true;
    Runtime::Current()->QueueDestroy(object);
}

void Destroy(Component* component) {
    if (!component || !component->IsAlive() || component->IsDestroying()) return;
    // The object's methods use _transform without a null check, so it has to last as long as the
    // object.
    if (dynamic_cast<Transform*>(component)) {
        Log::Warning("A transform cannot be destroyed on its own; destroy its object");
        return;
    }
    ComponentAccess::MarkDestroying(component);
    Runtime::Current()->QueueDestroy(component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    Transform* root = object->transform()->root();
    if (root != object->transform()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: " + object->name());
        return;
    }
    // MoveToScene takes the children along.
    object->MoveToScene(Runtime::Current()->PersistentScene());
}

}  // namespace tf
