#pragma once
// Multicast callback lists. A handler that belongs to a runtime object is bound to it weakly: once
// the owner is destroyed its handler is skipped and dropped, never called. Adding or removing
// during a raise is safe: handlers added during a raise wait for the next one; a handler removed
// during a raise is not called after its removal. A handler that throws breaks neither the raise
// nor the list: the exception is logged as an error and the next handler runs; the handler stays
// subscribed.
//
// Naming: an event member is a public PascalCase name for what happened (`Died`, `Landed`,
// `HealthChanged`, `StateChanged`); a handler is named On<What> (`OnDead`, `OnLanded`).
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <exception>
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

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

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
    void Clear() {
        for (auto& e : _entries) Drop(*e);
        MaybeCompact();
    }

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
    void operator()(Args... args) { Raise(args...); }

    size_t Count() const {
        size_t n = 0;
        for (auto& e : _entries)
            if (!e->removed && !(e->bound && !OwnerAlive(*e))) ++n;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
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
};

}  // namespace tf
