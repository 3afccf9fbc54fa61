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

Routine SelfStopping(RoutineHandle* self, int* steps) {
    ++*steps;
    co_await NextFrame{};
    ++*steps;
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

}  // namespace
}  // namespace tf
