/*
 * Turns a piece's health into a power from 0 to 1 and drives its body with it. Each health change
 * recomputes the power and hands it to the body modifier and the drag, so damage and growth take
 * the same path. IceGrowth never touches the body: it adds health on physics steps and lets that
 * path do the rest. At death the piece lets go of its joint, may show its effect, and then reports
 * itself destroyed.
 */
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
#include "engine/ui/rect_transform.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/visual/glow_effects.h"

namespace tf {

TF_REGISTER_COMPONENT(Ice);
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
    // Cleared first so that the call below records 0 as the earlier power, not one left from
    // before the piece was disabled.
    _power = 0;
    // The handler is called by hand, so the body matches the present health without waiting for a
    // change.
    if (tf::Damageable* d = Damageable()) OnHealthChanged(d);
}

void Ice::OnDestroy() {
    if (tf::Damageable* d = Damageable()) d->HealthChanged.Remove(this, &Ice::OnHealthChanged);
    DestroyableBase<Ice>::OnDestroy();
}

void Ice::OnHealthChanged(tf::Damageable* d) {
    const float max = d->MaxHealth();
    // Health 30 of 120 gives 0.25. A zero, negative or infinite maximum gives 0 instead of a
    // division that means nothing.
    const float p = max > 0 && std::isfinite(max) ? d->Health() / max : 0.0f;
    _powerBefore = _power;
    _power = std::isfinite(p) ? Clamp01(p) : 0.0f;
    Apply();
}

void Ice::Apply() {
    if (PhysicBodyPowerController* m = _bodyModifier.Get()) m->SetPower(_power);
    // A DragByPower of 0 leaves the body's own drag alone. With 2 and a power of 0.25 the drag
    // becomes 0.5.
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
    // The last change may already have brought the power to 0, so the size before it decides. With
    // BreakMinPower 0.2 a piece last at 0.5 shows the effect and one at 0.1 does not; the test
    // above 0 matters when BreakMinPower is 0.
    if (DestroyEffect && _powerBefore > 0 && _powerBefore >= BreakMinPower)
        if (Transform* t = transform())
            DestroyEffect->Execute(EffectManager::EffectRoot(), t->position(), t->up(), t->lossyScale());
    RaiseDestroyed();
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
    // A missing Ice also leaves d null, so ice is not dereferenced here.
    if (!d || ice->HasDied()) {
        _done = true;
        return;
    }
    // Stays negative until the delay has passed; a negative StartDelay counts as none.
    const double since = Time::TimeSinceStart() - _startAt - std::max(0.0f, StartDelay);
    if (since < 0) return;
    const float max = d->MaxHealth();
    if (!(max > 0) || !std::isfinite(max)) {
        _done = true;
        return;
    }
    // Only a duration of 0 or less fills the health in one go. Otherwise each step adds its share:
    // with a maximum of 100, 4 seconds and a step of 0.02, that is 0.5 health.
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
