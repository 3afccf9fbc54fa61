/*
 * Checks that a transform's childrenVersion differs after a child is created under it, reparented
 * or destroyed, and stays put when a child only moves or is switched off.
 */
#include <gtest/gtest.h>

#include "engine/core/gameobject.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

TEST(ChildrenVersion, GrowsWithEveryChangeOfTheChildSetAndOnlyThen) {
    test::TestWorld w;
    GameObject* parent = GameObject::Create("Parent");
    GameObject* other = GameObject::Create("Other");
    Transform* p = parent->transform();
    uint64_t seen = p->childrenVersion();
    // Moves `seen` forward on each call, so an answer covers only the steps since the previous
    // call.
    auto changed = [&] {
        const bool c = p->childrenVersion() != seen;
        seen = p->childrenVersion();
        return c;
    };
    GameObject* child = GameObject::Create("Child", p);
    EXPECT_TRUE(changed()) << "created under it";
    child->transform()->SetLocalPosition({1, 2, 0});
    child->SetActive(false);
    EXPECT_FALSE(changed()) << "moves and switches are not hierarchy changes";
    const uint64_t otherBefore = other->transform()->childrenVersion();
    child->transform()->SetParent(other->transform());
    EXPECT_TRUE(changed()) << "reparented away";
    EXPECT_NE(other->transform()->childrenVersion(), otherBefore) << "and the new parent hears it too";
    child->transform()->SetParent(p);
    EXPECT_TRUE(changed());
    Destroy(child);
    // The version is read only after a frame has run, so the test does not depend on whether
    // Destroy acts at once.
    w.Frame();
    EXPECT_TRUE(changed()) << "destroyed";
}

}  // namespace
}  // namespace tf
