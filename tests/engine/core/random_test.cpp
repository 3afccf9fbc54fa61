#include <gtest/gtest.h>

#include <set>
#include <vector>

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
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

}  // namespace
}  // namespace tf
