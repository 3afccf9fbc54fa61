// A planet's feel reaches each of its levels as the level starts: its gravity and the drag of its
// air in the level's physics, its music and ambience on the level kit's players.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/audio/audio_manager.h"
#include "game/data/game_data.h"
#include "game/level/planet_feel.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

struct Feel {
    float gravity = 0, airDrag = 0;
    std::string music, ambience;
};

class PlanetFeelTest : public ::testing::Test {
protected:
    test::TempDataFolder folder;
    test::TestWorld world;
    GameData* data = AssetDatabase::Load<GameData>("data/GameData");
    // The catalogue may outlive this test's runtime: the Moon leaves as it came.
    Feel _asShipped = Shipped();
    Feel Shipped() {
        const PlanetData* moon = data ? Moon() : nullptr;
        return moon ? Feel{moon->Gravity, moon->AirDrag, moon->Music, moon->Ambience} : Feel{};
    }
    ~PlanetFeelTest() override {
        if (PlanetData* moon = data ? Moon() : nullptr) {
            moon->Gravity = _asShipped.gravity;
            moon->AirDrag = _asShipped.airDrag;
            moon->Music = _asShipped.music;
            moon->Ambience = _asShipped.ambience;
        }
    }

    PlanetData* Moon() {
        for (PlanetData* p : data->LightPlanets)
            if (p && p->PlanetId == "moon") return p;
        return nullptr;
    }
    // Moon1 as a planet with this feel flies it.
    void StartMoon1(const Feel& feel) {
        PlanetData* moon = Moon();
        ASSERT_NE(moon, nullptr);
        moon->Gravity = feel.gravity;
        moon->AirDrag = feel.airDrag;
        moon->Music = feel.music;
        moon->Ambience = feel.ambience;
        std::vector<LoadError> errors;
        ASSERT_TRUE(world.rt.LoadSceneFile("scenes/levels/Moon1.json", "Moon1", 0, &errors))
            << (errors.empty() ? "" : errors.front().ToString());
        world.Frames(10);
    }
    PhysicsWorld2D* Physics() { return SceneManager::GetActiveScene()->GetSystem<PhysicsWorld2D>(); }
    // How high the craft rises above the pad when thrown straight up at 8 units/s; `drag` gets
    // the drag it flew with, its own and the air's.
    float Hop(float* drag) {
        GameObject* player = GameObject::FindWithTag("Player");
        auto* body = player ? player->GetComponent<Rigidbody2D>() : nullptr;
        if (!body) {
            ADD_FAILURE() << "no craft";
            return 0;
        }
        *drag = body->drag() + Physics()->airDrag();
        const float start = body->position().y;
        float top = start;
        body->SetVelocity({0, 8});
        for (int i = 0; i < 300; ++i) {
            world.Frame(0.02f);
            top = std::max(top, body->position().y);
        }
        return top - start;
    }
};

TEST_F(PlanetFeelTest, ALevelFliesWithItsPlanetsGravityAndAir) {
    struct Case {
        Feel feel;
        float pull;  // what the level's physics should then pull with
    };
    const Case cases[] = {{{0, 0, "", ""}, 9.81f}, {{5.0f, 0, "", ""}, 5.0f}, {{2.5f, 0, "", ""}, 2.5f}, {{2.5f, 1.5f, "", ""}, 2.5f}};
    float hops[4] = {}, drags[4] = {};
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "gravity " << c.feel.gravity << ", air " << c.feel.airDrag);
        StartMoon1(c.feel);
        EXPECT_NEAR(Physics()->gravity().y, -c.pull, 1e-4f);
        EXPECT_EQ(Physics()->gravity().x, 0.0f);
        EXPECT_EQ(Physics()->airDrag(), c.feel.airDrag);
        hops[i] = Hop(&drags[i]);
    }
    // Thrown up at v against gravity g and linear drag c, a body rises v/c − (g/c²)·ln(1 + cv/g).
    for (int i = 0; i < 4; ++i) {
        const float g = cases[i].pull, c = drags[i], v = 8;
        EXPECT_NEAR(hops[i], v / c - g / (c * c) * std::log(1 + c * v / g), 0.05f * hops[i]) << i;
    }
    EXPECT_GT(hops[1], 1.7f * hops[0]) << "a hop goes higher under lower gravity";
    EXPECT_GT(hops[2], 1.7f * hops[1]);
    EXPECT_LT(hops[3], 0.8f * hops[2]) << "thick air holds the craft back";
}

TEST_F(PlanetFeelTest, ThePlanetsMusicAndAmbiencePlayInItsLevels) {
    auto effect = [](const char* name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<AudioEffect>() : nullptr;
    };
    StartMoon1({0, 0, "", ""});
    ASSERT_NE(effect("Ambience"), nullptr);
    ASSERT_NE(effect("PlanetAmbience"), nullptr);
    const ClipPtr kitMusic = effect("Ambience")->Clip;
    ASSERT_NE(kitMusic, nullptr);
    EXPECT_FALSE(effect("PlanetAmbience")->Enable) << "a planet without its own ambience adds none";

    StartMoon1({0, 0, "sounds/music_drone.json", "sounds/wind.json"});
    AudioEffect* music = effect("Ambience");
    AudioEffect* ambience = effect("PlanetAmbience");
    ASSERT_TRUE(music && ambience);
    ASSERT_NE(music->Clip, nullptr);
    EXPECT_NE(music->Clip, kitMusic);
    EXPECT_TRUE(ambience->Enable);
    ASSERT_NE(ambience->Clip, nullptr);
    EXPECT_NE(ambience->Clip, music->Clip);
    EXPECT_GT(ambience->Clip->Length(), 0.0);
}

TEST_F(PlanetFeelTest, ALevelIsFoundUnderItsPlanetOrNone) {
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(PlanetFeel::PlanetOf(*data, "Moon1"), Moon());
    EXPECT_EQ(PlanetFeel::PlanetOf(*data, "NoSuchLevel"), nullptr);
    // The selection wins when it is this scene.
    PlanetData copy;
    copy.PlanetId = "other";
    copy.Levels = Moon()->Levels;
    data->SetSelectedPlanetData(&copy);
    data->SetSelectedLevelData(&copy.Levels[0]);
    EXPECT_EQ(PlanetFeel::PlanetOf(*data, copy.Levels[0].SceneName), &copy);
    EXPECT_EQ(PlanetFeel::PlanetOf(*data, copy.Levels[1].SceneName), Moon());
    data->SetSelectedPlanetData(nullptr);
    data->SetSelectedLevelData(nullptr);
}

}  // namespace
}  // namespace tf
