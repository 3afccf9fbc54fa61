/*
 * Checks the rules of a level as plain calculations, without a scene, physics or frames. One group
 * rates a landing from the targets and the hull, one feeds sequences of endings to FlightOutcome
 * to see which of them decides, and one steps StrandedWatch through time with made-up motion.
 * Nearly all of it is table driven, with a fresh object for each row, so a new rule usually means
 * a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "game/level/level_rules.h"

namespace tf {
namespace {

// ---- rating a landing ----

TEST(RateLanding, TheHealthStarNeedsMoreThanThreeQuartersOfTheHull) {
    struct Case {
        float health, max;
        bool star;
    };
    // Exactly three quarters is not enough, whatever the scale: 75 of 100 and 3 of 4 both miss the
    // star. A maximum of 0 gives no star either, even with 5 points of health.
    const Case cases[] = {
        {100, 100, true}, {76, 100, true}, {75, 100, false}, {10, 100, false}, {0, 100, false},
        {3, 4, false},    {0, 0, false},   {5, 0, false},
    };
    for (const Case& c : cases) {
        const LevelResult r = RateLanding({}, c.health, c.max);
        EXPECT_EQ(r.HealthStar, c.star) << c.health << " of " << c.max;
        EXPECT_TRUE(r.LandingStar);
        EXPECT_TRUE(r.TargetStar) << "a level without targets has its target star";
        EXPECT_EQ(r.HealthValue.Part, c.health);
        EXPECT_EQ(r.HealthValue.Total, c.max);
        // Landing and target star are both given here, so the score is 2 and only the hull can
        // make it 3.
        EXPECT_EQ(r.Score(), c.star ? 3 : 2);
    }
}

TEST(RateLanding, TargetsCountByKindAndTheStarNeedsEveryOne) {
    auto* crystal = AssetDatabase::Create<TargetData>("Crystal");
    auto* beacon = AssetDatabase::Create<TargetData>("Beacon");
    // Kinds are counted separately and in any order: two of three crystals and none of one beacon.
    // One open target is enough to lose the star, leaving landing and hull for a score of 2.
    const LevelResult some =
        RateLanding({{crystal, true}, {beacon, false}, {crystal, false}, {crystal, true}}, 100, 100);
    EXPECT_FALSE(some.TargetStar);
    EXPECT_EQ(some.Score(), 2);
    ASSERT_NE(some.TargetValues.Find(crystal), nullptr);
    ASSERT_NE(some.TargetValues.Find(beacon), nullptr);
    EXPECT_EQ(some.TargetValues.Find(crystal)->Part, 2);
    EXPECT_EQ(some.TargetValues.Find(crystal)->Total, 3);
    EXPECT_EQ(some.TargetValues.Find(beacon)->Part, 0);
    EXPECT_EQ(some.TargetValues.Find(beacon)->Total, 1);

    // The reverse case: all targets done but half the hull gone. The score is 2 again, now from
    // landing and targets.
    const LevelResult all = RateLanding({{beacon, true}, {crystal, true}}, 50, 100);
    EXPECT_TRUE(all.TargetStar);
    EXPECT_FALSE(all.HealthStar);
    EXPECT_EQ(all.Score(), 2);
}

// ---- how a flight ends ----

TEST(FlightOutcome, TheFirstEndDecidesAndOnlyALandingComesAgain) {
    // Crash and Lost both go to FlightOutcome::Crash and differ only in its argument, which
    // selects the reason "hull" or "range".
    enum Step { Land, Crash, Lost, Strand };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // One answer for each step, in order. True means that the step counted: it ended the
        // flight, or it was a landing repeated after a win, which is rated again.
        std::vector<bool> decided;  // what each step answered
        LevelState state;
        std::string reason;
        // Counts wrecks and losses beyond the bounds, but only when they decide the flight. After
        // Strand a later Crash changes nothing, so the count stays 0.
        int crashes;
    };
    const Case cases[] = {
        {"a landing", {Land}, {true}, LevelState::Won, "", 0},
        {"a second landing is rated again", {Land, Land}, {true, true}, LevelState::Won, "", 0},
        {"a crash after the touchdown undoes nothing", {Land, Crash}, {true, false}, LevelState::Won, "", 0},
        {"nor does tipping over on the pad", {Land, Strand}, {true, false}, LevelState::Won, "", 0},
        {"a crash", {Crash}, {true}, LevelState::Fail, "hull", 1},
        {"lost beyond the bounds", {Lost}, {true}, LevelState::Fail, "range", 1},
        {"a wreck does not land", {Crash, Land}, {true, false}, LevelState::Fail, "hull", 1},
        {"a wreck dies once", {Crash, Lost, Strand}, {true, false, false}, LevelState::Fail, "hull", 1},
        {"stranded counts no crash", {Strand}, {true}, LevelState::Fail, "stranded", 0},
        {"nor does its hull giving out later", {Strand, Crash, Land}, {true, false, false}, LevelState::Fail,
         "stranded", 0},
    };
    for (const Case& c : cases) {
        FlightOutcome outcome;
        EXPECT_EQ(outcome.State(), LevelState::Other);
        EXPECT_EQ(outcome.FailReason(), "");
        // Answers are checked after each step, while state, reason and count are checked once at
        // the end, so a late step that wrongly changed them would show.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            bool decided = false;
            switch (c.steps[i]) {
                case Land: decided = outcome.Land(); break;
                case Crash: decided = outcome.Crash(false); break;
                case Lost: decided = outcome.Crash(true); break;
                case Strand: decided = outcome.Strand(); break;
            }
            EXPECT_EQ(decided, c.decided[i]) << c.what << ", step " << i;
        }
        EXPECT_EQ(outcome.State(), c.state) << c.what;
        EXPECT_EQ(outcome.FailReason(), c.reason) << c.what;
        EXPECT_EQ(outcome.CrashesCounted(), c.crashes) << c.what;
    }
}

TEST(StrandedWatchTest, OnlyAStillCraftOffItsFeetOrHeldFastIsStranded) {
    struct Case {
        float speed, spin, rotation;
        bool engine, stranded;
        const char* what;
    };
    // Rotations are in degrees and are not limited to one turn: 540 is the same attitude as 180,
    // and 350 is only 10 away from upright. An upright craft is stranded only when its engine
    // fires without moving it.
    const Case cases[] = {
        {0.0f, 0.0f, 90.0f, false, true, "on its side"},
        {0.0f, 0.0f, -90.0f, false, true, "on its other side"},
        {0.0f, 0.0f, 180.0f, false, true, "on its roof"},
        {0.0f, 0.0f, 540.0f, false, true, "on its roof after turning round"},
        {0.0f, 0.0f, 0.0f, false, false, "upright and idle: resting"},
        {0.0f, 0.0f, 350.0f, false, false, "a little tilted after a full turn"},
        {0.0f, 0.0f, 45.0f, false, false, "leaning on a slope"},
        {0.0f, 0.0f, 0.0f, true, true, "upright, engine firing, going nowhere"},
        {0.5f, 0.0f, 90.0f, false, false, "sliding on its side"},
        {0.0f, 20.0f, 90.0f, false, false, "rolling over"},
    };
    for (const Case& c : cases) {
        StrandedWatch watch;
        watch.Delay = 3;
        bool stranded = false;
        // 149 steps of 0.02 s make 2.98 s, just under the delay of 3 s. Only the last answer is
        // kept, which is enough to show that the watch is still quiet then.
        for (int i = 0; i < 149; ++i) stranded = watch.Step(0.02f, c.speed, c.spin, c.rotation, c.engine);
        EXPECT_FALSE(stranded) << c.what << ": not before the delay";
        stranded = watch.Step(0.02f, c.speed, c.spin, c.rotation, c.engine);
        // Step 150 reaches 3 s on paper, but summed floats may fall a little short, so either of
        // two steps may give the answer.
        stranded = watch.Step(0.02f, c.speed, c.spin, c.rotation, c.engine) || stranded;
        EXPECT_EQ(stranded, c.stranded) << c.what;
    }
    StrandedWatch watch;
    watch.Delay = 1;
    // 40 steps are 0.8 s of a delay of 1 s. After the shove another 0.8 s must stay quiet; had the
    // first stretch been kept, the sum of 1.6 s would have passed the delay.
    for (int i = 0; i < 40; ++i) watch.Step(0.02f, 0, 0, 180, false);
    watch.Step(0.02f, 2.0f, 0, 180, false);  // a shove: the count starts over
    EXPECT_EQ(watch.StrandedTime(), 0.0f);
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(watch.Step(0.02f, 0, 0, 180, false));
}

}  // namespace
}  // namespace tf
