#pragma once
// Components: the game's behaviour, attached to objects. The runtime calls their hooks in the
// order of the frame loop (see Runtime).
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/object.h"

namespace tf {

class GameObject;
class Transform;
class Scene;
class Collider2D;
struct Collision2D;
class Routine;
class RoutineHandle;
struct TypeInfo;

namespace hook {
enum : uint32_t {
    Update = 1u << 0,
    LateUpdate = 1u << 1,
    FixedUpdate = 1u << 2,
    Trigger = 1u << 3,
    Collision = 1u << 4,
    AppNotices = 1u << 5,
    Start = 1u << 6,
};
}

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    // Designer- and code-set switch. Disabling calls OnDisable; enabling an awake component on an
    // active object calls OnEnable.
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Runs the routine's first step now; the routine dies with this component.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Hooks. Only those a class overrides cost anything per frame.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    const TypeInfo* Type() const { return _type; }
    uint32_t HookMask() const { return _hooks; }
    bool IsDestroying() const { return _destroying; }

private:
    friend class GameObject;
    friend class Runtime;
    friend class SceneBuilder;
    friend struct ComponentAccess;

    GameObject* _gameObject = nullptr;
    const TypeInfo* _type = nullptr;
    uint32_t _hooks = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _enabledState = false;  // OnEnable ran and OnDisable has not
    bool _started = false;
    bool _startQueued = false;
    bool _destroying = false;
    int _updateSlot = -1, _lateSlot = -1, _fixedSlot = -1;
};

// Runtime-internal access to a component's lifecycle state.
struct ComponentAccess {
    static void MarkDestroying(Component* c) { c->_destroying = true; }
    static bool Awoken(const Component* c) { return c->_awoken; }
    static bool EnabledState(const Component* c) { return c->_enabledState; }
};

namespace detail {
// The class that declares the non-static member a member pointer names; picks the right member
// out of an overload set (a class may also have a static function of the same name).
template <class C>
C DeclaringClass(void (C::*)());
template <class C>
C DeclaringClass(void (C::*)(bool));
template <class C>
C DeclaringClassTrigger(void (C::*)(Collider2D&));
template <class C>
C DeclaringClassCollision(void (C::*)(const Collision2D&));
template <class T>
constexpr bool Declares = !std::is_same_v<T, Component>;
}  // namespace detail

// Which hooks T overrides, found from the classes that declare them.
template <class T>
constexpr uint32_t HookMaskOf() {
    using namespace detail;
    uint32_t m = 0;
    if constexpr (Declares<decltype(DeclaringClass(&T::Update))>) m |= hook::Update;
    if constexpr (Declares<decltype(DeclaringClass(&T::LateUpdate))>) m |= hook::LateUpdate;
    if constexpr (Declares<decltype(DeclaringClass(&T::FixedUpdate))>) m |= hook::FixedUpdate;
    if constexpr (Declares<decltype(DeclaringClass(&T::Start))>) m |= hook::Start;
    if constexpr (Declares<decltype(DeclaringClassTrigger(&T::OnTriggerEnter2D))> ||
                  Declares<decltype(DeclaringClassTrigger(&T::OnTriggerExit2D))>)
        m |= hook::Trigger;
    if constexpr (Declares<decltype(DeclaringClassCollision(&T::OnCollisionEnter2D))> ||
                  Declares<decltype(DeclaringClassCollision(&T::OnCollisionExit2D))>)
        m |= hook::Collision;
    if constexpr (Declares<decltype(DeclaringClass(&T::OnApplicationPause))> ||
                  Declares<decltype(DeclaringClass(&T::OnApplicationFocus))> ||
                  Declares<decltype(DeclaringClass(&T::OnApplicationQuit))>)
        m |= hook::AppNotices;
    return m;
}

}  // namespace tf
