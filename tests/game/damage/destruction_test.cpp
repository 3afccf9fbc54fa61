/*
 * Checks what happens when things break: blasts that weaken with distance, destroyables that react
 * to the death of their damageable, and the effects, camera shake and pools around them. The usual
 * path runs from a kill or a hit through the damageable to the destroyable, which executes a
 * recipe, swaps or hides its bodies and raises Destroyed. Depending on the kind, that happens at
 * once, on the next physics step, after a delay or when an effect has played out, so the tests
 * step the world between cause and check. Objects are built inactive and switched on once their
 * components and data are in. The last two groups check the shipped templates and the warnings for
 * badly set up objects.
 */
#include "game/damage/destruction.h"

#include <cmath>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/gameobject.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/audio/audio_source_controller.h"
#include "game/camera/camera_shake.h"
#include "game/core/pool_prepare.h"
#include "game/core/prefab_pool.h"
#include "game/damage/explosion.h"
#include "game/effects/showhide/power_show_hide_group.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

constexpr const char* kBreakEffect = "templates/hazards/effects/BreakDebris";

class Destruction : public ::testing::Test {
protected:
    test::TestWorld world;

    // Each call makes its own asset, so changing the numbers of one object cannot touch another.
    static ObjectHealthData* Health(float max) {
        auto* h = AssetDatabase::Create<ObjectHealthData>("TestHealth");
        h->MaxHealth = max;
        h->StartHealth = max;
        return h;
    }
    // A recipe that blasts `range` around with damage `power` at the centre.
    static DestroyEffectData* Recipe(float range, float power, const Template* effect = nullptr) {
        // ForceMultiplier is fixed at 2, so a recipe with power 0 deals no damage but can still
        // push. Range 0 turns the blast off altogether, which the tests use to look at an effect
        // or a shake alone.
        auto* r = AssetDatabase::Create<DestroyEffectData>("TestRecipe");
        r->Explosion = true;
        r->ExplosionParams.Range = range;
        r->ExplosionParams.PowerMultiplier = power;
        r->ExplosionParams.ForceMultiplier = 2;
        r->DestroyShowEffectPrefab = effect;
        return r;
    }
    // A weightless damageable body (health 100) at `at`, its hits counted.
    static ObjectDamageable* Target(Vec3 at) {
        // With gravity off, a velocity on this body comes from a push, and with health 100 the
        // damage of a blast can be read off as the missing part.
        GameObject* go = GameObject::Create("Target");
        go->SetActive(false);
        go->transform()->SetPosition(at);
        go->AddComponent<Rigidbody2D>()->SetGravityScale(0);
        go->AddComponent<CircleCollider2D>();
        auto* d = go->AddComponent<ObjectDamageable>();
        d->_healthData = Health(100);
        go->SetActive(true);
        return d;
    }
    // An object with a damageable (made active when its components are in).
    static GameObject* Breakable(const char* name, Vec3 at, float health) {
        // Comes back inactive. The caller adds the destroyable, its children and its recipe and
        // then switches the object on, so that they are all there when it is enabled.
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        go->transform()->SetPosition(at);
        go->AddComponent<ObjectDamageable>()->_healthData = Health(health);
        return go;
    }
    static GameObject* Child(GameObject* parent, const char* name, bool active) {
        GameObject* c = GameObject::Create(name, parent->transform());
        c->SetActive(active);
        return c;
    }
};

TEST_F(Destruction, BlastReachAndStrengthByDistance) {
    struct Case {
        float range, distance, force, power;
    } cases[] = {
        {4, 0, 2, 10}, {4, 2, 1, 5}, {4, 6, 0, 0},  // past the range the curve holds its end
        {0, 0, 0, 0},  {-1, 0, 0, 0},               // no range: no blast, and no division by it
    };
    // Both values fall in a straight line from the centre to the range: at distance 2 of range 4
    // half is left, so force 2 gives 1 and power 10 gives 5.
    for (const Case& c : cases) {
        DestroyExplosionParameters p;
        p.Range = c.range;
        p.ForceMultiplier = 2;
        p.PowerMultiplier = 10;
        EXPECT_FLOAT_EQ(p.ForceByDistance(c.distance), c.force) << c.range << " " << c.distance;
        EXPECT_FLOAT_EQ(p.PowerByDistance(c.distance), c.power) << c.range << " " << c.distance;
    }
    ExplosionParameters e;
    e.PowerMultiplier = 20;
    EXPECT_FLOAT_EQ(e.ExplosionPower(0), 0) << "an explosion without a radius deals nothing";
    EXPECT_FLOAT_EQ(e.ExplosionForce(0), 0);
}

TEST_F(Destruction, AnExplosionWithoutRadiusLeavesABodyAtItsCentreAlone) {
    ObjectDamageable* target = Target({0, 0, 0});
    world.Frames(1);
    Explosion* e = AssetDatabase::Create<Explosion>("ZeroBomb");
    e->ExplosionParams.PowerMultiplier = 20;
    // The blast is 0.2 off the body's centre, so there is a clear direction to push in, and a push
    // would show up in the velocity check.
    e->Execute(nullptr, {0.2f, 0, 0}, {0, 1, 0});
    world.Frames(1);
    EXPECT_FLOAT_EQ(target->Health(), 100);
    const Vec2 v = target->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_EQ(v, Vec2(0, 0));
}

TEST_F(Destruction, ABlockBreaksOncePerLifeAndAgainAfterComingBack) {
    GameObject* crate = Breakable("Crate", {0, 0, 0}, 5);
    GameObject* full = Child(crate, "Full", true);
    GameObject* broken = Child(crate, "Broken", false);
    auto* block = crate->AddComponent<BlockDestroyable>();
    block->FullBody = full;
    block->BrokenBody = broken;
    block->DestroyEffect = Recipe(3, 4);
    crate->SetActive(true);
    int destroyed = 0;
    block->Destroyed.Add([&](BlockDestroyable*) { ++destroyed; });
    // Half of the range 3 lies between the block and the neighbour, so power 4 deals 2 and leaves
    // 98; a second blast would leave 96. The farther target at 2.5 gets only about a sixth of the
    // force.
    ObjectDamageable* neighbour = Target({1.5f, 0, 0});
    ObjectDamageable* farther = Target({0, -2.5f, 0});
    world.Frames(1);

    // Two activators naming it, or a kill of what is already broken: one break, one blast.
    block->Damageable()->Kill();
    // A kill at health 0 raises Died again, so the single break has to come from the block's own
    // memory of having broken, not from the damageable.
    block->Damageable()->Kill();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FLOAT_EQ(neighbour->Health(), 98) << "half way out: half the blast, once";
    // The damage is there as soon as Kill returns; the velocities are compared after a step.
    world.Frames(1);
    const Vec2 near = neighbour->GetComponent<Rigidbody2D>()->velocity();
    const Vec2 far = farther->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_GT(near.x, 0) << "pushed away from the break";
    EXPECT_LT(far.y, 0);
    EXPECT_GT(glm::length(near), glm::length(far)) << "the push falls with distance";
    EXPECT_FALSE(full->activeSelf());
    EXPECT_TRUE(broken->activeSelf());
    EXPECT_TRUE(crate->activeSelf()) << "a block stays where it broke";

    // Switching off and on clears the block's memory of its break as well as refilling its health.
    // Without that a pooled block would break only in its first life.
    crate->SetActive(false);  // back from a pool, a new life
    crate->SetActive(true);
    block->Damageable()->Kill();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(Destruction, TwoActivatorsOnOneCrateBreakItOnce) {
    GameObject* crate = Breakable("Crate", {0, 0, 0}, 5);
    auto* block = crate->AddComponent<BlockDestroyable>();
    crate->SetActive(true);
    int destroyed = 0;
    block->Destroyed.Add([&](BlockDestroyable*) { ++destroyed; });
    // The block takes no part in deciding who may fire: both activators do their work, and the
    // count stays at one because the block ignores the second death.
    for (int i = 0; i < 2; ++i) {  // each fires once: the second finds the crate broken
        auto* activator = GameObject::Create("Activator")->AddComponent<DestroyActivator>();
        activator->Damageables.emplace_back(block->Damageable());
        activator->Damageables.emplace_back();  // an empty entry is skipped
        activator->Activate();
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Destruction, ARigidKindBreaksOnTheStepAfterItsDeathWithTheBodyOut) {
    GameObject* stone = Breakable("Stone", {0, 5, 0}, 1);
    auto* body = stone->AddComponent<Rigidbody2D>();
    auto* collider = stone->AddComponent<CircleCollider2D>();
    auto* kind = stone->AddComponent<StonePhysicsDestroyable>();
    stone->SetActive(true);
    int destroyed = 0;
    kind->Destroyed.Add([&](StonePhysicsDestroyable*) { ++destroyed; });
    world.Frames(2);

    kind->Damageable()->Kill();
    // The second kill falls between the death and the step that carries it out, and must not queue
    // another break.
    kind->Damageable()->Kill();
    EXPECT_TRUE(stone->activeSelf()) << "it keeps colliding until the next physics step";
    EXPECT_TRUE(collider->Enabled());
    EXPECT_EQ(destroyed, 0);
    // One frame carries out the whole break: Destroyed is raised, the object goes inactive and the
    // body stops simulating.
    world.Frames(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(stone->activeSelf());
    EXPECT_FALSE(body->simulated());

    // The break switched the simulation off, and enabling has to undo that and forget the death.
    // Otherwise a stone from a pool would hang without physics.
    stone->SetActive(true);  // re-enabled from a pool: it simulates and collides again
    EXPECT_TRUE(body->simulated());
    EXPECT_TRUE(collider->Enabled());
    EXPECT_FALSE(kind->HasDied());
}

TEST_F(Destruction, ARecipeReportsAtOnceWithoutAnEffectAndAfterItsPlayWithOne) {
    bool done = false;
    // Without an effect there is nothing to wait for, so the callback runs before Execute returns.
    // A caller must be ready for that and have its own state set beforehand.
    Recipe(2, 0)->Execute(nullptr, {0, 0, 0}, {0, 1, 0}, {1, 1, 1}, [&] { done = true; });
    EXPECT_TRUE(done);

    const Template* effect = AssetDatabase::LoadTemplate(kBreakEffect);
    ASSERT_NE(effect, nullptr);
    done = false;
    Recipe(2, 0, effect)->Execute(nullptr, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, [&] { done = true; });
    EXPECT_FALSE(done);
    PrefabPool* pool = PrefabPoolManager::Instance()->GetPool(effect);
    ASSERT_NE(pool, nullptr);
    // No free instance means that the one taken for this effect is still out and playing.
    EXPECT_EQ(pool->FreeCount(), 0u);
    // The bound of 300 frames makes an effect that never ends fail the test instead of hanging it.
    for (int i = 0; i < 300 && !done; ++i) world.Frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(pool->FreeCount(), pool->TotalCount()) << "back in its pool before the callback";
}

TEST_F(Destruction, ABreakShakesTheCameraOnlyWithinItsRange) {
    GameObject* rig = GameObject::Create("Rig");
    auto* shaker = GameObject::Create("Shaker", rig->transform())->AddComponent<Shaker>();
    rig->AddComponent<CameraEffectManager>()->CameraShaker = shaker;
    world.Frames(1);
    // Range 0 leaves the recipe without a blast, so the shake is the only thing it can do here.
    DestroyEffectData* recipe = Recipe(0, 0);
    recipe->Shake = true;
    recipe->ShakeParams.Range = 6;
    recipe->ShakeParams.Duration = 0.5f;
    recipe->ShakeParams.Frequency = 20;
    recipe->ShakeParams.PowerMultiplier = 1;
    // The shaker sits at the origin, so 8 is beyond the shake range of 6 and the later 2 is within
    // it.
    recipe->Execute(nullptr, {8, 0, 0}, {0, 1, 0}, {1, 1, 1});
    EXPECT_FALSE(shaker->IsShaking()) << "out of range";
    recipe->Execute(nullptr, {2, 0, 0}, {0, 1, 0}, {1, 1, 1});
    EXPECT_TRUE(shaker->IsShaking());
}

TEST_F(Destruction, PoolPrepareFillsFromExplosionsAndRecipes) {
    const Template* effect = AssetDatabase::LoadTemplate(kBreakEffect);
    const Template* blast = AssetDatabase::LoadTemplate("templates/hazards/effects/BarrelBlast");
    ASSERT_TRUE(effect && blast);
    Explosion* explosion = AssetDatabase::Create<Explosion>("PreparedBomb");
    explosion->ExplosionEffect = blast;
    auto* prepare = GameObject::Create("Prepare")->AddComponent<PoolPrepare>();
    prepare->Count = 3;
    // Three sources of different shape: an explosion with its own effect, a recipe with an effect,
    // and a recipe without one, which adds no pool and must not upset the filling.
    prepare->ExplosionEffects = {explosion, Recipe(1, 0, effect), Recipe(1, 0)};
    world.Frames(1);
    for (const Template* t : {effect, blast}) {
        PrefabPool* pool = PrefabPoolManager::Instance()->GetPool(t);
        ASSERT_NE(pool, nullptr);
        // At least and not exactly, since the pool may hold more than the 3 asked for.
        EXPECT_GE(pool->FreeCount(), 3u) << "ready before the first shot";
    }
}

TEST_F(Destruction, ABarrelBurnsByItsHealthAndBlowsUpAfterItsDelay) {
    // The arguments are health and maximum, and the result is their quotient: 5 of 10 gives 0.5. A
    // maximum of 0 is caught before the division.
    EXPECT_FLOAT_EQ(BarrelDestroyable::BurnPower(5, 0), 0) << "no usable maximum: no fire, no NaN";
    EXPECT_FLOAT_EQ(BarrelDestroyable::BurnPower(5, 10), 0.5f);

    const Template* fire = AssetDatabase::LoadTemplate("templates/hazards/effects/BarrelFire");
    ASSERT_NE(fire, nullptr);
    auto makeBarrel = [&](Vec3 at) {
        GameObject* go = Breakable("Barrel", at, 10);
        auto* b = go->AddComponent<BarrelDestroyable>();
        b->FullBody = Child(go, "Full", true);
        b->BrokenBody = Child(go, "Broken", false);
        b->BurningEffectPrefab = fire;
        // One second is 50 frames of the test world, which sets the frame counts further down.
        b->DestroyDelay = 1;
        b->DestroyEffect = Recipe(3, 4);
        go->SetActive(true);
        return b;
    };
    BarrelDestroyable* barrel = makeBarrel({0, 0, 0});
    // Stands 20 away, far outside the blast range of 3, so the other barrel cannot set it off or
    // damage it.
    BarrelDestroyable* quiet = makeBarrel({20, 0, 0});
    ObjectDamageable* neighbour = Target({1.5f, 0, 0});
    int destroyed = 0;
    barrel->Destroyed.Add([&](BarrelDestroyable*) { ++destroyed; });
    world.Frames(1);

    // 10 - 4 leaves 6, so the fire starts at 0.6. The next hit of 3 leaves 3, and the same
    // controller drops to 0.3, so one fire is adjusted and not replaced.
    DamageCommands::IgnoreDefenceDamage(barrel->Damageable(), 4);
    ASSERT_NE(barrel->BurningEffect(), nullptr) << "the first hit sets it burning";
    EXPECT_TRUE(barrel->BurningEffect()->gameObject()->activeInHierarchy()) << "and the fire shows";
    EXPECT_EQ(barrel->BurningEffect()->transform()->parent(), barrel->transform());
    auto* power = barrel->BurningEffect()->EffectController.Get();
    ASSERT_NE(power, nullptr);
    EXPECT_FLOAT_EQ(power->Power(), 0.6f) << "from full health straight to its share";
    DamageCommands::IgnoreDefenceDamage(barrel->Damageable(), 3);
    EXPECT_FLOAT_EQ(power->Power(), 0.3f);

    barrel->Damageable()->Kill();
    barrel->Damageable()->Kill();
    quiet->Damageable()->Kill();
    // 25 frames are half of the delay, and the 30 after them bring the total to 55, just past its
    // end.
    world.Frames(25);
    EXPECT_EQ(destroyed, 0) << "it waits for its delay";
    EXPECT_TRUE(barrel->FullBody->activeSelf());
    quiet->gameObject()->SetActive(false);  // switched off while waiting: never blows
    world.Frames(30);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(barrel->FullBody->activeSelf());
    EXPECT_TRUE(barrel->BrokenBody->activeSelf());
    EXPECT_FLOAT_EQ(neighbour->Health(), 98);
    quiet->gameObject()->SetActive(true);
    // 60 frames are longer than the whole delay, so a wait that had merely been paused by
    // switching off would blow up here.
    world.Frames(60);
    EXPECT_TRUE(quiet->FullBody->activeSelf());
    EXPECT_FALSE(quiet->Exploding());
}

TEST_F(Destruction, AnImpactPushesAlongItsDirectionAndNotAtAllWithoutOne) {
    struct Case {
        // The direction is brought to length 1 before the force is applied: (3, 4) has length 5,
        // so force 10 gives (6, 8). A direction that points only into depth has no length in the
        // plane and counts as none.
        Vec3 direction;
        Vec2 impulse;
    } cases[] = {{{0, -1, 0}, {0, -10}}, {{3, 4, 0}, {6, 8}}, {{0, 0, 0}, {0, 0}}, {{0, 0, 1}, {0, 0}}};
    for (const Case& c : cases) {
        const Vec2 i = ImpactItem::Impulse(c.direction, 10);
        EXPECT_NEAR(i.x, c.impulse.x, 1e-4f);
        EXPECT_NEAR(i.y, c.impulse.y, 1e-4f);
    }
    GameObject* go = GameObject::Create("Rock");
    auto* rb = go->AddComponent<Rigidbody2D>();
    // Starts kinematic to show that activating it makes it dynamic, even when there is no
    // direction to push in.
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    go->AddComponent<BoxCollider2D>();
    auto* impact = go->AddComponent<ImpactItem>();
    impact->ForceDirection = {0, 0, 0};
    impact->Activate();
    world.Frames(1);
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
    // A zero direction divided by its own length would give NaN, and that would spread through the
    // simulation. Only x is compared with 0, as gravity may already pull on y.
    EXPECT_TRUE(std::isfinite(rb->velocity().x) && std::isfinite(rb->velocity().y));
    EXPECT_NEAR(rb->velocity().x, 0, 1e-6f);
}

TEST_F(Destruction, SparksPickTheFirstEntryAnImpactReaches) {
    const Template* effect = AssetDatabase::LoadTemplate(kBreakEffect);
    CollideEffect sparks;
    // Each entry pairs the least impact it needs with a template. An impact of 0.5 is below all
    // three; 5 reaches both 1 and 4, and the one listed first wins.
    sparks.EffectDatas = {{1, effect}, {4, effect}, {8, nullptr}};
    EXPECT_EQ(sparks.Pick(0.5f), nullptr);
    EXPECT_EQ(sparks.Pick(5), &sparks.EffectDatas[0]) << "the first that qualifies, not the strongest";
    sparks.EffectDatas = {{8, nullptr}, {4, effect}};
    // An entry without a template is still picked, so a caller has to check the template and not
    // only the entry.
    EXPECT_EQ(sparks.Pick(9), &sparks.EffectDatas[0]);
    EXPECT_EQ(sparks.PooledTemplates().size(), 1u) << "entries without a template offer nothing";
}

TEST_F(Destruction, AShellIsGoneOnlyWhenItsBreakAndItsTrailHaveBothFinished) {
    const Template* effect = AssetDatabase::LoadTemplate(kBreakEffect);
    GameObject* go = Breakable("Shell", {0, 5, 0}, 1);
    go->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    go->AddComponent<CircleCollider2D>();
    auto* shell = go->AddComponent<ShellDestroyable>();
    // Range 0 means no blast, so the recipe only plays its effect. The test sets no trail, which
    // leaves the effect as the one thing that holds Destroyed back.
    shell->DestroyEffect = Recipe(0, 0, effect);
    shell->Body = Child(go, "Body", true);
    go->SetActive(true);
    int destroyed = 0;
    shell->Destroyed.Add([&](ShellDestroyable*) { ++destroyed; });
    world.Frames(1);
    shell->Damageable()->Kill();
    world.Frames(2);
    EXPECT_FALSE(shell->Body->activeSelf());
    EXPECT_EQ(destroyed, 0) << "its break effect still plays";
    // Stops at the first Destroyed or after 300 frames, whichever comes first. The object must be
    // inactive by then too.
    for (int i = 0; i < 300 && destroyed == 0; ++i) world.Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(go->activeSelf());
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// Every breakable template loads and instances without a word in the log, and breaks once when
// killed: the full look gives way to the broken one.
TEST(HazardTemplates, EachLoadsAndBreaks) {
    test::TestWorld world;
    for (const char* name : {"Crate", "Barrel", "BreakableWall"}) {
        // Opened before the template is loaded, so that warnings from loading count as well as
        // those from playing.
        LogCapture log;
        std::vector<LoadError> errors;
        const Template* t = AssetDatabase::LoadTemplate(std::string("templates/hazards/") + name, &errors);
        ASSERT_NE(t, nullptr) << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        GameObject* go = Instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(go, nullptr) << name;
        world.Frames(2);
        // Asked for by the base type, so the loop works whichever kind of damageable a template
        // carries.
        auto* damageable = go->GetComponent<Damageable>();
        ASSERT_NE(damageable, nullptr) << name;
        GameObject* full = go->transform()->Find("Full")->gameObject();
        GameObject* broken = go->transform()->Find("Broken")->gameObject();
        EXPECT_TRUE(full->activeSelf() && !broken->activeSelf()) << name;
        damageable->Kill();
        world.Frames(200);  // a barrel waits for its delay
        EXPECT_FALSE(full->activeSelf()) << name;
        EXPECT_TRUE(broken->activeSelf()) << name;
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u) << name;
        Destroy(go);
        world.Frames(1);
    }
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// A breakable put together with a slip in it says so, naming its object and the field, and
// still does no harm when set off.
TEST(DestructionContent, SlipsAreNamedAndHarmless) {
    test::TestWorld world;
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
    struct Case {
        const char* field;
        void (*make)(GameObject*);
    } cases[] = {
        {"DestroyEffect", [](GameObject* go) { go->AddComponent<BlockDestroyable>(); }},
        {"BurningEffectPrefab", [](GameObject* go) { go->AddComponent<BarrelDestroyable>(); }},
        {"Damageables", [](GameObject* go) { go->AddComponent<DestroyActivator>(); }},
        {"ForceDirection",
         [](GameObject* go) {
             go->AddComponent<Rigidbody2D>();
             go->AddComponent<ImpactItem>()->ForceDirection = {0, 0, 0};
         }},
    };
    for (const Case& c : cases) {
        LogCapture log;
        GameObject* go = GameObject::Create("Slipped");
        go->SetActive(false);
        // Valid health data is given in each case, so the slip under test is the only one on the
        // object.
        go->AddComponent<ObjectDamageable>()->_healthData = AssetDatabase::Create<ObjectHealthData>("H");
        c.make(go);
        // Enabling is the moment the slip has to be reported. The object is inactive until here,
        // and the capture is already open.
        go->SetActive(true);
        bool named = false;
        // Object name and field must appear in the same line, as a warning with only one of them
        // would not lead to the slip.
        for (const auto& line : log.Lines())
            named = named || (line.text.find("Slipped") != std::string::npos && line.text.find(c.field) != std::string::npos);
        EXPECT_TRUE(named) << c.field;
        go->GetComponent<Damageable>()->Kill();
        // The kill above reaches the kinds that break, and this reaches those that are set off by
        // hand. An object without an activatable is passed over.
        if (auto* a = go->GetComponent<Activatable>()) a->Activate();
        world.Frames(200);
        // Only the ForceDirection case has a body, and there a zero direction must not turn the
        // velocity into NaN.
        if (auto* rb = go->GetComponent<Rigidbody2D>()) {
            EXPECT_TRUE(std::isfinite(rb->velocity().x)) << c.field;
        }
        Destroy(go);
        world.Frames(1);
    }
}

}  // namespace
}  // namespace tf
