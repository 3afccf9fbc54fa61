/*
 * Builds a Runtime from a content folder and a seed, initialises it in the constructor, then
 * advances it only when the test asks, by a time step the test chooses rather than the clock.
 */
#pragma once
// A headless runtime for tests: fixed frame times, the repository's content (or a fixture folder).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/runtime.h"

namespace tf::test {

inline std::string ContentDir() { return TF_TEST_CONTENT_DIR; }
inline std::string FixtureDir(const std::string& sub) { return std::string(TF_TEST_FIXTURE_DIR) + "/" + sub; }

class TestWorld {
public:
    // EXPECT_TRUE records a failed Init without stopping the test, so `initialized` lets a test
    // check before stepping.
    explicit TestWorld(std::string contentDir = ContentDir(), uint64_t seed = 1) : rt(MakeConfig(contentDir, seed)) {
        std::string error;
        initialized = rt.Init(&error);
        EXPECT_TRUE(initialized) << error;
    }
    void Frame(float dt = 0.02f) { rt.Frame(dt); }
    // Frames(50) at the default step passes 50 × 0.02 = 1 second in total.
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) rt.Frame(dt);
    }
    Runtime rt;
    bool initialized = false;

private:
    static RuntimeConfig MakeConfig(const std::string& dir, uint64_t seed) {
        RuntimeConfig c;
        c.contentDir = dir;
        c.seed = seed;
        return c;
    }
};

}  // namespace tf::test
