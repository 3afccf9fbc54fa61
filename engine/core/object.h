#pragma once
// Base of everything the runtime owns (objects, components, data assets) and the one way to ask
// "is it still alive":
//   Ref<T>              a reference that reads as missing once its object is destroyed;
//   BindWeak(owner, fn) a stored callback that does nothing once its owner is gone;
//   BindToTransition(owner, counter, fn)
//                       a completion that runs only while it belongs to the owner's current request.
// Events and routines bind their owners the same way. The block behind them is private to Object
// and Ref.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/callback.h"

namespace tf {

template <class T>
class Ref;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return _life->alive; }
    uint64_t InstanceId() const { return _instanceId; }

protected:
    friend class Runtime;
    friend class SceneBuilder;
    void MarkDead() {
        _life->alive = false;
        LifeBlock::NoteDeath();
    }

private:
    template <class T>
    friend class Ref;
    // Shared between an object and every reference to it; `alive` drops when the object is
    // destroyed, before its memory goes.
    struct LifeBlock {
        bool alive = true;
        // Grows with every death (marked dead or destroyed). A reference that saw its object alive
        // at the current count knows it still lives without reading the block.
        static inline std::atomic<uint64_t> deaths{0};
        static uint64_t Deaths() { return deaths.load(std::memory_order_relaxed); }
        static void NoteDeath() { deaths.fetch_add(1, std::memory_order_relaxed); }
    };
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
        _seen = kNever;
        if (p) {
            _life = static_cast<const Object*>(p)->_life;
        } else {
            _life.reset();
        }
    }

    T* Get() const {
        // Reads are the hot path of every component: while nothing has died since this reference
        // last saw its object alive, the object needs no test (and its block no cache line).
        const uint64_t deaths = Object::LifeBlock::Deaths();
        if (_seen == deaths) return _ptr;
        if (!_ptr || !_life->alive) return nullptr;
        _seen = deaths;
        return _ptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // Identity of the referenced object, whether or not it still lives.
    T* Raw() const { return _ptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    static constexpr uint64_t kNever = ~uint64_t{0};  // the count never gets there
    T* _ptr = nullptr;
    // Holding the block (not the object) keeps the alive flag readable after the object is gone.
    std::shared_ptr<const Object::LifeBlock> _life;
    mutable uint64_t _seen = kNever;
};

// A stored callback (a delay, a completion) that runs fn only while owner lives; a missing owner
// gives an unbound callback.
template <class F>
Callback BindWeak(const Object* owner, F&& fn) {
    if (!owner) return Callback(std::forward<F>(fn));
    return [life = Ref<const Object>(owner), f = std::forward<F>(fn)]() {
        if (life) f();
    };
}

// "This completion belongs to the request that is still current." `counter` is the owner's count of
// requests (a member of owner); every new request or stop bumps it. The callback runs fn once, only
// while owner lives and the counter still reads as it did when the callback was made; it bumps the
// counter first, so a second call, or a stale one, does nothing.
template <class F>
Callback BindToTransition(const Object* owner, uint64_t& counter, F&& fn) {
    return [life = Ref<const Object>(owner), count = &counter, token = counter, f = std::forward<F>(fn)]() {
        // Copied first: fn may drop the function that holds this lambda while it runs.
        const Ref<const Object> alive = life;
        uint64_t* const current = count;
        const uint64_t mine = token;
        if (!alive || *current != mine) return;
        ++*current;
        auto run = f;
        run();
    };
}

}  // namespace tf
