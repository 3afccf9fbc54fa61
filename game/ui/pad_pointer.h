#pragma once
// Way-finding to the finish pad: while the pad is off screen an arrow at the screen's edge points
// to it with the distance; while it is on screen a short marker sits over it instead.
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tf {

class Text;
class RectTransform;
class LevelPlayData;

// Where the pointer goes for a pad seen at `padPixel` (pixels, y down) on a screen of `screen`
// pixels: on screen (inside the margin) the marker at the pad; otherwise the arrow where the line
// from the screen's centre to the pad leaves the margin rectangle, turned towards the pad
// (degrees anticlockwise from pointing right, y up as the player sees it).
struct PadPointerPlacement {
    bool onScreen = false;
    Vec2 pixel{0, 0};
    float angleDegrees = 0;
};
PadPointerPlacement PlacePadPointer(Vec2 padPixel, Vec2 screen, float margin);

// "123 m"
std::string FormatPadDistance(float metres);

class PadPointer : public Component {
public:
    LevelPlayData* LevelData = nullptr;
    Ref<RectTransform> Arrow;
    Ref<RectTransform> ArrowHead;  // turned; the arrow itself and its label stay level
    Ref<Text> Distance;
    Ref<RectTransform> Marker;
    // Pixels kept clear at the screen's edge, before the canvas scale.
    float EdgeMargin = 150;
    // How far over the pad's centre the marker floats, in world units.
    float MarkerLift = 2.2f;

    static void Fields(FieldList<PadPointer>& f);

    void LateUpdate() override;

    const PadPointerPlacement& Placement() const { return _placement; }
    bool HasPad() const { return _hasPad; }

private:
    void Place(RectTransform* rect, Vec2 pixel);

    PadPointerPlacement _placement;
    bool _hasPad = false;
    std::string _distance;
    Vec2 _screen{1, 1};
    float _scale = 1;
};

}  // namespace tf
