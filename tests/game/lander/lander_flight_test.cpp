#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider2d.h"
#include "game/lander/lander_parameters.h"
#include "game/lander/rigidbody_extension.h"
#include "game/lander/thruster_reacting.h"
#include "tests/game/lander/lander_world.h"

namespace tf {
namespace {

using test::LanderWorld;

class LanderFlight : public LanderWorld {};

// What the body is doing before each physics step.
class StepRecorder : public Component {
public:
    Lander* lander = nullptr;
    struct Sample {
        bool engine;
        float y, vy;
    };
    std::vector<Sample> samples;
    void FixedUpdate() override {
        Rigidbody2D* rb = lander->GetComponent<Rigidbody2D>();
        // Held still until the engine's first step, so that it starts from rest.
        if (lander->EngineOn()) rb->SetGravityScale(1);
        samples.push_back({lander->EngineOn(), rb->position().y, rb->velocity().y});
    }
};

TEST_F(LanderFlight, EngineFromRestMatchesTheClosedFormHeight) {
    Lander* l = Spawn({0, 0, 0});
    ASSERT_NE(l, nullptr);
    Rigidbody2D* rb = Body(l);
    rb->SetDrag(0);
    rb->SetGravityScale(0);
    Frames(2);  // at rest
    auto* rec = GameObject::Create("Recorder")->AddComponent<StepRecorder>();
    rec->lander = l;
    Hold(true, true);
    Frames(60);
    size_t first = 0;
    while (first < rec->samples.size() && !rec->samples[first].engine) ++first;
    const int n = 50;  // one second of engine
    ASSERT_GT(rec->samples.size(), first + n);
    const float dt = Time::FixedDeltaTime();
    const float g = 9.81f;
    const float a = l->Parameters->EngineForce() * dt / rb->mass() - g;  // boost 1 while rising
    const float t = n * dt;
    const float expected = 0.5f * a * t * t;
    // The step integrator's positions lead by half a step; the mid-step height is the exact one.
    const float y0 = rec->samples[first].y;
    const float height = 0.5f * (rec->samples[first + n - 1].y + rec->samples[first + n].y) - y0;
    EXPECT_NEAR(height, expected, 0.02f * expected);
    EXPECT_NEAR(rec->samples[first + n].vy, a * t, 0.01f * a * t);
    EXPECT_NEAR(a, g, 0.05f * g) << "the engine alone lifts at about one g";
}

TEST_F(LanderFlight, LeftControlTurnsClockwiseAndRightCounterClockwise) {
    struct Case {
        bool left;
        float sign;
    } cases[] = {{true, -1}, {false, 1}};
    for (const auto& c : cases) {
        Lander* l = Spawn({0, 30, 0});
        ASSERT_NE(l, nullptr);
        Hold(c.left, !c.left);
        Frames(20);
        Hold(false, false);
        EXPECT_GT(Body(l)->angularVelocity() * c.sign, 30) << (c.left ? "left" : "right");
        Destroy(l->gameObject());
        Frames(1);
    }
}

TEST_F(LanderFlight, KinematicBodyNeverReportsSleep) {
    GameObject* go = GameObject::Create("Mover");
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    auto* box = go->AddComponent<BoxCollider2D>();
    (void)box;
    auto* ext = go->AddComponent<RigidbodyExtension2D>();
    int reports = 0;
    ext->Asleep.Add([&reports](bool) { ++reports; });
    Frames(100);  // still for two seconds: long past the time to sleep
    rb->SetVelocity({1, 0});
    Frames(10);
    EXPECT_EQ(reports, 0);
}

TEST_F(LanderFlight, RestingBodyReportsSleepOnceAndWakingOnce) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider2D>();
    GameObject* go = GameObject::Create("Crate");
    go->AddComponent<Rigidbody2D>();
    go->AddComponent<BoxCollider2D>();
    auto* ext = go->AddComponent<RigidbodyExtension2D>();
    std::vector<bool> reports;
    ext->Asleep.Add([&reports](bool v) { reports.push_back(v); });
    Frames(150);
    ASSERT_EQ(reports, std::vector<bool>{true});
    go->GetComponent<Rigidbody2D>()->AddForce({0, 50}, ForceMode2D::Impulse);
    Frames(3);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

// Counts what the exhaust probe tells the surface it hits.
class CountingReaction : public ReactingToThruster {
public:
    int starts = 0, reacts = 0, stops = 0;
    float lastDistance = 0;
    void StartReacting(LanderThruster*) override { ++starts; }
    void Reacting(LanderThruster*, Vec2, Vec2, float distance) override {
        ++reacts;
        lastDistance = distance;
    }
    void StopReacting(LanderThruster*) override { ++stops; }
};

TEST_F(LanderFlight, ProbeStartsOnceAndStopsTheSurfaceOnce) {
    GameObject* ground = GameObject::Create("Surface");
    ground->SetLayer(7);  // "Ground"
    ground->transform()->SetPosition({0, -1.5f, 0});
    ground->AddComponent<BoxCollider2D>();
    auto* counting = ground->AddComponent<CountingReaction>();
    auto* surface = ground->AddComponent<ThrusterReacting>();
    surface->_reactings = {counting};

    GameObject* go = GameObject::Create("Nozzle");
    go->SetActive(false);
    auto* thruster = go->AddComponent<LanderThruster>();
    auto* params = AssetDatabase::Create<LanderThrusterParameters>("Probe");
    params->_dustRaycastDistance = 2;
    params->_dustReycastFrequency = 0.1f;
    thruster->ThrusterParameters = params;
    go->SetActive(true);
    Frames(1);

    thruster->Work(true);
    thruster->Work(true);  // a second switch-on: still one probe
    EXPECT_EQ(counting->starts, 1);
    EXPECT_EQ(counting->reacts, 1);
    Frames(50);  // one second: a ray every 0.1 s from one probe
    // One probe: a ray about every 0.1 s (two would make it twice as many).
    EXPECT_GE(counting->reacts, 8);
    EXPECT_LE(counting->reacts, 11);
    EXPECT_NEAR(counting->lastDistance, 1.0f, 1e-3f);  // nozzle at 0, surface top at -1
    thruster->Work(false);
    thruster->Work(false);
    Frames(20);
    EXPECT_EQ(counting->stops, 1);
    EXPECT_EQ(counting->starts, 1);
    EXPECT_FALSE(thruster->ProbeRunning());
}

}  // namespace
}  // namespace tf
