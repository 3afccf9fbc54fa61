/*
 * Collects the force and gravity areas that have a usable collider box and tells which way each
 * one pushes at a world point. FindFieldFlowAreas sets the bounds and one of the two references in
 * each entry, and FlowAt checks the bounds before asking whichever is set. A force entry needs
 * Refresh first, because ForceAt reads matrices that PrepareStep stores.
 */
#include "game/fields/field_flow.h"

#include "engine/core/gameobject.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "game/fields/force_areas.h"
#include "game/fields/unit_modifier_kinds.h"

namespace tf {

namespace {
bool BoundsOf(const GameObject* go, Bounds2D* out) {
    const Collider2D* c = go ? go->GetComponentInChildren<Collider2D>() : nullptr;
    if (!c) return false;
    *out = c->bounds();
    const Vec2 size = out->size();
    // A flat box such as 4 by 0 is refused, although *out has already been overwritten by then.
    return size.x > 0 && size.y > 0;
}
}  // namespace

Vec2 FieldFlowArea::FlowAt(Vec2 point) const {
    if (!bounds.Contains(point)) return {0, 0};
    // Leaves out ForceMultiplier and the step length, which come in only when a body is pushed.
    if (const RigidbodyForceArea* f = force.Get()) return f->ForceAt(point) * f->Power;
    if (const GravityScaleUnitModifierSource* g = gravity.Get())
        return Physics2D::gravity() * (g->GravityScaleMultiplier() * g->MasterGravityScaleMultiplier());
    return {0, 0};
}

void FieldFlowArea::Refresh() {
    if (RigidbodyForceArea* f = force.Get()) f->PrepareStep();
}

std::vector<FieldFlowArea> FindFieldFlowAreas() {
    std::vector<FieldFlowArea> out;
    for (RigidbodyForceArea* f : FindObjectsOfType<RigidbodyForceArea>()) {
        FieldFlowArea a;
        if (!f->Working() || !BoundsOf(f->gameObject(), &a.bounds)) continue;
        a.force = f;
        a.Refresh();
        out.push_back(a);
    }
    for (GravityScaleUnitModifierSource* g : FindObjectsOfType<GravityScaleUnitModifierSource>()) {
        FieldFlowArea a;
        if (!BoundsOf(g->gameObject(), &a.bounds)) continue;
        a.gravity = g;
        out.push_back(a);
    }
    return out;
}

}  // namespace tf
