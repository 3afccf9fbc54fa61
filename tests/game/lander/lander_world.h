#pragma once
// A headless world with the real lander template, flown by setting the two controls directly.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/lander/lander_thruster.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf::test {

class LanderWorld : public ::testing::Test {
protected:
    LanderWorld() { Input::State().Reset(); }
    ~LanderWorld() override { Input::State().Reset(); }

    // A lander from the template, at `position`, alive and still.
    Lander* Spawn(Vec3 position = {0, 0, 0}) {
        const Template* t = AssetDatabase::LoadTemplate("templates/lander/Lander");
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        GameObject* go = Instantiate(t, position, Quat(1, 0, 0, 0));
        return go ? go->GetComponent<Lander>() : nullptr;
    }
    // The two controls as held for the frames that follow.
    void Hold(bool left, bool right) {
        Input::State().SetScriptedHolds({left, right, false});
        Input::State().Tick();
    }
    void Frames(int n) { world.Frames(n, 0.02f); }
    static Rigidbody2D* Body(Lander* l) { return l->GetComponent<Rigidbody2D>(); }

    TempDataFolder folder;  // settings read and written by the controls
    TestWorld world;
};

}  // namespace tf::test
