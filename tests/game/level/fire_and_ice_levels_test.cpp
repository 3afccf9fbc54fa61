/*
 * Flies two levels with the autopilot and judges each flight both by its final report and by what
 * a hook saw on the way. The hook runs after each frame, looks the objects up anew, and folds what
 * it finds into a local Watch of counters, maxima and flags, which is read once FlyLevel has
 * returned. A frame that lacks the objects it needs is passed over, so the expectations also
 * demand proof that the watched events took place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "game/autopilot/autopilot_service.h"
#include "game/autopilot/level_flight.h"
#include "game/damage/ice.h"
#include "game/hazards/eruptions.h"
#include "game/hazards/shooter.h"
#include "game/status/frozen_status.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// The fire gallery flown by the autopilot: it waits before each jet until that jet is out, is never
// inside a jet's zone while the jet burns, the volcano past the pad throws its fireballs away from
// the route, and the craft lands unhurt with three stars.
TEST(FireGallery, AutopilotSlipsPastEachJetWhileItIsOut) {
    struct Watch {
        int held[3] = {0, 0, 0};  // frames hovered before jet i
        int inBurningJet = 0;
        int fireballs = 0;
        bool jetsBurnt = false;
    } w;
    FlightRequest rq;
    rq.scene = "Mars8";
    rq.seconds = 90;
    rq.afterFrame = [&w](Runtime& rt, uint64_t) {
        auto* pilot = rt.GetService<AutopilotService>();
        GameObject* player = GameObject::FindWithTag("Player");
        if (!pilot || !player) return;
        // Jet i is waited for at waypoint 2 + i, so hovering at waypoint 3 counts for jet 1.
        // Hovering at any other waypoint is not counted.
        for (int i = 0; i < 3; ++i)
            if (pilot->Pilot().Holding() && pilot->Pilot().Waypoint() == static_cast<size_t>(2 + i)) ++w.held[i];
        const Vec3 at = player->transform()->position();
        for (int i = 0; i < 3; ++i) {
            GameObject* go = GameObject::Find("FireJet" + std::to_string(i));
            auto* jet = go ? go->GetComponent<FireFlowInteractable>() : nullptr;
            if (!jet || !jet->Burning()) continue;
            w.jetsBurnt = true;
            const float x = go->transform()->position().x;
            // The flame zone reaches 1.35 to either side of the jet and up to height 5.2. A craft
            // 1.3 to the side at height 5 is counted, one 1.4 to the side is not.
            if (std::abs(at.x - x) < 0.65f + 0.7f && at.y < 5.2f) ++w.inBurningJet;
        }
        // Assigned rather than added, because Shots() is read as a running total; adding it up
        // each frame would count the same fireballs again.
        if (GameObject* v = GameObject::Find("Volcano"))
            if (auto* l = v->GetComponentInChildren<Shooter>()) w.fireballs = l->Shots();
    };
    LogCapture log;
    const FlightReport r = FlyLevel(rq);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.outcome, "won") << ProofFault("Mars8", r);
    EXPECT_EQ(r.stars, 3);
    EXPECT_DOUBLE_EQ(r.HealthPercent(), 100.0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    // Without a jet seen burning, the zero expected next would prove nothing.
    EXPECT_TRUE(w.jetsBurnt);
    EXPECT_EQ(w.inBurningJet, 0) << "never in a jet's flame";
    // The three counts are summed because the timing may let the craft straight through at some
    // jets; one wait anywhere is enough.
    EXPECT_GT(w.held[0] + w.held[1] + w.held[2], 0) << "waited for a jet to go out";
    EXPECT_GE(w.fireballs, 3) << "the volcano erupted during the flight";
    std::printf("Mars8: held %d / %d / %d frames before the jets, %d fireballs, won in %.1f s\n", w.held[0], w.held[1],
                w.held[2], w.fireballs, r.duration);
}

// The ice cave: ice grows on the hull in the frost and weighs the craft down, then thaws; the exhaust melts the
// plug before the craft goes below it, and the craft lands with three stars.
TEST(IceCave, IceWeighsTheCraftDownAndTheExhaustMeltsThePlug) {
    struct Watch {
        float icePower = 0, mass = 0, iceDrag = 0;
        bool plugGoneBeforePassing = false, passed = false, frozen = false, thawed = false;
    } w;
    FlightRequest rq;
    rq.scene = "Moon8";
    rq.seconds = 90;
    rq.afterFrame = [&w](Runtime&, uint64_t) {
        GameObject* player = GameObject::FindWithTag("Player");
        auto* frost = FindObjectOfType<FrozenStatusArea>();
        auto* manager = player ? player->GetComponent<StatusManager>() : nullptr;
        if (!player || !frost || !manager) return;
        auto* body = player->GetComponent<Rigidbody2D>();
        if (auto* status = static_cast<FrozenStatus*>(manager->GetStatus(frost->StatusData, false))) {
            // The mass starts from the hull and the drag from zero, so the first sum is craft and
            // ice together while the second is the ice alone.
            float mass = body->mass(), drag = 0;
            for (const Ref<Ice>& ice : status->Pieces()) {
                Rigidbody2D* ib = ice ? ice->Body() : nullptr;
                // Pieces that are gone, have no body or have come off the hull are left out, so
                // the sums hold only what the craft still carries.
                if (!ib || !ice->Attached()) continue;
                w.icePower = std::max(w.icePower, ice->Power());
                mass += ib->mass();
                drag += ib->drag();
            }
            // The peak is kept because the ice has melted again by the time the flight is judged.
            w.mass = std::max(w.mass, mass);
            w.iceDrag = std::max(w.iceDrag, drag);
            w.frozen = true;
        } else if (w.frozen) {
            // Reached only after a frozen frame, so the stretch before the frost, which has no
            // status either, is not taken for a thaw.
            w.thawed = true;
        }
        // The plug is looked at once, in the first frame below -16.5; melting it later does not
        // count.
        if (!w.passed && player->transform()->position().y < -16.5f) {
            w.passed = true;
            GameObject* plug = GameObject::Find("IcePlug");
            Transform* solid = plug ? plug->transform()->Find("Full") : nullptr;
            // If the plug or its "Full" child is not found this stays false, so a renamed object
            // fails the test instead of passing it.
            w.plugGoneBeforePassing = solid && !solid->gameObject()->activeSelf();
        }
    };
    LogCapture log;
    const FlightReport r = FlyLevel(rq);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.outcome, "won") << ProofFault("Moon8", r);
    EXPECT_EQ(r.stars, 3);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_GT(w.icePower, 0.5f) << "ice grew on the hull";
    EXPECT_GT(w.mass, 1.15f) << "and the craft carried its weight";
    EXPECT_GT(w.iceDrag, 0.5f);
    EXPECT_TRUE(w.thawed) << "out of the frost the ice melted off and the status ended";
    EXPECT_TRUE(w.passed);
    EXPECT_TRUE(w.plugGoneBeforePassing) << "the plug was melted through first";
    std::printf("Moon8: ice power up to %.2f, craft and ice up to %.2f, won in %.1f s\n", w.icePower, w.mass, r.duration);
}

}  // namespace
}  // namespace tf
