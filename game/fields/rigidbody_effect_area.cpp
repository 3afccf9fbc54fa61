/*
 * Listens to the RigidbodyTriggerArea on the same object and answers a reported entry or exit with
 * a pooled effect when a prefab is set for it. Awake subscribes and OnDestroy unsubscribes; in
 * between, both handlers end in Play, which moves the body's position onto the collider's bounds,
 * takes an object from the pool there and hands it back through the show's callback. The component
 * itself keeps no reference to a running effect.
 */
#include "game/fields/rigidbody_effect_area.h"

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody2d.h"
#include "game/camera/effect_manager.h"
#include "game/core/callback.h"
#include "game/core/prefab_pool.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

void RigidbodyEffectArea::Awake() {
    _collider = GetComponent<Collider2D>();
    _area = GetComponent<RigidbodyTriggerArea>();
    if (!_area || !_collider) {
        Log::Warning("RigidbodyEffectArea on " + gameObject()->name() +
                     " does nothing: it needs a collider and a RigidbodyTriggerArea on the same object");
        return;
    }
    _area->BodyEnter.Add(this, &RigidbodyEffectArea::BodyEnter);
    _area->BodyExit.Add(this, &RigidbodyEffectArea::BodyExit);
}

void RigidbodyEffectArea::OnDestroy() {
    if (RigidbodyTriggerArea* area = _area.Get()) {
        area->BodyEnter.Remove(this, &RigidbodyEffectArea::BodyEnter);
        area->BodyExit.Remove(this, &RigidbodyEffectArea::BodyExit);
    }
}

Vec2 RigidbodyEffectArea::NearestBoundsPoint(Vec2 p) const {
    Collider2D* c = _collider.Get();
    if (!c) return p;
    const Bounds2D b = c->bounds();
    // Clamps each axis on its own: with bounds (0,0) to (4,2), a body at (6,1) gives (4,1), while
    // one at (1,1) keeps its place inside.
    return {std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y)};
}

void RigidbodyEffectArea::BodyEnter(Rigidbody2D* body) {
    if (EnterEffectPrefab && body) Play(EnterEffectPrefab, body->position());
}

void RigidbodyEffectArea::BodyExit(Rigidbody2D* body) {
    // A body that left by dying marks nothing: its place is gone with it.
    Rigidbody2D* alive = _area ? _area->LeavingBody() : nullptr;
    // LeavingBody is null for a dead body, so the position is read only through a pointer known to
    // live; body itself serves just for the comparison.
    if (ExitEffectPrefab && alive == body && alive) Play(ExitEffectPrefab, alive->position());
}

void RigidbodyEffectArea::Play(const Template* prefab, Vec2 bodyPosition) {
    const Vec2 at = NearestBoundsPoint(bodyPosition);
    GameObject* go = PrefabPoolManager::GetObject(prefab, EffectManager::EffectRoot(), Vec3(at, 0), Quat(1, 0, 0, 0));
    if (!go) return;
    BaseShow* show = go->GetComponent<BaseShow>();
    if (!show) {
        Log::Warning("RigidbodyEffectArea on " + gameObject()->name() + ": the effect " + go->name() +
                     " has no one-shot show; returned unplayed");
        PrefabPoolManager::RemoveObject(go);
        return;
    }
    show->ShowHide(BindWeak(show, [show] { PrefabPoolManager::RemoveObject(show); }));
}

TF_REGISTER_COMPONENT(RigidbodyEffectArea);

}  // namespace tf
