/*
 * Checks how collisions, trigger areas, thruster exhaust and explosions turn into health writes on
 * a Damageable. Each test builds bodies in a small physics world, steps it or calls the damage
 * source directly, and reads the amounts from RecordingDamageable. A body may have several
 * colliders, yet it must be hurt once per contact episode or physics step. Defence is taken into
 * account by the trigger and the blast, but not by fixed collision damage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "game/damage/damageable.h"
#include "game/damage/damagers.h"
#include "game/damage/explosion.h"
#include "game/lander/lander_parameters.h"
#include "game/lander/lander_thruster.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// A damageable that records every health write it receives.
class RecordingDamageable : public Damageable {
public:
    std::vector<float> writes;
    float health = 100;
    float defence = 0;
    float Health() const override { return health; }
    void SetHealth(float v) override {
        // The loss is computed before the health is replaced, so damage is recorded as a positive
        // amount: 100 down to 93 gives 7.
        writes.push_back(health - v);
        health = v;
    }
    float MaxHealth() const override { return 100; }
    void SetMaxHealth(float) override {}
    float Defence() const override { return defence; }
    void SetDefence(float v) override { defence = v; }
    void Kill() override { health = 0; }
    // Raises the death event but leaves the health as it is, while Kill sets the health to 0 and
    // raises no event.
    void Die() { RaiseDied(); }
};

class DamageSources : public ::testing::Test {
protected:
    test::TestWorld world;
    // A dynamic body with one box collider on itself and one on a child, side by side.
    RecordingDamageable* TwoColliderBody(Vec3 position) {
        GameObject* go = GameObject::Create("Faller");
        go->transform()->SetPosition(position);
        go->AddComponent<Rigidbody2D>();
        auto* a = go->AddComponent<BoxCollider2D>();
        (void)a;
        GameObject* child = GameObject::Create("Second", go->transform());
        child->transform()->SetLocalPosition({1.2f, 0, 0});
        child->AddComponent<BoxCollider2D>();
        return go->AddComponent<RecordingDamageable>();
    }
};

TEST_F(DamageSources, CollisionDamagerHitsABodyTouchingWithTwoCollidersOnce) {
    GameObject* slab = GameObject::Create("Slab");
    // The colliders of the body sit at x = 0 and x = 1.2. A slab centred between them and scaled
    // to 6 lies under both.
    slab->transform()->SetPosition({0.6f, -1, 0});
    slab->transform()->SetLocalScale({6, 1, 1});
    slab->AddComponent<BoxCollider2D>();
    auto* damager = slab->AddComponent<CollisionDamager>();
    damager->DamagePower = 2;
    RecordingDamageable* d = TwoColliderBody({0, 1, 0});
    world.Frames(100);
    ASSERT_EQ(d->writes.size(), 1u) << "one hit for the whole contact episode";
    // Dropped 1 unit: about sqrt(2 g) at impact, times the power.
    EXPECT_NEAR(d->writes[0], 2 * std::sqrt(2 * 9.81f), 1.0f) << "impact speed times the power";
}

TEST_F(DamageSources, CollisionDamagerFixedAmountIgnoresDefence) {
    GameObject* slab = GameObject::Create("Slab");
    slab->transform()->SetPosition({0, -1, 0});
    // The slab stays inactive until its damage type and power are set, so the damager never runs
    // with half of its settings.
    slab->SetActive(false);
    slab->AddComponent<BoxCollider2D>();
    auto* damager = slab->AddComponent<CollisionDamager>();
    damager->DamageType = DamageType::Fixed;
    damager->DamagePower = 7;
    slab->SetActive(true);
    GameObject* go = GameObject::Create("Faller");
    go->transform()->SetPosition({0, 0.5f, 0});
    go->AddComponent<Rigidbody2D>();
    go->AddComponent<BoxCollider2D>();
    auto* d = go->AddComponent<RecordingDamageable>();
    // Far more than the 7 points of damage, so if defence counted here nothing would be written.
    d->defence = 50;
    world.Frames(60);
    EXPECT_EQ(d->writes, std::vector<float>{7});
}

// A pooled target lives many lives. Its death ends the contact episode it was in, so the next touch
// hurts again, in every life, not only the first.
TEST_F(DamageSources, CollisionDamagerForgetsATargetThatDiedInEachOfItsLives) {
    GameObject* slab = GameObject::Create("Slab");
    slab->SetActive(false);
    auto* damager = slab->AddComponent<CollisionDamager>();
    damager->DamageType = DamageType::Fixed;
    damager->DamagePower = 3;
    slab->SetActive(true);
    GameObject* go = GameObject::Create("Shell");
    auto* d = go->AddComponent<RecordingDamageable>();
    // The contacts are made by hand and passed to the handlers directly, which fixes the exact
    // order of enters, exits and death without running the physics.
    Collision2D touch;
    touch.gameObject = go;
    for (int life = 0; life < 3; ++life) {
        d->writes.clear();
        damager->OnCollisionEnter2D(touch);  // its first collider
        damager->OnCollisionEnter2D(touch);  // its second: the same episode
        EXPECT_EQ(d->writes.size(), 1u) << "life " << life;
        // Two enters and one exit leave one contact open. Without the death, the enter that
        // follows would belong to the old episode and write nothing.
        d->Die();
        damager->OnCollisionExit2D(touch);
        damager->OnCollisionEnter2D(touch);  // the first collider again, after the death
        EXPECT_EQ(d->writes, (std::vector<float>{3, 3})) << "life " << life;
        // The second exit is one more than the contacts counted since the death. It must leave
        // nothing behind, or the first touch of the next life would go wrong.
        damager->OnCollisionExit2D(touch);
        damager->OnCollisionExit2D(touch);
    }
}

TEST_F(DamageSources, TriggerDamagesEveryPhysicsStepAndDefenceCanSwallowIt) {
    struct Case {
        bool ignoreDefence;
        float defence;
        // In the last case the defence equals the 0.5 of one step, and that is already enough to
        // stop the damage.
        bool hurts;
    } cases[] = {{true, 100, true}, {false, 0, true}, {false, 0.5f, false}};  // 25 × 0.02 = 0.5 per step
    for (const auto& c : cases) {
        GameObject* area = GameObject::Create("Lava");
        area->SetActive(false);
        auto* box = area->AddComponent<BoxCollider2D>();
        box->SetIsTrigger(true);
        area->transform()->SetLocalScale({4, 4, 1});
        auto* damager = area->AddComponent<TriggerDamager>();
        damager->DamagePerSecond = 25;
        damager->IgnoreDefence = c.ignoreDefence;
        area->SetActive(true);
        // Puts the colliders at x = -0.6 and x = 0.6, both well inside the area, so counting per
        // collider would double the writes.
        RecordingDamageable* d = TwoColliderBody({-0.6f, 0, 0});
        d->GetComponent<Rigidbody2D>()->SetGravityScale(0);
        d->defence = c.defence;
        world.Frames(11);
        if (c.hurts) {
            ASSERT_GE(d->writes.size(), 9u) << "once per step, not per collider";
            // The number of physics steps in 11 frames is allowed to vary a little; 22 writes, one
            // per collider and step, would still fail.
            ASSERT_LE(d->writes.size(), 11u);
            for (float w : d->writes) EXPECT_FLOAT_EQ(w, 0.5f);
        } else {
            EXPECT_TRUE(d->writes.empty());
        }
        Destroy(area);
        Destroy(d->gameObject());
        // Lets the destruction finish, so the area and body of this case don't meet those of the
        // next.
        world.Frames(1);
    }
}

TEST_F(DamageSources, ThrustDamageIsSummedOverThrustersAndGrowsWithDistance) {
    GameObject* block = GameObject::Create("Block");
    auto* target = block->AddComponent<RecordingDamageable>();
    auto* reacting = block->AddComponent<DamageableReacting>();
    reacting->_damageable = target;
    reacting->DamageablePower = 10;
    auto* params = AssetDatabase::Create<LanderThrusterParameters>("Blast");
    // The damage factor is the distance divided by this length: 2 / 2 = 1 for the first thruster,
    // 0.5 / 2 = 0.25 for the second. Together they give 1.25 × 10 × 0.02 = 0.25 per step.
    params->_dustRaycastDistance = 2;
    auto* a = GameObject::Create("A")->AddComponent<LanderThruster>();
    auto* b = GameObject::Create("B")->AddComponent<LanderThruster>();
    a->ThrusterParameters = b->ThrusterParameters = params;
    const float dt = 0.02f;

    reacting->StartReacting(a);
    reacting->Reacting(a, {0, 0}, {0, 1}, 2.0f);  // far end of the ray: factor 1
    EXPECT_FLOAT_EQ(reacting->StepDamage(dt), 10 * dt);
    reacting->StartReacting(b);
    reacting->Reacting(b, {0, 0}, {0, 1}, 0.5f);  // factor 0.25
    EXPECT_FLOAT_EQ(reacting->StepDamage(dt), 1.25f * 10 * dt);
    target->writes.clear();
    world.Frames(3);
    ASSERT_GE(target->writes.size(), 3u) << "damage every physics step";
    EXPECT_FLOAT_EQ(target->writes.back(), 1.25f * 10 * dt);
    reacting->StopReacting(a);
    // The block burns until the last thruster has stopped reacting; stopping one of two isn't
    // enough.
    EXPECT_TRUE(reacting->Burning());
    reacting->StopReacting(b);
    EXPECT_FALSE(reacting->Burning());
    target->writes.clear();
    world.Frames(3);
    EXPECT_TRUE(target->writes.empty());
}

TEST_F(DamageSources, BlastDistanceRules) {
    // No push at the centre, away from it elsewhere.
    EXPECT_EQ(BlastRules::Impulse({1, 1, 0}, {1, 1, 0}, 100), Vec2(0, 0));
    // The offset (3, 4) has length 5, so its direction is (0.6, 0.8), and a force of 10 gives (6,
    // 8).
    const Vec2 push = BlastRules::Impulse({0, 0, 0}, {3, 4, 0}, 10);
    EXPECT_NEAR(push.x, 6, 1e-4f);
    EXPECT_NEAR(push.y, 8, 1e-4f);
    ExplosionParameters p;
    p.Radius = 4;
    p.PowerMultiplier = 20;
    EXPECT_FLOAT_EQ(p.ExplosionPower(0), 20);
    // Power falls evenly to 0 at the radius: 20 × (1 - 2 / 4) = 10.
    EXPECT_FLOAT_EQ(p.ExplosionPower(2), 10);
    EXPECT_FLOAT_EQ(p.ExplosionForce(1), 75);
    EXPECT_FLOAT_EQ(p.ExplosionPower(6), 0) << "past the radius the curve holds its end";

    // Through the physics: bodies in reach are pushed and damaged with defence counting.
    Explosion* e = AssetDatabase::Create<Explosion>("Bomb");
    e->ExplosionParams = p;
    struct Target {
        Vec3 at;
        float defence;
        float damage;  // expected
    } targets[] = {{{0, 0, 0}, 0, 20}, {{2, 0, 0}, 0, 10}, {{0, 2.001f, 0}, 10, 0}};
    std::vector<RecordingDamageable*> made;
    for (const auto& t : targets) {
        GameObject* go = GameObject::Create("Target");
        go->transform()->SetPosition(t.at);
        go->AddComponent<Rigidbody2D>()->SetGravityScale(0);
        auto* c = go->AddComponent<CircleCollider2D>();
        (void)c;
        auto* d = go->AddComponent<RecordingDamageable>();
        d->defence = t.defence;
        made.push_back(d);
    }
    // Steps the world once before the blast, so the new bodies have been through a physics frame
    // when it looks for targets.
    world.Frames(1);
    e->Execute(nullptr, {0, 0, 0}, {0, 1, 0});
    for (size_t i = 0; i < made.size(); ++i) {
        // A target whose defence swallowed the blast has no write at all, which is read as 0.
        const float dealt = made[i]->writes.empty() ? 0 : made[i]->writes[0];
        EXPECT_NEAR(dealt, targets[i].damage, 1e-3f) << "target " << i;
    }
    world.Frames(1);
    // The target at the centre is damaged most but has no direction to be pushed in, so it stays
    // at rest, while the one at x = 2 moves away along x.
    EXPECT_NEAR(made[0]->GetComponent<Rigidbody2D>()->velocity().x, 0, 1e-4f);
    EXPECT_GT(made[1]->GetComponent<Rigidbody2D>()->velocity().x, 0);
}

}  // namespace
}  // namespace tf
