#pragma once
// Do two placed shapes overlap, as Box2D's distance test decides it (skins included)? Trigger
// passes ask this of the same few boxes every step.
#include <box2d/b2_math.h>

class b2Shape;
class b2PolygonShape;

namespace tf {

enum class Verdict { Apart, Overlap, Open };

// Separating planes alone: Open when the polygons are closer than their skins without their
// cores meeting, where only the distance solver can tell.
Verdict PolygonsOverlap(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb);

// The same answer as b2TestOverlap, mostly without running it.
bool ShapesOverlap(const b2Shape* a, int childA, const b2Transform& xa, const b2Shape* b, int childB,
                   const b2Transform& xb);

}  // namespace tf
