#include "engine/core/routine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace tf {

namespace {
RoutineHost*& CurrentHost() {
    static RoutineHost* host = nullptr;
    return host;
}
}  // namespace

// ---- handle ----

bool RoutineHandle::IsRunning() const { return _state && !_state->done && !_state->stopped; }
bool RoutineHandle::IsDone() const { return _state && _state->done; }
void RoutineHandle::Stop() const {
    if (_state) RoutineHost::Current().Stop(*this);
}

RoutineState::~RoutineState() {
    if (handle) handle.destroy();
}

bool RoutineState::OwnersAlive() const {
    for (auto& owner : owners)
        if (!owner) return false;
    return true;
}

// ---- awaiters ----

void Routine::promise_type::unhandled_exception() {
    Log::Error("A routine threw an exception");
    std::abort();
}

void Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto s = h.promise().state.lock()) s->done = true;
}

void Routine::promise_type::Awaiter::await_suspend(Handle h) {
    auto s = h.promise().state.lock();
    if (!s || s->stopped) return;
    RoutineHost::Current().Enqueue(std::move(s), kind, seconds);
}

bool Routine::promise_type::ChildAwaiter::await_suspend(Handle h) {
    auto parent = h.promise().state.lock();
    if (!parent) return false;
    RoutineHost& host = RoutineHost::Current();
    bool owned = false;
    if (pending) {
        Handle ch = pending->Release();
        if (!ch) return false;
        child = host.Adopt(ch, nullptr);
        child->owners.insert(child->owners.end(), parent->owners.begin(), parent->owners.end());
        child->ownerKey = parent->ownerKey;
        owned = true;
        host.RunStep(child);
    }
    if (!child || child->done || child->stopped || parent->stopped) return parent->stopped;
    child->waiters.push_back(parent);
    if (owned) parent->child = child;
    return true;
}

// ---- host ----

RoutineHost::RoutineHost(bool makeCurrent) : _current(makeCurrent) {
    if (makeCurrent) {
        _previous = CurrentHost();
        CurrentHost() = this;
    }
}

RoutineHost::~RoutineHost() {
    StopAll();
    if (_current) CurrentHost() = _previous;
}

RoutineHost& RoutineHost::Current() {
    // A host always exists: code that runs before the runtime (or in small tools) gets a fallback.
    static RoutineHost fallback(false);
    RoutineHost* h = CurrentHost();
    return h ? *h : fallback;
}

std::shared_ptr<RoutineState> RoutineHost::Adopt(Routine::Handle h, const Object* owner) {
    // The state and its shared count come from the frame pool, like the frame itself.
    auto s = std::allocate_shared<RoutineState>(FramePoolAllocator<RoutineState>{});
    s->handle = h;
    s->seq = ++_seq;
    if (h.promise().bound) s->owners.push_back(h.promise().owner);
    if (owner) {
        s->owners.push_back(owner);
        s->ownerKey = owner;
    }
    h.promise().state = s;
    // Ended routines are swept when the list has doubled since the last sweep, so starting stays
    // constant time however many routines are alive.
    if (_live.size() >= _sweepAt) {
        std::erase_if(_live, [](const std::weak_ptr<RoutineState>& w) {
            auto l = w.lock();
            return !l || l->done || l->stopped;
        });
        _sweepAt = std::max<size_t>(64, _live.size() * 2);
    }
    _live.push_back(s);
    return s;
}

RoutineHandle RoutineHost::Start(Routine routine, const Object* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto s = Adopt(h, owner);
    RunStep(s);
    return RoutineHandle(s);
}

void RoutineHost::RunStep(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->done || s->stopped || s->running || !s->handle) return;
    if (!s->OwnersAlive()) {
        Kill(s);
        return;
    }
    std::shared_ptr<RoutineState> keep = s;
    s->waiting = false;
    s->running = true;
    s->handle.resume();
    s->running = false;
    if (s->stopped) {
        // Stopped from inside its own step: the frame goes now that it is suspended.
        if (s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
        return;
    }
    if (s->done) {
        auto waiters = std::move(s->waiters);
        s->waiters.clear();
        if (s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
        for (auto& w : waiters) RunStep(w);
    }
}

void RoutineHost::Kill(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->stopped || s->done) return;
    s->stopped = true;
    if (auto child = s->child.lock()) Kill(child);
    auto waiters = std::move(s->waiters);
    s->waiters.clear();
    if (!s->running && s->handle) {
        s->handle.destroy();
        s->handle = {};
    }
    for (auto& w : waiters) {
        if (w->child.lock() == s) {
            Kill(w);  // it ran in that routine's place
        } else {
            Enqueue(w, WaitKind::Frame, 0);  // it only waited for it to end
        }
    }
}

void RoutineHost::Stop(const RoutineHandle& handle) { Kill(handle.State()); }

void RoutineHost::StopAll(const void* ownerKey) {
    std::vector<std::shared_ptr<RoutineState>> victims;
    for (auto& w : _live)
        if (auto s = w.lock(); s && s->ownerKey == ownerKey) victims.push_back(s);
    for (auto& s : victims) Kill(s);
}

void RoutineHost::StopAll() {
    std::vector<std::shared_ptr<RoutineState>> victims;
    for (auto& w : _live)
        if (auto s = w.lock()) victims.push_back(s);
    for (auto& s : victims) {
        s->waiters.clear();
        Kill(s);
    }
    _live.clear();
    _sweepAt = 64;
    _frame.clear();
    _fixed.clear();
    _timed.clear();
    _realtime.clear();
}

void RoutineHost::Enqueue(std::shared_ptr<RoutineState> s, WaitKind kind, double seconds) {
    const uint64_t ticket = ++s->waitTicket;
    s->waiting = true;
    s->waitKind = kind;
    switch (kind) {
        case WaitKind::Frame: _frame.push_back({std::move(s), Time::FrameCount(), 0, ticket}); break;
        case WaitKind::FixedStep: _fixed.push_back({std::move(s), Time::FixedStepCount(), 0, ticket}); break;
        case WaitKind::Seconds: _timed.push_back({std::move(s), 0, Time::TimeSinceStart() + seconds, ticket}); break;
        case WaitKind::RealtimeSeconds:
            _realtime.push_back({std::move(s), 0, Time::UnscaledTime() + seconds, ticket});
            break;
    }
}

bool RoutineHost::WaitAgainFromNow(const RoutineHandle& handle) {
    std::shared_ptr<RoutineState> s = handle.State();
    if (!s) return false;
    while (auto child = s->child.lock()) {
        if (child->done || child->stopped) break;
        s = std::move(child);
    }
    if (s->done || s->stopped || s->running || !s->waiting || s->waitKind != WaitKind::Frame) return false;
    Enqueue(std::move(s), WaitKind::Frame, 0);  // the entry it had is left behind
    return true;
}

namespace {
bool StillWaits(const RoutineHost::Waiting& w) {
    return !w.state->stopped && !w.state->done && w.ticket == w.state->waitTicket;
}
}  // namespace

template <class Ready>
void RoutineHost::DrainPass(std::vector<Waiting>& list, std::vector<Waiting>& current, std::vector<Waiting>& keep,
                            Ready ready) {
    current.clear();
    keep.clear();
    current.swap(list);
    for (auto& w : current) {
        if (!StillWaits(w)) continue;
        if (ready(w)) {
            RunStep(w.state);
        } else {
            keep.push_back(std::move(w));
        }
    }
    // Those still waiting were there before anything enqueued during this pass.
    list.insert(list.begin(), std::make_move_iterator(keep.begin()), std::make_move_iterator(keep.end()));
    // Let go of the states now, not on the next pass.
    current.clear();
    keep.clear();
}

template <class Ready>
void RoutineHost::Drain(std::vector<Waiting>& list, Ready ready) {
    if (list.empty()) return;
    if (_draining) {
        // A routine this pass runs has stepped the host again: the outer pass still walks the kept
        // lists, so this one must not touch them.
        std::vector<Waiting> current;
        std::vector<Waiting> keep;
        DrainPass(list, current, keep, ready);
        return;
    }
    _draining = true;
    DrainPass(list, _passCurrent, _passKeep, ready);
    _draining = false;
}

void RoutineHost::ResumeFixed() {
    const uint64_t steps = Time::FixedStepCount();
    Drain(_fixed, [steps](const Waiting& w) { return steps > w.stamp; });
}

void RoutineHost::ResumeFrame() {
    const uint64_t frame = Time::FrameCount();
    Drain(_frame, [frame](const Waiting& w) { return frame > w.stamp; });
    // Frame times arrive as floats: a wait that ends within a microsecond of now has ended, or a
    // 0.1 s wait at 0.02 s frames would take six frames.
    constexpr double kTolerance = 1e-6;
    const double now = Time::TimeSinceStart();
    Drain(_timed, [now](const Waiting& w) { return now + kTolerance >= w.until; });
    const double real = Time::UnscaledTime();
    Drain(_realtime, [real](const Waiting& w) { return real + kTolerance >= w.until; });
}

size_t RoutineHost::WaitingCount() const {
    auto count = [](const std::vector<Waiting>& l) {
        return static_cast<size_t>(
            std::count_if(l.begin(), l.end(), [](const Waiting& w) { return StillWaits(w); }));
    };
    return count(_frame) + count(_fixed) + count(_timed) + count(_realtime);
}

std::shared_ptr<RoutineState> RoutineHost::Find(const RoutineState* raw) const {
    for (auto& w : _live)
        if (auto s = w.lock(); s.get() == raw) return s;
    return nullptr;
}

}  // namespace tf
