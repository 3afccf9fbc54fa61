/*
 * Checks the life of the two singleton kinds: creation on first use, one initialization per
 * instance, survival of scene loads and the handling of extra copies. Instance() returns the
 * registered copy or establishes one. A copy added while another is registered has its object
 * destroyed, whereas one added when none is registered takes the place.
 */
#include "game/core/singleton.h"

#include "engine/core/registry.h"
#include "game/core/coroutine_manager.h"
#include "tests/game/core/test_world.h"

namespace tf {

class ProbeMonoSingleton : public MonoSingleton<ProbeMonoSingleton> {
public:
    int initialized = 0;

protected:
    void Initialize() override { ++initialized; }
};
TF_REGISTER_COMPONENT(ProbeMonoSingleton);

class ProbeResourceSingleton : public ResourceSingleton<ProbeResourceSingleton> {
public:
    int initialized = 0;

protected:
    void OnInitialize() override { ++initialized; }
};
TF_REGISTER_COMPONENT(ProbeResourceSingleton);

namespace {

using SingletonTest = test::WorldTest;

TEST_F(SingletonTest, CoroutineManagerIsCreatedOnFirstUseAndSurvivesSceneChange) {
    // Makes sure that nothing has created the manager yet; otherwise the test wouldn't show
    // creation on first use.
    ASSERT_EQ(GameObject::Find("_CoroutineManager"), nullptr);
    CoroutineManager* m = CoroutineManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name(), "_CoroutineManager");
    ReloadScene();
    Frames(1);
    EXPECT_EQ(CoroutineManager::Instance(), m);
    EXPECT_TRUE(m->IsAlive());
}

TEST_F(SingletonTest, MonoSingletonInitializesOncePerEstablishment) {
    ProbeMonoSingleton* a = ProbeMonoSingleton::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->initialized, 1);
    EXPECT_EQ(ProbeMonoSingleton::Instance(), a);
    EXPECT_EQ(a->initialized, 1);
}

TEST_F(SingletonTest, SecondCopyDestroysItsObjectAndTheFirstStays) {
    ProbeMonoSingleton* a = ProbeMonoSingleton::Instance();
    Ref<GameObject> other = GameObject::Create("Other");
    other->AddComponent<ProbeMonoSingleton>();
    // Destruction has taken effect once a frame has passed, so the Ref is checked after it.
    Frames(1);
    EXPECT_FALSE(other);
    EXPECT_EQ(ProbeMonoSingleton::Instance(), a);
    EXPECT_EQ(a->initialized, 1);
}

TEST_F(SingletonTest, CopyAddedAfterTheInstanceDiedTakesOver) {
    ProbeMonoSingleton* a = ProbeMonoSingleton::Instance();
    Destroy(a->gameObject());
    GameObject* placed = GameObject::Create("Placed");
    // Lets the destruction of the first instance finish, so that none is registered when the copy
    // is added.
    Frames(1);
    // A scene copy that arrives while none is registered registers itself.
    auto* b = placed->AddComponent<ProbeMonoSingleton>();
    EXPECT_EQ(ProbeMonoSingleton::Instance(), b);
    EXPECT_EQ(b->initialized, 1);
}

TEST_F(SingletonTest, ResourceSingletonComesFromItsStoredTemplate) {
    ProbeResourceSingleton* r = ProbeResourceSingleton::Instance();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->gameObject()->name(), "ProbeResourceSingleton");
    EXPECT_EQ(r->initialized, 1);
    ReloadScene();
    // The same pointer after a scene load means that the object was kept, not built again from its
    // template.
    EXPECT_EQ(ProbeResourceSingleton::Instance(), r);
}

}  // namespace
}  // namespace tf
