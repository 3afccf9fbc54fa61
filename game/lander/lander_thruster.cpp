/*
 * Switches a thruster's flame and, while it works, casts a ray along its exhaust at intervals to
 * find a surface that reacts. Work starts and stops the probing routine; Probe moves the reaction
 * from surface to surface. At most one surface is held at a time, and it is told to stop before
 * another starts.
 */
#include "game/lander/lander_thruster.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/lander/lander_parameters.h"
#include "game/lander/thruster_reacting.h"

namespace tf {

void LanderThruster::Fields(FieldList<LanderThruster>& f) {
    f.Add("ThrusterParameters", &LanderThruster::ThrusterParameters);
    f.Add("ThrusterFire", &LanderThruster::ThrusterFire);
}

void LanderThruster::Work(bool value) {
    if (value == _work) return;
    _work = value;
    if (value) {
        if (ThrusterFire) ThrusterFire->Show();
        CoroutineManager::Stop(_dustRaycastRoutineLink);
        _dustRaycastRoutineLink = CoroutineManager::Start(DustRaycastRoutine());
    } else {
        if (ThrusterFire) ThrusterFire->Hide();
        CoroutineManager::Stop(_dustRaycastRoutineLink);
        _dustRaycastRoutineLink.clear();
        // Comes after the routine is stopped, so no later probe starts the reaction again.
        StopReactingObject();
    }
}

void LanderThruster::OnDisable() {
    CoroutineManager::Stop(_dustRaycastRoutineLink);
    _dustRaycastRoutineLink.clear();
    StopReactingObject();
}

void LanderThruster::StopReactingObject() {
    if (ThrusterReacting* r = _reactingObject.Get()) {
        // Cleared before the call, so a nested call finds no surface and does not stop it twice.
        _reactingObject.Reset();
        r->StopReacting(this);
    }
    _reactingObject.Reset();
}

Routine LanderThruster::DustRaycastRoutine() {
    for (;;) {
        Probe();
        // The value is used as seconds between probes: 0.4 means about 2.5 probes a second.
        co_await WaitSeconds{ThrusterParameters ? ThrusterParameters->DustRaycastFrequency() : 0.4f};
        if (!gameObject()->activeInHierarchy()) co_return;
    }
}

void LanderThruster::Probe() {
    if (!ThrusterParameters) return;
    Transform* t = transform();
    const Vec3 p = t->position();
    const Vec3 down = -t->up();
    // The craft's own scene is the only world its exhaust can reach.
    PhysicsWorld2D* world = PhysicsWorld2D::Of(gameObject());
    if (!world) return;
    const RaycastHit2D hit = world->Raycast(Vec2(p.x, p.y), Vec2(down.x, down.y),
                                            ThrusterParameters->DustRaycastDistance(), {ThrusterParameters->Mask, true});
    ThrusterReacting* surface = nullptr;
    if (hit && hit.collider == _lastHitCollider.Get()) {
        surface = _lastHitSurface.Get();  // the exhaust mostly stays on one surface
    } else if (hit) {
        // The object that owns the collider's body, or the collider's own object.
        GameObject* owner = hit.rigidbody ? hit.rigidbody->gameObject() : hit.collider->gameObject();
        surface = owner ? owner->GetComponent<ThrusterReacting>() : nullptr;
        _lastHitCollider = hit.collider;
        // A null result is kept too, so a collider that does not react is not searched again on
        // each probe.
        _lastHitSurface = surface;
    }
    // No hit and a hit on something that does not react end the same way.
    if (!surface) {
        StopReactingObject();
        return;
    }
    if (_reactingObject.Get() != surface) {
        StopReactingObject();
        _reactingObject = surface;
        surface->StartReacting(this);
    }
    // Read again, because StartReacting may have led to the reference being cleared.
    if (ThrusterReacting* current = _reactingObject.Get()) current->Reacting(this, hit.point, hit.normal, hit.distance);
}

TF_REGISTER_COMPONENT(LanderThruster);

}  // namespace tf
