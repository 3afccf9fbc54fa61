// Backdrop layers follow the camera by their share of its movement, from where the camera first
// stood when the level ran, not from where its template put it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/loader.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "engine/render/parallax_layer.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// Each test gets its own world and one camera. A layer is built at a chosen place and factor,
// MoveCamera shifts the camera by a step, and w.Frame() lets the layers react.
class Parallax : public ::testing::Test {
protected:
    test::TestWorld w;
    Camera* camera = nullptr;

    void SetUp() override {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        // Away from the origin on purpose: a layer that measured from the origin or from this
        // position would show an offset on the first frame.
        go->transform()->SetPosition({3, 2, -20});
        camera = go->AddComponent<Camera>();
    }
    // The camera is set before the first w.Frame(), so the layer has something to follow when it
    // takes its starting point.
    ParallaxLayer* Layer(Vec2 factor, Vec3 at) {
        GameObject* go = GameObject::Create("Layer");
        go->transform()->SetPosition(at);
        auto* layer = go->AddComponent<ParallaxLayer>();
        layer->Factor = factor;
        layer->FollowedCamera = camera;
        return layer;
    }
    // Relative move; the zero in z keeps the camera's depth.
    void MoveCamera(Vec2 by) { camera->transform()->SetPosition(camera->transform()->position() + Vec3(by, 0)); }
};

TEST_F(Parallax, ALayerFollowsTheCameraAtItsFactor) {
    struct Case {
        Vec2 factor;
    };
    // Standing still, equal on both axes, different per axis, and moving wholly with the camera.
    const Case cases[] = {{{0, 0}}, {{0.25f, 0.25f}}, {{0.6f, 0.1f}}, {{1, 1}}};
    std::vector<ParallaxLayer*> layers;
    const Vec3 at{-4, 1, 40};
    for (const Case& c : cases) layers.push_back(Layer(c.factor, at));
    // The rig moves the camera onto the craft before the first frame: no offset yet.
    MoveCamera({10, -5});
    // The camera now stands at (13, -3), and the offsets below are measured from there.
    w.Frame();
    for (ParallaxLayer* l : layers) {
        EXPECT_EQ(l->Offset(), Vec2(0));
        EXPECT_EQ(l->transform()->position(), at);
    }
    const Vec2 moves[] = {{8, 4}, {-20, 3}, {0.5f, -12}};
    Vec2 total{0};
    for (Vec2 move : moves) {
        MoveCamera(move);
        total += move;
        w.Frame();
        for (size_t i = 0; i < layers.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "factor " << cases[i].factor.x << ", " << cases[i].factor.y);
            // Taken from the whole movement, not the last step. After two moves the total is (-12,
            // 7), so factor (0.6, 0.1) wants (-7.2, 0.7).
            const Vec2 want = total * cases[i].factor;
            EXPECT_NEAR(layers[i]->Offset().x, want.x, 1e-4f);
            EXPECT_NEAR(layers[i]->Offset().y, want.y, 1e-4f);
            const Vec3 p = layers[i]->transform()->position();
            EXPECT_NEAR(p.x, at.x + want.x, 1e-4f);
            EXPECT_NEAR(p.y, at.y + want.y, 1e-4f);
            EXPECT_EQ(p.z, at.z) << "the layer keeps its depth";
        }
    }
}

TEST_F(Parallax, AFactorOutsideNoneToWholeIsRefusedWithItsField) {
    struct Case {
        const char* factor;
        bool ok;
    };
    // One number or a pair is accepted; a single axis outside 0 to 1 is enough to refuse the pair.
    for (Case c : {Case{"0.3", true}, Case{"[0.5, 0.2]", true}, Case{"1.5", false}, Case{"[0.2, -0.1]", false},
                   Case{"\"far\"", false}}) {
        SCOPED_TRACE(c.factor);
        Scene scene("T", -1);
        SceneBuilder b(&scene);
        // The factor is pasted in as raw JSON, which is why the text case carries its own quotes.
        const std::string json = std::string(R"({"objects": [{"name": "Far", "components": [{"type": "ParallaxLayer", "Factor": )") +
                                 c.factor + "}]}]}";
        const bool built = b.BuildSceneJson(Json::parse(json), "content/scenes/T.json");
        EXPECT_EQ(built, c.ok);
        if (!c.ok) {
            // Fatal, because errors[0] is read next.
            ASSERT_FALSE(b.errors.empty());
            EXPECT_NE(b.errors[0].ToString().find("components[0].Factor"), std::string::npos) << b.errors[0].ToString();
        }
        if (built) b.Commit(); else b.Abort();
    }
}

}  // namespace
}  // namespace tf
