/*
 * Puts an instance of each named field template into one shared world, with a three-collider unit
 * inside it, and checks that the instance stays quiet in the log and that its area has found the
 * unit. The world is reused from name to name, so each pass destroys what it made and runs a frame
 * before the next begins.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "game/fields/force_areas.h"
#include "game/fields/rigidbody_effect_area.h"
#include "game/fields/unit_modifier_kinds.h"
#include "tests/game/fields/field_world.h"

namespace tf {
namespace {

// Every field template loads, instances without a word in the log, and its area works.
TEST(FieldTemplates, EachLoadsAndWorks) {
    test::TestWorld world;
    const char* names[] = {"LowGravityArea", "HeavyGravityArea", "DragArea", "ShrinkArea",
                           "Vortex",         "Current",          "EdgeEffectArea"};
    for (const char* name : names) {
        LogCapture log;
        std::vector<LoadError> errors;
        const Template* t = AssetDatabase::LoadTemplate(std::string("templates/fields/") + name, &errors);
        ASSERT_NE(t, nullptr) << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        GameObject* go = Instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(go, nullptr) << name;
        go->transform()->SetLocalScale({6, 6, 1});
        // The colliders sit at x 0.5, 1 and 1.5, three on one body, and must still count as one
        // unit below.
        Rigidbody2D* body = test::RowBody({0.5f, 0.5f}, 3, true);
        body->SetGravityScale(1);
        world.Frames(5);
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u) << name;
        if (auto* area = go->GetComponent<UnitModifyArea>()) {
            EXPECT_EQ(area->UnitCount(), 1u) << name;
        }
        if (auto* force = go->GetComponent<RigidbodyForceArea>()) {
            EXPECT_TRUE(force->Working()) << name;
            EXPECT_EQ(force->TrackedCount(), 1u) << name;
        }
        // The checks above are skipped when their component is absent, so a template with no area
        // at all would get through them; this catches it.
        const bool changes = go->GetComponent<UnitModifyArea>() || go->GetComponent<RigidbodyForceArea>() ||
                             go->GetComponent<RigidbodyEffectArea>();
        EXPECT_TRUE(changes) << name << " has no field";
        Destroy(go);
        Destroy(body->gameObject());
        world.Frames(1);
    }
}

}  // namespace
}  // namespace tf
