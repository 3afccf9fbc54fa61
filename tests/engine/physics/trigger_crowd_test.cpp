#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "tests/support/test_world.h"

// With many bodies moving, a resting trigger looks only at the shapes near it, learnt from the
// broad phase's new pairs. Box2D offers no pairs of two bodies that are not dynamic, so kinematic
// bodies are looked at apart. Each scene runs with the shortcuts and without (every trigger then
// looks at everything every step): the trigger events, step by step, must be the same.
namespace tf {
namespace {

PhysicsWorld2D* World() { return SceneManager::GetActiveScene()->GetSystem<PhysicsWorld2D>(); }

GameObject* Named(const std::string& name, Vec2 at) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(Vec3(at, 0));
    return go;
}

Rigidbody2D* Box(const std::string& name, Vec2 at, Vec2 velocity = {0, 0}, bool kinematic = false) {
    GameObject* go = Named(name, at);
    auto* rb = go->AddComponent<Rigidbody2D>();
    go->AddComponent<BoxCollider2D>()->SetSize({0.6f, 0.6f});
    if (kinematic) rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->SetVelocity(velocity);
    return rb;
}

void Trigger(const std::string& name, Vec2 at, Vec2 size) {
    auto* c = Named(name, at)->AddComponent<BoxCollider2D>();
    c->SetSize(size);
    c->SetIsTrigger(true);
}

// A floor, a row of resting triggers on it and a crowd of boxes above, kept awake.
void Crowd(int boxes, float left) {
    PhysicsSettings2D s = World()->settings();
    s.timeToSleep = 1e9f;
    World()->SetSettings(s);
    Named("Floor", {0, -0.5f})->AddComponent<BoxCollider2D>()->SetSize({200, 1});
    for (int i = 0; i < 6; ++i) Trigger("Zone" + std::to_string(i), {-12.0f + 5.0f * static_cast<float>(i), 1}, {3, 2});
    for (int i = 0; i < boxes; ++i)
        Box("Box" + std::to_string(i), {left + static_cast<float>(i % 10) * 1.1f, 3.0f + static_cast<float>(i / 10) * 1.0f});
}

struct Scene {
    const char* name;
    std::function<void()> build;
    const char* mustEnter;  // a name that some enter must carry
};

std::vector<std::string> Events(const Scene& scene, bool shortcuts) {
    test::TestWorld w;
    std::vector<std::string> events;
    PhysicsWorld2D::SetShortcutsEnabled(shortcuts);
    PhysicsWorld2D::SetEventObserver([&](PhysicsWorld2D::EventKind kind, const Collider2D& a, const Collider2D& b) {
        if (kind != PhysicsWorld2D::EventKind::TriggerEnter && kind != PhysicsWorld2D::EventKind::TriggerExit) return;
        events.push_back(std::to_string(Time::FixedStepCount()) +
                         (kind == PhysicsWorld2D::EventKind::TriggerEnter ? " enter " : " exit ") +
                         a.gameObject()->name() + " | " + b.gameObject()->name());
    });
    scene.build();
    w.Frames(150);
    PhysicsWorld2D::SetEventObserver(nullptr);
    PhysicsWorld2D::SetShortcutsEnabled(true);
    return events;
}

TEST(TriggerCrowd, ResolvesLikeAFullLookEveryStep) {
    const Scene scenes[] = {
        {"a crowd falls through the triggers", [] { Crowd(40, -14); }, "| Box"},
        {"a kinematic body sweeps the triggers beside a crowd",
         [] {
             Crowd(30, 16);
             Box("Sweeper", {14, 1}, {-12, 0}, true);
         },
         "| Sweeper"},
        {"twenty kinematic bodies sweep the triggers",
         [] {
             Crowd(0, 0);
             for (int i = 0; i < 20; ++i)
                 Box("Sweeper" + std::to_string(i), {-16.0f - static_cast<float>(i), 0.5f + 0.05f * static_cast<float>(i)},
                     {8.0f + 0.5f * static_cast<float>(i), 0}, true);
         },
         "| Sweeper"},
        {"a fast body crosses the triggers beside a crowd",
         [] {
             Crowd(30, 16);
             Rigidbody2D* fast = Box("Fast", {-16, 1.2f}, {90, 0});
             fast->SetGravityScale(0);
         },
         "| Fast"},
        {"a lone fast body goes in and out of a trigger's box in one step",
         [] {
             // 1.4 m a step: inside the gate at one step (x -0.2), clear of its box at the next.
             Trigger("Gate", {0, 5}, {1, 1});
             Rigidbody2D* dart = Box("Dart", {-10, 5}, {70, 0});
             dart->SetGravityScale(0);
         },
         "| Dart"},
    };
    for (const Scene& scene : scenes) {
        const std::vector<std::string> with = Events(scene, true);
        const std::vector<std::string> without = Events(scene, false);
        EXPECT_EQ(with, without) << scene.name;
        EXPECT_TRUE(std::any_of(without.begin(), without.end(),
                                [&](const std::string& e) {
                                    return e.find(" enter ") != std::string::npos && e.find(scene.mustEnter) != std::string::npos;
                                }))
            << scene.name;
    }
}

}  // namespace
}  // namespace tf
