/*
 * Checks that a piece of ice takes its size, mass and drag from its health, holds on to a body
 * through a joint and breaks once. Health divided by its maximum gives the power, which the
 * controller turns into scale and mass, while the piece itself scales its drag. Growth works
 * through the same chain by raising the health over time until the piece is full or broken.
 */
#include "game/damage/ice.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/prefab_pool.h"
#include "game/damage/damageable.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/visual/glow_effects.h"
#include "tests/support/test_world.h"

namespace tf::test {
namespace {

ObjectHealthData* Health(float max, float start) {
    auto* h = AssetDatabase::Create<ObjectHealthData>("TestHealth");
    h->MaxHealth = max;
    h->StartHealth = start;
    return h;
}

// Plain pointers to components of one object. They own nothing and are good only while the world
// that holds the object lives.
struct Piece {
    Ice* ice;
    ObjectDamageable* health;
    Rigidbody2D* body;
    FixedJoint2D* joint;
};

// A free ice piece: scale 0 … 1 and mass 0.1 … 1 by its power.
Piece MakePiece(float max, float start, Vec3 at = {0, 0, 0}) {
    GameObject* go = GameObject::Create("Ice");
    go->SetActive(false);
    go->transform()->SetPosition(at);
    Piece p{};
    p.body = go->AddComponent<Rigidbody2D>();
    p.body->SetGravityScale(0);
    go->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    p.health = go->AddComponent<ObjectDamageable>();
    p.health->_healthData = Health(max, start);
    auto* power = go->AddComponent<PhysicBodyPowerController>();
    // Power 0 still leaves scale 0.2 and mass 0.1, so the body keeps a mass above zero.
    power->_minScale = 0.2f;
    power->_minMass = 0.1f;
    p.joint = go->AddComponent<FixedJoint2D>();
    p.ice = go->AddComponent<Ice>();
    p.ice->DragByPower = 2;
    go->SetActive(true);
    return p;
}

TEST(Ice, SizeMassAndDragFollowItsHealth) {
    // With health 1 of 4 the power is 0.25: mass 0.1 + 0.9 * 0.25 = 0.325, scale 0.2 + 0.8 * 0.25
    // = 0.4 and drag 2 * 0.25 = 0.5.
    struct Case {
        float max, health, power;
    } cases[] = {
        {4, 2, 0.5f}, {4, 4, 1}, {4, 1, 0.25f}, {4, 0, 0},
        {0, 0, 0},  // no maximum: no division by it
    };
    for (const Case& c : cases) {
        TestWorld world;
        Piece p = MakePiece(c.max, c.max);
        world.Frame();
        p.health->SetHealth(c.health);
        world.Frame();
        EXPECT_FLOAT_EQ(p.ice->Power(), c.power) << c.health << " of " << c.max;
        EXPECT_NEAR(p.body->mass(), 0.1f + 0.9f * c.power, 1e-4f) << c.health << " of " << c.max;
        EXPECT_NEAR(p.ice->transform()->localScale().x, 0.2f + 0.8f * c.power, 1e-4f);
        EXPECT_NEAR(p.body->drag(), 2 * c.power, 1e-5f);
        EXPECT_TRUE(std::isfinite(p.body->mass()));
    }
}

TEST(Ice, BreaksOnceAndLetsGo) {
    TestWorld world;
    Piece p = MakePiece(4, 4);
    GameObject* craft = GameObject::Create("Craft");
    auto* body = craft->AddComponent<Rigidbody2D>();
    body->SetGravityScale(0);
    craft->AddComponent<BoxCollider2D>();
    world.Frame();
    p.ice->AttachTo(body);
    EXPECT_TRUE(p.ice->Attached());
    EXPECT_EQ(p.joint->connectedBody(), body);
    int destroyed = 0;
    p.ice->Destroyed.Add([&](Ice*) { ++destroyed; });
    p.health->Kill();
    // The damageable raises Died a second time here, and the piece must not pass it on.
    p.health->Kill();
    world.Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(p.ice->Attached()) << "a broken piece no longer holds on";
}

TEST(Ice, WithoutABodyItWarnsAndStillFollowsItsHealth) {
    TestWorld world;
    // Opened before the object is switched on, because the warning comes at that moment.
    LogCapture log;
    GameObject* go = GameObject::Create("Loose");
    go->SetActive(false);
    go->AddComponent<ObjectDamageable>()->_healthData = Health(4, 4);
    auto* ice = go->AddComponent<Ice>();
    go->SetActive(true);
    EXPECT_TRUE(log.Contains("Ice Loose has no Rigidbody2D; it weighs nothing"));
    // There is neither a joint nor a target here, and the call must simply do nothing harmful.
    ice->AttachTo(nullptr);
    ice->GetComponent<ObjectDamageable>()->SetHealth(1);
    EXPECT_FLOAT_EQ(ice->Power(), 0.25f);
}

TEST(IceGrowth, GrowsFromNothingAndBreakingStopsIt) {
    TestWorld world;
    Piece p = MakePiece(5, 0);
    auto* growth = p.ice->gameObject()->AddComponent<IceGrowth>();
    // Growing takes 100 frames, so each adds 0.01 and the tolerance of 0.03 allows for three.
    // After 110 frames the power stays at 1 and does not run past it.
    growth->GrowDuration = 2;
    world.Frames(50);  // 1 s
    EXPECT_NEAR(p.ice->Power(), 0.5f, 0.03f);
    world.Frames(60);
    EXPECT_NEAR(p.ice->Power(), 1.0f, 0.001f);
    Piece q = MakePiece(5, 0, {5, 0, 0});
    auto* g2 = q.ice->gameObject()->AddComponent<IceGrowth>();
    g2->GrowDuration = 2;
    world.Frames(25);
    // Killed after 25 frames, about a quarter grown. Had growth gone on, the next 50 frames would
    // have lifted the health well above 0.
    q.health->Kill();
    world.Frames(50);
    EXPECT_EQ(q.health->Health(), 0) << "a broken piece grows no more";
}

}  // namespace
}  // namespace tf::test
