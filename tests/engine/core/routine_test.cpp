/*
 * Checks when routines, which are C++ coroutines, resume: after a frame, a fixed step or a stretch
 * of scaled time. A test starts one on a RoutineHost or through its owner, steps the world and
 * compares counters or the shared g_log, which is cleared first. Other tests stop routines by
 * handle, by owner or from inside, and the last one disturbs a pass while it is under way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

std::vector<std::string> g_log;

// The name is taken by value so that the coroutine frame owns a copy; a reference to the caller's
// temporary would dangle after the first wait.
Routine Frames(std::string name, int n) {
    g_log.push_back(name + ":begin");
    for (int i = 0; i < n; ++i) {
        co_await NextFrame{};
        g_log.push_back(name + ":" + std::to_string(i));
    }
    g_log.push_back(name + ":end");
}

Routine Seconds(double s) {
    g_log.push_back("wait");
    co_await WaitSeconds{s};
    g_log.push_back("waited");
}

Routine Outer() {
    g_log.push_back("outer:begin");
    co_await Frames("inner", 2);
    g_log.push_back("outer:end");
}

Routine Physics(int* steps) {
    for (;;) {
        co_await NextFixedStep{};
        ++*steps;
    }
}

class Owner : public Component {
public:
    int ticks = 0;
    // A member coroutine keeps the this pointer in its frame, so it must not be resumed once the
    // component has gone.
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
};

TEST(Routine, FirstStepRunsInsideStartThenOnePerFrame) {
    test::TestWorld w;
    g_log.clear();
    RoutineHandle h = w.rt.Routines().Start(Frames("a", 2));
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:begin"}));
    EXPECT_TRUE(h.IsRunning());
    w.Frame();
    w.Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:begin", "a:0", "a:1", "a:end"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(h.IsDone());
}

TEST(Routine, SecondsFollowTheTimeScaleAndStopAtZero) {
    struct Case {
        float scale;
        int framesToFinish;  // of 0.1 s each; -1 = never within 50
    };
    // One second at 0.1 s a frame: scale 2 passes 0.2 s each time and needs 5 frames, 0.5 passes
    // 0.05 s and needs 20. At scale 0 the wait never ends, and the limit of 50 stops the loop.
    for (const Case& c : {Case{1, 10}, Case{2, 5}, Case{0.5f, 20}, Case{0, -1}}) {
        test::TestWorld w;
        g_log.clear();
        Time::SetTimeScale(c.scale);
        RoutineHandle h = w.rt.Routines().Start(Seconds(1.0));
        int frames = 0;
        while (h.IsRunning() && frames < 50) {
            w.Frame(0.1f);
            ++frames;
        }
        Time::SetTimeScale(1);
        EXPECT_EQ(h.IsRunning() ? -1 : frames, c.framesToFinish) << "scale " << c.scale;
    }
}

TEST(Routine, PhysicsStepWaitsResumeOncePerFixedStep) {
    test::TestWorld w;
    int steps = 0;
    w.rt.Routines().Start(Physics(&steps));
    w.Frame(0.0f);
    EXPECT_EQ(steps, 0);
    w.Frame(0.06f);  // three fixed steps
    EXPECT_EQ(steps, 3);
}

TEST(Routine, NestedRoutineRunsInPlaceAndStoppingTheOuterStopsBoth) {
    {
        test::TestWorld w;
        g_log.clear();
        w.rt.Routines().Start(Outer());
        EXPECT_EQ(g_log, (std::vector<std::string>{"outer:begin", "inner:begin"}));
        w.Frames(2);
        EXPECT_EQ(g_log.back(), "outer:end");  // same frame as the inner one ends
        // The six are outer:begin, inner:begin, inner:0, inner:1, inner:end and outer:end.
        EXPECT_EQ(g_log.size(), 6u);
    }
    {
        test::TestWorld w;
        g_log.clear();
        RoutineHandle h = w.rt.Routines().Start(Outer());
        w.Frame();
        h.Stop();
        w.Frames(3);
        EXPECT_EQ(g_log, (std::vector<std::string>{"outer:begin", "inner:begin", "inner:0"}));
        EXPECT_EQ(w.rt.Routines().WaitingCount(), 0u);
    }
}

TEST(Routine, OwnerDeathKillsMemberRoutines) {
    test::TestWorld w;
    Owner* o = GameObject::Create("o")->AddComponent<Owner>();
    o->StartRoutine(o->Tick());
    w.Frames(2);
    // One tick inside StartRoutine and one in each of the two frames.
    EXPECT_EQ(o->ticks, 3);
    Destroy(o->gameObject());
    w.Frames(3);  // sanitizers would catch a resume into the dead component
    EXPECT_EQ(w.rt.Routines().WaitingCount(), 0u);
}

TEST(Routine, StopAllAndStopAllOfOneOwner) {
    test::TestWorld w;
    Owner* a = GameObject::Create("a")->AddComponent<Owner>();
    Owner* b = GameObject::Create("b")->AddComponent<Owner>();
    a->StartRoutine(a->Tick());
    b->StartRoutine(b->Tick());
    a->StopAllRoutines();
    w.Frame();
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(b->ticks, 2);
    w.rt.Routines().StopAll();
    w.Frame();
    EXPECT_EQ(b->ticks, 2);
}

// The first step runs inside Start, before the returned handle has been stored in *self, so Stop
// may only be called after the first wait.
Routine SelfStopping(RoutineHandle* self, int* steps) {
    ++*steps;
    co_await NextFrame{};
    ++*steps;
    // Stop is called from the running step, which goes on to its next co_await and is not resumed
    // from there.
    self->Stop();
    co_await NextFrame{};
    ++*steps;  // never reached
}

TEST(Routine, ARoutineMayStopItself) {
    test::TestWorld w;
    int steps = 0;
    RoutineHandle h;
    h = w.rt.Routines().Start(SelfStopping(&h, &steps));
    w.Frames(3);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(h.IsRunning());
}

Routine Ticker(int* steps) {
    for (;;) {
        ++*steps;
        co_await NextFrame{};
    }
}

Routine Sleeper(double seconds, int* woke) {
    co_await WaitSeconds{seconds};
    ++*woke;
}

// What a routine does in the middle of a pass, with one routine kept waiting before it.
enum class MidPass { Nothing, StartsOne, StopsTheNext, StopsThePrevious, StepsItsHostAgain, StepsAnotherHost };

// The routines hold pointers to this struct and its counters, so it must stay in place while they
// run.
struct PassScene {
    RoutineHost* host = nullptr;
    MidPass action = MidPass::Nothing;
    int first = 0, last = 0, started = 0, woke = 0, other = 0;
    RoutineHandle firstHandle, lastHandle;
};

Routine Meddler(PassScene* p) {
    co_await WaitSeconds{0.01};
    switch (p->action) {
        case MidPass::Nothing: break;
        case MidPass::StartsOne: p->host->Start(Ticker(&p->started)); break;
        case MidPass::StopsTheNext: p->lastHandle.Stop(); break;
        case MidPass::StopsThePrevious: p->firstHandle.Stop(); break;
        // The case expects 11 for both tickers, so a pass begun inside a pass of the same host
        // must not give them an extra step.
        case MidPass::StepsItsHostAgain:
            // A routine that steps the world itself (a warm-up, a skipped cut-scene).
            p->host->ResumeFixed();
            p->host->ResumeFrame();
            break;
        case MidPass::StepsAnotherHost: {
            RoutineHost nested;
            nested.Start(Ticker(&p->other));
            nested.ResumeFrame();
            break;
        }
    }
    for (;;) co_await NextFrame{};
}

TEST(Routine, WhatARoutineDoesInTheMiddleOfAPassLeavesTheOthersOnTime) {
    // StartsOne gives 10: one step inside Start during frame 1, then nine in frames 2 to 10. A
    // stopped ticker has 2: its first step and the one from frame 1's frame pass, which came
    // before the timed pass.
    struct Case {
        MidPass action;
        int first, last, started;  // steps after ten frames
    };
    // The tickers step at their start and once a frame; the middle routine acts in the first
    // frame's timed pass (after the frame pass), while the sleeper is kept waiting in that pass.
    for (const Case& c : {Case{MidPass::Nothing, 11, 11, 0}, Case{MidPass::StartsOne, 11, 11, 10},
                          Case{MidPass::StopsTheNext, 11, 2, 0}, Case{MidPass::StopsThePrevious, 2, 11, 0},
                          Case{MidPass::StepsItsHostAgain, 11, 11, 0}, Case{MidPass::StepsAnotherHost, 11, 11, 0}}) {
        test::TestWorld w;
        PassScene p;
        p.host = &w.rt.Routines();
        p.action = c.action;
        p.firstHandle = p.host->Start(Ticker(&p.first));
        // Start order matters here: the sleeper goes in ahead of the middle routine, so the timed
        // pass has already kept one wait when the action happens.
        p.host->Start(Sleeper(0.1, &p.woke));
        p.host->Start(Meddler(&p));
        p.lastHandle = p.host->Start(Ticker(&p.last));
        w.Frames(10);
        const int action = static_cast<int>(c.action);
        EXPECT_EQ(p.first, c.first) << action;
        EXPECT_EQ(p.last, c.last) << action;
        EXPECT_EQ(p.started, c.started) << action;
        EXPECT_EQ(p.woke, 1) << action;
        // The 1 is the step made inside Start; nested.ResumeFrame, called during another host's
        // pass, adds none.
        EXPECT_EQ(p.other, c.action == MidPass::StepsAnotherHost ? 1 : 0) << action;
    }
}

}  // namespace
}  // namespace tf
