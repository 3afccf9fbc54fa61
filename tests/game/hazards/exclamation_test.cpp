#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/components.h"
#include "game/hazards/falling_rocks.h"
#include "tests/game/hazards/hazard_world.h"

namespace tf::test {
namespace {

// A mark whose red runs from 0 to 1 over the cycle (and stays 1 past its end).
std::string Mark(float duration, bool image = true) {
    const std::string sprite =
        image ? R"({"type": "SpriteRenderer", "sprite": "templates/hazards/shapes/WarningMark.json"},)" : "";
    return R"({"objects": [{"name": "Mark", "components": [)" + sprite +
           R"({"type": "Exclamation", "Duration": )" + std::to_string(duration) + R"(,
         "ColorGradient": {"colorKeys": [[0, 0, 0.5, 0], [1, 1, 0.5, 0]]}}]}]})";
}

TEST(Exclamation, RunsItsGradientOncePerDurationAndWrapsOnAFrameOfItsOwn) {
    struct Case {
        const char* what;
        float duration, dt, timeScale;
        std::vector<float> red;  // the mark's red after each frame
    };
    const Case cases[] = {
        // The fifth frame wraps the cycle and keeps the colour of the fourth.
        {"even frames", 1.0f, 0.25f, 1.0f, {0.25f, 0.5f, 0.75f, 1, 1, 0.25f, 0.5f}},
        {"scaled time", 1.0f, 0.25f, 0.5f, {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1, 1, 0.125f}},
        // A frame longer than what is left overshoots (the gradient holds its end), and the next
        // frame only wraps: one colour update is skipped.
        {"overflow", 0.5f, 0.3f, 1.0f, {0.6f, 1, 1, 0.8f, 1, 1}},
    };
    for (const Case& c : cases) {
        HazardWorld world;
        auto roots = world.Build(Mark(c.duration));
        ASSERT_EQ(roots.size(), 1u);
        auto* sprite = roots[0]->GetComponent<SpriteRenderer>();
        Time::SetTimeScale(c.timeScale);
        for (size_t i = 0; i < c.red.size(); ++i) {
            world.Frame(c.dt);
            EXPECT_NEAR(sprite->color.r, c.red[i], 1e-4) << c.what << ", frame " << i + 1;
            EXPECT_NEAR(sprite->color.g, 0.5f, 1e-4) << c.what << ", frame " << i + 1;
        }
        Time::SetTimeScale(1);
    }
}

// The warning sign's mark blinks between its two colours.
TEST(Exclamation, TheWarningSignsMarkBlinks) {
    HazardWorld world;
    auto roots = world.Build(R"({"objects": [{"name": "Sign", "template": "templates/hazards/WarningSign"}]})");
    ASSERT_EQ(roots.size(), 1u);
    auto* mark = roots[0]->GetComponentInChildren<Exclamation>();
    ASSERT_NE(mark, nullptr);
    auto* sprite = mark->GetComponent<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    float lowest = 2, highest = -1;
    const int frames = static_cast<int>(mark->Duration / 0.02f) + 2;
    for (int i = 0; i < frames; ++i) {
        world.Frame(0.02f);
        lowest = std::min(lowest, sprite->color.g);
        highest = std::max(highest, sprite->color.g);
    }
    // Yellow to red and back: the green falls and rises again within one cycle.
    EXPECT_GT(highest - lowest, 0.5f);
    EXPECT_GT(sprite->color.g, lowest);
}

}  // namespace
}  // namespace tf::test
