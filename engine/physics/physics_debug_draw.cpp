// The shapes of every collider for the debug overlay, coloured by what they are doing.
#include <box2d/box2d.h>

#include "engine/physics/b2_convert.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"

namespace tf {

// Turns the collider list into world-space lines and circles, one colour per collider taken from
// the state of its Box2D body. Each fixture's local geometry goes through the body transform, so
// the result shows what Box2D simulates, not what the scene transforms say. Nothing is synced
// first, so moves still waiting for a sync don't show.
DebugDraw2D PhysicsWorld2D::DebugDraw() const {
    DebugDraw2D d;
    const Color kStatic(0.5f, 0.9f, 0.5f), kAwake(0.95f, 0.6f, 0.6f), kAsleep(0.55f, 0.55f, 0.7f),
        kKinematic(0.5f, 0.6f, 0.95f), kTrigger(0.95f, 0.85f, 0.3f), kOff(0.35f, 0.35f, 0.35f);
    for (const Collider2D* c : _colliders) {
        const b2Body* body = c->BodyHandle();
        if (!body) continue;
        Color col = kStatic;
        // The order sets the priority: a disabled trigger is drawn as off, and a trigger on a
        // moving body as a trigger. Static bodies fall through and keep the first colour.
        if (!body->IsEnabled()) {
            col = kOff;
        } else if (c->_isTrigger) {
            col = kTrigger;
        } else if (body->GetType() == b2_kinematicBody) {
            col = kKinematic;
        } else if (body->GetType() == b2_dynamicBody) {
            col = body->IsAwake() ? kAwake : kAsleep;
        }
        const b2Transform& xf = body->GetTransform();
        bool chainDrawn = false;
        for (const b2Fixture* f : c->_fixtures) {
            const b2Shape* s = f->GetShape();
            if (s->m_type == b2Shape::e_circle) {
                auto* cs = static_cast<const b2CircleShape*>(s);
                const Vec2 p = ToVec(b2Mul(xf, cs->m_p));
                d.circles.push_back({p, cs->m_radius, col});
                d.lines.push_back({p, p + ToVec(xf.q.GetXAxis()) * cs->m_radius, col});  // shows the spin
            } else if (s->m_type == b2Shape::e_polygon) {
                auto* ps = static_cast<const b2PolygonShape*>(s);
                // The modulo closes the outline: with 4 vertices, i = 3 joins vertex 3 to vertex
                // 0.
                for (int i = 0; i < ps->m_count; ++i)
                    d.lines.push_back({ToVec(b2Mul(xf, ps->m_vertices[i])),
                                       ToVec(b2Mul(xf, ps->m_vertices[(i + 1) % ps->m_count])), col});
            } else if (s->m_type == b2Shape::e_chain) {
                // Chain fixtures come in pairs, so the flag flips with each one: the first and
                // third are drawn, the second and fourth skipped.
                if (chainDrawn) {
                    chainDrawn = false;  // the reversed copy of the outline just drawn
                    continue;
                }
                chainDrawn = true;
                auto* cs = static_cast<const b2ChainShape*>(s);
                // A chain of n points has n - 1 segments. No wrap is needed, as a Box2D loop
                // stores its first point again at the end.
                for (int i = 0; i + 1 < cs->m_count; ++i)
                    d.lines.push_back({ToVec(b2Mul(xf, cs->m_vertices[i])), ToVec(b2Mul(xf, cs->m_vertices[i + 1])), col});
            }
        }
    }
    return d;
}

}  // namespace tf
