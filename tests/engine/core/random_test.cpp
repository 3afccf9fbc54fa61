/*
 * Checks the seeded random source: equal seeds repeat a sequence, values stay in range, and an
 * empty integer range returns its first bound with a warning.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace tf {
namespace {

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    auto draw = [](uint64_t seed) {
        Random::InitState(seed);
        std::vector<float> v;
        for (int i = 0; i < 100; ++i) v.push_back(Random::Range(-1.0f, 1.0f));
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
    Random::InitState(7);
    std::set<int> seen;
    // With 2000 draws over four values, one missing from the set would be all but impossible by
    // chance.
    for (int i = 0; i < 2000; ++i) {
        const int n = Random::Range(0, 4);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 4);  // the upper end is excluded for integers
        seen.insert(n);
        const float f = Random::Range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

// A random index into an empty designer list must not pass for index 0 unnoticed.
TEST(RandomRange, AnEmptyIntegerRangeIsRefusedWithAWarning) {
    LogCapture log;
    Random::InitState(7);
    // Notes the first number after seed 7, then seeds again, so the later NextU32 shows whether
    // the two refused ranges used one up.
    const uint32_t next = Random::NextU32();
    Random::InitState(7);
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_EQ(Random::NextU32(), next) << "an empty range drew a number";
    log.Clear();
    const int v = Random::Range(0, 4);
    EXPECT_TRUE(v >= 0 && v < 4);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace tf
