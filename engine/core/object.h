#pragma once
// Base of everything the runtime owns (objects, components, data assets) and the weak reference
// that reads as missing once its target is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace tf {

// Shared between an object and every weak reference to it; `alive` drops when the object is
// destroyed, before its memory goes.
struct LifeBlock {
    bool alive = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return _life->alive; }
    const std::shared_ptr<LifeBlock>& Life() const { return _life; }
    uint64_t InstanceId() const { return _instanceId; }

protected:
    friend class Runtime;
    friend class SceneBuilder;
    void MarkDead() { _life->alive = false; }

private:
    std::shared_ptr<LifeBlock> _life;
    uint64_t _instanceId;
};

// A reference that reads as missing (null) once its object is destroyed. "Missing or destroyed"
// is one test: `if (ref)`.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* p = nullptr) {
        _ptr = p;
        if (p) {
            _life = static_cast<const Object*>(p)->Life();
            _block = _life.lock().get();
        } else {
            _life.reset();
            _block = nullptr;
        }
    }

    T* Get() const {
        // Not expired means the block still lives (everything runs on one thread), so it can be
        // read without taking a share of it: reads are the hot path of every component.
        if (!_ptr || _life.expired()) return nullptr;
        return _block->alive ? _ptr : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // Identity of the referenced object, whether or not it still lives.
    T* Raw() const { return _ptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* _ptr = nullptr;
    std::weak_ptr<LifeBlock> _life;
    const LifeBlock* _block = nullptr;
};

}  // namespace tf
