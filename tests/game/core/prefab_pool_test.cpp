/*
 * Exercises the prefab pools through PrefabPoolManager: taking instances, handing them back,
 * placing them and filling pools ahead of use. A request for a template builds its pool on demand,
 * hands out the oldest free instance and creates another when none is free. Handing back
 * deactivates the instance, puts it under the manager again and queues it. Pools last until a
 * scene load or ClearAll, after which the next request starts a new one.
 */
#include "game/core/prefab_pool.h"

#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/core/pool_prepare.h"
#include "tests/game/core/test_world.h"

namespace tf {

// A pooled component that counts the pool's hooks.
class PoolProbe : public Component, public IPoolObject {
public:
    PrefabPool* pool = nullptr;
    int gets = 0, resets = 0;
    PrefabPool* Pool() const override { return pool; }
    void SetPool(PrefabPool* p) override { pool = p; }
    void POGet() override { ++gets; }
    void POReset() override { ++resets; }
    void PODestroy() override {}
};
TF_REGISTER_COMPONENT(PoolProbe);

namespace {

// Stands in for an effect asset, so that PoolPrepare can be told which templates to pool without a
// real explosion.
class Effects : public DataAsset, public IPooledEffectSource {
public:
    std::vector<const Template*> templates;
    std::vector<const Template*> PooledTemplates() const override { return templates; }
};

class PrefabPoolTest : public test::WorldTest {
protected:
    // The base class constructor has already initialized the runtime when these initializers run,
    // so the templates can be loaded here.
    const Template* item = AssetDatabase::LoadTemplate("templates/test/PoolItem");
    const Template* probe = AssetDatabase::LoadTemplate("templates/test/PoolProbe");
    PrefabPoolManager* manager() { return PrefabPoolManager::Instance(); }
};

TEST_F(PrefabPoolTest, FirstRequestMakesAPoolOfOneAndGrowsByOne) {
    GameObject* a = PrefabPoolManager::GetObject(item);
    ASSERT_NE(a, nullptr);
    // GetPool only looks a pool up and gives null when there is none; it is the request above that
    // made this one.
    PrefabPool* pool = manager()->GetPool(item);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->TotalCount(), 1u);
    EXPECT_EQ(pool->FreeCount(), 0u);
    EXPECT_FALSE(a->activeSelf());  // activating is the caller's business
    EXPECT_EQ(a->transform()->parent(), manager()->transform());
    GameObject* b = PrefabPoolManager::GetObject(item);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool->TotalCount(), 2u);
}

TEST_F(PrefabPoolTest, HandedBackInstancesComeBackFirstInFirstOut) {
    GameObject* a = PrefabPoolManager::GetObject(item);
    GameObject* b = PrefabPoolManager::GetObject(item);
    a->SetActive(true);
    a->transform()->SetLocalPosition({3, 4, 0});
    PrefabPoolManager::RemoveObject(a);
    PrefabPoolManager::RemoveObject(b);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), manager()->transform());
    // The changed position survives the return. Callers that need a clean placement must set it
    // themselves or use a placement form.
    EXPECT_EQ(a->transform()->localPosition(), Vec3(3, 4, 0));
    EXPECT_EQ(PrefabPoolManager::GetObject(item), a);
    EXPECT_EQ(PrefabPoolManager::GetObject(item), b);
    EXPECT_EQ(manager()->GetPool(item)->TotalCount(), 2u);
}

TEST_F(PrefabPoolTest, HandingBackTwiceQueuesTheInstanceOnce) {
    GameObject* a = PrefabPoolManager::GetObject(item);
    PrefabPoolManager::RemoveObject(a);
    PrefabPoolManager::RemoveObject(a);
    EXPECT_EQ(manager()->GetPool(item)->FreeCount(), 1u);
    EXPECT_EQ(PrefabPoolManager::GetObject(item), a);
    // Had the second hand-back queued the instance again, this request would return it too, and
    // two users would share one object.
    EXPECT_NE(PrefabPoolManager::GetObject(item), a);
}

TEST_F(PrefabPoolTest, PoolHooksAreCalled) {
    auto* p = PrefabPoolManager::GetObject<PoolProbe>(probe);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pool, manager()->GetPool(probe));
    // A new instance has been reset once by the time it is first handed out. Handing it back
    // resets it again, which makes two.
    EXPECT_EQ(p->resets, 1);
    EXPECT_EQ(p->gets, 1);
    PrefabPoolManager::RemoveObject(p);
    EXPECT_EQ(p->resets, 2);
}

TEST_F(PrefabPoolTest, PlacementFormsSetParentPositionRotationAndScale) {
    GameObject* parentGo = GameObject::Create("Parent");
    parentGo->transform()->SetPosition({10, 0, 0});
    const Quat rot = Transform::EulerToQuat({0, 0, 90});
    struct Case {
        bool withScale;
        Vec3 scale;
        Vec3 expected;
    };
    for (const Case& c : {Case{false, {}, {1, 1, 1}}, Case{true, {2, 3, 1}, {2, 3, 1}}}) {
        GameObject* go = PrefabPoolManager::GetObject(item);
        // The leftover scale of 5 shows whether the next request overwrites it. The pool holds a
        // single instance, so the same object comes back: the typed form without a scale sets 1,
        // and the one with a scale sets what it was given.
        go->transform()->SetLocalScale({5, 5, 5});
        PrefabPoolManager::RemoveObject(go);
        Transform* t = c.withScale
                           ? PrefabPoolManager::GetObject<Transform>(item, parentGo->transform(), {1, 2, 0}, rot, c.scale)
                           : PrefabPoolManager::GetObject<Transform>(item, parentGo->transform(), {1, 2, 0}, rot);
        ASSERT_EQ(t, go->transform());
        EXPECT_EQ(t->parent(), parentGo->transform());
        // The position is in world space. With the parent at x = 10, a local position would have
        // put the instance at x = 11 instead of 1.
        EXPECT_NEAR(glm::length(t->position() - Vec3(1, 2, 0)), 0, 1e-5);
        EXPECT_NEAR(t->eulerAngles().z, 90, 1e-3);
        EXPECT_EQ(t->localScale(), c.expected);
        PrefabPoolManager::RemoveObject(t->gameObject());
    }
    // The untyped form leaves the scale alone.
    GameObject* go = PrefabPoolManager::GetObject(item);
    go->transform()->SetLocalScale({4, 4, 4});
    PrefabPoolManager::RemoveObject(go);
    GameObject* again = PrefabPoolManager::GetObject(item, parentGo->transform(), {0, 0, 0}, rot);
    EXPECT_EQ(again->transform()->localScale(), Vec3(4, 4, 4));
}

TEST_F(PrefabPoolTest, SceneLoadDestroysEveryInstanceAndForgetsThePools) {
    // A Ref turns false once its object is destroyed, so it can be tested after the load, where a
    // plain pointer would dangle.
    Ref<GameObject> idle = PrefabPoolManager::GetObject(item);
    PrefabPoolManager::RemoveObject(idle.Get());
    Ref<GameObject> inUse = PrefabPoolManager::GetObject(item, nullptr, {0, 0, 0}, Quat(1, 0, 0, 0));
    LogCapture log;
    ReloadScene();
    Frames(1);
    EXPECT_TRUE(log.Contains("Pool sceneloaded"));
    EXPECT_FALSE(idle);
    EXPECT_FALSE(inUse);
    EXPECT_EQ(manager()->GetPool(item), nullptr);
    // Pools are rebuilt on demand in the new scene.
    EXPECT_NE(PrefabPoolManager::GetObject(item), nullptr);
    EXPECT_EQ(manager()->GetPool(item)->TotalCount(), 1u);
}

TEST_F(PrefabPoolTest, MissingTemplateGivesNothing) {
    LogCapture log;
    EXPECT_EQ(PrefabPoolManager::GetObject(nullptr), nullptr);
    EXPECT_EQ(PrefabPoolManager::GetObject<Transform>(nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Pool registration error: prefab is Null!"));
    EXPECT_EQ(manager()->CreatePool(nullptr, 1, 1), nullptr);
}

TEST_F(PrefabPoolTest, ForeignInstanceHandedBackIsDestroyedNotPooled) {
    Ref<GameObject> stranger = Instantiate(item);
    LogCapture log;
    PrefabPoolManager::RemoveObject(stranger.Get());
    Frames(1);
    EXPECT_FALSE(stranger);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // The failed hand-back mustn't create a pool for the stranger's template as a side effect.
    EXPECT_EQ(manager()->GetPool(item), nullptr);
    // One handed out before the last scene load counts as foreign too.
    Ref<GameObject> old = PrefabPoolManager::GetObject(item);
    Ref<Transform> keeper = GameObject::Create("Keeper")->transform();
    DontDestroyOnLoad(keeper->gameObject());
    // Under a parent that survives scene loads, the instance outlives the pool it came from.
    // Without this it would be destroyed with the others and there would be nothing to hand back.
    old->transform()->SetParent(keeper.Get());
    ReloadScene();
    PrefabPoolManager::RemoveObject(old.Get());
    Frames(1);
    EXPECT_FALSE(old);
    // Just the instance is destroyed, not the parent it hung from.
    EXPECT_TRUE(keeper);
}

TEST_F(PrefabPoolTest, FillPoolAndPoolPrepare) {
    struct Case {
        int prior;  // instances taken before preparing
        int count;
        size_t free;
    };
    // Preparing an unknown template makes a pool of one and then adds the count: 1 + 5 = 6 free.
    // With one instance already taken, the pool exists with none free, so adding 3 leaves 3.
    for (const Case& c : {Case{0, 5, 6}, Case{1, 3, 3}}) {
        // Without this the second case would find the six free instances of the first.
        manager()->ClearAll();
        for (int i = 0; i < c.prior; ++i) PrefabPoolManager::GetObject(item);
        auto* effects = AssetDatabase::Create<Effects>();
        effects->templates = {item};
        auto* prep = GameObject::Create("Prepare")->AddComponent<PoolPrepare>();
        prep->Count = c.count;
        prep->ExplosionEffects = {effects};
        // The component is given its count and effects after it was added, and the pool is filled
        // by the end of this frame.
        Frames(1);
        EXPECT_EQ(manager()->GetPool(item)->FreeCount(), c.free) << c.prior;
    }
}

}  // namespace
}  // namespace tf
