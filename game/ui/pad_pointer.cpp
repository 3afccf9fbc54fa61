/*
 * Works out where a finish-pad pointer belongs on the screen and drives the arrow or the marker
 * accordingly. LateUpdate projects the pad into pixels, a free function decides between marker and
 * edge arrow, and Place turns the chosen pixel into a canvas position. Screen size and canvas
 * scale are stored in members first, because Place reads them. Without a pad or a main camera both
 * widgets are hidden and the last placement stays as it was, so it means something only while
 * HasPad() is true.
 */
#include "game/ui/pad_pointer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/render/components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/lander/lander.h"
#include "game/level/level_types.h"
#include "game/level/platforms.h"

namespace tf {

PadPointerPlacement PlacePadPointer(Vec2 padPixel, Vec2 screen, float margin) {
    PadPointerPlacement out;
    const Vec2 lo(margin, margin), hi = screen - Vec2(margin, margin);
    // The bounds are inclusive: a pad exactly on the margin still counts as on screen.
    if (padPixel.x >= lo.x && padPixel.x <= hi.x && padPixel.y >= lo.y && padPixel.y <= hi.y) {
        out.onScreen = true;
        out.pixel = padPixel;
        return out;
    }
    const Vec2 centre = screen * 0.5f;
    const Vec2 d = padPixel - centre;
    // Clamped to zero so that a margin wider than half the screen puts the arrow at the centre
    // instead of flipping it to the opposite side.
    const Vec2 half = glm::max(hi - centre, Vec2(0, 0));
    // t is the share of the way from centre to pad that stays inside the margin. With a 1000x600
    // screen, margin 100 and a pad at (1300, 100), d is (800, -200) and half is (400, 200), so t =
    // min(0.5, 1) = 0.5, the arrow sits at (900, 200) and turns about 14 degrees.
    float t = 1;
    if (std::fabs(d.x) > 0) t = std::min(t, half.x / std::fabs(d.x));
    if (std::fabs(d.y) > 0) t = std::min(t, half.y / std::fabs(d.y));
    out.pixel = centre + d * t;
    // Pixels count y downwards; the angle is the one the player sees.
    out.angleDegrees = std::atan2(-d.y, d.x) * 180.0f / 3.14159265f;
    return out;
}

std::string FormatPadDistance(float metres) {
    char buf[32];
    // Rounds to the nearest metre, halves upwards: 12.5 gives "13 m". Negative input gives "0 m".
    std::snprintf(buf, sizeof buf, "%d m", static_cast<int>(std::lround(std::max(0.0f, metres))));
    return buf;
}

void PadPointer::Fields(FieldList<PadPointer>& f) {
    f.Add("LevelData", &PadPointer::LevelData);
    f.Add("Arrow", &PadPointer::Arrow);
    f.Add("ArrowHead", &PadPointer::ArrowHead);
    f.Add("Distance", &PadPointer::Distance);
    f.Add("Marker", &PadPointer::Marker);
    f.Add("EdgeMargin", &PadPointer::EdgeMargin);
    f.Add("MarkerLift", &PadPointer::MarkerLift);
}

// The pointer's frame covers the screen with its pivot at the centre; worked out from the canvas
// scale rather than the last layout, which a frame that draws nothing never makes.
void PadPointer::Place(RectTransform* rect, Vec2 pixel) {
    if (!rect) return;
    // Moves the origin to the centre, flips y and leaves canvas units: on 1920x1080 at scale 2,
    // pixel (1760, 140) becomes (400, 200).
    rect->SetAnchoredPosition(Vec2(pixel.x - _screen.x * 0.5f, _screen.y * 0.5f - pixel.y) / _scale);
}

void PadPointer::LateUpdate() {
    FinishPlatform* pad = LevelData ? LevelData->FinishPlace() : nullptr;
    Transform* zone = pad && pad->LandingPlace ? pad->LandingPlace->transform() : (pad ? pad->transform() : nullptr);
    Camera* camera = Camera::main();
    _hasPad = zone && camera;
    if (!_hasPad) {
        if (Arrow) Arrow->gameObject()->SetActive(false);
        if (Marker) Marker->gameObject()->SetActive(false);
        return;
    }
    const CameraView view = camera->View();
    const Vec3 padWorld = zone->position();
    const Vec3 padPixel = view.WorldToScreen(padWorld);
    _screen = Vec2(static_cast<float>(view.Width()), static_cast<float>(view.Height()));
    const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
    _scale = canvas ? canvas->ScaleFor(view.Width(), view.Height()) : 1.0f;
    // Written as a negated test so that NaN is caught along with zero and negatives; Place divides
    // by this.
    if (!(_scale > 0)) _scale = 1.0f;
    _placement = PlacePadPointer(Vec2(padPixel), _screen, EdgeMargin * _scale);
    if (Arrow) Arrow->gameObject()->SetActive(!_placement.onScreen);
    if (Marker) Marker->gameObject()->SetActive(_placement.onScreen);
    if (_placement.onScreen) {
        // The lift is added in the world before projecting, so its size in pixels follows the
        // camera's view. The margin test above used the pad itself, not this raised point.
        const Vec3 above = view.WorldToScreen(padWorld + Vec3(0, MarkerLift, 0));
        Place(Marker.Get(), Vec2(above));
        return;
    }
    Place(Arrow.Get(), _placement.pixel);
    if (ArrowHead) ArrowHead->SetLocalEulerAngles(Vec3(0, 0, _placement.angleDegrees));
    if (Text* label = Distance.Get()) {
        // LevelData needs no check here: a pad was found, and it can only come from LevelData.
        const Lander* lander = LevelData->GetLander();
        const Vec3 from = lander ? lander->transform()->position() : camera->transform()->position();
        // Measured in the x-y plane; depth is ignored, which matters when the camera stands in for
        // a missing lander.
        const std::string text = FormatPadDistance(glm::length(Vec2(padWorld) - Vec2(from)));
        // The label is written only when the rounded text changes.
        if (text != _distance) label->text = _distance = text;
    }
}

TF_REGISTER_COMPONENT(PadPointer);

}  // namespace tf
