/*
 * A first-in, first-out queue behind a mutex; Invoke drops empty functions, so Execute never meets
 * one.
 */
#include "game/core/local_dispatcher.h"

#include <utility>

namespace tf {

void LocalDispatcher::Invoke(std::function<void()> action) {
    if (!action) return;
    std::lock_guard<std::mutex> guard(_lock);
    _actionQueue.push_back(std::move(action));
}

void LocalDispatcher::Execute() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> guard(_lock);
            if (_actionQueue.empty()) return;
            next = std::move(_actionQueue.front());
            // Removed before it runs, so Pending called from inside a callback counts only those
            // still waiting.
            _actionQueue.pop_front();
        }
        next();
    }
}

size_t LocalDispatcher::Pending() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _actionQueue.size();
}

}  // namespace tf
