#include "game/damage/ice.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/camera/effect_manager.h"
#include "game/core/prefab_pool.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/visual/glow_effects.h"
#include "game/fields/rigidbody_trigger_area.h"

namespace tf {

TF_REGISTER_COMPONENT(Ice);
TF_REGISTER_COMPONENT(IceCrustArea);
TF_REGISTER_COMPONENT(IceGrowth);

// ---- Ice ----

void Ice::Awake() {
    DestroyableBase<Ice>::Awake();
    if (tf::Damageable* d = Damageable()) d->HealthChanged.Add(this, &Ice::OnHealthChanged);
    _bodyModifier = GetComponent<PhysicBodyPowerController>();
    _joint = GetComponent<Joint2D>();
    _body = GetComponent<Rigidbody2D>();
    if (!_body) Log::Warning("Ice " + name() + " has no Rigidbody2D; it weighs nothing");
}

void Ice::OnEnable() {
    DestroyableBase<Ice>::OnEnable();
    _power = 0;
    if (tf::Damageable* d = Damageable()) OnHealthChanged(d);
}

void Ice::OnDestroy() {
    if (tf::Damageable* d = Damageable()) d->HealthChanged.Remove(this, &Ice::OnHealthChanged);
    DestroyableBase<Ice>::OnDestroy();
}

void Ice::OnHealthChanged(tf::Damageable* d) {
    const float max = d->MaxHealth();
    const float p = max > 0 && std::isfinite(max) ? d->Health() / max : 0.0f;
    _powerBefore = _power;
    _power = std::isfinite(p) ? Clamp01(p) : 0.0f;
    Apply();
}

void Ice::Apply() {
    if (PhysicBodyPowerController* m = _bodyModifier.Get()) m->SetPower(_power);
    if (Rigidbody2D* rb = _body.Get(); rb && DragByPower > 0 && std::isfinite(DragByPower)) {
        const float drag = DragByPower * _power;
        if (rb->drag() != drag) rb->SetDrag(drag);
    }
}

void Ice::AttachTo(Rigidbody2D* body) {
    if (Joint2D* j = _joint.Get()) j->SetConnectedBody(body);
    else Log::Warning("Ice " + name() + " has no joint; it cannot hold on");
}

void Ice::Dettach() {
    if (Joint2D* j = _joint.Get()) j->SetConnectedBody(nullptr);
}

bool Ice::Attached() const {
    const Joint2D* j = _joint.Get();
    return j && j->connectedBody() != nullptr;
}

void Ice::OnDied() {
    Dettach();
    if (DestroyEffect && _powerBefore > 0 && _powerBefore >= BreakMinPower)
        if (Transform* t = transform())
            DestroyEffect->Execute(EffectManager::EffectRoot(), t->position(), t->up(), t->lossyScale());
    RaiseDestroyed();
}

// ---- IceCrustArea ----

void IceCrustArea::Awake() {
    _area = GetComponent<RigidbodyTriggerArea>();
    if (!_area) _area = gameObject()->AddComponent<RigidbodyTriggerArea>();
    _area->BodyEnter.Add(this, &IceCrustArea::BodyEnter);
    if (!IcePrefab) {
        Log::Warning("IceCrustArea " + name() + ": IcePrefab is missing; it freezes nothing");
        _harmless = true;
    }
    if (!std::isfinite(GrowthPerSecond) || GrowthPerSecond < 0) GrowthPerSecond = 0;
    if (!std::isfinite(MeltPerSecond) || MeltPerSecond < 0) MeltPerSecond = 0;
}

void IceCrustArea::OnDestroy() {
    if (RigidbodyTriggerArea* a = _area.Get()) a->BodyEnter.Remove(this, &IceCrustArea::BodyEnter);
    for (auto& c : _crusts)
        if (Ice* ice = c.ice.Get()) ice->Destroyed.Remove(this, &IceCrustArea::OnIceDestroyed);
}

Ice* IceCrustArea::PieceOn(const Rigidbody2D* body) const {
    for (auto& c : _crusts)
        if (c.body.Get() == body) return c.ice.Get();
    return nullptr;
}

void IceCrustArea::BodyEnter(Rigidbody2D* body) {
    if (_harmless || !body || PieceOn(body)) return;
    if (!Tag.empty() && !body->gameObject()->CompareTag(Tag)) return;
    if (!body->gameObject()->GetComponent<tf::Damageable>()) return;
    Transform* bt = body->transform();
    const Vec3 at = bt->TransformPoint(Vec3(AttachLocalPosition, 0));
    // A body parented under the craft would be carried by its transform and never simulate: the
    // piece is a top object of the level and holds on by its joint alone.
    GameObject* go = PrefabPoolManager::GetObject(IcePrefab, transform(), at, bt->rotation());
    if (go) {
        // Taken into the level scene, then to its top: the level's physics world, no parent's scale.
        go->transform()->SetParent(nullptr);
        go->transform()->SetLocalScale(Vec3(1));
    }
    Ice* ice = go ? go->GetComponent<Ice>() : nullptr;
    if (!ice) {
        if (go) PrefabPoolManager::RemoveObject(go);
        Log::Warning("IceCrustArea " + name() + ": IcePrefab has no Ice; it freezes nothing");
        _harmless = true;
        return;
    }
    // It starts at its template's start health (nothing, for a crust).
    ice->gameObject()->SetActive(true);
    ice->AttachTo(body);
    ice->Destroyed.Add(this, &IceCrustArea::OnIceDestroyed);
    _crusts.push_back({body, ice});
}

void IceCrustArea::FixedUpdate() {
    if (_crusts.empty()) return;
    const float dt = Time::FixedDeltaTime();
    RigidbodyTriggerArea* area = _area.Get();
    // Melting a piece away hands it back and changes the list: walk a copy.
    _step.assign(_crusts.begin(), _crusts.end());
    for (const Crust& c : _step) {
        Ice* ice = c.ice.Get();
        tf::Damageable* d = ice ? ice->Damageable() : nullptr;
        if (!d || !c.body) {
            if (ice) OnIceDestroyed(ice);
            else std::erase_if(_crusts, [](const Crust& k) { return !k.ice; });
            continue;
        }
        const bool inside = area && area->IsActiveAndEnabled() && area->Contains(c.body.Get());
        if (inside) {
            if (GrowthPerSecond > 0) d->SetHealth(d->Health() + GrowthPerSecond * dt);
        } else if (MeltPerSecond > 0) {
            // Reaching nothing is its death: it is handed back to the pool.
            if (d->Health() - MeltPerSecond * dt <= 0) d->Kill();
            else d->SetHealth(d->Health() - MeltPerSecond * dt);
        }
    }
    _step.clear();
}

void IceCrustArea::OnIceDestroyed(Ice* ice) {
    ice->Destroyed.Remove(this, &IceCrustArea::OnIceDestroyed);
    ice->Dettach();
    std::erase_if(_crusts, [ice](const Crust& c) { return !c.ice || c.ice.Get() == ice; });
    PrefabPoolManager::RemoveObject(ice);
}

// ---- IceGrowth ----

void IceGrowth::OnEnable() {
    _startAt = Time::TimeSinceStart();
    _done = false;
}

void IceGrowth::FixedUpdate() {
    if (_done) return;
    Ice* ice = GetComponent<Ice>();
    tf::Damageable* d = ice ? ice->Damageable() : nullptr;
    if (!d || ice->HasDied()) {
        _done = true;
        return;
    }
    const double since = Time::TimeSinceStart() - _startAt - std::max(0.0f, StartDelay);
    if (since < 0) return;
    const float max = d->MaxHealth();
    if (!(max > 0) || !std::isfinite(max)) {
        _done = true;
        return;
    }
    if (GrowDuration <= 0 || since >= GrowDuration) {
        // The rest at once; damage taken on the way stays taken.
        if (GrowDuration <= 0) d->SetHealth(max);
        _done = true;
        return;
    }
    // Growth adds; the exhaust melting it meanwhile works against it.
    d->SetHealth(d->Health() + max * Time::FixedDeltaTime() / GrowDuration);
}

}  // namespace tf
