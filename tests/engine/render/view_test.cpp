/*
 * Checks the camera's mapping between world and screen against positions worked out from tangents
 * and aspect ratios. Each test fills CameraParams, builds a CameraView for a pixel size and
 * projects known points. The projected z is the depth in front of the camera, and ScreenToWorld
 * needs it to find the point again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/view.h"

namespace tf {
namespace {

CameraParams Perspective(float fov, Vec3 pos, Quat rot = Quat(1, 0, 0, 0)) {
    CameraParams p;
    p.fieldOfView = fov;
    p.position = pos;
    p.rotation = rot;
    return p;
}

TEST(CameraView, PerspectiveMapsTheFieldOfViewToTheEdges) {
    CameraView v(Perspective(60, {0, 0, -10}), 1920, 1080);
    Vec3 s;
    ASSERT_TRUE(v.WorldToScreen({0, 0, 0}, s));
    EXPECT_NEAR(s.x, 960, 1e-3);
    EXPECT_NEAR(s.y, 540, 1e-3);
    EXPECT_NEAR(s.z, 10, 1e-5);
    // Half of 60 degrees at depth 10 gives a visible half height of about 5.77 units.
    float top = 10 * std::tan(30 * kDeg2Rad);
    v.WorldToScreen({0, top, 0}, s);
    EXPECT_NEAR(s.y, 0, 1e-2);  // y grows downwards
    v.WorldToScreen({top * 1920.0f / 1080.0f, 0, 0}, s);
    EXPECT_NEAR(s.x, 1920, 1e-2);
    // Twice the distance: half the offset from the centre.
    v.WorldToScreen({0, top, 10}, s);
    // At depth 20 the 540 pixel offset becomes 270, so y is 540 - 270 = 270.
    EXPECT_NEAR(s.y, 270, 1e-2);
    EXPECT_FALSE(v.WorldToScreen({0, 0, -20}, s)) << "behind the camera";
}

TEST(CameraView, TurningTheCameraMovesObjectsTheOtherWay) {
    // Yaw 10 degrees to the right (about +Y): an object straight ahead now sits left of centre.
    Quat yaw = glm::angleAxis(10 * kDeg2Rad, Vec3(0, 1, 0));
    CameraView v(Perspective(60, {0, 0, -10}, yaw), 1280, 720);
    Vec3 s = v.WorldToScreen({0, 0, 0});
    // Tangent of half the horizontal field, about 1.026. The object lands at 640 * (1 - 0.176 /
    // 1.026), near x = 530.
    float halfX = std::tan(30 * kDeg2Rad) * 1280.0f / 720.0f;
    float expected = 640.0f * (1.0f - std::tan(10 * kDeg2Rad) / halfX);
    EXPECT_NEAR(s.x, expected, 0.05f);
    EXPECT_NEAR(s.y, 360, 1e-3);
    // Rolling the camera 90 degrees counter-clockwise makes its up axis world -X: a point to the
    // right now shows below the centre.
    Quat roll = glm::angleAxis(90 * kDeg2Rad, Vec3(0, 0, 1));
    CameraView r(Perspective(60, {0, 0, -10}, roll), 1000, 1000);
    Vec3 q = r.WorldToScreen({1, 0, 0});
    EXPECT_NEAR(q.x, 500, 1e-2);
    EXPECT_GT(q.y, 540);
}

TEST(CameraView, ScreenToWorldInvertsWorldToScreen) {
    for (bool ortho : {false, true}) {
        // An off-centre position and a skewed rotation axis let a swapped axis or a wrong sign
        // show up in the round trip.
        CameraParams p = Perspective(45, {3, -2, -15}, glm::angleAxis(0.3f, glm::normalize(Vec3(1, 2, 0.5f))));
        p.orthographic = ortho;
        CameraView v(p, 1280, 720);
        Vec3 world{1.5f, 2.5f, 0.25f};
        Vec3 s;
        ASSERT_TRUE(v.WorldToScreen(world, s));
        Vec3 back = v.ScreenToWorld(Vec2(s), s.z);
        EXPECT_NEAR(glm::distance(back, world), 0, 1e-3) << "ortho " << ortho;
        Vec3 onPlane;
        // The plane is given by its world z, so passing the point's own z must return the same
        // point.
        ASSERT_TRUE(v.ScreenToPlane(Vec2(s), 0.25f, onPlane));
        EXPECT_NEAR(glm::distance(onPlane, world), 0, 1e-3) << "ortho " << ortho;
    }
}

TEST(CameraView, OrthographicSizeIsHalfTheVisibleHeight) {
    CameraParams p;
    p.orthographic = true;
    p.orthographicSize = 5;
    CameraView v(p, 1600, 900);
    EXPECT_NEAR(v.WorldToScreen({0, 5, 0}).y, 0, 1e-3);
    EXPECT_NEAR(v.WorldToScreen({0, 5, 100}).y, 0, 1e-3) << "depth does not shrink";
    // 900 pixels cover 2 * 5 units, which is 90 pixels per unit.
    EXPECT_NEAR(v.PixelsPerUnit(1), 90, 1e-3);
}

TEST(CameraView, WideScreensSeeMoreSidewaysNarrowOnesKeepTheWidth) {
    struct Case {
        int w, h;
        float halfX, halfY;
    };
    float t = std::tan(30 * kDeg2Rad);
    // Below 16:9 the vertical field grows instead: at 4:3 the half height is t * 16/9 * 3/4 = t *
    // 16/12.
    const Case cases[] = {
        {1920, 1080, t * 16 / 9, t},           // 16:9
        {2340, 1080, t * 19.5f / 9, t},        // 19.5:9 phone
        {1440, 1080, t * 16 / 9, t * 16 / 12},  // 4:3 keeps the 16:9 width
    };
    for (const auto& c : cases) {
        CameraView v(Perspective(60, {0, 0, -10}), c.w, c.h);
        EXPECT_NEAR(v.HalfExtent().x, c.halfX, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(v.HalfExtent().y, c.halfY, 1e-4) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace tf
