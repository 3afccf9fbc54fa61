#pragma once
// A trail left behind a moving point: points older than `time` fall off the end; the width and
// colour follow the point's age (0 at the head, 1 at the tail).
#include <deque>

#include "engine/core/math.h"
#include "engine/render/curves.h"

namespace tf {

class TrailSimulation {
public:
    struct Point {
        Vec3 position{0};
        float age = 0;
    };

    float time = 5;
    float minVertexDistance = 0.1f;
    AnimationCurve widthCurve = AnimationCurve::Constant(0, 1, 1);
    float widthMultiplier = 0.1f;
    Gradient colorGradient;
    bool emitting = true;

    // Ages the points by dt and follows the head to `head`.
    void Advance(float dt, const Vec3& head);
    void Clear();
    // Oldest first; the head itself is drawn after the newest point.
    const std::deque<Point>& Points() const { return _points; }
    bool HasHead() const { return _hasHead; }
    const Vec3& Head() const { return _head; }
    float WidthAt(float age) const;
    Color ColorAt(float age) const;

private:
    std::deque<Point> _points;
    Vec3 _head{0};
    bool _hasHead = false;
};

// A 2D additive glow: full colour × intensity at the centre fading to nothing at `range`.
struct Light2DParams {
    Color color = Color::White();
    float intensity = 1;
    float range = 3;
};

}  // namespace tf
