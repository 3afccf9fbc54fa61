/*
 * Keeps a process-wide list of SDL event callbacks, each under a growing integer id, and calls
 * them in the order they were added.
 */
#include "engine/platform/sdl_events.h"

#include <utility>
#include <vector>

namespace tf {
namespace {
struct Listener {
    int id;
    SdlEventListener fn;
};
std::vector<Listener>& Listeners() {
    static std::vector<Listener> listeners;
    return listeners;
}
int g_nextId = 1;
}  // namespace

int AddSdlEventListener(SdlEventListener listener) {
    Listeners().push_back({g_nextId, std::move(listener)});
    return g_nextId++;
}

void RemoveSdlEventListener(int id) {
    auto& l = Listeners();
    for (auto it = l.begin(); it != l.end(); ++it) {
        if (it->id == id) {
            l.erase(it);
            return;
        }
    }
}

void DispatchSdlEvent(const SDL_Event& event) {
    // Copy: a listener may add or remove listeners.
    auto snapshot = Listeners();
    // A listener removed by an earlier one during this pass still gets this event, and one added
    // waits for the next.
    for (auto& l : snapshot) l.fn(event);
}

}  // namespace tf
