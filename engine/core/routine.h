#pragma once
// Resumable routines on C++20 coroutines.
//
//   Routine FillingStation::Fill(FloatVariable* tank, Callback onFull) {
//       while (tank->Value() < tank->MaxValue) { ...; co_await NextFrame{}; }
//       onFull();
//   }
//   StartRoutine(Fill(tank, cb));   // the first step runs inside this call
//
// Waits: NextFrame{}, WaitSeconds{s} (scaled time), WaitSecondsRealtime{s}, NextFixedStep{}, another
// Routine (run in its place), or a running RoutineHandle. A member routine of a runtime object is
// bound to it and dies, without running further steps, once that object is destroyed.
// No coroutine lambdas with captures: their captures dangle after the first suspension.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// Older libc++ (the web toolchain's) has only the coroutine TS header, which clang still accepts.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace std
#endif
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/frame_pool.h"
#include "engine/core/object.h"

namespace tf {

struct NextFrame {};
struct NextFixedStep {};
struct WaitSeconds {
    double seconds;
};
struct WaitSecondsRealtime {
    double seconds;
};

// What a suspended routine waits for.
enum class WaitKind { Frame, FixedStep, Seconds, RealtimeSeconds };

class RoutineHost;
struct RoutineState;
class Routine;

// A started routine. Copies refer to the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : _state(std::move(s)) {}
    bool IsRunning() const;
    bool IsDone() const;  // ended by itself
    void Stop() const;
    explicit operator bool() const { return static_cast<bool>(_state); }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a._state == b._state; }
    const RoutineState* Id() const { return _state.get(); }
    const std::shared_ptr<RoutineState>& State() const { return _state; }

private:
    std::shared_ptr<RoutineState> _state;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Ref<const Object> owner;
        bool bound = false;
        std::weak_ptr<RoutineState> state;

        promise_type() = default;
        // Frames come from the frame pool: a level starts and ends routines every few frames.
        static void* operator new(std::size_t bytes) { return frame_pool::Allocate(bytes); }
        static void operator delete(void* p, std::size_t bytes) noexcept { frame_pool::Free(p, bytes); }
        // Member routines (and routines whose first parameter is a runtime object) are bound to it.
        template <class Self, class... A>
            requires std::is_base_of_v<Object, std::remove_cvref_t<Self>>
        explicit promise_type(Self& self, A&&...) : owner(&static_cast<const Object&>(self)), bound(true) {}

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            WaitKind kind;
            double seconds;
            bool await_ready() const noexcept { return false; }
            void await_suspend(Handle h);
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame) { return {WaitKind::Frame, 0}; }
        Awaiter await_transform(NextFixedStep) { return {WaitKind::FixedStep, 0}; }
        Awaiter await_transform(WaitSeconds w) { return {WaitKind::Seconds, w.seconds}; }
        Awaiter await_transform(WaitSecondsRealtime w) { return {WaitKind::RealtimeSeconds, w.seconds}; }

        struct ChildAwaiter {
            std::shared_ptr<RoutineState> child;
            Routine* pending;  // started in await_suspend
            bool await_ready() const noexcept { return false; }
            bool await_suspend(Handle h);
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine&& r) { return {nullptr, &r}; }
        ChildAwaiter await_transform(Routine& r) { return {nullptr, &r}; }
        ChildAwaiter await_transform(const RoutineHandle& h) { return {h.State(), nullptr}; }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    bool Valid() const { return static_cast<bool>(_h); }
    // Hands the coroutine over (used by the host).
    Handle Release() { return std::exchange(_h, {}); }

private:
    explicit Routine(Handle h) : _h(h) {}
    void Reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

// What the host knows of one routine.
struct RoutineState {
    template <class T>
    using List = std::vector<T, FramePoolAllocator<T>>;
    Routine::Handle handle;
    List<Ref<const Object>> owners;
    const void* ownerKey = nullptr;  // the component that started it, for StopAllRoutines
    bool done = false;
    bool stopped = false;
    bool running = false;
    List<std::shared_ptr<RoutineState>> waiters;  // routines waiting for this one to end
    std::weak_ptr<RoutineState> child;                    // the routine run in this one's place
    uint64_t seq = 0;
    // Its current wait: a wait list entry with an older ticket is left behind.
    uint64_t waitTicket = 0;
    bool waiting = false;
    WaitKind waitKind = WaitKind::Frame;
    ~RoutineState();
    bool OwnersAlive() const;
};

// Steps routines: after each physics step, every frame, and when their seconds have passed.
class RoutineHost {
public:
    RoutineHost() : RoutineHost(true) {}
    explicit RoutineHost(bool makeCurrent);
    ~RoutineHost();
    RoutineHost(const RoutineHost&) = delete;
    RoutineHost& operator=(const RoutineHost&) = delete;

    static RoutineHost& Current();

    // Runs the first step at once. owner/ownerKey bind it to a runtime object (optional).
    RoutineHandle Start(Routine routine, const Object* owner = nullptr);
    void Stop(const RoutineHandle& handle);
    // Every routine started by that component (ownerKey), or every routine at all.
    void StopAll(const void* ownerKey);
    void StopAll();

    // A routine that waits for the next frame (for one running another in its place: the innermost)
    // waits again from now, behind every routine waiting so far, as a routine started now would
    // after its first step. False (and nothing changed) when it does not wait for a frame.
    bool WaitAgainFromNow(const RoutineHandle& handle);

    void ResumeFixed();  // after a physics step
    void ResumeFrame();  // after Update: frame waits and elapsed seconds
    size_t WaitingCount() const;

    // Internal: used by the awaiters.
    void Enqueue(std::shared_ptr<RoutineState> s, WaitKind kind, double seconds);
    std::shared_ptr<RoutineState> Adopt(Routine::Handle h, const Object* owner);
    void RunStep(const std::shared_ptr<RoutineState>& s);
    std::shared_ptr<RoutineState> Find(const RoutineState* raw) const;
    void Kill(const std::shared_ptr<RoutineState>& s);

private:
public:
    struct Waiting {
        std::shared_ptr<RoutineState> state;
        uint64_t stamp;  // frame or physics-step count when it began to wait
        double until;    // for timed waits
        uint64_t ticket;  // the state's wait this entry stands for
    };

private:
    template <class Ready>
    void Drain(std::vector<Waiting>& list, Ready ready);
    template <class Ready>
    void DrainPass(std::vector<Waiting>& list, std::vector<Waiting>& current, std::vector<Waiting>& keep,
                   Ready ready);

    std::vector<Waiting> _frame, _fixed, _timed, _realtime;
    // One pass's lists, kept with their room so that waiting routines allocate nothing per frame.
    // A pass begun from inside a routine that another pass is running uses lists of its own.
    std::vector<Waiting> _passCurrent, _passKeep;
    bool _draining = false;
    std::vector<std::weak_ptr<RoutineState>> _live;  // every routine not yet ended, for lookups
    uint64_t _seq = 0;
    size_t _sweepAt = 64;
    RoutineHost* _previous = nullptr;
    bool _current = false;
};

}  // namespace tf
