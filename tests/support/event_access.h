#pragma once
// Lets a test announce an event in its owner's place, to drive the listeners on their own.
#include <utility>

#include "engine/core/event.h"

namespace tf {

struct EventTestAccess {
    template <class E, class... A>
    static void Raise(E& event, A&&... args) {
        event.Raise(std::forward<A>(args)...);
    }
    template <class E>
    static void Clear(E& event) {
        event.Clear();
    }
};

namespace test {
template <class E, class... A>
void RaiseAsOwner(E& event, A&&... args) {
    EventTestAccess::Raise(event, std::forward<A>(args)...);
}
// Drops every handler, as the owner would on a reset.
template <class E>
void ClearAsOwner(E& event) {
    EventTestAccess::Clear(event);
}
}  // namespace test

}  // namespace tf
