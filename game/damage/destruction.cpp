/*
 * Turns a death or an activation into what the player sees and feels: shake, blast, pooled effect
 * and swapped bodies. Deaths end by raising the destroyed notice: at once for stones, bubbles and
 * blocks, after a delay for barrels, and for shells when two separate endings have both come in.
 * Effects are borrowed from PrefabPoolManager and handed back by the callback that ends their
 * play. Since the instance may be gone by then, such callbacks hold a Ref and test it first.
 */
#include "game/damage/destruction.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "game/camera/camera_shake.h"
#include "game/camera/effect_manager.h"
#include "game/core/prefab_pool.h"
#include "game/damage/explosion.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/showhide/power_show_hide_group.h"
#include "game/effects/visual/effect_disabler.h"

namespace tf {

// ---- recipe ----

float DestroyExplosionParameters::ForceByDistance(float distance) const {
    // The curve is read at the share of the range covered: distance 1 with Range 4 reads it at
    // 0.25. The guard avoids dividing by zero.
    return Range > 0 ? ForceMultiplier * ForceByRangeCurve.Evaluate(distance / Range) : 0.0f;
}

float DestroyExplosionParameters::PowerByDistance(float distance) const {
    return Range > 0 ? PowerMultiplier * PowerByRangeCurve.Evaluate(distance / Range) : 0.0f;
}

void DestroyExplosionParameters::Blast(Vec3 centre) const {
    // Written as a negation so that a NaN range is turned away too.
    if (!(Range > 0)) return;
    const DestroyExplosionParameters& p = *this;
    BlastRules::Blast(
        Vec2(centre.x, centre.y), Range, Mask, [&p](float d) { return p.ForceByDistance(d); },
        [&p](float d) { return p.PowerByDistance(d); },
        IgnoreDefence ? DamageCommands::IgnoreDefenceDamage : DamageCommands::DefaultDamage);
}

Quat UpRotation(Vec3 up) {
    // Without a usable direction on the screen there is no angle to take, so the effect stays
    // unrotated.
    if (!(std::isfinite(up.x) && std::isfinite(up.y)) || (up.x == 0 && up.y == 0)) return Quat(1, 0, 0, 0);
    // The angle turns the y axis onto up: (0, 1) gives 0 degrees, (1, 0) gives -90 and (-1, 0)
    // gives 90.
    return Transform::EulerToQuat(Vec3(0, 0, glm::degrees(std::atan2(-up.x, up.y))));
}

// A null result means nothing is playing and onDone was not called, so a caller that depends on
// the callback must run it itself, as DestroyEffectData::Execute does.
BaseShow* PlayPooledEffect(const Template* prefab, Transform* parent, Vec3 position, const Quat& rotation,
                           Vec3 scale, Callback onDone) {
    if (!prefab) return nullptr;
    GameObject* go = PrefabPoolManager::GetObject(prefab, parent, position, rotation);
    if (!go) return nullptr;
    go->transform()->SetLocalScale(scale);
    BaseShow* effect = go->GetComponent<BaseShow>();
    if (!effect) {
        // Nothing on it would ever end the play: straight back to its pool.
        PrefabPoolManager::RemoveObject(go);
        return nullptr;
    }
    // Pooled instances arrive inactive; parent, place and scale are set beforehand, so the
    // effect's enabling code already sees them.
    go->SetActive(true);
    Ref<BaseShow> ref = effect;
    effect->ShowHide([ref, done = std::move(onDone)] {
        // The instance goes back to its pool before the caller is told, and the caller is told
        // even if the instance has been destroyed meanwhile.
        if (ref) PrefabPoolManager::RemoveObject(ref.Get());
        if (done) done();
    });
    return effect;
}

void DestroyEffectData::Execute(Transform* parent, Vec3 position, Vec3 up, Vec3 scale, Callback callback) const {
    if (Shake) CameraEffectManager::ShakeFromDestruction(ShakeParams, position);
    if (Explosion) ExplosionParams.Blast(position);
    // The callback is passed as a copy, not moved, because the branch below still needs it when no
    // effect could be played.
    if (!DestroyShowEffectPrefab ||
        !PlayPooledEffect(DestroyShowEffectPrefab, parent, position, UpRotation(up), scale, callback)) {
        if (callback) callback();
    }
}

std::vector<const Template*> DestroyEffectData::PooledTemplates() const {
    if (!DestroyShowEffectPrefab) return {};
    return {DestroyShowEffectPrefab};
}

// ---- body disabler ----

RigidbodyDisabler::RigidbodyDisabler(Rigidbody2D* rigidbody, Component* owner) : _owner(owner), _rigidbody(rigidbody) {
    if (!rigidbody) return;
    // Type and colliders are noted once, here: Enable restores this body type, and colliders
    // attached later are not switched.
    _defaultBodyType = rigidbody->bodyType();
    for (Collider2D* c : rigidbody->GetAttachedColliders()) _attachedColliders.emplace_back(c);
}

void RigidbodyDisabler::Enable(Callback onEnabled) {
    // A Disable still waiting for its physics step would otherwise switch the body off again after
    // this call.
    Cancel();
    if (Rigidbody2D* rb = _rigidbody.Get()) {
        rb->SetBodyType(_defaultBodyType);
        rb->SetSimulated(true);
    }
    for (const Ref<Collider2D>& c : _attachedColliders)
        if (Collider2D* collider = c.Get()) collider->SetEnabled(true);
    if (onEnabled) onEnabled();
}

void RigidbodyDisabler::Disable(Callback onDisabled) {
    Component* owner = _owner.Get();
    // Without a living owner nothing is scheduled, and onDisabled is not called.
    if (!owner) return;
    // The owner's instance id keeps the links of different owners apart.
    if (_link.empty()) _link = "RigidbodyDisabler_" + std::to_string(owner->InstanceId());
    CoroutineManager::Set(_link, DisableRoutine(*owner, this, std::move(onDisabled)));
}

// The waiting routine holds a plain pointer to this object, so it must be stopped before the
// object goes.
RigidbodyDisabler::~RigidbodyDisabler() { Cancel(); }

void RigidbodyDisabler::Cancel() {
    if (!_link.empty()) CoroutineManager::Stop(_link);
}

Routine RigidbodyDisabler::DisableRoutine(Component&, RigidbodyDisabler* self, Callback onDisabled) {
    // Waiting for the next fixed step means that a call made inside a collision callback does not
    // switch off the body there and then. The members are read after the wait, through Refs, since
    // body and colliders may be gone.
    co_await NextFixedStep{};
    for (const Ref<Collider2D>& c : self->_attachedColliders)
        if (Collider2D* collider = c.Get()) collider->SetEnabled(false);
    if (Rigidbody2D* rb = self->_rigidbody.Get()) rb->SetSimulated(false);
    if (onDisabled) onDisabled();
}

// ---- kinds ----

namespace {
// Only warns about a missing setting; the component goes on working without it.
void Slip(const Component& c, const char* field, const char* why) {
    Log::Warning(std::string(c.Type() ? c.Type()->name : "destructible") + " on " + c.gameObject()->name() + ": " +
                 field + " " + why);
}

// Effects of things that break go under the level's effect root.
void RunAtOwnPlace(const DestroyEffectData* effect, Transform* t, Callback callback = {}) {
    if (!effect || !t) {
        // With no effect to run the callback still fires, which ShellDestroyable relies on to
        // complete its count.
        if (callback) callback();
        return;
    }
    // World scale is used because the effect hangs under the effect root and does not inherit the
    // scale of the object's own parents.
    effect->Execute(EffectManager::EffectRoot(), t->position(), t->up(), t->lossyScale(), std::move(callback));
}

void SetActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.Get()) g->SetActive(active);
}
}  // namespace

void StonePhysicsDestroyable::OnDied() {
    // The effect is parented elsewhere, so switching this object off next does not cut it short.
    RunAtOwnPlace(DestroyEffect, _transform.Get());
    gameObject()->SetActive(false);
    RaiseDestroyed();
}

void GasBubbleDestroyable::OnDied() {
    RunAtOwnPlace(DestroyEffect, _transform.Get());
    gameObject()->SetActive(false);
    RaiseDestroyed();
}

void BlockDestroyable::Awake() {
    DestroyableBase<BlockDestroyable>::Awake();
    if (!DestroyEffect) Slip(*this, "DestroyEffect", "is missing: it breaks without a sound or a shake");
}

void BlockDestroyable::OnDied() {
    SetActive(FullBody, false);
    SetActive(BrokenBody, true);
    // The block itself stays active to show its broken body; the slot, when set, only moves the
    // effect.
    Transform* at = DestroyEffectSlot ? DestroyEffectSlot.Get() : _transform.Get();
    RunAtOwnPlace(DestroyEffect, at);
    RaiseDestroyed();
}

// ---- barrel ----

float BarrelDestroyable::BurnPower(float health, float maxHealth) {
    // A maximum that is zero, negative or NaN, or a health that is not finite, gives 0. Otherwise
    // 30 of 40 gives 0.75.
    if (!(maxHealth > 0) || !std::isfinite(health)) return 0.0f;
    return std::clamp(health / maxHealth, 0.0f, 1.0f);
}

void BarrelDestroyable::Awake() {
    DestroyableBase<BarrelDestroyable>::Awake();
    if (!BurningEffectPrefab) Slip(*this, "BurningEffectPrefab", "is missing: it burns unseen");
    if (!DestroyEffect) Slip(*this, "DestroyEffect", "is missing: it breaks without a blast");
    if (tf::Damageable* d = _damageable.Get()) d->HealthChanged.Add(this, &BarrelDestroyable::OnHealthChanged);
}

void BarrelDestroyable::OnDestroy() {
    if (tf::Damageable* d = _damageable.Get()) d->HealthChanged.Remove(this, &BarrelDestroyable::OnHealthChanged);
    DestroyableBase<BarrelDestroyable>::OnDestroy();
}

void BarrelDestroyable::OnDisable() {
    // Switching the barrel off during the delay cancels the pending explosion, and with it the
    // destroyed notice.
    CoroutineManager::Stop(_delayRoutine);
    _delayRoutine.clear();
}

void BarrelDestroyable::OnHealthChanged(tf::Damageable* d) {
    if (d) (this->*_onHealthChangedStrategy)(d);
}

void BarrelDestroyable::StartBurning(tf::Damageable* d) {
    // Switched before the effect is fetched: if there is no prefab or no instance, later changes
    // do not try to light it again.
    _onHealthChangedStrategy = &BarrelDestroyable::UpdateBurning;
    if (BurningEffectPrefab) {
        Transform* t = transform();
        if (auto* group = PrefabPoolManager::GetObject<PowerShowHideGroup>(BurningEffectPrefab, t, t->position(),
                                                                           t->rotation(), Vec3(1, 1, 1))) {
            _burningEffect = group;
            group->gameObject()->SetActive(true);  // pooled instances wait switched off
            if (BaseShowHide* show = group->ShowHideEffect.Get()) show->Show();
        }
    }
    // The change that lit the fire also sets its power, without waiting for the next one.
    UpdateBurning(d);
}

void BarrelDestroyable::UpdateBurning(tf::Damageable* d) {
    PowerShowHideGroup* group = _burningEffect.Get();
    if (!group) return;
    if (EffectPowerController* power = group->EffectController.Get())
        power->SetPower(BurnPower(d->Health(), d->MaxHealth()));
}

void BarrelDestroyable::OnDied() {
    // A second death during the delay restarts the countdown instead of adding another explosion.
    // A negative delay counts as 0.
    CoroutineManager::Stop(_delayRoutine);
    _delayRoutine = CoroutineManager::Delay(std::max(0.0f, DestroyDelay), this, [this] { Explode(); });
}

void BarrelDestroyable::ReturnBurning() {
    PowerShowHideGroup* group = _burningEffect.Get();
    if (!group) return;
    // The hiding may end after the member below is cleared, so the callback carries its own Ref.
    Ref<PowerShowHideGroup> ref = group;
    if (BaseShowHide* show = group->ShowHideEffect.Get()) {
        show->HideAlter([ref] {
            if (ref) PrefabPoolManager::RemoveObject(ref.Get());
        });
    } else {
        PrefabPoolManager::RemoveObject(group);
    }
    // Dropped at once: UpdateBurning must not steer an instance that is on its way back to the
    // pool.
    _burningEffect = nullptr;
}

void BarrelDestroyable::Explode() {
    // The delay has run out, so its link no longer names anything to stop.
    _delayRoutine.clear();
    SetActive(FullBody, false);
    SetActive(BrokenBody, true);
    ReturnBurning();
    if (DestroyEffect) {
        Transform* t = transform();
        // Parented to the barrel itself, which stays active after the blast, hence the local scale
        // rather than the world scale.
        DestroyEffect->Execute(t, t->position(), t->up(), t->localScale());
    }
    RaiseDestroyed();
}

// ---- shell ----

ShellDestroyable::ShellDestroyable() = default;
// Defaulted here, where EffectDisabler is a complete type, as destroying the owned pointer
// requires.
ShellDestroyable::~ShellDestroyable() = default;

void ShellDestroyable::Awake() {
    DestroyableRigidbodyBase<ShellDestroyable>::Awake();
    std::vector<BaseShow*> shows;
    std::vector<BaseShowHide*> showHides;
    if (BaseShow* s = ShowEffect.Get()) shows.push_back(s);
    if (BaseShowHide* s = ShowHideEffect.Get()) showHides.push_back(s);
    _effectDisabler = std::make_unique<EffectDisabler>(shows, showHides);
}

void ShellDestroyable::OnEnable() {
    DestroyableRigidbodyBase<ShellDestroyable>::OnEnable();
    // A pooled shell starts from rest, whatever its last flight left on its body.
    if (Rigidbody2D* rb = _rigidbody.Get()) {
        rb->SetVelocity(Vec2(0, 0));
        rb->SetAngularVelocity(0);
    }
    // Restarted on each enabling, or a reused shell would carry over the age of its last flight
    // and expire early.
    _age = 0;
    SetActive(Body, true);
    if (_effectDisabler) _effectDisabler->Show();
}

void ShellDestroyable::Update() {
    // A Lifetime of 0 or less means no expiry. The death check matters because the shell stays
    // active while its effects end, and an ObjectDamageable raises Died on each Kill.
    if (!(Lifetime > 0) || HasDied()) return;
    _age += Time::DeltaTime();
    if (_age >= Lifetime)
        if (tf::Damageable* d = _damageable.Get()) d->Kill();
}

void ShellDestroyable::OnDestroy() {
    if (_effectDisabler) _effectDisabler->Dispose();
    DestroyableRigidbodyBase<ShellDestroyable>::OnDestroy();
}

void ShellDestroyable::AddForce(Vec2 force, float torque) {
    if (_effectDisabler) _effectDisabler->Show();
    Rigidbody2D* rb = _rigidbody.Get();
    if (!rb) return;
    // The force is given in the shell's own axes: with the shell turned 90 degrees
    // counterclockwise, (5, 0) pushes along (0, 5) in the world.
    const Vec3 world = transform()->TransformDirection(Vec3(force, 0));
    if (std::isfinite(world.x) && std::isfinite(world.y) && (world.x != 0 || world.y != 0))
        rb->AddForce(Vec2(world.x, world.y), ForceMode2D::Impulse);
    if (std::isfinite(torque) && torque != 0) rb->AddTorque(torque, ForceMode2D::Impulse);
}

void ShellDestroyable::OnDied() {
    // Reset for each death, since a pooled shell dies many times. It must come before the two
    // calls below, either of which may report back immediately.
    _destroyEffectsCount = 0;
    SetActive(Body, false);
    RunAtOwnPlace(DestroyEffect, _transform.Get(), BindWeak(this, [this] { CheckDestroyed(); }));
    if (_effectDisabler) _effectDisabler->Hide(BindWeak(this, [this] { CheckDestroyed(); }));
    else CheckDestroyed();
}

void ShellDestroyable::CheckDestroyed() {
    // One report comes from the destroy effect and one from hiding the shell's own effects, in
    // either order. The shell stays active until the second; the exact comparison makes a stray
    // third report harmless.
    if (++_destroyEffectsCount != 2) return;
    gameObject()->SetActive(false);
    RaiseDestroyed();
}

// ---- set off by activation ----

void Destroyable::OnActivate() {
    Transform* t = transform();
    // Played under the effect root because this object is destroyed on the next line.
    PlayPooledEffect(DestroyEffectPrefab, EffectManager::EffectRoot(), t->position(), t->rotation(), t->lossyScale());
    Destroy(gameObject());
}

void DestroyableBlock::OnActivate() {
    if (!gameObject()->activeSelf()) return;  // already broken
    if (Transform* t = _transform.Get(); t && DestroyEffect)
        DestroyEffect->Execute(EffectManager::EffectRoot(), t->position(), t->up(), t->localScale());
    gameObject()->SetActive(false);
}

void DestroyActivator::Awake() {
    bool any = false;
    for (const Ref<tf::Damageable>& d : Damageables) any = any || static_cast<bool>(d);
    if (!any) Slip(*this, "Damageables", "is empty: it kills nothing");
}

void DestroyActivator::OnActivate() {
    for (const Ref<tf::Damageable>& d : Damageables)
        if (tf::Damageable* damageable = d.Get()) damageable->Kill();
}

void ImpactItem::Awake() {
    // A multiplier of 1 tests the direction alone, so a ForceMultiplier of 0 raises no warning.
    if (Impulse(ForceDirection, 1) == Vec2(0, 0)) Slip(*this, "ForceDirection", "has no length on the screen: no push");
}

Vec2 ImpactItem::Impulse(Vec3 direction, float multiplier) {
    const float l = glm::length(Vec2(direction.x, direction.y));
    // A direction pointing almost straight into the screen has no usable push, nor does a value
    // that is not finite.
    if (!(l > 1e-6f) || !std::isfinite(l) || !std::isfinite(multiplier)) return {0, 0};
    // The push lies in the screen plane; depth plays no part in it.
    const float l3 = glm::length(direction);
    // Divided by the length including depth, so depth weakens the push: (3, 0, 4) with multiplier
    // 10 gives (6, 0).
    return Vec2(direction.x, direction.y) / l3 * multiplier;
}

void ImpactItem::OnActivate() {
    if (Rigidbody2D* rb = GetComponent<Rigidbody2D>()) {
        // Comes before the push, as forces do not move a static or kinematic body. The body turns
        // dynamic even when the impulse is zero.
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        const Vec2 impulse = Impulse(ForceDirection, ForceMultiplier);
        if (impulse.x != 0 || impulse.y != 0) rb->AddForce(impulse, ForceMode2D::Impulse);  // said at load
    }
    if (ImpactEffectPrefab) {
        Transform* slot = ImpactEffectSlot ? ImpactEffectSlot.Get() : transform();
        PlayPooledEffect(ImpactEffectPrefab, EffectManager::EffectRoot(), slot->position(), slot->rotation(),
                         slot->localScale());
    }
}

// ---- sparks ----

const CollideEffectData* CollideEffect::Pick(float power) const {
    // The first match in list order wins, so entries belong in descending MinPower: with 10, 5, 0
    // a power of 7 picks the 5, while in ascending order the 0 would win.
    for (const CollideEffectData& d : EffectDatas)
        if (d.MinPower <= power) return &d;
    return nullptr;
}

void CollideEffect::Apply(GameObject*, const Collision2D& collision) const {
    const CollideEffectData* entry = Pick(glm::length(collision.relativeVelocity));
    if (!entry || !entry->CollideEffectPrefab) return;
    // One effect is played per contact point, so an impact touching at two points takes two
    // instances from the pool.
    for (const ContactPoint2D& c : collision.contacts) {
        const Vec2 n = InverseNormal ? -c.normal : c.normal;
        PlayPooledEffect(entry->CollideEffectPrefab, EffectManager::EffectRoot(), Vec3(c.point, 0),
                         UpRotation(Vec3(n, 0)), Vec3(1, 1, 1));
    }
}

std::vector<const Template*> CollideEffect::PooledTemplates() const {
    std::vector<const Template*> out;
    // A prefab shared by several entries is listed once for each of them.
    for (const CollideEffectData& d : EffectDatas)
        if (d.CollideEffectPrefab) out.push_back(d.CollideEffectPrefab);
    return out;
}

void Collideable::OnCollisionEnter2D(const Collision2D& collision) {
    if (Effect) Effect->Apply(gameObject(), collision);
}

TF_REGISTER_ASSET(DestroyEffectData);
TF_REGISTER_ASSET(CollideEffect);
TF_REGISTER_COMPONENT(StonePhysicsDestroyable);
TF_REGISTER_COMPONENT(GasBubbleDestroyable);
TF_REGISTER_COMPONENT(BlockDestroyable);
TF_REGISTER_COMPONENT(BarrelDestroyable);
TF_REGISTER_COMPONENT(ShellDestroyable);
TF_REGISTER_COMPONENT(Destroyable);
TF_REGISTER_COMPONENT(DestroyableBlock);
TF_REGISTER_COMPONENT(DestroyActivator);
TF_REGISTER_COMPONENT(ImpactItem);
TF_REGISTER_COMPONENT(Collideable);

}  // namespace tf
