// The frost well: the craft takes on heavy ice in the frost shaft, waits in the warm cavern until it
// has melted off, and only then climbs the far shaft to the pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/autopilot/level_flight.h"
#include "game/damage/ice.h"
#include "game/lander/lander.h"
#include "game/lander/lander_parameters.h"
#include "game/status/frozen_status.h"
#include "game/status/status.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

TEST(FrostWell, TheCraftThawsInTheCavernBeforeItClimbs) {
    struct Watch {
        // The lowest ratio starts high so that the first sample replaces it, and a bare ratio of 0
        // means not measured yet.
        float lowestThrustToWeight = 100, bareThrustToWeight = 0, mostIce = 0;
        // A time of -1 means not happened yet; each is written once, at the first frame that
        // qualifies.
        double frozenAt = -1, thawedAt = -1, climbedAt = -1;
    } w;
    FlightRequest rq;
    rq.scene = "Umbra9";
    rq.seconds = 120;
    rq.seed = 0;
    rq.afterFrame = [&w](Runtime&, uint64_t) {
        GameObject* player = GameObject::FindWithTag("Player");
        auto* manager = player ? player->GetComponent<StatusManager>() : nullptr;
        auto* lander = player ? player->GetComponent<Lander>() : nullptr;
        if (!manager || !lander || !lander->Parameters) return;
        auto* body = player->GetComponent<Rigidbody2D>();
        const double now = Time::TimeSinceStart();
        // The weight of one unit of mass: with gravity 10 and a gravity scale of 0.5 it is 5, so a
        // mass of 2 weighs 10.
        const float weightOf1 = glm::length(Physics2D::gravity()) * body->gravityScale();
        const float thrust = lander->Parameters->EngineForce() * Time::FixedDeltaTime();
        float mass = body->mass(), ice = 0;
        auto* status = static_cast<FrozenStatus*>(manager->GetStatus(
            AssetDatabase::Load<FrozenStatusData>("data/status/DeepFreeze"), false));
        if (status) {
            for (const Ref<Ice>& piece : status->Pieces())
                if (piece && piece->Attached() && piece->Body()) ice += piece->Body()->mass();
            // Only the first freeze and the first thaw after it are timed; the thaw needs a freeze
            // before it, or the flight down to the frost would count as one.
            if (w.frozenAt < 0) w.frozenAt = now;
        } else if (w.frozenAt >= 0 && w.thawedAt < 0) {
            w.thawedAt = now;
        }
        mass += ice;
        w.mostIce = std::max(w.mostIce, ice);
        // Taken from the hull's mass without the ice, so it is the bare ratio whatever the craft
        // carries in that frame.
        if (w.bareThrustToWeight == 0) w.bareThrustToWeight = thrust / (body->mass() * weightOf1);
        w.lowestThrustToWeight = std::min(w.lowestThrustToWeight, thrust / (mass * weightOf1));
        const Vec3 at = player->transform()->position();

        // Both limits must hold: at x 26 and y -15 the craft is still below the mark, at y -11 it
        // is climbing.
        if (w.climbedAt < 0 && at.x > 25 && at.y > -12) w.climbedAt = now;  // up the far shaft
    };
    LogCapture log;
    const FlightReport r = FlyLevel(rq);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.outcome, "won") << ProofFault("Umbra9", r);
    EXPECT_EQ(r.stars, 3);
    EXPECT_DOUBLE_EQ(r.HealthPercent(), 100.0) << "the heavy craft settled without a scrape";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    // These three must come before the comparison below: a thaw that never happened would still be
    // -1, which is less than any climbing time, and would pass.
    ASSERT_GE(w.frozenAt, 0) << "the frost froze the craft";
    ASSERT_GE(w.thawedAt, 0) << "and it thawed";
    ASSERT_GE(w.climbedAt, 0);
    EXPECT_LT(w.thawedAt, w.climbedAt) << "it climbed only once the ice was gone";
    // With the same thrust, gravity and hull, a ratio under 0.6 of the bare one means a total mass
    // over 1 / 0.6, about 1.67 times the hull, so the ice weighs more than two thirds of it.
    EXPECT_LT(w.lowestThrustToWeight, 0.6f * w.bareThrustToWeight) << "heavy enough to hold it down";
    std::printf("Umbra9: ice up to %.2f, thrust/weight %.2f bare, %.2f frozen; frozen %.1f s, thawed %.1f s, "
                "climbing %.1f s, won in %.1f s\n",
                w.mostIce, w.bareThrustToWeight, w.lowestThrustToWeight, w.frozenAt, w.thawedAt, w.climbedAt,
                r.duration);
}

}  // namespace
}  // namespace tf
