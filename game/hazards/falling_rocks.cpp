/*
 * Gives behaviour to hazards that wait, go off and tidy up: a hanging rock, a quake, spikes, a
 * wobbling bomb, a blinking mark and a probe that drills where it lands. The triggered ones work
 * in OnActivate and leave later steps to delay coroutines, whose links are stopped when the
 * component is disabled or destroyed. The bomb has two looping routines that feed OnRotation and
 * OnScale, while SetPrepareProgress sets both their speed and the strength of the movement. The
 * rock and the probe also listen to signals from other components, a death and a body falling
 * asleep. Delays that are not finite become 0 before they reach a timer.
 */
#include "game/hazards/falling_rocks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "game/camera/camera_shake.h"
#include "game/camera/effect_manager.h"
#include "game/core/prefab_pool.h"
#include "game/damage/damageable.h"
#include "game/damage/destruction.h"
#include "game/damage/shrapnel.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/hazards/hazard_lists.h"
#include "game/hazards/shooter.h"
#include "game/lander/rigidbody_extension.h"
#include "game/level/level_types.h"

namespace tf {

TF_REGISTER_COMPONENT(Stalactite);
TF_REGISTER_COMPONENT(Earthquake);
TF_REGISTER_COMPONENT(Earthspikes);
TF_REGISTER_COMPONENT(StoneBomb);
TF_REGISTER_COMPONENT(Exclamation);
TF_REGISTER_COMPONENT(SpikeWarnTarget);

namespace {

std::string Who(const Component& c, const char* fallback) {
    return std::string(c.Type() ? c.Type()->name.c_str() : fallback) + " " + c.gameObject()->name();
}

}  // namespace

// ---- Stalactite ----

Vec2 Stalactite::Impulse(Vec3 direction, float force) {
    // The length is taken in three dimensions and z is dropped afterwards, so a direction of (3,
    // 0, 4) with force 10 gives (6, 0), not (10, 0). The negated comparison below also turns away
    // a NaN length.
    const float l = glm::length(direction);
    if (!(l > 1e-6f) || !std::isfinite(l) || !std::isfinite(force)) return {0, 0};
    return Vec2(direction.x, direction.y) / l * force;
}

void Stalactite::Awake() {
    _rigidbody2D = GetComponent<Rigidbody2D>();
    if (!_rigidbody2D) Log::Warning(Who(*this, "Stalactite") + ": has no Rigidbody2D; it hangs where it is for good");
    if (!_damageable) _damageable = GetComponent<Damageable>();
    // Tried with a force of 1, so that the warning judges the direction alone and not a Force of
    // zero.
    if (Impulse(ForceDirection, 1) == Vec2(0, 0))
        Log::Warning(Who(*this, "Stalactite") + ": ForceDirection has no length; it drops without a push");
}

void Stalactite::Start() {
    // TakeIdleEffect refuses to work until this is set, so an enable before Start takes nothing
    // and this method takes the effect instead; later enables take it themselves.
    _started = true;
    // A rock set off before Start must keep its falling body, so only one that still hangs is
    // frozen.
    if (Rigidbody2D* rb = _rigidbody2D.Get(); rb && !_isActivate) rb->SetBodyType(RigidbodyType2D::Static);
    TakeIdleEffect();
}

void Stalactite::OnEnable() {
    if (Damageable* d = _damageable.Get()) d->Died.Add(this, &Stalactite::OnDeath);
    TakeIdleEffect();
}

void Stalactite::OnDisable() {
    if (Damageable* d = _damageable.Get()) d->Died.Remove(this, &Stalactite::OnDeath);
    ReturnIdleEffect();
}

void Stalactite::OnDestroy() {
    ReturnIdleEffect();
    Activatable::OnDestroy();
}

void Stalactite::TakeIdleEffect() {
    // Only while it hangs, once started, and not twice.
    if (!_started || _isActivate || _dead || _idleEffect || !IdleEffectPrefab) return;
    if (!gameObject()->activeInHierarchy()) return;
    Transform* t = transform();
    // The effect lives under the shared effect root, not under the rock, so it does not go away
    // with the rock and has to be handed back by ReturnIdleEffect.
    BaseShowHide* effect = PrefabPoolManager::GetObject<BaseShowHide>(IdleEffectPrefab, EffectManager::EffectRoot(),
                                                                     t->position(), t->rotation(), t->localScale());
    if (!effect) return;
    effect->gameObject()->SetActive(true);
    effect->Show();
    _idleEffect = effect;
}

void Stalactite::ReturnIdleEffect() {
    BaseShowHide* effect = _idleEffect.Get();
    // Forgotten before the hiding starts, so a second return does nothing and a new effect can be
    // taken while the old one fades.
    _idleEffect = nullptr;
    if (!effect) return;
    // The callback holds the effect and not the rock, because the rock may be destroyed before the
    // effect has finished hiding.
    Ref<BaseShowHide> ref = effect;
    effect->HideAlter([ref] {
        if (ref) PrefabPoolManager::RemoveObject(ref.Get());
    });
}

void Stalactite::OnActivate() {
    if (_dead) return;
    if (Rigidbody2D* rb = _rigidbody2D.Get()) {
        // The body has to be dynamic before the push, as a static one does not react to an
        // impulse.
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        const Vec2 impulse = Impulse(ForceDirection, Force);
        if (impulse != Vec2(0, 0)) rb->AddForce(impulse, ForceMode2D::Impulse);
    }
    Transform* t = transform();
    PlayPooledEffect(CrackEffectPrefab, EffectManager::EffectRoot(), t->position(), t->rotation(), t->localScale());
    ReturnIdleEffect();
}

void Stalactite::OnDeath(Damageable*) {
    if (_dead) return;  // a second kill of what is already breaking
    // Set before anything else, so that a further kill, a late activation or a new idle effect is
    // turned away while the rock breaks.
    _dead = true;
    ReturnIdleEffect();
    Transform* slot = DestroyEffectSlot ? DestroyEffectSlot.Get() : transform();
    PlayPooledEffect(DestroyEffectPrefab, EffectManager::EffectRoot(), slot->position(), slot->rotation(),
                     slot->lossyScale());
    Destroy(gameObject());
}

float Stalactite::GateOpenFor() const {
    // The way is shut while the rock hangs and while it falls, and opens for good once its body
    // has come to rest. Without a body there is no fall to wait for.
    if (!_isActivate) return 0.0f;
    const Rigidbody2D* rb = _rigidbody2D.Get();
    if (!rb) return kOpenForGood;
    return rb->IsSleeping() ? kOpenForGood : 0.0f;
}

std::vector<const Template*> Stalactite::PooledTemplates() const {
    std::vector<const Template*> out;
    for (const Template* t : {IdleEffectPrefab, CrackEffectPrefab, DestroyEffectPrefab})
        if (t) out.push_back(t);
    return out;
}

// ---- Earthquake ----

void Earthquake::Awake() {
    if (!(AudioDuration > 0))
        Log::Warning(Who(*this, "Earthquake") + ": AudioDuration is not above 0; its rumble stops at once");
}

void Earthquake::OnActivate() {
    CameraEffectManager::Shake(Shake);
    BaseShowHide* audio = Audio.Get();
    if (audio) audio->Show();
    // A repeated quake starts the wait over: with AudioDuration 4 and a second call at 3 s, the
    // rumble ends at 7 s.
    CoroutineManager::Stop(_waitLink);
    const float wait = std::isfinite(AudioDuration) ? std::max(0.0f, AudioDuration) : 0.0f;
    _waitLink = CoroutineManager::Delay(wait, this, [this] {
        _waitLink.clear();
        if (BaseShowHide* a = Audio.Get()) a->Hide();
    });
}

void Earthquake::OnDisable() {
    // The planned Hide will not run any more, so a rumble still waiting for it is silenced here.
    // This must be asked before the link is stopped.
    if (CoroutineManager::Has(_waitLink)) {
        if (BaseShowHide* a = Audio.Get()) a->SetHidden();
    }
    CoroutineManager::Stop(_waitLink);
    _waitLink.clear();
}

// ---- Earthspikes ----

void Earthspikes::Awake() {
    DropMissing(Spikes, *this, "Spikes", "Earthspikes");
    _links.reserve(Spikes.size());
}

void Earthspikes::Start() {
    for (const Ref<BaseShowHide>& s : Spikes)
        if (BaseShowHide* spike = s.Get()) spike->SetHidden();
}

void Earthspikes::OnActivate() {
    // Upper end of the random delay; a negative or non-finite RandomDelay becomes 0, which brings
    // the spikes out together.
    const float most = std::isfinite(RandomDelay) ? std::max(0.0f, RandomDelay) : 0.0f;
    for (const Ref<BaseShowHide>& s : Spikes) {
        BaseShowHide* spike = s.Get();
        if (!spike) continue;
        const float delay = Random::Range(0.0f, most);
        if (delay <= 0) {
            spike->Show();
            continue;
        }
        Ref<BaseShowHide> ref = spike;
        // Tied to this component, so that OnDisable can stop spikes that are not out yet.
        _links.push_back(CoroutineManager::Delay(delay, this, [ref] {
            if (ref) ref->Show();
        }));
    }
    if (BaseShowHide* small = SmallSpikes.Get()) small->Show();
    if (BaseShow* p = Particles.Get()) p->ShowHide();
    if (BaseShowHide* a = Audio.Get()) a->Show();
}

void Earthspikes::OnDisable() {
    for (const CoroutineLink& l : _links) CoroutineManager::Stop(l);
    _links.clear();
}

size_t Earthspikes::PendingSpikes() const {
    // Finished delays stay in the list until OnDisable clears it, so its size would count too
    // many.
    return static_cast<size_t>(
        std::count_if(_links.begin(), _links.end(), [](const CoroutineLink& l) { return CoroutineManager::Has(l); }));
}

// ---- StoneBomb ----

StoneBomb::StoneBomb() = default;
StoneBomb::~StoneBomb() = default;

void StoneBomb::Awake() {
    _transform = transform();
    if (!PrepareTransform) PrepareTransform = transform();
    Transform* p = PrepareTransform.Get();
    // The resting pose. OnScale and OnRotation work from it each time instead of from the current
    // pose, so the wobble does not drift.
    _startScale = p->localScale();
    _startEuler = p->eulerAngles();
    if (!(RotationDuration > 0) && RotationPower != Vec3(0, 0, 0))
        Log::Warning(Who(*this, "StoneBomb") + ": RotationDuration is not above 0; it does not turn");
    if (!(ScaleDuration > 0) && ScalePower != Vec3(0, 0, 0))
        Log::Warning(Who(*this, "StoneBomb") + ": ScaleDuration is not above 0; it does not swell");
    if (!Body) Log::Warning(Who(*this, "StoneBomb") + ": Body is missing");
    const float noise = std::isfinite(DurationNoise) ? std::fabs(DurationNoise) : 0.0f;
    auto make = [noise](float base, LoopRoutine::ProgressAction action) {
        const bool upFirst = Random::Range(0, 2) == 0;
        // Both loops draw their own length and first direction, so they do not move in step: a
        // base of 0.5 with a DurationNoise of 0.2 gives 0.4 to 0.6 s.
        const float duration = base * (1 + Random::Range(-noise, noise));
        // The first sweep runs from one end to the other, either way round.
        return std::make_unique<LoopRoutine>(upFirst ? -1.0f : 1.0f, upFirst ? 1.0f : -1.0f, 0.0f,
                                             std::isfinite(duration) ? duration : 0.0f, false, LoopMode::PingPong,
                                             std::move(action));
    };
    _rotationLoopRoutine = make(RotationDuration, [this](float v) { OnRotation(v); });
    _scaleLoopRoutine = make(ScaleDuration, [this](float v) { OnScale(v); });
    // Comes after both loops are made, so that they receive their starting speed.
    SetPrepareProgress(0);
}

void StoneBomb::OnDisable() {
    if (_rotationLoopRoutine) _rotationLoopRoutine->ImmediateStop();
    if (_scaleLoopRoutine) _scaleLoopRoutine->ImmediateStop();
}

void StoneBomb::BeginPrepare() {
    if (_isActivate) return;
    _rotationLoopRoutine->Play();
    _scaleLoopRoutine->Play();
}

void StoneBomb::EndPrepare() {
    _rotationLoopRoutine->Stop({});
    _scaleLoopRoutine->Stop({});
}

void StoneBomb::SetPrepareProgress(float t) {
    _prepareProgress = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    // The 1 is normal speed, to which the curve adds: TimeMultiplier 2 and a curve value of 0.5
    // give 2, twice as fast. Below zero the loops stand still, and a non-finite result falls back
    // to normal speed.
    const float m = TimeMultiplier * TimeMultiplierCurve.Evaluate(_prepareProgress) + 1;
    const float multiplier = std::isfinite(m) ? std::max(0.0f, m) : 1.0f;
    if (_rotationLoopRoutine) _rotationLoopRoutine->SetTimeMultiplier(multiplier);
    if (_scaleLoopRoutine) _scaleLoopRoutine->SetTimeMultiplier(multiplier);
}

bool StoneBomb::Wobbling() const {
    return (_rotationLoopRoutine && _rotationLoopRoutine->IsRunning()) ||
           (_scaleLoopRoutine && _scaleLoopRoutine->IsRunning());
}

// p sweeps between -1 and 1, so the bomb shrinks as much as it swells: with ScalePower 0.2 and a
// curve value of 0.5, a start scale of 1 moves between 0.9 and 1.1.
void StoneBomb::OnScale(float p) {
    if (Transform* t = PrepareTransform.Get())
        t->SetLocalScale(_startScale + ScalePower * (p * ScalePowerCurve.Evaluate(_prepareProgress)));
}

void StoneBomb::OnRotation(float p) {
    if (Transform* t = PrepareTransform.Get())
        t->SetRotation(Transform::EulerToQuat(_startEuler +
                                              RotationPower * (p * RotationPowerCurve.Evaluate(_prepareProgress))));
}

void StoneBomb::OnActivate() {
    // The loops end first, so that no further wobble moves the transform whose position and
    // direction the effect uses.
    _rotationLoopRoutine->ImmediateStop();
    _scaleLoopRoutine->ImmediateStop();
    if (GameObject* body = Body.Get()) body->SetActive(false);
    Transform* t = _transform.Get();
    if (DestroyEffect && t) DestroyEffect->Execute(EffectManager::EffectRoot(), t->position(), t->up(), t->localScale());
    if (Shrapnel* s = ShellShrapnel.Get()) s->Activate();
    gameObject()->SetActive(false);
}

// ---- Exclamation ----

void Exclamation::Awake() {
    _image = GetComponent<Graphic>();
    // The sprite is only looked for when there is no image, so at most one of the two is coloured.
    if (!_image) _sprite = GetComponent<SpriteRenderer>();
    if (!_image && !_sprite) Log::Warning(Who(*this, "Exclamation") + ": has no image or sprite to colour");
    if (!(Duration > 0) || !std::isfinite(Duration))
        Log::Warning(Who(*this, "Exclamation") + ": Duration is not above 0; it keeps its colour");
}

void Exclamation::Update() { Advance(Time::DeltaTime()); }

void Exclamation::Advance(float dt) {
    if (!(Duration > 0) || !std::isfinite(Duration) || !std::isfinite(dt)) return;
    // With Duration 1 and steps of 0.4 the time runs 0.4, 0.8, 1.2, then drops to about 0.2 on a
    // frame that sets no colour. The overshoot is carried into the next cycle, so the rhythm does
    // not slip.
    if (_elapsedTime < Duration) {
        _elapsedTime += dt;
        SetColor(ColorGradient.Evaluate(_elapsedTime / Duration));
    } else {
        _elapsedTime -= Duration;
    }
}

void Exclamation::SetColor(const Color& c) {
    if (Graphic* g = _image.Get()) g->color = c;
    else if (SpriteRenderer* s = _sprite.Get()) s->color = c;
}

// ---- SpikeWarnTarget ----

bool SpikeWarnTarget::Upright(Vec3 up) {
    const float l = glm::length(up);
    if (!(l > 1e-6f) || !std::isfinite(l)) return false;
    // One minus the cosine of the tilt: below 0.1 means leaning less than about 26 degrees from
    // straight up.
    return 1 - glm::dot(up / l, Vec3(0, 1, 0)) < 0.1f;
}

void SpikeWarnTarget::Awake() {
    _transform = transform();
    _rigidbody = GetComponent<Rigidbody2D>();
    _rigidbodyExtension = GetComponent<RigidbodyExtension2D>();
    if (!_rigidbody) Log::Warning(Who(*this, "SpikeWarnTarget") + ": has no Rigidbody2D; it never plants");
    // The signal that the body has fallen asleep comes from this extension, so it is added where a
    // body has none.
    if (!_rigidbodyExtension && _rigidbody) _rigidbodyExtension = gameObject()->AddComponent<RigidbodyExtension2D>();
    if (RigidbodyExtension2D* ext = _rigidbodyExtension.Get()) ext->Asleep.Add(this, &SpikeWarnTarget::OnSleepChanged);
}

void SpikeWarnTarget::OnDestroy() {
    if (RigidbodyExtension2D* ext = _rigidbodyExtension.Get())
        ext->Asleep.Remove(this, &SpikeWarnTarget::OnSleepChanged);
    CoroutineManager::Stop(_waitLink);
    CoroutineManager::Stop(_echoLink);
}

void SpikeWarnTarget::OnSleepChanged(bool asleep) {
    // Only a probe that has come to rest counts, and only once: waking is no landing, and the
    // planted probe's own static body reads as asleep again.
    if (!asleep || _planted || !_rigidbody) return;
    Transform* t = _transform.Get();
    // A probe lying on its side stays subscribed, so it can still plant if it is righted and comes
    // to rest again.
    if (!t || !Upright(t->up())) return;
    Plant();
}

void SpikeWarnTarget::Plant() {
    // Set before the body turns static, since that change may report sleep again and must not
    // plant the probe twice.
    _planted = true;
    if (RigidbodyExtension2D* ext = _rigidbodyExtension.Get())
        ext->Asleep.Remove(this, &SpikeWarnTarget::OnSleepChanged);
    if (Rigidbody2D* rb = _rigidbody.Get()) rb->SetBodyType(RigidbodyType2D::Static);
    if (LevelTarget* target = Target.Get()) target->SetCompleted();
    if (BaseShowHide* lamp = Lamp.Get()) lamp->Show();
    auto upToSpeed = BindWeak(this, [this] {
        if (BaseShowHide* d = DrillEffect.Get()) d->Show();
        if (BaseShowHide* g = GroundParticles.Get()) g->Show();
        Completed.Invoke();
    });
    // The drill gets the callback to run later; without a drill the effects and Completed follow
    // at once. The level target does not wait for either.
    if (DrillRotation* r = DrillRotationEffect.Get()) r->Activate(std::move(upToSpeed));
    else upToSpeed();
    // Counted from planting, not from the moment the drill is up to speed.
    const float duration = std::isfinite(DrillDuration) ? std::max(0.0f, DrillDuration) : 0.0f;
    _waitLink = CoroutineManager::Delay(duration, this, [this] { StopDrilling(); });
}

void SpikeWarnTarget::StopDrilling() {
    _waitLink.clear();
    if (DrillRotation* r = DrillRotationEffect.Get()) r->Deactivate();
    if (BaseShowHide* g = GroundParticles.Get()) g->Hide();
    if (BaseShow* echo = EchoEffect.Get()) echo->ShowHide();
}

}  // namespace tf
