#pragma once
// Where the level's fields move bodies, for the field overlay: every current, vortex and gravity
// field with its reach and the way it flows at a point. Drag and size fields push no way and are
// not listed.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

namespace tf {

class RigidbodyForceArea;
class GravityScaleUnitModifierSource;

struct FieldFlowArea {
    Bounds2D bounds;
    Ref<RigidbodyForceArea> force;
    Ref<GravityScaleUnitModifierSource> gravity;

    // The push at a world point: a current's or vortex's force × power, or the scene's gravity
    // times the field's multiplier; nothing outside the reach.
    Vec2 FlowAt(Vec2 point) const;
    bool Alive() const { return force || gravity; }
    // Takes the area's placement now (a force area keeps it only while bodies are inside); the
    // same the area reads before each push, so nothing about the flight changes.
    void Refresh();
};

// The active scene's fields, working ones only.
std::vector<FieldFlowArea> FindFieldFlowAreas();

}  // namespace tf
