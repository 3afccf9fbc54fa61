/*
 * Hides a callable's type behind a pointer to a static table of four functions, one table per
 * functor type and storage kind. Emplace picks the storage once; calls, copies, moves and
 * destruction then go through the table without knowing which it was. A null _ops means empty, and
 * _storage is read only while _ops is set. Copying and moving through the table expect an empty
 * target, so the assignments Reset before they Take.
 */
#pragma once
// Parameterless callbacks, used like std::function<void()>. A small functor is kept in place and a
// larger one (a completion that wraps another, with its owner's reference) in the frame pool, so
// making and copying the completions of effects and delayed calls allocates nothing once a level
// has warmed up.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/frame_pool.h"

namespace tf {

namespace callback_detail {
template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};
// Like std::function: an empty function, a null function pointer or member pointer gives an empty
// callback.
template <class F>
bool IsNull(const F& f) {
    // Only these kinds can be null. A lambda or other functor counts as present, even one that
    // would convert to bool as false.
    if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F> || IsStdFunction<F>::value) {
        return !f;
    } else {
        return false;
    }
}
}  // namespace callback_detail

class Callback {
public:
    Callback() noexcept = default;
    Callback(std::nullptr_t) noexcept {}
    // Callback itself is excluded so that copying a non-const Callback picks the copy constructor
    // instead of wrapping one callback in another. Copyability is required because the table needs
    // a copy function for each functor type.
    template <class F, class D = std::decay_t<F>>
        requires(!std::is_same_v<D, Callback> && std::is_invocable_v<D&> && std::is_copy_constructible_v<D>)
    Callback(F&& f) {
        if (!callback_detail::IsNull(f)) Emplace<D>(std::forward<F>(f));
    }
    Callback(const Callback& other) {
        if (other._ops) other._ops->copy(other, *this);
    }
    Callback(Callback&& other) noexcept { Take(other); }
    Callback& operator=(const Callback& other) {
        if (this != &other) {
            // The copy is made before the old functor is destroyed, so if copying throws this
            // callback keeps its old value.
            Callback copy(other);
            Reset();
            Take(copy);
        }
        return *this;
    }
    Callback& operator=(Callback&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    Callback& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    template <class F, class D = std::decay_t<F>>
        requires(!std::is_same_v<D, Callback> && std::is_invocable_v<D&> && std::is_copy_constructible_v<D>)
    Callback& operator=(F&& f) {
        // Built first for the same reason, and because f may refer to something the current
        // functor owns, which Reset would destroy.
        Callback made(std::forward<F>(f));
        Reset();
        Take(made);
        return *this;
    }
    ~Callback() { Reset(); }

    explicit operator bool() const noexcept { return _ops != nullptr; }
    void operator()() const {
        if (!_ops) throw std::bad_function_call();
        _ops->call(*this);
    }
    friend bool operator==(const Callback& c, std::nullptr_t) noexcept { return !c; }

    // Functors up to this size (and nothrow movable) are kept in place.
    static constexpr std::size_t kInlineBytes = 48;
    // A nothrow-movable functor of 48 bytes stays in place and one of 56 goes to the pool. A
    // 16-byte functor whose move may throw also goes to the pool: moving a Callback is noexcept,
    // and a pooled move only copies a pointer.
    template <class F>
    static constexpr bool kInline = sizeof(F) <= kInlineBytes && alignof(F) <= alignof(std::max_align_t) &&
                                    std::is_nothrow_move_constructible_v<F>;

private:
    struct Ops {
        void (*call)(const Callback&);
        void (*copy)(const Callback& from, Callback& to);  // to is empty
        void (*move)(Callback& from, Callback& to) noexcept;
        void (*destroy)(Callback&) noexcept;
    };

    void* Storage() const noexcept { return static_cast<void*>(_storage); }

    template <class F>
    struct InPlace {
        static F& Get(const Callback& c) noexcept { return *std::launder(static_cast<F*>(c.Storage())); }
        static void Call(const Callback& c) { Get(c)(); }
        static void Copy(const Callback& from, Callback& to) {
            ::new (to.Storage()) F(Get(from));
            to._ops = &kOps;
        }
        static void Move(Callback& from, Callback& to) noexcept {
            ::new (to.Storage()) F(std::move(Get(from)));
            // The moved-from functor still has to be destroyed. Clearing from._ops then keeps its
            // Callback from destroying it a second time.
            Get(from).~F();
            from._ops = nullptr;
            to._ops = &kOps;
        }
        static void Destroy(Callback& c) noexcept { Get(c).~F(); }
        static constexpr Ops kOps{&Call, &Copy, &Move, &Destroy};
    };

    template <class F>
    struct Pooled {
        static_assert(alignof(F) <= alignof(std::max_align_t), "over-aligned callbacks are not supported");
        static F*& Ptr(const Callback& c) noexcept { return *std::launder(static_cast<F**>(c.Storage())); }
        template <class... A>
        static void Make(Callback& to, A&&... a) {
            void* block = frame_pool::Allocate(sizeof(F));
            // If F's constructor throws, the block goes back to the pool and _ops, set only after
            // success, leaves the target empty.
            try {
                ::new (to.Storage()) F*(::new (block) F(std::forward<A>(a)...));
            } catch (...) {
                frame_pool::Free(block, sizeof(F));
                throw;
            }
            to._ops = &kOps;
        }
        static void Call(const Callback& c) { (*Ptr(c))(); }
        // Each copy gets its own block and its own F, so state changed by calling one copy does
        // not show in the other.
        static void Copy(const Callback& from, Callback& to) { Make(to, *Ptr(from)); }
        static void Move(Callback& from, Callback& to) noexcept {
            ::new (to.Storage()) F*(Ptr(from));
            from._ops = nullptr;
            to._ops = &kOps;
        }
        static void Destroy(Callback& c) noexcept {
            F* p = Ptr(c);
            p->~F();
            // The size must equal the one passed to Allocate in Make.
            frame_pool::Free(p, sizeof(F));
        }
        static constexpr Ops kOps{&Call, &Copy, &Move, &Destroy};
    };

    template <class F, class A>
    void Emplace(A&& a) {
        if constexpr (kInline<F>) {
            ::new (Storage()) F(std::forward<A>(a));
            _ops = &InPlace<F>::kOps;
        } else {
            Pooled<F>::Make(*this, std::forward<A>(a));
        }
    }
    void Take(Callback& other) noexcept {
        if (other._ops) other._ops->move(other, *this);
    }
    void Reset() noexcept {
        if (!_ops) return;
        // Cleared before the functor is destroyed, so a destructor that reaches back to this
        // callback finds it empty and a nested Reset does nothing.
        const Ops* ops = _ops;
        _ops = nullptr;
        ops->destroy(*this);
    }

    // Holds the functor itself or, when pooled, just an F*. Mutable because operator() is const
    // while the functor may change its own state.
    alignas(std::max_align_t) mutable unsigned char _storage[kInlineBytes];
    const Ops* _ops = nullptr;
};

}  // namespace tf
