#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/particles.h"
#include "game/autopilot/autopilot_service.h"
#include "game/autopilot/level_flight.h"
#include "engine/core/log.h"
#include "game/hazards/activatable.h"
#include "game/hazards/interactable_door.h"
#include "game/hazards/switch.h"
#include "game/level/level_route.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

InteractableDoor* Door(const char* name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<InteractableDoor>() : nullptr;
}

// The switch-and-hatch level flown by the autopilot: the switch opens the upper hatch before the
// craft is back over it, the craft waits for the lower hatch's timer, passes each hatch only while
// it is fully open, and lands with three stars.
TEST(HatchShaft, AutopilotWaitsForEachHatchAndWinsWithThreeStars) {
    struct Watch {
        int heldUpper = 0, heldLower = 0;  // frames hovered at the two gate waypoints
        bool crossedUpper = false, crossedLower = false;
        float upperOpenness = -1, lowerOpenness = -1;  // as the craft went past
        double upperOpenedAt = -1;
        bool leverThrown = false;
    } w;
    FlightRequest rq;
    rq.scene = "Moon5";
    rq.seconds = 120;
    rq.afterFrame = [&w](Runtime& rt, uint64_t) {
        auto* pilot = rt.GetService<AutopilotService>();
        GameObject* player = GameObject::FindWithTag("Player");
        InteractableDoor* upper = Door("UpperHatch");
        InteractableDoor* lower = Door("LowerHatch");
        if (!pilot || !player || !upper || !lower) return;
        if (pilot->Pilot().Holding() && pilot->Pilot().Waypoint() == 4) ++w.heldUpper;
        if (pilot->Pilot().Holding() && pilot->Pilot().Waypoint() == 5) ++w.heldLower;
        if (w.upperOpenedAt < 0 && upper->State() == InteractableState::Activated) w.upperOpenedAt = Time::TimeSinceStart();
        if (GameObject* panel = GameObject::Find("SwitchPanel"))
            if (Switch* lever = panel->GetComponent<Switch>(); lever && upper->State() == InteractableState::Activated)
                w.leverThrown = w.leverThrown || lever->State() == SwitchState::On;
        const float y = player->transform()->position().y;
        if (!w.crossedUpper && y < -13.0f) {
            w.crossedUpper = true;
            w.upperOpenness = upper->Openness();
        }
        if (!w.crossedLower && y < -20.5f) {
            w.crossedLower = true;
            w.lowerOpenness = lower->Openness();
        }
    };
    LogCapture log;
    const FlightReport r = FlyLevel(rq);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.outcome, "won") << ProofFault("Moon5", r);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_TRUE(w.leverThrown) << "the switch panel showed On while the upper hatch was open";
    EXPECT_EQ(r.stars, 3);
    EXPECT_GT(w.upperOpenedAt, 0) << "the switch in the niche opened the upper hatch";
    EXPECT_GT(w.heldLower, 0) << "waited for the lower hatch's timer";
    ASSERT_TRUE(w.crossedUpper && w.crossedLower);
    EXPECT_FLOAT_EQ(w.upperOpenness, 1) << "went past the upper hatch only while it was fully open";
    EXPECT_FLOAT_EQ(w.lowerOpenness, 1) << "went past the lower hatch only while it was fully open";
    std::printf("Moon5: upper hatch open at %.2f s, held %d + %d frames, won in %.1f s\n", w.upperOpenedAt,
                w.heldUpper, w.heldLower, r.duration);
}

// Skipping the switch: the upper hatch never opens, and the craft waits above it, unhurt, instead
// of flying into it.
TEST(HatchShaft, WithoutTheSwitchTheCraftWaitsAboveTheShutHatch) {
    FlightRequest rq;
    rq.scene = "Moon5";
    rq.seconds = 40;
    rq.afterLoad = [](Runtime&) {
        LevelRoute* route = FindObjectOfType<LevelRoute>();
        ASSERT_NE(route, nullptr);
        ASSERT_EQ(route->Waypoints.size(), 8u);
        route->Waypoints.erase(route->Waypoints.begin() + 3);  // the niche
        for (RouteWait& wait : route->Waits) --wait.Waypoint;
    };
    float lowest = 1e9f;
    bool holding = false;
    rq.afterFrame = [&](Runtime& rt, uint64_t) {
        if (GameObject* player = GameObject::FindWithTag("Player"))
            lowest = std::min(lowest, player->transform()->position().y);
        if (auto* pilot = rt.GetService<AutopilotService>()) holding = pilot->Pilot().Holding();
    };
    const FlightReport r = FlyLevel(rq);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.outcome, "none");
    EXPECT_TRUE(holding) << "still waiting at the end";
    EXPECT_EQ(r.waypoint, 3u) << "at the waypoint over the upper hatch";
    EXPECT_GT(lowest, -13.0f + 0.3f) << "never went down through the shut hatch";
    EXPECT_DOUBLE_EQ(r.HealthPercent(), 100.0);
}

// A wait on a waypoint the route does not have is skipped with a warning naming it; the flight
// goes on as without it.
TEST(HatchShaft, AWaitOnAMissingWaypointIsSkipped) {
    FlightRequest rq;
    rq.scene = "Moon5";
    rq.seconds = 120;
    rq.afterLoad = [](Runtime&) {
        LevelRoute* route = FindObjectOfType<LevelRoute>();
        ASSERT_NE(route, nullptr);
        RouteWait bad;
        bad.Waypoint = 42;
        bad.Hold = 100;
        route->Waits.push_back(bad);
    };
    LogCapture log;
    const FlightReport r = FlyLevel(rq);
    EXPECT_EQ(r.outcome, "won");
    bool named = false;
    for (const LogLine& l : log.Lines())
        named = named || l.text.find("Waits[2].Waypoint 42 is not one of its 8 waypoints; skipped") != std::string::npos;
    EXPECT_TRUE(named);
}

// The side the dust falls from in the pad chamber is the seed's: one seed always chooses the same
// side, the seeds choose both sides between them, and either is flown to a three-star win with
// only its own sign lit and only its own dust falling.
TEST(HatchShaft, TheRockfallSideFollowsTheSeedAndEitherSideIsWon) {
    const auto chosenFor = [](uint64_t seed) {
        FlightRequest rq;
        rq.scene = "Moon5";
        rq.seconds = 0.1;
        rq.seed = seed;
        int chosen = -2;
        rq.afterFrame = [&chosen](Runtime&, uint64_t) {
            if (auto* c = FindObjectOfType<RandomActivatableController>(); c && c->Chosen().size() == 1)
                chosen = c->Chosen()[0];
        };
        EXPECT_EQ(FlyLevel(rq).error, "");
        return chosen;
    };
    std::map<int, uint64_t> seedOf;  // a seed for each side
    for (uint64_t seed = 0; seed < 6; ++seed) {
        const int side = chosenFor(seed);
        ASSERT_TRUE(side == 0 || side == 1) << "seed " << seed << " chose " << side;
        EXPECT_EQ(chosenFor(seed), side) << "seed " << seed << " chose another side the second time";
        seedOf.emplace(side, seed);
    }
    ASSERT_EQ(seedOf.size(), 2u) << "six seeds chose one side only";

    const char* const dust[] = {"RockfallNearDust", "RockfallFarDust"};
    const char* const signs[] = {"RockfallNearSign", "RockfallFarSign"};
    for (const auto& [side, seed] : seedOf) {
        bool fell[2] = {false, false}, lit[2] = {false, false};
        FlightRequest rq;
        rq.scene = "Moon5";
        rq.seconds = 120;
        rq.seed = seed;
        rq.afterFrame = [&](Runtime&, uint64_t) {
            for (int i = 0; i < 2; ++i) {
                if (GameObject* go = GameObject::Find(dust[i]))
                    if (auto* ps = go->GetComponent<ParticleSystem>(); ps && ps->IsPlaying()) fell[i] = true;
                if (GameObject* go = GameObject::Find(signs[i]); go && go->activeInHierarchy()) lit[i] = true;
            }
        };
        const FlightReport r = FlyLevel(rq);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.outcome, "won") << ProofFault("Moon5", r);
        EXPECT_EQ(r.stars, 3) << "seed " << seed;
        EXPECT_DOUBLE_EQ(r.HealthPercent(), 100.0) << "seed " << seed;
        EXPECT_TRUE(fell[side]) << "seed " << seed;
        EXPECT_FALSE(fell[1 - side]) << "seed " << seed;
        EXPECT_TRUE(lit[side]) << "seed " << seed;
        EXPECT_FALSE(lit[1 - side]) << "seed " << seed;
    }
}

}  // namespace
}  // namespace tf
