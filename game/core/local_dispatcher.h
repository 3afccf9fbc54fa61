#pragma once
// Hands callbacks from any thread (platform service replies) over to the game thread, which runs
// them in posting order when its owner calls Execute once per frame.
#include <deque>
#include <functional>
#include <mutex>

namespace tf {

class LocalDispatcher {
public:
    // Any thread.
    void Invoke(std::function<void()> action);
    // Game thread: runs queued callbacks in order until the queue is empty, including those
    // queued meanwhile. The lock is not held while a callback runs, so a callback may post
    // again or wait for a thread that posts without dead-locking.
    void Execute();
    size_t Pending() const;

private:
    mutable std::mutex _lock;
    std::deque<std::function<void()>> _actionQueue;
};

}  // namespace tf
