#pragma once
// Multicast callback lists with one owner. A class declares each event it announces as a public
// member `Event<Owner, Args...> Name;` (static when the owner has no instances): anyone may
// connect to it, only `Owner` raises it. Classes derived from the owner raise through a protected
// member of the owner. Code that only listens names the connect surface, `EventView<Args...>`.
//
// A handler that belongs to a runtime object is bound to it weakly: once the owner is destroyed
// its handler is skipped and dropped, never called. A handler without an owner either keeps the id
// `Add` returns for `Remove`, or is held by the `Subscription` that `Subscribe` returns, which
// removes it when the subscription ends (with the object holding it, say). Adding or removing
// during a raise is safe: handlers added during a raise wait for the next one; a handler removed
// during a raise is not called after its removal. A handler that throws breaks neither the raise
// nor the list: the exception is logged as an error and the next handler runs; the handler stays
// subscribed.
//
// Naming: an event member is a public PascalCase name for what happened (`Died`, `Landed`,
// `HealthChanged`, `StateChanged`, the engine's `Clicked` and `SceneLoaded` too); a handler is named
// On<What> (`OnDead`, `OnLanded`).
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace tf {

using HandlerId = uint64_t;

namespace detail {
// Logs an exception a handler let out of a raise.
void LogHandlerFault(const char* what);
}  // namespace detail

// Tests that stand in for an owner raise through this; it is defined in tests/support only.
struct EventTestAccess;

// Ends a handler added with Subscribe when it is reset, reassigned or destroyed. Harmless when
// the event is gone first. Move-only.
class Subscription {
public:
    Subscription() = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _event = std::exchange(other._event, {});
            _remove = std::exchange(other._remove, nullptr);
            _target = std::exchange(other._target, nullptr);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    // Removes the handler now.
    void Reset() {
        if (std::shared_ptr<void> alive = _event.lock()) _remove(_target, _id);
        _event.reset();
        _remove = nullptr;
        _target = nullptr;
        _id = 0;
    }
    // Whether the handler is still subscribed to a live event.
    bool Active() const { return !_event.expired(); }

private:
    template <class...>
    friend class EventView;
    using RemoveFn = void (*)(void* event, HandlerId id);
    Subscription(std::weak_ptr<void> event, RemoveFn remove, void* target, HandlerId id)
        : _event(std::move(event)), _remove(remove), _target(target), _id(id) {}

    std::weak_ptr<void> _event;
    RemoveFn _remove = nullptr;
    void* _target = nullptr;
    HandlerId _id = 0;
};

// The connect surface of an event: add and remove handlers, never raise.
template <class... Args>
class EventView {
public:
    using Fn = std::function<void(Args...)>;

    EventView(const EventView&) = delete;
    EventView& operator=(const EventView&) = delete;

    // Member handler: health->Died.Add(this, &LevelManager::OnDead).
    template <class T, class R, class... P>
    HandlerId Add(T* owner, R (T::*method)(P...)) {
        Fn fn = [owner, method](Args... args) { (owner->*method)(args...); };
        return Push(std::move(fn), owner, MethodKey(method));
    }
    template <class T, class R, class... P>
    void Remove(T* owner, R (T::*method)(P...)) {
        RemoveWhere(owner, MethodKey(method));
    }

    // Callable handler bound to an owner (weakly when the owner is a runtime object).
    template <class T, class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...>>>
    HandlerId Add(T* owner, F&& fn) {
        return Push(Fn(std::forward<F>(fn)), owner, {});
    }

    // Free handler; removed by the id returned.
    HandlerId Add(Fn fn) { return Push(std::move(fn), static_cast<const void*>(nullptr), {}); }
    void Remove(HandlerId id) {
        for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
            if (!(*it)->removed && (*it)->id == id) {
                Drop(**it);
                break;
            }
        }
        MaybeCompact();
    }
    // Every handler of this owner.
    void RemoveAll(const void* owner) {
        for (auto& e : _entries)
            if (!e->removed && e->ownerKey == owner) Drop(*e);
        MaybeCompact();
    }

    // Free handler that lasts as long as the subscription returned.
    [[nodiscard]] Subscription Subscribe(Fn fn) {
        const HandlerId id = Add(std::move(fn));
        if (!_life) _life = std::make_shared<char>();
        return Subscription(_life, &RemoveById, this, id);
    }

    size_t Count() const {
        size_t n = 0;
        for (auto& e : _entries)
            if (!e->removed && !(e->bound && !OwnerAlive(*e))) ++n;
        return n;
    }
    bool Empty() const { return Count() == 0; }

protected:
    EventView() = default;
    ~EventView() = default;

    void Raise(Args... args) {
        if (_entries.empty()) return;
        ++_raising;
        const size_t n = _entries.size();
        for (size_t i = 0; i < n; ++i) {
            Entry& e = *_entries[i];
            if (e.removed) continue;
            if (e.bound && !OwnerAlive(e)) {
                Drop(e);
                continue;
            }
            try {
                e.fn(args...);
            } catch (const std::exception& fault) {
                detail::LogHandlerFault(fault.what());
            } catch (...) {
                detail::LogHandlerFault("an exception that is not a std::exception");
            }
        }
        if (--_raising == 0 && _dirty) Compact();
    }

    // Every handler, whoever added it.
    void Clear() {
        for (auto& e : _entries) Drop(*e);
        MaybeCompact();
    }

private:
    friend struct EventTestAccess;
    using Key = std::array<unsigned char, 16>;
    struct Entry {
        Fn fn;
        HandlerId id = 0;
        const void* ownerKey = nullptr;
        Ref<const Object> owner;
        bool bound = false;
        bool removed = false;
        Key method{};
    };

    static bool OwnerAlive(const Entry& e) { return static_cast<bool>(e.owner); }
    static void RemoveById(void* event, HandlerId id) { static_cast<EventView*>(event)->Remove(id); }

    template <class M>
    static Key MethodKey(M method) {
        static_assert(sizeof(M) <= sizeof(Key), "member pointer too large");
        Key key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    template <class T>
    HandlerId Push(Fn fn, T* owner, Key method) {
        auto e = std::make_unique<Entry>();
        e->fn = std::move(fn);
        e->id = ++_nextId;
        e->ownerKey = owner;
        e->method = method;
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<T>>) {
            if (owner) {
                e->owner = static_cast<const Object*>(owner);
                e->bound = true;
            }
        }
        HandlerId id = e->id;
        _entries.push_back(std::move(e));
        return id;
    }

    void RemoveWhere(const void* owner, const Key& method) {
        // The last one added goes first, as with a multicast list.
        for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
            Entry& e = **it;
            if (!e.removed && e.ownerKey == owner && e.method == method) {
                Drop(e);
                break;
            }
        }
        MaybeCompact();
    }

    void Drop(Entry& e) {
        e.removed = true;
        _dirty = true;
    }
    void MaybeCompact() {
        if (_raising == 0 && _dirty) Compact();
    }

    void Compact() {
        std::erase_if(_entries, [](const std::unique_ptr<Entry>& e) { return e->removed; });
        _dirty = false;
    }

    // Entries are heap-allocated so a handler that adds handlers (and grows the vector) does not
    // move the entry that is running.
    std::vector<std::unique_ptr<Entry>> _entries;
    HandlerId _nextId = 0;
    int _raising = 0;
    bool _dirty = false;
    // Made by the first Subscribe; subscriptions watch it to know the event is still here.
    std::shared_ptr<void> _life;
};

// An event announced by `Owner`: connectable by anyone, raised and cleared by `Owner` alone.
template <class Owner, class... Args>
class Event final : public EventView<Args...> {
public:
    Event() = default;

private:
    friend Owner;
    friend struct EventTestAccess;
    using EventView<Args...>::Raise;
    using EventView<Args...>::Clear;
};

}  // namespace tf
