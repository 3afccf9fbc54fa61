// The world's air: every body has its drag on top of its own, whenever the body or the air came.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

constexpr float kStep = 0.02f;

class AirDrag : public ::testing::Test {
protected:
    test::TestWorld w;
    PhysicsWorld2D* world() { return SceneManager::GetActiveScene()->GetSystem<PhysicsWorld2D>(); }

    Rigidbody2D* Body(float ownDrag) {
        GameObject* go = GameObject::Create("Body");
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        rb->SetDrag(ownDrag);
        return rb;
    }
    // Speed left of 10 units/s after one second of flight with nothing but drag on it.
    float SpeedAfterASecond(Rigidbody2D* rb) {
        rb->SetVelocity({10, 0});
        for (int i = 0; i < 50; ++i) w.Frame(kStep);
        return rb->velocity().x;
    }
};

// Box2D's damping per step: v / (1 + h c).
float Expected(float drag) { return 10.0f * std::pow(1.0f / (1.0f + kStep * drag), 50.0f); }

TEST_F(AirDrag, SlowsEveryBodyByItsOwnDragAndTheAirs) {
    struct Case {
        float own, air;
        bool airFirst;  // the air set before the body is made, or after
    };
    for (Case c : {Case{0, 0, true}, Case{0.5f, 0, true}, Case{0, 0.8f, true}, Case{0, 0.8f, false},
                   Case{0.5f, 1.0f, true}, Case{0.5f, 1.0f, false}}) {
        SCOPED_TRACE(testing::Message() << "own " << c.own << ", air " << c.air << (c.airFirst ? ", air first" : ""));
        world()->SetAirDrag(0);
        if (c.airFirst) world()->SetAirDrag(c.air);
        Rigidbody2D* rb = Body(c.own);
        if (!c.airFirst) world()->SetAirDrag(c.air);
        EXPECT_FLOAT_EQ(rb->drag(), c.own) << "the body's own drag reads as it was set";
        EXPECT_NEAR(SpeedAfterASecond(rb), Expected(c.own + c.air), 0.01f);
        Destroy(rb->gameObject());
        w.Frame(kStep);
    }
}

TEST_F(AirDrag, ABodysNewDragKeepsTheAirsOnTop) {
    world()->SetAirDrag(1.0f);
    Rigidbody2D* rb = Body(0);
    rb->SetDrag(2.0f);  // as a drag field does while the body is inside it
    EXPECT_NEAR(SpeedAfterASecond(rb), Expected(3.0f), 0.01f);
    world()->SetAirDrag(0);
    EXPECT_NEAR(SpeedAfterASecond(rb), Expected(2.0f), 0.01f);
}

TEST_F(AirDrag, NegativeAirIsNoneAndNotANumberIsRefused) {
    LogCapture log;
    world()->SetAirDrag(-3);
    EXPECT_EQ(world()->airDrag(), 0.0f);
    world()->SetAirDrag(0.4f);
    world()->SetAirDrag(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(world()->airDrag(), 0.4f);
    EXPECT_TRUE(log.ContainsSubstring("air drag refused"));
}

}  // namespace
}  // namespace tf
