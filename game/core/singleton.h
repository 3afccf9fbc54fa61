#pragma once
// The two singleton bases of manager components: one found in the loaded scenes or created on
// first use, one created from a stored object template.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/types.h"

namespace tf {

namespace detail {
// The class name as content knows it: the registered type name, else the C++ name without its
// namespace.
template <class T>
std::string SingletonClassName() {
    if (const TypeInfo* info = TypeInfoOf(typeid(T))) return info->name;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Marks an object to survive scene changes; only a root object can (a nested one dies with its scene).
inline void KeepAcrossScenes(GameObject* go) {
    if (go && go->transform()->parent() == nullptr) DontDestroyOnLoad(go);
}
}  // namespace detail

template <class T>
class MonoSingleton : public Component {
public:
    // The instance, found in the loaded scenes or created as "_" + class name; null only when no
    // runtime runs.
    static T* Instance() {
        if (T* t = _instance.Get()) return t;
        if (!Runtime::Current()) return nullptr;
        T* found = FindObjectOfType<T>();
        if (!found) {
            GameObject* go = GameObject::Create("_" + detail::SingletonClassName<T>());
            found = go->AddComponent<T>();  // its creation step registers it
            if (!found) return nullptr;
        }
        if (_instance.Get() == found) return found;  // established (and initialized) by its creation step
        _instance = found;
        detail::KeepAcrossScenes(found->gameObject());
        static_cast<MonoSingleton<T>*>(found)->Initialize();
        return found;
    }
    // The instance if one is established; never creates one.
    static T* Existing() { return _instance.Get(); }

    void Awake() override {
        if (!_instance) {
            _instance = static_cast<T*>(this);
            detail::KeepAcrossScenes(gameObject());
            Initialize();
        }
        T* inst = _instance.Get();
        if (inst && inst->gameObject() != gameObject()) Destroy(gameObject());
    }
    void OnDestroy() override {
        // Only the registered copy clears the registration; a duplicate going away leaves it alone.
        if (_instance.Raw() == this) _instance.Reset();
    }

protected:
    virtual void Initialize() {}

private:
    static inline Ref<T> _instance;
};

template <class T>
class ResourceSingleton : public Component {
public:
    // The instance, found in the loaded scenes or created from the template "Singletons/" + class name.
    static T* Instance() {
        if (T* t = _instance.Get()) return t;
        if (!Runtime::Current()) return nullptr;
        if (T* found = FindObjectOfType<T>()) {
            _instance = found;
            detail::KeepAcrossScenes(found->gameObject());
            static_cast<ResourceSingleton<T>*>(found)->OnInitialize();
            return found;
        }
        const std::string path = "Singletons/" + detail::SingletonClassName<T>();
        const Template* tpl = Resources::LoadTemplate(path);
        if (!tpl) {
            Log::Error("Singleton template missing: " + path);
            return nullptr;
        }
        GameObject* go = Instantiate(tpl);
        if (!go) return nullptr;
        if (!_instance) {
            if (T* t = go->GetComponent<T>()) {
                _instance = t;
                detail::KeepAcrossScenes(go);
                static_cast<ResourceSingleton<T>*>(t)->OnInitialize();
            }
        }
        return _instance.Get();
    }
    static T* Existing() { return _instance.Get(); }

    void Awake() override {
        if (!_instance) {
            _instance = static_cast<T*>(this);
            detail::KeepAcrossScenes(gameObject());
            OnInitialize();
        } else if (_instance.Get() != this) {
            Destroy(gameObject());
        }
    }

protected:
    virtual void OnInitialize() {}

private:
    static inline Ref<T> _instance;
};

}  // namespace tf
