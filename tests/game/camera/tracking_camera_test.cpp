#include <gtest/gtest.h>

#include "engine/core/gameobject.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"
#include "game/camera/tracking_camera.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

struct Rig {
    TrackingCamera* tracker;
    Camera* camera;
    Transform* target;
};

// A rig with its camera as a child; speed 0.5 units per step with a straight-line curve.
Rig MakeRig(float speedMultiplier, float maxDistance, TrackingCameraType type) {
    GameObject* target = GameObject::Create("Target");
    GameObject* rigGo = GameObject::Create("Rig");
    rigGo->SetActive(false);
    GameObject* camGo = GameObject::Create("Camera", rigGo->transform());
    auto* cam = camGo->AddComponent<Camera>();
    auto* t = rigGo->AddComponent<TrackingCamera>();
    for (TrackingCameraSettings* s : {&t->OutrunSettings, &t->LookSettings}) {
        s->SpeedMultiplier = speedMultiplier;
        s->MaxDistance = maxDistance;
        s->FovMultiplier = 10;
        s->DefaultFov = 30;
        s->ZoomMultiplier = -4;
        s->DefaultZoom = -20;
    }
    t->CurrentCamera = cam;
    t->Target = target->transform();
    GameSettings::SetTrackingType(type);
    rigGo->SetActive(true);
    return {t, cam, target->transform()};
}

TEST(TrackingCamera, AtRestTheFollowPointStaysOnTheTarget) {
    test::TestWorld w;
    Rig r = MakeRig(0.5f, 2, TrackingCameraType::Outrun);
    r.target->SetPosition({3, 4, 0});
    w.Frames(3);
    EXPECT_EQ(r.tracker->FollowPosition(), Vec3(3, 4, 0));
    EXPECT_EQ(r.tracker->OutrunPosition(), Vec3(3, 4, 0));
    EXPECT_FLOAT_EQ(r.camera->fieldOfView, 30);  // Fov(0)
    EXPECT_FLOAT_EQ(r.camera->transform()->position().z, -20);
    EXPECT_EQ(r.tracker->transform()->position(), Vec3(3, 4, 0));
}

TEST(TrackingCamera, AFastTargetDragsTheFollowPointAtMaxDistance) {
    test::TestWorld w;
    Rig r = MakeRig(0.1f, 2, TrackingCameraType::Outrun);
    w.Frame();
    for (int i = 1; i <= 20; ++i) {
        r.target->SetPosition({static_cast<float>(i), 0, 0});  // 1 unit per step, faster than the follow speed
        w.Frame();
        const float lag = glm::length(r.tracker->TargetPosition() - r.tracker->FollowPosition());
        ASSERT_LE(lag, 2.0f + 1e-5f) << "step " << i;
    }
    EXPECT_NEAR(r.tracker->FollowPosition().x, 18, 1e-4);
    EXPECT_NEAR(r.tracker->OutrunPosition().x, 22, 1e-4);  // MaxDistance ahead of the target
    EXPECT_NEAR(r.tracker->transform()->position().x, 22, 1e-4);
    EXPECT_NEAR(r.camera->fieldOfView, 30 + 10 * 1.0f, 1e-4);  // relative distance 1
}

TEST(TrackingCamera, ASpeedAboveTheDistanceOvershoots) {
    test::TestWorld w;
    Rig r = MakeRig(3.0f, 4, TrackingCameraType::Outrun);
    w.Frame();
    r.target->SetPosition({2, 0, 0});
    w.Frame();
    // d = 2, Speed(2) = 3 * 0.5 = 1.5: no overshoot yet; then d = 0.5, Speed = 0.375.
    EXPECT_NEAR(r.tracker->FollowPosition().x, 1.5f, 1e-5);
    // The fov curve sees r = d - s = 0.5 at the first moving step.
    EXPECT_NEAR(r.camera->fieldOfView, 30 + 10 * 0.5f / 4, 1e-4);

    test::TestWorld w2;
    Rig q = MakeRig(8.0f, 1, TrackingCameraType::Outrun);
    q.tracker->OutrunSettings.FovCurve = AnimationCurve::Linear(-4, -4, 1, 1);  // keyed below zero too
    w2.Frame();
    q.target->SetPosition({0.5f, 0, 0});
    w2.Frame();
    // Speed(0.5) = 8 * 0.5 = 4 > d: the point goes 3.5 past the target; r = -3.5.
    EXPECT_NEAR(q.tracker->FollowPosition().x, 4.0f, 1e-5);
    EXPECT_NEAR(q.camera->fieldOfView, 30 + 10 * -3.5f, 1e-4);  // the curve is read at -3.5
}

TEST(TrackingCamera, LookTurnsTheCameraAheadAndSwitchingKeepsTheLastRotation) {
    test::TestWorld w;
    Rig r = MakeRig(0.1f, 2, TrackingCameraType::Look);
    EXPECT_EQ(r.tracker->TrackingType, TrackingCameraType::Look);
    w.Frame();
    for (int i = 1; i <= 10; ++i) {
        r.target->SetPosition({static_cast<float>(i), 0, 0});
        w.Frame();
    }
    // The rig lags at the follow point; the camera looks towards the look-ahead point.
    EXPECT_NEAR(r.tracker->transform()->position().x, r.tracker->FollowPosition().x, 1e-5);
    const Vec3 fwd = r.camera->transform()->forward();
    EXPECT_GT(fwd.x, 0.05f);
    const Quat lookRotation = r.camera->transform()->rotation();
    GameSettings::SetTrackingType(TrackingCameraType::Outrun);
    EXPECT_EQ(r.tracker->TrackingType, TrackingCameraType::Outrun);
    r.target->SetPosition({11, 0, 0});
    w.Frame();
    EXPECT_NEAR(r.tracker->transform()->position().x, r.tracker->OutrunPosition().x, 1e-5);
    const Quat after = r.camera->transform()->rotation();
    EXPECT_NEAR(std::fabs(glm::dot(after, lookRotation)), 1.0f, 1e-5);
}

}  // namespace
}  // namespace tf
