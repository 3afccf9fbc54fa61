#pragma once
// The projection a camera gives one frame: world points to pixels (y down) and back.
// The camera looks along its local +Z with +Y up; a 2D scene lies in the z = 0 plane in front of it.
#include "engine/core/math.h"

namespace tf {

struct CameraParams {
    bool orthographic = false;
    float fieldOfView = 60.0f;  // vertical, degrees (perspective)
    float orthographicSize = 5.0f;  // half the visible height in world units (orthographic)
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Vec3 position{0, 0, -10};
    Quat rotation{1, 0, 0, 0};
};

class CameraView {
public:
    CameraView() = default;
    CameraView(const CameraParams& params, int width, int height);

    // Pixel position (x right, y down) and the depth along the camera's forward axis. Returns false
    // for points outside the near/far range (behind the camera included); `out` is still written.
    bool WorldToScreen(const Vec3& world, Vec3& out) const;
    Vec3 WorldToScreen(const Vec3& world) const {
        Vec3 s;
        WorldToScreen(world, s);
        return s;
    }
    // The world point at pixel `screen` and the given depth in front of the camera.
    Vec3 ScreenToWorld(Vec2 screen, float depth) const;
    // Where the ray through pixel `screen` meets the plane z = planeZ; false when it runs parallel
    // or the plane lies behind the camera.
    bool ScreenToPlane(Vec2 screen, float planeZ, Vec3& out) const;
    // Pixels per world unit for something at this depth.
    float PixelsPerUnit(float depth) const;

    int Width() const { return _width; }
    int Height() const { return _height; }
    const CameraParams& Params() const { return _params; }
    // Half extents of the visible area at depth 1 (perspective) or in world units (orthographic).
    Vec2 HalfExtent() const { return {_halfX, _halfY}; }

private:
    CameraParams _params;
    int _width = 1, _height = 1;
    Vec3 _right{1, 0, 0}, _up{0, 1, 0}, _forward{0, 0, 1};
    float _halfX = 1, _halfY = 1;
};

}  // namespace tf
