/*
 * Covers small value types and helpers: the clamped FloatVariable with its events, Fraction,
 * vector interpolation and random vectors, and the LocalDispatcher queue. FloatVariable tests need
 * the runtime, because the variables are created as assets; the others run without a world. The
 * dispatcher takes callbacks from other threads and runs them in posting order on the thread that
 * calls Execute.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/random.h"
#include "game/core/float_variable.h"
#include "game/core/fraction.h"
#include "game/core/local_dispatcher.h"
#include "tests/game/core/test_world.h"
#include "game/core/vector_helper.h"

namespace tf {
namespace {

using ValuesTest = test::WorldTest;

struct Recorder {
    std::vector<std::string> events;
    void Watch(FloatVariable* v) {
        // The handlers keep a pointer to the recorder, so it must still exist whenever the
        // variable changes.
        v->ValueChanged.Add([this](float x) { events.push_back("value " + std::to_string(x)); });
        v->StateChanged.Add(
            [this](ValueState s) { events.push_back(s == ValueState::Min ? "state Min" : "state Max"); });
    }
};

TEST_F(ValuesTest, FloatVariableRaisesValueThenAtMostOneState) {
    auto* v = AssetDatabase::Create<FloatVariable>("hull");
    Recorder r;
    r.Watch(v);
    struct Case {
        float set;
        float stored;
        std::vector<std::string> events;
    };
    // The cases run in order on one variable, each starting from the value the last one left.
    // Setting 5 stores 1; setting 1 then changes nothing and raises nothing. Likewise -1 after -3,
    // since both are clamped to 0.
    const Case cases[] = {
        {5, 1, {"value 1.000000", "state Max"}},
        {1, 1, {}},
        {0.5f, 0.5f, {"value 0.500000"}},
        {0.5f, 0.5f, {}},
        {-3, 0, {"value 0.000000", "state Min"}},
        {-1, 0, {}},
    };
    for (const Case& c : cases) {
        r.events.clear();
        v->SetValue(c.set);
        EXPECT_EQ(v->Value(), c.stored) << "set " << c.set;
        EXPECT_EQ(r.events, c.events) << "set " << c.set;
    }
    EXPECT_TRUE(v->IsMin());
    EXPECT_FALSE(v->IsMax());
}

TEST_F(ValuesTest, FloatVariableStateFollowsAHandlerThatMovesTheValue) {
    auto* v = AssetDatabase::Create<FloatVariable>();
    v->SetValue(0.5f);
    std::vector<ValueState> states;
    v->ValueChanged.Add([v](float x) {
        // Setting 2 stores 1 and raises the value event, and this handler moves the value back to
        // 0.5. The state is judged after the handlers have run, so no Max is raised. The nested
        // event carries 0.5 and so doesn't recurse.
        if (x == 1) v->SetValue(0.5f);
    });
    v->StateChanged.Add([&](ValueState s) { states.push_back(s); });
    v->SetValue(2);
    EXPECT_EQ(v->Value(), 0.5f);
    EXPECT_TRUE(states.empty());
}

TEST_F(ValuesTest, RatioValueIsThePlaceInTheRange) {
    struct Case {
        float min, max, value, ratio;
    };
    // The ratio is (value - min) / (max - min): 3 in 2..4 gives 1 / 2 = 0.5. The empty range 3..3
    // gives 0 instead of dividing by zero.
    const Case cases[] = {{0, 1, 0.25f, 0.25f}, {0, 4, 3, 0.75f}, {2, 4, 3, 0.5f}, {2, 4, 4, 1}, {3, 3, 3, 0}};
    for (const Case& c : cases) {
        auto* v = AssetDatabase::Create<FloatVariable>();
        // The limits come before the value, because SetValue clamps to them.
        v->MinValue = c.min;
        v->MaxValue = c.max;
        v->SetValue(c.value);
        EXPECT_FLOAT_EQ(v->RatioValue(), c.ratio) << c.min << ".." << c.max << " at " << c.value;
    }
}

TEST(Fraction, HoldsPartAndTotal) {
    const Fraction<int> targets(2, 3);
    EXPECT_EQ(targets.Part, 2);
    EXPECT_EQ(targets.Total, 3);
    EXPECT_EQ(Fraction<float>(1.5f, 4).Total, 4.0f);
}

TEST(VectorHelper, InterpolatesWithoutClamping) {
    EXPECT_EQ(VectorHelper::LinearInterpolation({0, 0, 0}, {2, 4, -2}, 0.5f), Vec3(1, 2, -1));
    EXPECT_EQ(VectorHelper::LinearInterpolation({0, 0, 0}, {1, 1, 1}, 2.0f), Vec3(2, 2, 2));
}

TEST(VectorHelper, RandomVectorDrawsEachAxisInItsRange) {
    Random::InitState(7);
    for (int i = 0; i < 200; ++i) {
        const Vec3 v = VectorHelper::RandomVector({-1, 2, 5}, {1, 3, 5});
        EXPECT_GE(v.x, -1);
        EXPECT_LE(v.x, 1);
        EXPECT_GE(v.y, 2);
        EXPECT_LE(v.y, 3);
        EXPECT_EQ(v.z, 5);
    }
    // x, y, z in that order from the one random source.
    Random::InitState(9);
    const Vec3 v = VectorHelper::RandomVector({0, 0, 0}, {1, 1, 1});
    Random::InitState(9);
    // Declarators in one declaration are evaluated from left to right, so the draws are in the
    // order x, y, z. As arguments of one function call they would have no fixed order.
    const float x = Random::Range(0.0f, 1.0f), y = Random::Range(0.0f, 1.0f), z = Random::Range(0.0f, 1.0f);
    EXPECT_EQ(v, Vec3(x, y, z));
}

TEST(LocalDispatcher, RunsPostsFromOtherThreadsInOrderOnTheCallingThread) {
    LocalDispatcher d;
    // One list per posting thread. Order is promised within a thread, not between threads, whose
    // posts may interleave. No lock is needed, as the callbacks run on the thread that calls
    // Execute.
    std::vector<std::vector<int>> seen(4);
    const auto main = std::this_thread::get_id();
    bool allOnMain = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                d.Invoke([&, t, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == main;
                    seen[static_cast<size_t>(t)].push_back(i);
                });
        });
    // Joining first makes sure that the 400 posts are queued before the single Execute.
    for (auto& th : threads) th.join();
    d.Execute();
    EXPECT_TRUE(allOnMain);
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), 100u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(s[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(d.Pending(), 0u);
}

TEST(LocalDispatcher, CallbacksPostedWhileRunningRunInTheSameExecute) {
    LocalDispatcher d;
    std::vector<int> order;
    d.Invoke([&] {
        order.push_back(1);
        // Posted while 1 runs, this goes to the end of the queue, behind 2, which is already
        // waiting.
        d.Invoke([&] { order.push_back(3); });
    });
    d.Invoke([&] { order.push_back(2); });
    d.Execute();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace tf
