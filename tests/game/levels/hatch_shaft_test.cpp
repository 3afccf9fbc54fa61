#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/autopilot/autopilot_service.h"
#include "game/autopilot/level_flight.h"
#include "game/hazards/interactable_door.h"
#include "support/test_world.h"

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
    const FlightReport r = FlyLevel(rq);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.outcome, "won") << ProofFault("Moon5", r);
    EXPECT_EQ(r.stars, 3);
    EXPECT_GT(w.upperOpenedAt, 0) << "the switch in the niche opened the upper hatch";
    EXPECT_GT(w.heldLower, 0) << "waited for the lower hatch's timer";
    ASSERT_TRUE(w.crossedUpper && w.crossedLower);
    EXPECT_FLOAT_EQ(w.upperOpenness, 1) << "went past the upper hatch only while it was fully open";
    EXPECT_FLOAT_EQ(w.lowerOpenness, 1) << "went past the lower hatch only while it was fully open";
    std::printf("Moon5: upper hatch open at %.2f s, held %d + %d frames, won in %.1f s\n", w.upperOpenedAt,
                w.heldUpper, w.heldLower, r.duration);
}

}  // namespace
}  // namespace tf
