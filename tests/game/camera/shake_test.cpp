/*
 * Shakes a child object through the static calls of CameraEffectManager and reads its local
 * position to see how far it strays and where it comes to rest. The fixture hangs a shaker under a
 * rig and hands it to the rig's manager, so a static call travels from the manager to that shaker.
 * Frames advances the world by 0.02 s each, so the frame counts below stand for seconds. The last
 * test leaves the shaker aside and follows the root of pooled effects across a scene reload.
 */
#include "game/camera/camera_shake.h"

#include <glm/geometric.hpp>

#include "engine/core/time.h"
#include "game/camera/effect_manager.h"
#include "tests/game/core/test_world.h"

namespace tf {
namespace {

class ShakeTest : public test::WorldTest {
protected:
    ShakeTest() {
        rig = GameObject::Create("Rig");
        rig->transform()->SetPosition({0, 0, -10});
        GameObject* shakerGo = GameObject::Create("Shaker", rig->transform());
        // The rest position is away from the local origin, so a shake that ended at zero instead
        // of at rest would fail the tests. The zero in the bound's z keeps the shake in the plane.
        shakerGo->transform()->SetLocalPosition({1, 2, 0});
        shaker = shakerGo->AddComponent<Shaker>();
        shaker->ShakeBound = {1, 1, 0};
        manager = rig->AddComponent<CameraEffectManager>();
        manager->CameraShaker = shaker;
        Frames(1);
    }
    static ShakeParameters Params(float duration, float power, float frequency) {
        ShakeParameters p;
        p.Duration = duration;
        p.Power = power;
        p.Frequency = frequency;
        return p;
    }
    Vec3 Pos() const { return shaker->transform()->localPosition(); }

    GameObject* rig = nullptr;
    Shaker* shaker = nullptr;
    CameraEffectManager* manager = nullptr;
};

TEST_F(ShakeTest, LegPlanIsEvenAndSplitsTheDuration) {
    struct Case {
        float duration, frequency;
        int count;
        float legTime;
    };
    // Duration times frequency gives the legs, and the count must come out even: 7.5 becomes 8 and
    // 1 becomes 2, while 0.95 is less than one leg and gives none. The leg time is the duration
    // over the final count, 1.5 / 8 = 0.1875.
    const Case cases[] = {{1.5f, 5, 8, 0.1875f}, {1, 4, 4, 0.25f}, {0.5f, 1.9f, 0, 0}, {2, 0.5f, 2, 1}, {0, 10, 0, 0}};
    for (const Case& c : cases) {
        const Shaker::Legs legs = Shaker::Plan(Params(c.duration, 1, c.frequency));
        EXPECT_EQ(legs.count, c.count) << c.duration << " s at " << c.frequency;
        EXPECT_FLOAT_EQ(legs.legTime, c.legTime) << c.duration << " s at " << c.frequency;
    }
}

TEST_F(ShakeTest, ShakeMovesAroundRestAndEndsThere) {
    const Vec3 rest = Pos();
    CameraEffectManager::Shake(Params(1.5f, 0.5f, 5));
    bool moved = false;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // Gathered over the frames, because a moving object may be close to rest on a single one.
        moved = moved || glm::length(Pos() - rest) > 1e-4f;
        EXPECT_EQ(Pos().z, rest.z);  // no offset along z
        EXPECT_LE(glm::length(Pos() - rest), 0.5f + 1e-4f);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(shaker->IsShaking());
    Frames(25);  // 8 legs of 0.1875 s are 1.5 s
    EXPECT_FALSE(shaker->IsShaking());
    EXPECT_EQ(Pos(), rest);
}

TEST_F(ShakeTest, InterruptedShakesEndAtRest) {
    const Vec3 rest = Pos();
    CameraEffectManager::Shake(Params(1, 1, 10));
    // 0.06 s is inside the first leg of 0.1 s, so the next shake interrupts a displaced object. If
    // a shake took its starting point as the new rest, the last check would find the object
    // shifted.
    Frames(3);
    const Vec3 displaced = Pos();
    EXPECT_NE(displaced, rest);
    CameraEffectManager::Shake(Params(0.4f, 1, 10));
    EXPECT_EQ(Pos(), displaced);  // the new shake starts where the object stands
    Frames(5);
    CameraEffectManager::Shake(Params(0.4f, 1, 10));
    Frames(40);
    EXPECT_EQ(Pos(), rest);
}

TEST_F(ShakeTest, TooShortAShakePutsTheObjectAtRestAtOnce) {
    const Vec3 rest = Pos();
    CameraEffectManager::Shake(Params(1, 1, 10));
    Frames(3);
    // 0.5 s at frequency 1 is half a leg, so the plan is empty. Such a shake still replaces the
    // running one and must not leave the object displaced.
    CameraEffectManager::Shake(Params(0.5f, 1, 1));
    EXPECT_EQ(Pos(), rest);
    EXPECT_FALSE(shaker->IsShaking());
}

TEST_F(ShakeTest, ShakeFreezesWithTime) {
    CameraEffectManager::Shake(Params(0.4f, 1, 10));
    Time::SetTimeScale(0);
    Frames(100);
    EXPECT_TRUE(shaker->IsShaking());
    Time::SetTimeScale(1);
    Frames(25);
    EXPECT_FALSE(shaker->IsShaking());
}

TEST_F(ShakeTest, DestructionShakeByDistance) {
    DestroyShakeParameters sp;
    sp.Range = 5;
    sp.Duration = 1;
    sp.Frequency = 10;
    sp.PowerMultiplier = 2;
    const Vec3 rig3 = rig->transform()->position();
    struct Case {
        float distance;
        bool shakes;
    };
    for (const Case& c : {Case{5, false}, Case{6, false}, Case{4.9f, true}, Case{0, true}}) {
        // 1.2 s lets the 1 s shake of the case before run out. The range itself is outside: 5 of 5
        // does not shake, 4.9 does.
        Frames(60);
        ASSERT_FALSE(shaker->IsShaking());
        CameraEffectManager::ShakeFromDestruction(sp, rig3 + Vec3(c.distance, 0, 0));
        EXPECT_EQ(shaker->IsShaking(), c.shakes) << c.distance;
    }
    sp.Range = 0;  // no range: never shakes, never divides by it
    Frames(60);
    CameraEffectManager::ShakeFromDestruction(sp, rig3);
    EXPECT_FALSE(shaker->IsShaking());
}

TEST_F(ShakeTest, OneManagerAtATimeAndShakeWithoutOneIsIgnored) {
    auto* second = GameObject::Create("Second")->AddComponent<CameraEffectManager>();
    Frames(1);
    EXPECT_EQ(CameraEffectManager::Instance(), manager);
    // The surplus component is gone after a frame while its object stays, so the pointer in second
    // must not be followed from here on.
    EXPECT_EQ(GameObject::Find("Second")->GetComponent<CameraEffectManager>(), nullptr);
    (void)second;
    Destroy(rig);
    Frames(1);
    EXPECT_EQ(CameraEffectManager::Instance(), nullptr);
    CameraEffectManager::Shake(Params(1, 1, 10));  // nothing to shake
    CameraEffectManager::ShakeFromDestruction({}, {0, 0, 0});
}

// Pooled effects hang under a root in the running level, so that they touch its ground and go
// with it; each level gets its own.
TEST_F(ShakeTest, EffectRootLivesInTheRunningLevel) {
    Transform* root = EffectManager::EffectRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->gameObject()->scene(), SceneManager::GetActiveScene());
    EXPECT_EQ(EffectManager::EffectRoot(), root);
    // A Ref notices the destruction, whereas comparing raw pointers could mislead if the new root
    // got the old address.
    const Ref<Transform> first(root);
    ReloadScene();
    Transform* next = EffectManager::EffectRoot();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(first) << "the old level's root went with it";
    EXPECT_EQ(next->gameObject()->scene(), SceneManager::GetActiveScene());
}

}  // namespace
}  // namespace tf
