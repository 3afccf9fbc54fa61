/*
 * Places the layer each LateUpdate at its anchor plus a share of the camera's movement since
 * anchoring. The first frame with a usable camera position records both starting points, and later
 * frames measure from them instead of adding up steps, so rounding does not build up.
 */
#include "engine/render/parallax_layer.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"

namespace tf {

void ParallaxLayer::Fields(FieldList<ParallaxLayer>& f) {
    f.AddCustom("Factor", [](ParallaxLayer& p, const Json& v, FieldContext& c) {
        Vec2 factor = p.Factor;
        if (v.is_number()) {
            factor = Vec2(v.get<float>());
        } else if (!FieldCodec<Vec2>::Decode(factor, v, c)) {
            return false;
        }
        // The negated range test rejects NaN as well. Factor is assigned after both shares pass,
        // so bad input leaves it unchanged.
        for (float share : {factor.x, factor.y})
            if (!(share >= 0 && share <= 1)) {
                c.Error("expected a share from 0 to 1 (one number, or [across, up])");
                return false;
            }
        p.Factor = factor;
        return true;
    });
    f.Add("FollowedCamera", &ParallaxLayer::FollowedCamera);
}

void ParallaxLayer::LateUpdate() {
    Camera* camera = FollowedCamera ? FollowedCamera.Get() : Camera::main();
    if (!camera) return;
    const Vec3 at = camera->transform()->position();
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    const Vec2 cam(at.x, at.y);
    // Anchored on the first frame the camera has been placed, not where the template left it.
    if (!_anchored) {
        _anchored = true;
        _anchor = transform()->position();
        _cameraStart = cam;
    }
    // A camera moved by (10, 4) with Factor 0.5 shifts the layer by (5, 2).
    _offset = (cam - _cameraStart) * Factor;
    transform()->SetPosition(_anchor + Vec3(_offset, 0));
}

TF_REGISTER_COMPONENT(ParallaxLayer);

}  // namespace tf
