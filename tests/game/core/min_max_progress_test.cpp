/*
 * Drives MinMaxProgress ramps in a stepped world and checks what they report, when they complete
 * and where they stop. Front runs the value towards the maximum, or towards a given value, and
 * Back runs it the other way; the progress action receives each reported value. The tests step
 * frames of 0.02 s and turn frame counts into seconds. The last test runs each scenario twice,
 * once turning a running ramp directly and once stopping it first, and compares reports,
 * completions and random draws.
 */
#include "game/core/min_max_progress.h"

#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "tests/game/core/test_world.h"

namespace tf {
namespace {

class MinMaxProgressTest : public test::WorldTest {
protected:
    MinMaxProgressTest() { Frames(1); }  // so the first ramp step sees a frame time
    std::vector<float> values;
    // The action holds a pointer to the fixture, and its reports add up over a whole test, so
    // tests that look at one phase clear the vector first.
    MinMaxProgress::ProgressAction Record() {
        return [this](float v) { values.push_back(v); };
    }
    // Frames until the ramp completes (or the cap).
    int FramesUntil(const bool& done, int cap = 500) {
        // The flag comes in by reference, so the loop sees the completion callback set it. A ramp
        // that never completes gives the cap: 500 frames, or 10 s.
        int n = 0;
        while (!done && n < cap) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(MinMaxProgressTest, RampTakesTimeInProportionToTheDistance) {
    struct Case {
        float start;
        bool front;
        float seconds;
    };
    // The full range takes 1 s forwards and 2 s backwards, and a part of it takes that part of the
    // time. From 0.25 back to 0 is a quarter of 2 s, hence 0.5 s.
    const Case cases[] = {{0, true, 1}, {0.5f, true, 0.5f}, {0.25f, false, 0.5f}, {1, false, 2}};
    for (const Case& c : cases) {
        values.clear();
        MinMaxProgress p(0, 1, c.start, 1, 2, false, {}, Record());
        bool done = false;
        if (c.front) {
            p.Front([&] { done = true; });
        } else {
            p.Back([&] { done = true; });
        }
        ASSERT_FALSE(values.empty());
        EXPECT_FLOAT_EQ(values.front(), c.start);  // reported inside the call
        const int frames = FramesUntil(done);
        EXPECT_NEAR(frames * 0.02f, c.seconds, 0.05f) << c.start;
        EXPECT_EQ(values.back(), c.front ? 1.0f : 0.0f);
        EXPECT_EQ(p.Value(), values.back());
    }
}

TEST_F(MinMaxProgressTest, NothingToTravelCompletesInsideTheCall) {
    struct Case {
        float min, max, start;
    };
    // At the end already, and an empty range (which would divide by zero).
    for (const Case& c : {Case{0, 1, 1}, Case{0.5f, 0.5f, 0}, Case{2, 1, 0}}) {
        values.clear();
        MinMaxProgress p(c.min, c.max, c.start, 1, 1, false, {}, Record());
        bool done = false;
        p.Front([&] { done = true; });
        EXPECT_TRUE(done);
        EXPECT_EQ(values, std::vector<float>{c.max});
        EXPECT_FALSE(p.IsRunning());
    }
}

TEST_F(MinMaxProgressTest, ReversedHalfWayGoesBackFromWhereItStandsAtTheSameRate) {
    MinMaxProgress p(0, 1, 2, 2, Record());
    p.Front();
    Frames(25);  // about half-way
    // 25 frames are 0.5 s of a 2 s ramp, so the value is near 0.25. The way back at the same rate
    // then takes 0.25 × 2 = 0.5 s.
    const float mid = p.Value();
    EXPECT_NEAR(mid, 0.25f, 0.02f);
    values.clear();
    bool done = false;
    p.Back([&] { done = true; });
    EXPECT_FLOAT_EQ(values.front(), mid);
    EXPECT_NEAR(FramesUntil(done) * 0.02f, 0.5f, 0.05f);
    EXPECT_EQ(p.Value(), 0);
}

TEST_F(MinMaxProgressTest, TowardsAValueBehindCompletesAtOnceWithoutReport) {
    MinMaxProgress p(0, 1, 0.5f, 1, 1, false, {}, Record());
    int done = 0;
    // From 0.5, a Front to 0.3 and a Back to 0.7 both point the wrong way. Each must still call
    // its completion, or a caller waiting on it would hang.
    p.Front(0.3f, [&] { ++done; });
    p.Back(0.7f, [&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(values.empty());
    bool reached = false;
    p.Front(0.9f, [&] { reached = true; });
    EXPECT_NEAR(FramesUntil(reached) * 0.02f, 0.4f, 0.05f);
    EXPECT_FLOAT_EQ(p.Value(), 0.9f);
}

TEST_F(MinMaxProgressTest, StopAndSceneUnloadLeaveTheValueAndDropTheCallback) {
    for (bool unload : {false, true}) {
        MinMaxProgress p(0, 1, 1, 1, Record());
        bool done = false;
        p.Front([&] { done = true; });
        Frames(10);
        if (unload) {
            ReloadScene();
        } else {
            p.Stop();
        }
        const float at = p.Value();
        // The vector isn't cleared between the two rounds, so the report count is compared with
        // this snapshot rather than with a fixed number.
        const size_t reports = values.size();
        // 100 frames are 2 s, enough for the 1 s ramp to have finished had it gone on.
        Frames(100);
        EXPECT_FALSE(done);
        EXPECT_EQ(p.Value(), at);
        EXPECT_EQ(values.size(), reports);
        EXPECT_GT(at, 0);
        EXPECT_LT(at, 1);
    }
}

TEST_F(MinMaxProgressTest, UnscaledRampRunsWhileTimeStandsStill) {
    MinMaxProgress scaled(0, 1, 0, 0.2f, 0.2f, false, {}, Record());
    MinMaxProgress unscaled(0, 1, 0, 0.2f, 0.2f, true, {}, Record());
    Time::SetTimeScale(0);
    // One frame passes at scale 0 before the ramps start, so that the first step of the scaled one
    // doesn't see the time of an earlier frame.
    Frames(1);
    scaled.Front();
    unscaled.Front();
    Frames(20);
    EXPECT_EQ(scaled.Value(), 0);
    EXPECT_EQ(unscaled.Value(), 1);
    // The scale is set through a static call, so it is put back by hand. The checks above are
    // EXPECT, not ASSERT, so this line runs even when one fails.
    Time::SetTimeScale(1);
}

TEST_F(MinMaxProgressTest, JumpsAndExecute) {
    MinMaxProgress p(-1, 1, 1, 1, Record());
    p.SetMax();
    p.SetMin();
    p.SetValue(5);  // not clamped
    // Execute hands 0.25 to the action but doesn't store it: the value stays at 5.
    p.Execute(0.25f);
    EXPECT_EQ(values, (std::vector<float>{1, -1, 5, 0.25f}));
    EXPECT_EQ(p.Value(), 5);
}

TEST_F(MinMaxProgressTest, CompletionMayStartTheNextRamp) {
    MinMaxProgress p(0, 1, 1, 1, Record());
    bool back = false;
    p.SetMax();
    // Front at the end completes at once; its callback starts a real ramp, which must stay stoppable.
    p.Front([&] { p.Back([&] { back = true; }); });
    // If Front reset its running state after calling the callback, it would wipe out the ramp
    // begun inside it, and Stop would have nothing to stop.
    EXPECT_TRUE(p.IsRunning());
    p.Stop();
    Frames(80);
    EXPECT_FALSE(back);
}

// A turn of a running ramp, asked for by a routine on a given frame.
Routine TurnAt(MinMaxProgress* p, int frame, bool front, bool restart, int* done) {
    while (Time::FrameCount() < static_cast<uint64_t>(frame)) co_await NextFrame{};
    if (restart) p->Stop();  // a ramp of its own, from where it stands
    if (front) {
        p->Front([done] { ++*done; });
    } else {
        p->Back([done] { ++*done; });
    }
}

// A ramp turned while it runs takes the new target in place of a new routine. Each frame, the
// value and the completion must be what a new ramp started at that moment gives, and the random
// stream must advance as it would.
TEST_F(MinMaxProgressTest, ATurnedRampStepsAsANewRampWould) {
    enum class When { BetweenFrames, InThePassBeforeTheRamp, InThePassAfterTheRamp };
    struct Case {
        const char* what;
        When when;
        std::vector<int> turns;  // frames (from the start) of alternating Back, Front, Back...
    };
    const Case cases[] = {
        {"between frames", When::BetweenFrames, {10}},
        {"in a routine before the ramp's step", When::InThePassBeforeTheRamp, {10}},
        {"in a routine after the ramp's step", When::InThePassAfterTheRamp, {10}},
        {"back and forth", When::InThePassBeforeTheRamp, {5, 9, 12, 30}},
        {"twice in one frame", When::InThePassAfterTheRamp, {8, 8, 15}},
        {"after it ended", When::BetweenFrames, {70, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<uint64_t, float>> runs[2];
        int completions[2] = {0, 0};
        float draws[2] = {0, 0};
        for (int restart = 0; restart < 2; ++restart) {
            // Both runs start from the same seed, so the draw after each run shows whether they
            // took equally many random numbers.
            Random::InitState(5);
            auto& log = runs[restart];
            int& done = completions[restart];
            // The frame counter runs on from one run to the next. Logging frames relative to the
            // start makes the two logs comparable.
            const uint64_t start = Time::FrameCount();
            MinMaxProgress p(0, 1, 0, 1, 0.5f, false, {},
                             [&log, start](float v) { log.emplace_back(Time::FrameCount() - start, v); });
            std::vector<RoutineHandle> turners;
            auto startTurners = [&] {
                bool front = false;
                for (int t : c.turns) {
                    turners.push_back(rt.Routines().Start(
                        TurnAt(&p, static_cast<int>(start) + t, front, restart == 1, &done)));
                    front = !front;
                }
            };
            // Routines started earlier step earlier within a frame, so starting the turners before
            // or after Front decides on which side of the ramp's step they act.
            if (c.when == When::InThePassBeforeTheRamp) startTurners();
            p.Front([&done] { ++done; });
            if (c.when == When::InThePassAfterTheRamp) startTurners();
            if (c.when == When::BetweenFrames) {
                bool front = false;
                for (int f = 1; f <= 120; ++f) {
                    for (int t : c.turns) {
                        if (t != f) continue;
                        if (restart == 1) p.Stop();
                        if (front) {
                            p.Front([&done] { ++done; });
                        } else {
                            p.Back([&done] { ++done; });
                        }
                        front = !front;
                    }
                    Frames(1);
                }
            } else {
                Frames(120);
            }
            for (auto& h : turners) h.Stop();
            draws[restart] = Random::Value();
        }
        EXPECT_EQ(runs[0], runs[1]);
        EXPECT_EQ(completions[0], completions[1]);
        EXPECT_EQ(draws[0], draws[1]);
        // Two runs that did nothing would also be equal, so these last checks make sure that
        // something completed and was reported.
        EXPECT_GT(completions[0], 0);
        EXPECT_FALSE(runs[0].empty());
    }
}

}  // namespace
}  // namespace tf
