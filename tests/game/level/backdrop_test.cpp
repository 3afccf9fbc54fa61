// The sky behind every level reaches as far as its camera can look: from anywhere the craft can be
// before it is lost, with the camera pulled back and widened as far as it goes and looking ahead,
// on the widest screen the game is laid out for (19.5:9) and the tallest (16:9), the backdrop's
// stars fill the sky part of the view and its ground fills the part below the horizon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "game/camera/tracking_camera.h"
#include "game/data/game_data.h"
#include "game/level/level_bounds.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(float x, float y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

struct Backdrop {
    std::vector<std::pair<float, float>> stars;
    Box ground;  // the filled polygons
};

Backdrop ReadBackdrop(const std::string& contentPath) {
    Backdrop b;
    std::ifstream in(std::string(TF_TEST_CONTENT_DIR) + "/" + contentPath);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return b;
    for (const auto& part : doc["parts"]) {
        if (part.contains("circle")) {
            const auto& c = part["circle"]["center"];
            b.stars.emplace_back(c[0].get<float>(), c[1].get<float>());
        } else if (part.contains("polygon")) {
            Box shape;
            for (const auto& p : part["polygon"]) shape.Add(p[0].get<float>(), p[1].get<float>());
            // A star far away may be a small polygon; anything bigger is ground.
            if (shape.x1 - shape.x0 < 2 && shape.y1 - shape.y0 < 2) {
                b.stars.emplace_back((shape.x0 + shape.x1) * 0.5f, (shape.y0 + shape.y1) * 0.5f);
            } else {
                b.ground.Add(shape.x0, shape.y0);
                b.ground.Add(shape.x1, shape.y1);
            }
        }
    }
    return b;
}

// The most a view can show at `depth` in front of the camera, half height and half width, with the
// shift of a camera that turns to look ahead.
struct Reach {
    float halfY = 0, halfX = 0;
};
Reach ReachAt(const TrackingCamera& cam, float backdropZ) {
    Reach r;
    for (const TrackingCameraSettings* s : {&cam.OutrunSettings, &cam.LookSettings}) {
        float fov = 0, zoom = 0;
        for (int i = 0; i <= 20; ++i) {
            const float d = s->MaxDistance * static_cast<float>(i) / 20.0f;
            fov = std::max(fov, s->Fov(d));
            zoom = std::min(zoom, s->Zoom(d));
        }
        const float depth = backdropZ - zoom;
        const float look = depth * s->MaxDistance / std::max(-zoom, 1.0f);
        const float half = depth * std::tan(fov * 0.5f * 3.14159265f / 180.0f);
        r.halfY = std::max(r.halfY, half + look);
        r.halfX = std::max(r.halfX, half * 19.5f / 9.0f + look);
    }
    return r;
}

std::vector<std::string> LevelScenes() {
    std::vector<std::string> out;
    test::TestWorld world;
    auto* data = AssetDatabase::Load<GameData>("data/GameData");
    if (!data) return out;
    for (auto* list : {&data->LightPlanets, &data->DarkPlanets})
        for (const PlanetData* p : *list)
            if (p)
                for (const LevelData& l : p->Levels) out.push_back(l.SceneName);
    return out;
}

TEST(LevelBackdrop, CoversEveryViewTheCameraCanHave) {
    test::TempDataFolder folder;
    const std::vector<std::string> scenes = LevelScenes();
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        test::TestWorld w;
        ASSERT_TRUE(w.rt.LoadSceneNow(scene));
        auto* bounds = FindObjectOfType<LevelBounds>();
        auto* cam = FindObjectOfType<TrackingCamera>();
        ASSERT_TRUE(bounds && cam);
        SpriteRenderer* sky = nullptr;
        for (SpriteRenderer* r : FindObjectsOfType<SpriteRenderer>())
            if (r->sprite.rfind("render/backgrounds/", 0) == 0) sky = r;
        ASSERT_NE(sky, nullptr) << "no backdrop";
        const Vec3 at = sky->transform()->position();
        const Vec3 scale = sky->transform()->lossyScale();
        ASSERT_FLOAT_EQ(scale.x, 1.0f);
        ASSERT_FLOAT_EQ(scale.y, 1.0f);
        const Reach reach = ReachAt(*cam, at.z);
        // Where the camera can be: anywhere the craft can be before it is lost, plus the look-ahead.
        const float around = bounds->LostMargin + std::max(cam->OutrunSettings.MaxDistance, cam->LookSettings.MaxDistance);
        const Box need{bounds->Min.x - around - reach.halfX - at.x, bounds->Min.y - around - reach.halfY - at.y,
                       bounds->Max.x + around + reach.halfX - at.x, bounds->Max.y + around + reach.halfY - at.y};
        const Backdrop b = ReadBackdrop(sky->sprite);
        ASSERT_FALSE(b.stars.empty());
        const float horizon = b.ground.y1;
        EXPECT_LE(b.ground.x0, need.x0) << "the ground ends on the left";
        EXPECT_GE(b.ground.x1, need.x1) << "the ground ends on the right";
        EXPECT_LE(b.ground.y0, need.y0) << "the ground ends below";
        // Stars in every 40 m square of the sky that a view can reach.
        constexpr float kCell = 40;
        int empty = 0;
        std::string where;
        for (float y = std::max(horizon, need.y0); y < need.y1; y += kCell)
            for (float x = need.x0; x < need.x1; x += kCell) {
                const bool any = std::any_of(b.stars.begin(), b.stars.end(), [&](const auto& s) {
                    return s.first >= x && s.first < x + kCell && s.second >= y && s.second < y + kCell;
                });
                if (!any && ++empty <= 3) where += " (" + std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(y)) + ")";
            }
        EXPECT_EQ(empty, 0) << "starless squares of the sky, e.g." << where << "; the view reaches x " << need.x0
                            << ".." << need.x1 << ", y .." << need.y1 << " of " << sky->sprite;
    }
}

}  // namespace
}  // namespace tf
