#pragma once
// Lets a test announce an event in its owner's place, to drive the listeners on their own.
// Tests only: tests/support/build_paths.h is force-included into every test source and into
// nothing else, so anything else that includes this door stops here; the source check
// tests/cli/test_door.cmake refuses a definition of the access struct anywhere else.
#ifndef TF_TEST_CONTENT_DIR
#error "tests/support/event_access.h belongs to the test executable"
#endif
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
