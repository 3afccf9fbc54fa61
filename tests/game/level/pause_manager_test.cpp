/*
 * Drives the pause manager through SetPause and scene reloads, and checks the time scale along
 * with the two events it raises. The fixture subscribes to both events and stores each scale
 * change with its real time, so a ramp can be compared with a straight line afterwards. Smooth
 * pauses need frames to run and are followed with RunRamp; instant ones are checked right after
 * the call. Manager state and events are static, so the handlers have to be taken off again after
 * each test.
 */
#include "game/level/pause_manager.h"

#include <cmath>
#include <vector>

#include "engine/core/time.h"
#include "tests/game/core/test_world.h"

namespace tf {
namespace {

// Records every announcement with the real time it came at.
class PauseTest : public test::WorldTest {
protected:
    struct Change {
        // Unscaled, because scaled time slows down with the very ramp being measured.
        double at;
        float scale;
    };
    PauseTest() {
        scaleId = GamePauseManager::TimeScaleChanged.Add([this](float s) { changes.push_back({Time::UnscaledTime(), s}); });
        pausedId = GamePauseManager::Paused.Add([this](bool p) {
            paused.push_back(p);
            // Storing the count rather than a time gives the order of the two events even when
            // both come in the same frame.
            pausedAt.push_back(changes.size());
        });
        Frames(1, dt);  // a frame behind us, so real frame time is known
    }
    ~PauseTest() override {
        // The events are static and outlive the fixture, while the handlers capture this. Left in
        // place, they would write into a destroyed object during the next test.
        GamePauseManager::TimeScaleChanged.Remove(scaleId);
        GamePauseManager::Paused.Remove(pausedId);
    }
    // Frames until the ramp stops moving (bounded).
    int RunRamp(int limit = 200) {
        int n = 0;
        float last = Time::TimeScale();
        size_t seen = changes.size();
        while (n < limit) {
            Frames(1, dt);
            ++n;
            // Both checks are needed: a frame counts as idle when no change was announced and the
            // scale stayed put. That idle frame is included in the returned count.
            if (changes.size() == seen && Time::TimeScale() == last) break;
            seen = changes.size();
            last = Time::TimeScale();
        }
        return n;
    }

    float dt = 0.02f;
    std::vector<Change> changes;
    std::vector<bool> paused;
    std::vector<size_t> pausedAt;  // how many scale changes had come before each Paused
    HandlerId scaleId = 0, pausedId = 0;
};

TEST_F(PauseTest, SmoothPauseFallsLinearlyOverATenthOfASecond) {
    const double t0 = Time::UnscaledTime();
    GamePauseManager::SetPause(true, PauseType::Smooth);
    ASSERT_EQ(changes.size(), 1u) << "the first step runs inside SetPause";
    EXPECT_FLOAT_EQ(changes[0].scale, 1.0f);
    EXPECT_TRUE(paused.empty());
    GamePauseManager::SetPause(true, PauseType::Smooth);  // asked twice
    RunRamp();
    for (const Change& c : changes) {
        // The scale falls from 1 to 0 in 0.1 s of real time, so 0.04 s in it is 0.6. A second
        // request that restarted the ramp would break this line.
        const double expected = std::max(0.0, 1.0 - (c.at - t0) / 0.1);
        EXPECT_NEAR(c.scale, expected, 1e-3) << "at " << c.at - t0;
    }
    EXPECT_FLOAT_EQ(changes.back().scale, 0.0f);
    // The ramp ends on the first frame at or past 0.1 s, so it can be late by up to one frame.
    EXPECT_NEAR(changes.back().at - t0, 0.1, dt + 1e-6);
    EXPECT_EQ(paused, (std::vector<bool>{true}));
    EXPECT_EQ(pausedAt.front(), changes.size()) << "raised after the scale reached 0";
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(GamePauseManager::IsPause());
}

TEST_F(PauseTest, SmoothResumeAnnouncesFirstThenRisesOverOneSecond) {
    GamePauseManager::SetPause(true, PauseType::Smooth);
    RunRamp();
    changes.clear();
    paused.clear();
    const double t0 = Time::UnscaledTime();
    GamePauseManager::SetPause(false, PauseType::Smooth);
    EXPECT_EQ(paused, (std::vector<bool>{false}));
    RunRamp();
    // The rise takes ten times as long as the fall: 0.25 s after the call the scale is 0.25.
    for (const Change& c : changes) EXPECT_NEAR(c.scale, std::min(1.0, (c.at - t0) / 1.0), 1e-3);
    EXPECT_NEAR(changes.back().at - t0, 1.0, dt + 1e-6);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(paused.size(), 1u) << "nothing is raised when the rise completes";
}

TEST_F(PauseTest, ResumeHalfWayThroughThePauseTakesHalfASecond) {
    // Two frames of 0.025 s make 0.05 s, exactly half of the 0.1 s fall. The extra frame below
    // makes the new length the last known frame time before the ramp starts.
    dt = 0.025f;
    Frames(1, dt);
    GamePauseManager::SetPause(true, PauseType::Smooth);
    Frames(2, dt);
    ASSERT_NEAR(GamePauseManager::Progress(), 0.5f, 1e-4);
    changes.clear();
    const double t0 = Time::UnscaledTime();
    GamePauseManager::SetPause(false, PauseType::Smooth);
    RunRamp();
    EXPECT_EQ(paused, (std::vector<bool>{false})) << "the interrupted pause never announces itself";
    EXPECT_NEAR(changes.front().scale, 0.5f, 1e-4);
    // The rise goes on from 0.5 at its usual rate of 1 per second, so 0.5 s remains.
    EXPECT_NEAR(changes.back().at - t0, 0.5, dt + 1e-6);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(PauseTest, InstantFormJumpsAndNeverRaisesPaused) {
    GamePauseManager::SetPause(true, PauseType::Instance);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    GamePauseManager::SetPause(true, PauseType::Instance);  // no test for an unchanged value
    GamePauseManager::SetPause(false, PauseType::Instance);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].scale, 0.0f);
    EXPECT_EQ(changes[1].scale, 0.0f);
    EXPECT_EQ(changes[2].scale, 1.0f);
    EXPECT_TRUE(paused.empty());
    // A value outside the enum is ignored: no pause begins and no change is announced.
    GamePauseManager::SetPause(true, static_cast<PauseType>(7));
    EXPECT_FALSE(GamePauseManager::IsPause());
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(PauseTest, SceneLoadEndsAPauseAndOnlyAPause) {
    for (bool midRamp : {false, true}) {
        SCOPED_TRACE(midRamp ? "while pausing" : "paused");
        paused.clear();
        GamePauseManager::SetPause(true, PauseType::Smooth);
        if (!midRamp) RunRamp();
        // Two frames are 0.04 s of the 0.1 s fall, so the scene reloads with the ramp still
        // running.
        if (midRamp) Frames(2, dt);
        ReloadScene();
        EXPECT_FALSE(GamePauseManager::IsPause());
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_EQ(changes.back().scale, 1.0f);
        EXPECT_EQ(paused.back(), false);
        const size_t before = changes.size();
        // Ten frames last 0.2 s, twice the length of the fall, so a surviving ramp would announce
        // a change within them.
        Frames(10, dt);
        EXPECT_EQ(changes.size(), before) << "the stopped ramp does not come back";
    }
    // The loop leaves a false from its last reload in the list, which has to go before checking
    // that this one adds nothing.
    paused.clear();
    ReloadScene();
    EXPECT_TRUE(paused.empty()) << "a load while running raises nothing";
}

}  // namespace
}  // namespace tf
