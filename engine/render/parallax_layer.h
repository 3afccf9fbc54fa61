#pragma once
// A backdrop layer that follows the camera by a share of its movement: at 0 it stays where it was
// put and crosses the screen as the terrain does, at 1 it moves with the camera and stands still
// on screen. Layers set further back follow more, so the backdrop reads as depth.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tf {

class Camera;

class ParallaxLayer : public Component {
public:
    // Share of the camera's movement the layer follows, across and up (0 to 1 each).
    Vec2 Factor{0.5f, 0.5f};
    // The camera followed; none follows the main camera.
    Ref<Camera> FollowedCamera;

    static void Fields(FieldList<ParallaxLayer>& f);

    // Placed after everything has moved the camera this frame, so the layer never lags it.
    void LateUpdate() override;
    // Where the layer is now against where it was put.
    Vec2 Offset() const { return _offset; }

private:
    bool _anchored = false;
    Vec3 _anchor{0};
    Vec2 _cameraStart{0};
    Vec2 _offset{0};
};

}  // namespace tf
