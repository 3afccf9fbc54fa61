/*
 * Turns camera settings into axes and half extents once, in the constructor, then uses them to
 * project world points to pixels, to undo that, and to meet a pixel's ray with a z plane. Both
 * directions pass through coordinates from -1 to 1 across the picture, with y flipped because
 * pixel rows grow downwards. Perspective extents hold at depth 1 and scale with depth;
 * orthographic ones are constant.
 */
#include "engine/render/view.h"

#include <algorithm>
#include <cmath>

namespace tf {
namespace {
// The narrowest picture keeps the width a 16:9 picture shows, so nothing the level needs falls off
// the sides; wider pictures (up to phone-tall 19.5:9 and beyond) simply see more.
constexpr float kReferenceAspect = 16.0f / 9.0f;
}  // namespace

CameraView::CameraView(const CameraParams& params, int width, int height)
    : _params(params), _width(std::max(width, 1)), _height(std::max(height, 1)) {
    Quat q = glm::normalize(params.rotation);
    _right = q * Vec3(1, 0, 0);
    _up = q * Vec3(0, 1, 0);
    _forward = q * Vec3(0, 0, 1);
    float aspect = static_cast<float>(_width) / static_cast<float>(_height);
    float halfY = params.orthographic ? params.orthographicSize
                                      : std::tan(std::clamp(params.fieldOfView, 0.01f, 179.0f) * 0.5f * kDeg2Rad);
    // Keeps halfX at the 16:9 width by showing more height: orthographic size 5 on a 1000×1000
    // picture gives 8.89 for both extents.
    if (aspect < kReferenceAspect) halfY *= kReferenceAspect / aspect;
    _halfY = halfY;
    _halfX = halfY * aspect;
}

bool CameraView::WorldToScreen(const Vec3& world, Vec3& out) const {
    Vec3 d = world - _params.position;
    float x = glm::dot(d, _right), y = glm::dot(d, _up), z = glm::dot(d, _forward);
    float nx, ny;
    if (_params.orthographic) {
        nx = x / _halfX;
        ny = y / _halfY;
    } else {
        // Keeps the division finite near depth 0. A point behind the camera keeps its negative z
        // and comes out mirrored, so its pixel means nothing without the returned false.
        float w = std::fabs(z) > 1e-6f ? z : 1e-6f;
        nx = x / (w * _halfX);
        ny = y / (w * _halfY);
    }
    out = Vec3((nx + 1.0f) * 0.5f * static_cast<float>(_width), (1.0f - ny) * 0.5f * static_cast<float>(_height), z);
    return z >= _params.nearClip && z <= _params.farClip;
}

Vec3 CameraView::ScreenToWorld(Vec2 screen, float depth) const {
    float nx = screen.x / static_cast<float>(_width) * 2.0f - 1.0f;
    float ny = 1.0f - screen.y / static_cast<float>(_height) * 2.0f;
    if (_params.orthographic) {
        return _params.position + _right * (nx * _halfX) + _up * (ny * _halfY) + _forward * depth;
    }
    return _params.position + (_right * (nx * _halfX) + _up * (ny * _halfY) + _forward) * depth;
}

bool CameraView::ScreenToPlane(Vec2 screen, float planeZ, Vec3& out) const {
    // Two depths on one pixel give the ray for both projections.
    Vec3 a = ScreenToWorld(screen, 1.0f), b = ScreenToWorld(screen, 2.0f);
    Vec3 dir = b - a;
    if (std::fabs(dir.z) < 1e-9f) return false;
    float t = (planeZ - a.z) / dir.z;
    out = a + dir * t;
    return glm::dot(out - _params.position, _forward) > 0;
}

float CameraView::PixelsPerUnit(float depth) const {
    float perUnitAtOne = 0.5f * static_cast<float>(_height) / _halfY;
    if (_params.orthographic) return perUnitAtOne;
    return depth > 1e-6f ? perUnitAtOne / depth : 0.0f;
}

}  // namespace tf
