#pragma once
// A headless world for game tests: a runtime with the repository's content, stepped in frames.
#include <gtest/gtest.h>

#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"

namespace tf::test {

class WorldTest : public ::testing::Test {
protected:
    WorldTest() { EXPECT_TRUE(rt.Init()); }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) rt.Frame(dt);
    }
    // Loads a scene over the current one: every scene-unload and scene-load listener runs.
    void ReloadScene() { ASSERT_TRUE(rt.LoadSceneNow("Demo")); }

    Runtime rt;
};

}  // namespace tf::test
