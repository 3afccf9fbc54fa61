#pragma once
// The base of areas that react to one kind of lander module (landing gear, checkpoint antenna,
// scanner, extinguisher). T is the module's controller; it offers:
//   bool Enable() const;                          switched on
//   Event<T, T*, bool> Enabled;  Event<T, T*> Destroyed;
//   void ActivateModule(Callback onComplete);  void DeactivateModule(Callback onComplete);
// and, optionally, void Hold(const Object* area, bool held): told while this area tracks it, so
// that overlapping areas of one kind keep the module out until the last of them lets go.
#include <algorithm>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/physics/collider2d.h"
#include "game/core/callback.h"

namespace tf {

template <class T>
class BaseArea : public Component {
public:
    void Awake() override {
        _collider = GetComponent<Collider2D>();
        OnCreate();
    }

    // Switches the area and its collider together.
    void Enable(bool value) {
        SetEnabled(value);
        if (Collider2D* c = _collider.Get()) c->SetEnabled(value);
    }

    void OnTriggerEnter2D(Collider2D& other) override {
        T* module = other.gameObject()->template GetComponent<T>();
        if (!module || Tracked(module)) return;
        _modules.emplace_back(module);
        Hold(module, true);
        module->Enabled.Add(this, &BaseArea::ModuleEnabled);
        module->Destroyed.Add(this, &BaseArea::ModuleDestroyed);
        if (module->Enable()) Enter(module);
    }

    void OnTriggerExit2D(Collider2D& other) override {
        GameObject* go = other.gameObject();
        T* module = nullptr;
        for (auto& m : _modules)
            if (T* t = m.Get(); t && t->gameObject() == go) module = t;
        if (!module) return;
        Forget(module);
        // A module leaving because it is destroyed gets no calls.
        if (go->IsDestroying() || module->IsDestroying()) return;
        OnModuleExit();
        module->DeactivateModule(BindWeak(this, [this] { OnModuleDeactivated(); }));
    }

    // Every tracked module is asked to switch off, and forgotten (and no longer listened to, so
    // a module switched later does not reach a disabled area).
    void OnDisable() override {
        std::vector<Ref<T>> modules;
        modules.swap(_modules);
        for (auto& m : modules)
            if (T* module = m.Get()) {
                Unsubscribe(module);
                Hold(module, false);
                module->DeactivateModule(BindWeak(this, [this] { OnModuleDeactivated(); }));
            }
    }

    size_t ModuleCount() const { return _modules.size(); }

protected:
    virtual void OnCreate() {}
    virtual void OnModuleEnter() {}
    virtual void OnModuleExit() {}
    virtual void OnModuleActivated() {}
    virtual void OnModuleDeactivated() {}

    Ref<Collider2D> _collider;
    std::vector<Ref<T>> _modules;

private:
    bool Tracked(T* module) const {
        return std::any_of(_modules.begin(), _modules.end(), [module](const Ref<T>& m) { return m.Get() == module; });
    }
    void Forget(T* module) {
        std::erase_if(_modules, [module](const Ref<T>& m) { return !m || m.Get() == module; });
        Unsubscribe(module);
        Hold(module, false);
    }
    void Hold(T* module, bool held) {
        if constexpr (requires { module->Hold(static_cast<const Object*>(this), held); }) module->Hold(this, held);
    }
    void Unsubscribe(T* module) {
        module->Enabled.Remove(this, &BaseArea::ModuleEnabled);
        module->Destroyed.Remove(this, &BaseArea::ModuleDestroyed);
    }
    void Enter(T* module) {
        OnModuleEnter();
        module->ActivateModule(BindWeak(this, [this] { OnModuleActivated(); }));
    }
    // The event may carry the module's base type: the module is found among the tracked ones.
    T* TrackedAs(const Component* c) const {
        for (auto& m : _modules)
            if (T* t = m.Get(); t && static_cast<const Component*>(t) == c) return t;
        return nullptr;
    }
    void ModuleEnabled(Component* c, bool on) {
        T* module = TrackedAs(c);
        if (!module) return;
        if (on) {
            Enter(module);
        } else {
            OnModuleExit();
            OnModuleDeactivated();
        }
    }
    void ModuleDestroyed(Component* c) {
        if (T* module = TrackedAs(c)) Forget(module);
    }
};

}  // namespace tf
