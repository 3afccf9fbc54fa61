/*
 * Runs routines, delayed calls and value loops frame by frame and checks when they step, when they
 * end and what is left of them. Start, Delay and Set put a routine under a link, and Has, Get and
 * Stop find it again by that link until it ends or is stopped. Counters and value lists filled by
 * the routines show how often they ran, with Frames advancing 0.02 s at a time. The loop tests at
 * the end use LoopRoutine, which plays values between two bounds and also ends when the scene is
 * unloaded.
 */
#include "game/core/coroutine_manager.h"

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/core/loop_routine.h"
#include "tests/game/core/test_world.h"

namespace tf {
namespace {

using CoroutineManagerTest = test::WorldTest;

// Counts one step on starting and one on each later frame, the last of them after the loop, so a
// run over n frames ends with n + 1 steps. With zero frames it never suspends and finishes inside
// the call that starts it.
Routine CountFrames(int* steps, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++*steps;
        co_await NextFrame{};
    }
    ++*steps;
}

TEST_F(CoroutineManagerTest, StartRunsTheFirstStepAndKeepsTheLinkWhileRunning) {
    int steps = 0;
    const CoroutineLink link = CoroutineManager::Start(CountFrames(&steps, 3));
    // rfind with position 0 matches at the very start of the text, so this is a prefix test.
    EXPECT_EQ(link.Text().rfind("Auto_", 0), 0u);
    EXPECT_EQ(steps, 1);

    EXPECT_TRUE(CoroutineManager::Has(link));
    EXPECT_TRUE(CoroutineManager::Has(CoroutineManager::Get(link)));
    Frames(3);
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(CoroutineManager::Has(link));
    EXPECT_FALSE(CoroutineManager::Get(link));
    CoroutineManager::Stop(link);  // ended by itself: nothing left to stop
    EXPECT_FALSE(CoroutineManager::Has(""));
}

TEST_F(CoroutineManagerTest, AutomaticLinksNeverRepeat) {
    std::set<CoroutineLink> links;
    int steps = 0;
    for (int i = 0; i < 2000; ++i) links.insert(CoroutineManager::Start(CountFrames(&steps, 1)));
    for (int i = 0; i < 2000; ++i) links.insert(CoroutineManager::Delay(1, [] {}));
    EXPECT_EQ(links.size(), 4000u);
    // No frame has passed, so none of the routines or delays could end and all of them are still
    // counted.
    EXPECT_EQ(CoroutineManager::Instance()->Count(), 4000u);
}

// Seeded flights depend on it: each automatic link draws exactly one random number, and reads as
// its prefix, that number and a serial.
TEST_F(CoroutineManagerTest, EveryAutomaticLinkDrawsOneRandomNumberAndSpellsItOut) {
    struct Case {
        const char* prefix;
        CoroutineLink (*make)(int* steps);
    };
    // Static, because the lambdas below become plain function pointers and cannot capture a local
    // variable.
    static GameObject* owner = nullptr;
    owner = GameObject::Create("Owner");
    const Case cases[] = {
        {"Auto_", [](int* steps) { return CoroutineManager::Start(CountFrames(steps, 5)); }},
        {"Delay_", [](int*) { return CoroutineManager::Delay(0.5f, [] {}); }},
        {"Delay_", [](int*) { return CoroutineManager::Delay(0.5f, owner, [] {}); }},
    };
    for (const Case& c : cases) {
        // The first two numbers after the seed are noted and the seed is set again. If making the
        // link draws exactly one number, the next draw equals the second; no draw would repeat the
        // first, and two draws would skip past it.
        Random::InitState(77);
        const float drawn = Random::Value();
        const float next = Random::Value();
        Random::InitState(77);
        int steps = 0;
        const CoroutineLink link = c.make(&steps);
        EXPECT_EQ(Random::Value(), next) << c.prefix;
        // to_string writes six decimals, so a draw of 0.5 would give the head "Auto_0.500000_",
        // with the digits of the serial after it.
        const std::string head = c.prefix + std::to_string(drawn) + "_";
        const std::string text = link.Text();
        ASSERT_EQ(text.rfind(head, 0), 0u) << text;
        const std::string serial = text.substr(head.size());
        EXPECT_FALSE(serial.empty()) << text;
        EXPECT_EQ(serial.find_first_not_of("0123456789"), std::string::npos) << text;
        EXPECT_EQ(CoroutineManager::Get(link), CoroutineManager::Get(CoroutineLink(link)));
    }
}

TEST_F(CoroutineManagerTest, RoutineEndingInsideItsFirstStepLeavesNoLink) {
    int steps = 0;
    const CoroutineLink link = CoroutineManager::Start(CountFrames(&steps, 0));
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(CoroutineManager::Has(link));
    EXPECT_EQ(CoroutineManager::Instance()->Count(), 0u);
}

TEST_F(CoroutineManagerTest, DelayRunsOnceOnALaterFrameEvenForZero) {
    struct Case {
        float duration;
        int framesBefore;  // frames of 0.02 s that pass without the callback
    };
    // For 0.1 s, four frames are 0.08 s and must pass quietly; two more reach 0.12 s. The second
    // of these leaves room for rounding in the summed frame times. A negative delay behaves like
    // zero: not inside the call, but soon after.
    const Case cases[] = {{0, 0}, {-1, 0}, {0.1f, 4}, {1, 49}};
    for (const Case& c : cases) {
        int calls = 0;
        const CoroutineLink link = CoroutineManager::Delay(c.duration, [&] { ++calls; });
        EXPECT_EQ(link.Text().rfind("Delay_", 0), 0u);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(CoroutineManager::Has(link));
        Frames(c.framesBefore);
        EXPECT_EQ(calls, 0) << c.duration;
        Frames(2);
        EXPECT_EQ(calls, 1) << c.duration;
        EXPECT_FALSE(CoroutineManager::Has(link));
        Frames(5);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(CoroutineManagerTest, DelayWaitsWhileTimeStandsStill) {
    int calls = 0;
    Time::SetTimeScale(0);
    CoroutineManager::Delay(0, [&] { ++calls; });
    // Frames go by with no time in them, so even the zero delay has to wait. Once time moves, it
    // fires on the first frame, and the 0.1 s delay is due within the seven frames that make 0.14
    // s.
    const CoroutineLink longer = CoroutineManager::Delay(0.1f, [&] { ++calls; });
    Frames(20);
    EXPECT_EQ(calls, 0);
    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(6);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(CoroutineManager::Has(longer));
}

TEST_F(CoroutineManagerTest, StoppingAPendingDelayCancelsIt) {
    int calls = 0;
    const CoroutineLink link = CoroutineManager::Delay(0.05f, [&] { ++calls; });
    // 0.02 s of the 0.05 s have passed, so the delay is still pending when it is stopped.
    Frames(1);
    CoroutineManager::Stop(link);
    EXPECT_FALSE(CoroutineManager::Has(link));
    Frames(10);
    EXPECT_EQ(calls, 0);
}

TEST_F(CoroutineManagerTest, DelayBoundToAnObjectIsSkippedOnceItIsGone) {
    int calls = 0;
    GameObject* go = GameObject::Create("Owner");
    // The owner is passed beside the callback; the ten frames are 0.2 s, well past the due time,
    // so a missing call means it was dropped and not merely late.
    CoroutineManager::Delay(0.05f, go, [&] { ++calls; });
    Destroy(go);
    Frames(10);
    EXPECT_EQ(calls, 0);
}

TEST_F(CoroutineManagerTest, SetReplacesTheRoutineUnderALink) {
    int first = 0, second = 0;
    const RoutineHandle a = CoroutineManager::Set("Fill", CountFrames(&first, 10));
    const RoutineHandle b = CoroutineManager::Set("Fill", CountFrames(&second, 10));
    EXPECT_FALSE(a.IsRunning());
    // Both handles were given under the same link, yet the old one must not pass for its
    // successor. The first routine keeps the one step it took on starting, while the second has
    // that step and three frames, 4 in all.
    EXPECT_FALSE(CoroutineManager::Has(a));
    EXPECT_TRUE(CoroutineManager::Has(b));
    EXPECT_EQ(CoroutineManager::Get("Fill"), b);
    Frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(CoroutineManager::Instance()->Count(), 1u);
}

TEST_F(CoroutineManagerTest, SceneUnloadStopsEverything) {
    int steps = 0, calls = 0;
    const CoroutineLink r = CoroutineManager::Start(CountFrames(&steps, 100));
    const CoroutineLink d = CoroutineManager::Delay(0.1f, [&] { ++calls; });
    CoroutineManager::Set("Named", CountFrames(&steps, 100));
    ReloadScene();
    EXPECT_FALSE(CoroutineManager::Has(r));
    EXPECT_FALSE(CoroutineManager::Has(d));
    EXPECT_FALSE(CoroutineManager::Has("Named"));
    // Read after the reload, so that the steps both routines took before it do not count.
    const int before = steps;
    Frames(20);
    EXPECT_EQ(steps, before);
    EXPECT_EQ(calls, 0);
    // The manager outlives the scene and takes new work.
    const CoroutineLink after = CoroutineManager::Delay(0, [&] { ++calls; });
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CoroutineManager::Has(after));
}

class Ticker : public Component {
public:
    int ticks = 0;
    // The routine works on a member of its component, so resuming it after the component is
    // destroyed would touch freed memory. It has no end of its own and stops only from outside.
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
};

TEST_F(CoroutineManagerTest, RoutineOfADestroyedComponentEndsAndDropsItsLink) {
    GameObject* go = GameObject::Create("T");
    Ticker* t = go->AddComponent<Ticker>();
    const CoroutineLink link = CoroutineManager::Start(t->Tick());
    Frames(2);
    EXPECT_EQ(t->ticks, 3);
    Destroy(go);
    Frames(2);
    EXPECT_FALSE(CoroutineManager::Has(link));
}

TEST_F(CoroutineManagerTest, DestroyedManagerIsReplacedOnNextUse) {
    int steps = 0;
    CoroutineManager* m = CoroutineManager::Instance();
    const CoroutineLink link = CoroutineManager::Start(CountFrames(&steps, 100));
    // The routines go with their manager, and the static calls must still work afterwards: Has
    // answers false, and Instance gives a manager again.
    Destroy(m->gameObject());
    Frames(1);
    EXPECT_FALSE(CoroutineManager::Has(link));
    const int before = steps;
    Frames(3);
    EXPECT_EQ(steps, before);
    EXPECT_NE(CoroutineManager::Instance(), nullptr);
}

// ---- loop ----

struct LoopProbe {
    // Declared before the loop, so the list is built first and destroyed last, and the loop's
    // callback has somewhere to write for as long as the loop exists. That callback holds the
    // probe's address, so a probe must stay where it was made.
    std::vector<float> values;
    LoopRoutine loop;
    explicit LoopProbe(float min = -1, float max = 1, float start = 0, float duration = 1)
        : loop(min, max, start, duration, false, LoopMode::PingPong, [this](float v) { values.push_back(v); }) {}
};

TEST_F(CoroutineManagerTest, LoopSweepsBackAndForthFromTheMiddle) {
    LoopProbe p;
    p.loop.SetTimeMultiplier(1);
    Frames(1);  // a frame time to go by
    p.loop.Play();
    ASSERT_EQ(p.values.size(), 1u);
    EXPECT_FLOAT_EQ(p.values[0], 0);
    // The duration is the time from one bound to the other, so starting halfway the value reaches
    // 1 after 0.5 s, is back at 0 after 1 s and at -1 after 1.5 s.
    Frames(24);  // 0.5 s after the start
    EXPECT_NEAR(p.values.back(), 1, 0.1);
    Frames(25);  // 1 s: back through the middle
    EXPECT_NEAR(p.values.back(), 0, 0.1);
    Frames(25);
    EXPECT_NEAR(p.values.back(), -1, 0.1);
    for (float v : p.values) {
        EXPECT_GE(v, -1);
        EXPECT_LE(v, 1);
    }
    EXPECT_TRUE(p.loop.IsRunning());
}

TEST_F(CoroutineManagerTest, LoopWithoutMultiplierStandsStill) {
    LoopProbe p(-1, 1, 0.5f);
    Frames(1);
    p.loop.Play();
    Frames(10);
    // One value comes from Play itself and one from each of the ten frames: the loop runs and
    // reports, but without a multiplier it does not move.
    ASSERT_EQ(p.values.size(), 11u);
    for (float v : p.values) EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(CoroutineManagerTest, LoopStopFinishesTheSweepThenCallsBackOnce) {
    LoopProbe p(0, 1, 0, 1);
    p.loop.SetTimeMultiplier(1);
    Frames(1);
    p.loop.Play();
    Frames(20);  // 0.4 s into the first sweep
    int done = 0;
    p.loop.Stop([&] { ++done; });
    const size_t atStop = p.values.size();
    // 0.8 s in all is still inside the 1 s sweep, so the callback has to wait; the next 15 frames
    // reach 1.1 s and pass its end.
    Frames(20);
    EXPECT_GT(p.values.size(), atStop);  // the sweep goes on
    EXPECT_EQ(done, 0);
    Frames(15);
    EXPECT_EQ(done, 1);
    const size_t atEnd = p.values.size();
    EXPECT_GT(p.values.back(), 0.9f);
    Frames(30);
    EXPECT_EQ(p.values.size(), atEnd);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(p.loop.IsRunning());
}

TEST_F(CoroutineManagerTest, LoopImmediateStopAndSceneUnloadEndWithoutCallback) {
    for (bool unload : {false, true}) {
        LoopProbe p;
        p.loop.SetTimeMultiplier(1);
        p.loop.Play();
        int done = 0;
        // A soft stop is already pending with its callback when the loop is cut off, and the cut
        // must drop that callback too. The 80 frames, 1.6 s, would be enough for the sweep to
        // finish if it were still running.
        p.loop.Stop([&] { ++done; });
        if (unload) {
            ReloadScene();
        } else {
            p.loop.ImmediateStop();
        }
        const size_t n = p.values.size();
        Frames(80);
        EXPECT_EQ(p.values.size(), n);
        EXPECT_EQ(done, 0);
    }
}

TEST_F(CoroutineManagerTest, LoopWithNothingToSweepReportsTheEndAndEnds) {
    struct Case {
        float min, max, duration;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{0, 1, -1}, Case{2, 2, 1}}) {
        LoopProbe p(c.min, c.max, c.min, c.duration);
        p.loop.SetTimeMultiplier(1);
        p.loop.Play();
        ASSERT_EQ(p.values.size(), 1u);
        // The start value is the lower bound, so for 0 to 1 this shows that the end of the sweep
        // is reported and not its start. Play does it at once, with no frame needed, and the loop
        // is over when it returns.
        EXPECT_EQ(p.values[0], c.max);
        EXPECT_FALSE(p.loop.IsRunning());
        Frames(3);
        EXPECT_EQ(p.values.size(), 1u);
    }
}

}  // namespace
}  // namespace tf
