#pragma once
// Do two placed polygons overlap, as Box2D's distance test decides it (skins included)? Trigger
// passes ask this of the same few boxes every step; separating planes answer most of it.
#include <box2d/b2_math.h>

class b2PolygonShape;

namespace tf {

enum class Verdict { Apart, Overlap, Open };

// Separating planes alone: Open when the polygons are closer than their skins without their
// cores meeting, where only the distance solver can tell. The slack is how far b may move (no
// point of it by more, a resting) before the answer could change; 0 when the planes cannot tell.
struct PolygonTest {
    Verdict verdict;
    float slack;
};
PolygonTest TestPolygons(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb);

}  // namespace tf
