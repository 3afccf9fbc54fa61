// Feeds the physics debug shapes (colliders, triggers, sleep state) into the render overlay.
#include "engine/physics/physics2d.h"
#include "engine/render/render_service.h"

namespace tf {
namespace {
const int g_overlay [[maybe_unused]] = AddDebugDrawHook([](DebugDraw& draw) {
    const DebugDraw2D shapes = Physics2D::DebugDraw();
    for (const auto& l : shapes.lines) draw.Line(Vec3(l.a, 0), Vec3(l.b, 0), l.color);
    for (const auto& c : shapes.circles) draw.Circle(Vec3(c.center, 0), c.radius, c.color);
});
}  // namespace
}  // namespace tf
