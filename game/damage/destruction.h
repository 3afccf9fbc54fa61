#pragma once
// What happens when something in a level breaks: the destruction recipe (shake by distance, blast,
// pooled effect), the destructibles that run it when their damageable dies, the activation-set
// breakers and pushers, collision sparks, and the helper that takes a body out of the simulation.
#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "game/camera/shake_parameters.h"
#include "game/core/callback.h"
#include "game/core/coroutine_manager.h"
#include "game/core/pool_prepare.h"
#include "game/damage/damageable.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/hazards/activatable.h"

namespace tf {

class EffectDisabler;
class PowerShowHideGroup;

struct DestroyExplosionParameters {
    float Range = 0;
    LayerMask Mask;
    AnimationCurve ForceByRangeCurve = AnimationCurve::Linear(0, 1, 1, 0);
    float ForceMultiplier = 1;
    AnimationCurve PowerByRangeCurve = AnimationCurve::Linear(0, 1, 1, 0);
    float PowerMultiplier = 0;
    bool IgnoreDefence = true;

    static void Fields(FieldList<DestroyExplosionParameters>& f) {
        f.Add("Range", &DestroyExplosionParameters::Range);
        f.Add("Mask", &DestroyExplosionParameters::Mask);
        f.Add("ForceByRangeCurve", &DestroyExplosionParameters::ForceByRangeCurve);
        f.Add("ForceMultiplier", &DestroyExplosionParameters::ForceMultiplier);
        f.Add("PowerByRangeCurve", &DestroyExplosionParameters::PowerByRangeCurve);
        f.Add("PowerMultiplier", &DestroyExplosionParameters::PowerMultiplier);
        f.Add("IgnoreDefence", &DestroyExplosionParameters::IgnoreDefence);
    }
    // Past the range the curves are read beyond 1; a range of 0 or less reaches nothing (0).
    float ForceByDistance(float distance) const;
    float PowerByDistance(float distance) const;
    // Pushes and damages what the blast reaches around `centre`; nothing without a range.
    void Blast(Vec3 centre) const;
};

// The destruction recipe shared by everything that breaks.
class DestroyEffectData : public DataAsset, public IPooledEffectSource {
public:
    static void Fields(FieldList<DestroyEffectData>& f) {
        f.Add("Shake", &DestroyEffectData::Shake);
        f.Add("ShakeParams", &DestroyEffectData::ShakeParams);
        f.Add("Explosion", &DestroyEffectData::Explosion);
        f.Add("ExplosionParams", &DestroyEffectData::ExplosionParams);
        f.Add("DestroyShowEffectPrefab", &DestroyEffectData::DestroyShowEffectPrefab);
    }

    // Shake by the distance to the camera, blast, then the effect under `parent` facing `up`;
    // callback once the effect has played and gone back to its pool (at once without one).
    void Execute(Transform* parent, Vec3 position, Vec3 up, Vec3 scale, Callback callback = {}) const;
    std::vector<const Template*> PooledTemplates() const override;

    bool Shake = false;
    DestroyShakeParameters ShakeParams;
    bool Explosion = false;
    DestroyExplosionParameters ExplosionParams;
    const Template* DestroyShowEffectPrefab = nullptr;
};

// Plays a pooled one-shot effect once and hands it back to its pool when the play ends, even
// when whoever asked for it is gone by then. Null when there is no template or no effect on it.
BaseShow* PlayPooledEffect(const Template* prefab, Transform* parent, Vec3 position, const Quat& rotation,
                           Vec3 scale, Callback onDone = {});
// The turn about the screen normal that makes an object's up point along `up`.
Quat UpRotation(Vec3 up);

// Takes a rigid body out of the simulation one physics step later, and puts it back.
class RigidbodyDisabler {
public:
    RigidbodyDisabler(Rigidbody2D* rigidbody, Component* owner);
    ~RigidbodyDisabler();
    RigidbodyDisabler(const RigidbodyDisabler&) = delete;
    RigidbodyDisabler& operator=(const RigidbodyDisabler&) = delete;
    void Enable(Callback onEnabled = {});
    void Disable(Callback onDisabled = {});
    // Cancels a disable that waits for its step.
    void Cancel();
    bool Pending() const { return CoroutineManager::Has(_link); }

private:
    // Bound to the owner, which outlives this disabler's pending step (it cancels it when it goes).
    static Routine DisableRoutine(Component& owner, RigidbodyDisabler* self, Callback onDisabled);

    Ref<Component> _owner;
    Ref<Rigidbody2D> _rigidbody;
    std::vector<Ref<Collider2D>> _attachedColliders;
    RigidbodyType2D _defaultBodyType = RigidbodyType2D::Dynamic;
    CoroutineLink _link;
};

// The common life of a destructible: it hears its damageable die and breaks once per life (a
// second death before it is enabled again, from a second activator or a kill of an object
// already broken, changes nothing).
template <class T>
class DestroyableBase : public Component {
public:
    Event<DestroyableBase, T*> Destroyed;

    void Awake() override {
        _transform = transform();
        _damageable = GetComponent<tf::Damageable>();
        if (tf::Damageable* d = _damageable.Get()) d->Died.Add(this, &DestroyableBase::OnDiedHandler);
        else Log::Warning(std::string(Type() ? Type()->name : "destructible") + " on " + gameObject()->name() +
                          " has no Damageable beside it and never breaks");
    }
    void OnEnable() override { _died = false; }
    void OnDestroy() override {
        if (tf::Damageable* d = _damageable.Get()) d->Died.Remove(this, &DestroyableBase::OnDiedHandler);
    }

    tf::Damageable* Damageable() const { return _damageable.Get(); }
    bool HasDied() const { return _died; }

protected:
    virtual void OnDiedHandler(tf::Damageable*) {
        if (TakeDeath()) OnDied();
    }
    // True for the first death of this life.
    bool TakeDeath() {
        if (_died) return false;
        _died = true;
        return true;
    }
    virtual void OnDied() = 0;
    void RaiseDestroyed() { Destroyed.Raise(static_cast<T*>(this)); }

    Ref<Transform> _transform;
    Ref<tf::Damageable> _damageable;

private:
    bool _died = false;
};

// A destructible with a rigid body: it breaks one physics step after its death, with the body
// already out of the simulation.
template <class T>
class DestroyableRigidbodyBase : public DestroyableBase<T> {
public:
    void Awake() override {
        DestroyableBase<T>::Awake();
        _rigidbody = this->template GetComponent<Rigidbody2D>();
        if (_rigidbody) _rigidbodyDisabler = std::make_unique<RigidbodyDisabler>(_rigidbody.Get(), this);
    }
    void OnEnable() override {
        DestroyableBase<T>::OnEnable();
        if (_rigidbodyDisabler) _rigidbodyDisabler->Enable();
    }
    void OnDisable() override {
        if (_rigidbodyDisabler) _rigidbodyDisabler->Cancel();
    }

protected:
    void OnDiedHandler(tf::Damageable*) override {
        if (!this->TakeDeath()) return;
        if (_rigidbodyDisabler) _rigidbodyDisabler->Disable(BindWeak(this, [this] { this->OnDied(); }));
        else this->OnDied();
    }

    Ref<Rigidbody2D> _rigidbody;
    std::unique_ptr<RigidbodyDisabler> _rigidbodyDisabler;
};

// The rigid kinds that only break: a falling stone, a gas bubble.
class StonePhysicsDestroyable : public DestroyableRigidbodyBase<StonePhysicsDestroyable> {
public:
    static void Fields(FieldList<StonePhysicsDestroyable>& f) {
        f.Add("DestroyEffect", &StonePhysicsDestroyable::DestroyEffect);
    }
    DestroyEffectData* DestroyEffect = nullptr;

protected:
    void OnDied() override;
};

class GasBubbleDestroyable : public DestroyableRigidbodyBase<GasBubbleDestroyable> {
public:
    static void Fields(FieldList<GasBubbleDestroyable>& f) {
        f.Add("DestroyEffect", &GasBubbleDestroyable::DestroyEffect);
    }
    DestroyEffectData* DestroyEffect = nullptr;

protected:
    void OnDied() override;
};

// A crate or a wall: the whole look gives way to the broken one and the object stays.
class BlockDestroyable : public DestroyableBase<BlockDestroyable> {
public:
    static void Fields(FieldList<BlockDestroyable>& f) {
        f.Add("FullBody", &BlockDestroyable::FullBody);
        f.Add("BrokenBody", &BlockDestroyable::BrokenBody);
        f.Add("DestroyEffectSlot", &BlockDestroyable::DestroyEffectSlot);
        f.Add("DestroyEffect", &BlockDestroyable::DestroyEffect);
    }
    Ref<GameObject> FullBody;
    Ref<GameObject> BrokenBody;
    Ref<Transform> DestroyEffectSlot;
    DestroyEffectData* DestroyEffect = nullptr;

    void Awake() override;

protected:
    void OnDied() override;
};

// A barrel: the first hit sets it burning, the fire grows as its health falls, and it blows
// up a moment after it dies.
class BarrelDestroyable : public DestroyableBase<BarrelDestroyable> {
public:
    static void Fields(FieldList<BarrelDestroyable>& f) {
        f.Add("BurningEffectPrefab", &BarrelDestroyable::BurningEffectPrefab);
        f.Add("DestroyDelay", &BarrelDestroyable::DestroyDelay);
        f.Add("DestroyEffect", &BarrelDestroyable::DestroyEffect);
        f.Add("FullBody", &BarrelDestroyable::FullBody);
        f.Add("BrokenBody", &BarrelDestroyable::BrokenBody);
    }
    const Template* BurningEffectPrefab = nullptr;
    float DestroyDelay = 0;
    DestroyEffectData* DestroyEffect = nullptr;
    Ref<GameObject> FullBody;
    Ref<GameObject> BrokenBody;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The fire's strength for a health: its share of the maximum, 0 without a usable maximum.
    static float BurnPower(float health, float maxHealth);
    PowerShowHideGroup* BurningEffect() const { return _burningEffect.Get(); }
    bool Exploding() const { return CoroutineManager::Has(_delayRoutine); }

protected:
    void OnDied() override;

private:
    void OnHealthChanged(tf::Damageable* d);
    void StartBurning(tf::Damageable* d);
    void UpdateBurning(tf::Damageable* d);
    void Explode();
    void ReturnBurning();

    CoroutineLink _delayRoutine;
    void (BarrelDestroyable::*_onHealthChangedStrategy)(tf::Damageable*) = &BarrelDestroyable::StartBurning;
    Ref<PowerShowHideGroup> _burningEffect;
};

// A shot shell: its trail shows while it flies, and it is gone once both its break effect and
// its trail have finished.
class ShellDestroyable : public DestroyableRigidbodyBase<ShellDestroyable> {
public:
    static void Fields(FieldList<ShellDestroyable>& f) {
        f.Add("ShowHideEffect", &ShellDestroyable::ShowHideEffect);
        f.Add("ShowEffect", &ShellDestroyable::ShowEffect);
        f.Add("DestroyEffect", &ShellDestroyable::DestroyEffect);
        f.Add("Body", &ShellDestroyable::Body);
        f.Add("Lifetime", &ShellDestroyable::Lifetime);
    }
    Ref<BaseShowHide> ShowHideEffect;
    Ref<BaseShow> ShowEffect;
    DestroyEffectData* DestroyEffect = nullptr;
    Ref<GameObject> Body;
    // Seconds of flight after which a shell that hit nothing breaks by itself and goes back to its
    // pool (one that left the level would fly on for good); 0 or less: no limit.
    float Lifetime = 10;

    ShellDestroyable();
    ~ShellDestroyable() override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;
    // The shooter's launch: force in the shell's own frame, and a spin.
    void AddForce(Vec2 force, float torque);

protected:
    void OnDied() override;

private:
    void CheckDestroyed();

    int _destroyEffectsCount = 0;
    float _age = 0;
    std::unique_ptr<EffectDisabler> _effectDisabler;
};

// Set off by the activation framework (a trigger, a timer, a designer-wired "Activate").
class Destroyable : public Activatable {
public:
    static void Fields(FieldList<Destroyable>& f) {
        f.Inherit<Activatable>();
        f.Add("DestroyEffectPrefab", &Destroyable::DestroyEffectPrefab);
    }
    const Template* DestroyEffectPrefab = nullptr;

protected:
    void OnActivate() override;
};

class DestroyableBlock : public Activatable {
public:
    static void Fields(FieldList<DestroyableBlock>& f) {
        f.Inherit<Activatable>();
        f.Add("DestroyEffect", &DestroyableBlock::DestroyEffect);
    }
    DestroyEffectData* DestroyEffect = nullptr;
    void Awake() override { _transform = transform(); }

protected:
    void OnActivate() override;

private:
    Ref<Transform> _transform;
};

class DestroyActivator : public Activatable {
public:
    static void Fields(FieldList<DestroyActivator>& f) {
        f.Inherit<Activatable>();
        f.Add("Damageables", &DestroyActivator::Damageables);
    }
    std::vector<Ref<tf::Damageable>> Damageables;
    void Awake() override;

protected:
    void OnActivate() override;
};

class ImpactItem : public Activatable {
public:
    static void Fields(FieldList<ImpactItem>& f) {
        f.Inherit<Activatable>();
        f.Add("ForceDirection", &ImpactItem::ForceDirection);
        f.Add("ForceMultiplier", &ImpactItem::ForceMultiplier);
        f.Add("ImpactEffectSlot", &ImpactItem::ImpactEffectSlot);
        f.Add("ImpactEffectPrefab", &ImpactItem::ImpactEffectPrefab);
    }
    Vec3 ForceDirection{0, -1, 0};
    float ForceMultiplier = 10;
    Ref<Transform> ImpactEffectSlot;
    const Template* ImpactEffectPrefab = nullptr;
    // The world impulse: none for a zero direction.
    static Vec2 Impulse(Vec3 direction, float multiplier);
    void Awake() override;

protected:
    void OnActivate() override;
};

// Sparks where things hit: the first entry, in order, whose least speed the impact reaches.
struct CollideEffectData {
    float MinPower = 0;
    const Template* CollideEffectPrefab = nullptr;
    static void Fields(FieldList<CollideEffectData>& f) {
        f.Add("MinPower", &CollideEffectData::MinPower);
        f.Add("CollideEffectPrefab", &CollideEffectData::CollideEffectPrefab);
    }
};

class CollideEffect : public DataAsset, public IPooledEffectSource {
public:
    static void Fields(FieldList<CollideEffect>& f) {
        f.Add("EffectDatas", &CollideEffect::EffectDatas);
        f.Add("InverseNormal", &CollideEffect::InverseNormal);
    }
    std::vector<CollideEffectData> EffectDatas;
    bool InverseNormal = true;

    void Apply(GameObject* owner, const Collision2D& collision) const;
    // The entry an impact of that speed picks, or null.
    const CollideEffectData* Pick(float power) const;
    std::vector<const Template*> PooledTemplates() const override;
};

class Collideable : public Component {
public:
    static void Fields(FieldList<Collideable>& f) { f.Add("Effect", &Collideable::Effect); }
    CollideEffect* Effect = nullptr;
    void OnCollisionEnter2D(const Collision2D& collision) override;
};

}  // namespace tf
