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

constexpr const char* kCrust = "templates/hazards/IceCrust";

ObjectHealthData* Health(float max, float start) {
    auto* h = AssetDatabase::Create<ObjectHealthData>("TestHealth");
    h->MaxHealth = max;
    h->StartHealth = start;
    return h;
}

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
    power->_minScale = 0.2f;
    power->_minMass = 0.1f;
    p.joint = go->AddComponent<FixedJoint2D>();
    p.ice = go->AddComponent<Ice>();
    p.ice->DragByPower = 2;
    go->SetActive(true);
    return p;
}

TEST(Ice, SizeMassAndDragFollowItsHealth) {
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
    p.health->Kill();
    world.Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(p.ice->Attached()) << "a broken piece no longer holds on";
}

// A craft held up by exactly its own weight: with ice grown on it, it sinks.
class Hover : public Component {
public:
    float lift = 9.81f;
    void FixedUpdate() override { GetComponent<Rigidbody2D>()->AddForce({0, lift}); }
};

struct CrustRig {
    IceCrustArea* area;
    Rigidbody2D* craft;
};

CrustRig MakeCrustRig(const char* tag = "Player") {
    GameObject* zone = GameObject::Create("Frost");
    zone->SetActive(false);
    zone->transform()->SetPosition({0, 0, 0});
    auto* box = zone->AddComponent<BoxCollider2D>();
    box->SetIsTrigger(true);
    box->SetSize({6, 6});
    auto* area = zone->AddComponent<IceCrustArea>();
    area->IcePrefab = AssetDatabase::LoadTemplate(kCrust);
    area->GrowthPerSecond = 2;
    area->MeltPerSecond = 4;
    area->AttachLocalPosition = {0.6f, 0};
    zone->SetActive(true);

    GameObject* go = GameObject::Create("Craft");
    go->SetActive(false);
    go->SetTag(tag);
    go->transform()->SetPosition({0, 0, 0});
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetMass(1);
    rb->SetAngularDrag(50);
    go->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.8f});
    go->AddComponent<ObjectDamageable>()->_healthData = Health(100, 100);
    go->AddComponent<Hover>();
    go->SetActive(true);
    return {area, rb};
}

TEST(IceCrust, GrowsOnTheCraftInsideWeighsItDownAndMeltsOffOutside) {
    TestWorld world;
    CrustRig rig = MakeCrustRig();
    world.Frames(5);
    Ice* ice = rig.area->PieceOn(rig.craft);
    ASSERT_NE(ice, nullptr) << "a piece on the craft that came in";
    EXPECT_TRUE(ice->Attached());
    EXPECT_EQ(ice->transform()->parent(), nullptr) << "not carried by the craft's transform: it simulates";
    world.Frames(100);  // 2 s at 2 per second: full (4)
    EXPECT_NEAR(ice->Power(), 1, 0.02f);
    EXPECT_NEAR(ice->Body()->mass(), 0.3f, 0.01f);
    EXPECT_GT(ice->Body()->drag(), 1.4f);
    EXPECT_LT(rig.craft->velocity().y, -1.0f) << "the weight of the ice pulls the hovering craft down";
    EXPECT_LT(std::abs(rig.craft->velocity().x), 1.0f);

    // Out of the area: it melts at 4 per second and goes back to its pool.
    rig.craft->GetComponent<Hover>()->SetEnabled(false);
    rig.craft->SetGravityScale(0);
    rig.craft->SetVelocity({0, 0});
    rig.craft->transform()->SetPosition({20, 0, 0});
    world.Frames(30);
    ASSERT_NE(rig.area->PieceOn(rig.craft), nullptr);
    EXPECT_LT(ice->Power(), 0.6f) << "melting";
    world.Frames(40);
    EXPECT_EQ(rig.area->Pieces(), 0u);
    EXPECT_FALSE(ice->gameObject()->activeInHierarchy()) << "back in its pool";
    PrefabPool* pool = PrefabPoolManager::Instance()->GetPool(AssetDatabase::LoadTemplate(kCrust));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->FreeCount(), pool->TotalCount());

    // Back inside: the same pooled piece grows again.
    rig.craft->transform()->SetPosition({0, 0, 0});
    world.Frames(5);
    EXPECT_EQ(rig.area->PieceOn(rig.craft), ice);
    EXPECT_EQ(pool->TotalCount(), 1u);
}

TEST(IceCrust, OnlyTheTaggedFreezeAndAnAreaWithoutIceIsHarmless) {
    {
        TestWorld world;
        CrustRig rig = MakeCrustRig("Untagged");
        world.Frames(20);
        EXPECT_EQ(rig.area->Pieces(), 0u);
    }
    {
        TestWorld world;
        LogCapture log;
        GameObject* zone = GameObject::Create("Bare");
        zone->SetActive(false);
        zone->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
        auto* area = zone->AddComponent<IceCrustArea>();
        zone->SetActive(true);
        EXPECT_TRUE(log.Contains("IceCrustArea Bare: IcePrefab is missing; it freezes nothing"));
        GameObject* craft = GameObject::Create("Craft");
        craft->SetTag("Player");
        craft->AddComponent<Rigidbody2D>()->SetGravityScale(0);
        craft->AddComponent<CircleCollider2D>();
        craft->AddComponent<ObjectDamageable>()->_healthData = Health(10, 10);
        world.Frames(20);
        EXPECT_EQ(area->Pieces(), 0u);
    }
    {
        TestWorld world;
        LogCapture log;
        GameObject* go = GameObject::Create("Loose");
        go->SetActive(false);
        go->AddComponent<ObjectDamageable>()->_healthData = Health(4, 4);
        auto* ice = go->AddComponent<Ice>();
        go->SetActive(true);
        EXPECT_TRUE(log.Contains("Ice Loose has no Rigidbody2D; it weighs nothing"));
        ice->AttachTo(nullptr);
        ice->GetComponent<ObjectDamageable>()->SetHealth(1);
        EXPECT_FLOAT_EQ(ice->Power(), 0.25f);
    }
}

TEST(IceGrowth, GrowsFromNothingAndBreakingStopsIt) {
    TestWorld world;
    Piece p = MakePiece(5, 0);
    auto* growth = p.ice->gameObject()->AddComponent<IceGrowth>();
    growth->GrowDuration = 2;
    world.Frames(50);  // 1 s
    EXPECT_NEAR(p.ice->Power(), 0.5f, 0.03f);
    world.Frames(60);
    EXPECT_NEAR(p.ice->Power(), 1.0f, 0.001f);
    Piece q = MakePiece(5, 0, {5, 0, 0});
    auto* g2 = q.ice->gameObject()->AddComponent<IceGrowth>();
    g2->GrowDuration = 2;
    world.Frames(25);
    q.health->Kill();
    world.Frames(50);
    EXPECT_EQ(q.health->Health(), 0) << "a broken piece grows no more";
}

}  // namespace
}  // namespace tf::test
