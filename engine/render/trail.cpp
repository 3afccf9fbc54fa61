/*
 * Ages the trail's points, drops the expired ones and adds the head once it has moved far enough;
 * width and colour are looked up by age as a fraction of `time`.
 */
#include "engine/render/trail.h"

namespace tf {

void TrailSimulation::Advance(float dt, const Vec3& head) {
    if (dt > 0) {
        // New points enter at the back with age 0 and all age together, so expiry can stop at the
        // first live one.
        for (auto& p : _points) p.age += dt;
        while (!_points.empty() && _points.front().age >= time) _points.pop_front();
    }
    if (emitting) {
        if (_points.empty() || glm::distance(_points.back().position, head) >= minVertexDistance) {
            _points.push_back({head, 0});
        }
        _head = head;
        _hasHead = true;
    } else {
        // Not emitting: the trail detaches and shrinks away from its last point.
        _hasHead = false;
    }
}

void TrailSimulation::Clear() {
    _points.clear();
    _hasHead = false;
}

float TrailSimulation::WidthAt(float age) const {
    float t = time > 0 ? Clamp01(age / time) : 1.0f;
    return widthCurve.Evaluate(t) * widthMultiplier;
}

Color TrailSimulation::ColorAt(float age) const {
    float t = time > 0 ? Clamp01(age / time) : 1.0f;
    return colorGradient.Evaluate(t);
}

}  // namespace tf
