/*
 * Runs the gravity objects from three kinds of driver: frame updates, physics steps and trigger
 * events. A stone repels what is near it on a timer until a holder's area reports its body. The
 * holder then switches the repulsion off, makes the body kinematic, moves it to the centre with a
 * coroutine and finally locks it as static, while a second coroutine pushes other bodies out. Pull
 * state has to be set before its coroutine starts and cleared through one release path if the pull
 * is broken off. Satellites turn stored offsets a little each step, and the two colour controllers
 * ease a shown power towards its target and read colours from shared settings.
 */
#include "game/fields/gravity_stones.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "game/camera/effect_manager.h"
#include "game/core/prefab_pool.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/visual/movers.h"
#include "game/fields/unit_modifier_kinds.h"
#include "game/lander/rigidbody_extension.h"
#include "game/level/level_types.h"

namespace tf {

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void Warn(const Component& c, const char* type, const std::string& why) {
    Log::Warning(std::string(type) + " on " + c.gameObject()->name() + " " + why);
}

}  // namespace

// ---- settings ----

void GravityEffectSettings::Fields(FieldList<GravityEffectSettings>& f) {
    f.Add("BorderColorByGravity", &GravityEffectSettings::BorderColorByGravity);
    f.Add("UIColorByGravity", &GravityEffectSettings::UIColorByGravity);
    f.Add("MinColorByGravity", &GravityEffectSettings::MinColorByGravity);
    f.Add("MaxColorByGravity", &GravityEffectSettings::MaxColorByGravity);
    f.Add("LinearYCurve", &GravityEffectSettings::LinearYCurve);
    f.Add("LinearYMultiplier", &GravityEffectSettings::LinearYMultiplier);
    f.Add("ChangeSpeed", &GravityEffectSettings::ChangeSpeed);
    f.Add("ParticleSystemUpdateInterval", &GravityEffectSettings::ParticleSystemUpdateInterval);
    f.Add("BorderUpdateInterval", &GravityEffectSettings::BorderUpdateInterval);
    f.Add("UIOverlayUpdateInterval", &GravityEffectSettings::UIOverlayUpdateInterval);
}

// Maps −1..1 onto the gradient's 0..1: −1 gives 0, 0 gives 0.5, 0.5 gives 0.75, and a power of 3
// is clamped to 1. NaN is caught first because std::clamp would hand it straight back.
float GravityEffectSettings::At(float p) {
    if (std::isnan(p)) return 0.5f;
    return std::clamp(p * 0.5f + 0.5f, 0.0f, 1.0f);
}

// The curve is read at the raw power, not through At, so its keys live on the power's own scale. A
// result that is not finite becomes 0, so callers need no check of their own.
float GravityEffectSettings::GetLinearYMultiplier(float p) const {
    const float v = LinearYMultiplier * LinearYCurve.Evaluate(p);
    return std::isfinite(v) ? v : 0.0f;
}

// ---- repulsion ----

void RigidbodyRepulsion::Fields(FieldList<RigidbodyRepulsion>& f) {
    f.Add("AwakeSettings", &RigidbodyRepulsion::AwakeSettings);
    f.Add("SleepSettings", &RigidbodyRepulsion::SleepSettings);
    f.Add("HitsCount", &RigidbodyRepulsion::HitsCount);
    f.Add("CastMask", &RigidbodyRepulsion::CastMask);
    f.Add("RepulsionEffectPrefab", &RigidbodyRepulsion::RepulsionEffectPrefab);
}

void RigidbodyRepulsion::Awake() {
    // The mask is copied once, so a later change to CastMask does not reach the queries.
    _castMask = CastMask;
    if (HitsCount < 1) {
        Warn(*this, "RigidbodyRepulsion", "has HitsCount " + std::to_string(HitsCount) + "; it reads one hit");
        HitsCount = 1;
    }
    // Room for more than the hits it reads: the query reports all it finds before they are cut.
    _hits.reserve(static_cast<size_t>(HitsCount) + 8);
    _rigidbody = GetComponent<Rigidbody2D>();
    _rigidbodyExtension = GetComponent<RigidbodyExtension2D>();
    // SleepSettings are the starting point. Without a RigidbodyExtension2D nothing switches them,
    // so they stay in force.
    _currentSettings = &SleepSettings;
    if (!_rigidbody) {
        Warn(*this, "RigidbodyRepulsion", "has no rigid body; it repels nothing");
        return;
    }
    // Written as a negated comparison so that NaN and negative radii are reported too. This only
    // warns: Pulse makes the same test, so the other state's settings still work.
    for (const RepulsionSettings* s : {&AwakeSettings, &SleepSettings})
        if (!(s->Radius > 0))
            Warn(*this, "RigidbodyRepulsion",
                 std::string("has a ") + (s == &AwakeSettings ? "AwakeSettings" : "SleepSettings") +
                     ".Radius of zero; it repels nothing while " + (s == &AwakeSettings ? "awake" : "asleep"));
    if (RigidbodyExtension2D* ext = _rigidbodyExtension.Get()) {
        ext->Asleep.Add(this, &RigidbodyRepulsion::OnAsleep);
        // Settings follow the body's state from the start, not only from its first change.
        if (!ext->IsSleeping() && _rigidbody->IsAwake()) _currentSettings = &AwakeSettings;
    }
    // Reached only when there is a rigid body; until then Pulse does nothing, even when called
    // directly.
    _usable = true;
}

void RigidbodyRepulsion::OnDestroy() {
    if (RigidbodyExtension2D* ext = _rigidbodyExtension.Get()) ext->Asleep.Remove(this, &RigidbodyRepulsion::OnAsleep);
}

// Only the pointer changes. The time already gathered is kept and is compared with the new
// interval at the next Update.
void RigidbodyRepulsion::OnAsleep(bool asleep) { _currentSettings = asleep ? &SleepSettings : &AwakeSettings; }

// Time is added only while below the interval, so the pulse comes in the Update after the one that
// crosses it. With an interval of 0.2 and frames of 0.125 the sum goes 0.125, 0.25, and the third
// Update pulses. The overshoot is dropped, and an interval of 0 pulses on every Update.
void RigidbodyRepulsion::Update() {
    if (_elapsedTime < _currentSettings->TimeInterval) {
        _elapsedTime += Time::DeltaTime();
        return;
    }
    Pulse();
    _elapsedTime = 0;
}

void RigidbodyRepulsion::Pulse() {
    Rigidbody2D* self = _rigidbody.Get();
    const RepulsionSettings& s = *_currentSettings;
    if (!_usable || !self || !(s.Radius > 0)) return;
    const Vec2 position = self->position();
    // The stone's own world, queried into the kept buffer: the scene-wide query allocates (it lists
    // the loaded scenes and sorts what it found), and a stone meets only what shares its world.
    PhysicsWorld2D* world = self->World();
    if (!world) return;
    const int found = world->CircleCastAll(position, s.Radius, Vec2(_castDirection), 1, _hits,
                                           QueryFilter2D{_castMask, Physics2D::queriesHitTriggers()});
    // The cut comes before the filter below, so the stone's own colliders and triggers use up
    // places in HitsCount as well.
    const int count = std::min(found, HitsCount);
    // Only hits that can be pushed, or pushed from, count: the stone's own colliders and any
    // trigger (its own field, say) are no reason for a pulse.
    Vec2 sum{0, 0};
    int qualifying = 0;
    for (int i = 0; i < count; ++i) {
        const RaycastHit2D& hit = _hits[static_cast<size_t>(i)];
        if (!hit.collider || hit.collider->isTrigger() || hit.rigidbody == self) continue;
        // Counted before the push is worked out, so a hit whose push turns out to be zero still
        // makes this a pulse with an effect.
        ++qualifying;
        const Vec2 d = position - hit.point;
        // The weight falls from full at the centre to 0 at Radius, and the clamp keeps a point
        // beyond Radius from pulling. With Power 10, TimeInterval 0.2, Radius 2 and a hit 1 unit
        // away, k is 10 × 0.2 × 0.5 = 1. Scaling by TimeInterval makes each push smaller when
        // pulses come more often.
        const float k = s.Power * s.TimeInterval * std::clamp(1.0f - glm::length(d) / s.Radius, 0.0f, 1.0f);
        const Vec2 push = d * k;
        if (!Finite(push) || (push.x == 0 && push.y == 0)) continue;
        // d points from the hit to the stone, so the other body gets the negated push and the
        // stone the positive one. Static and kinematic bodies, and colliders without a body, take
        // no force but still add to the stone's own sum.
        if (hit.rigidbody && hit.rigidbody->bodyType() == RigidbodyType2D::Dynamic) hit.rigidbody->AddForce(-push);
        sum += push;
    }
    if (qualifying == 0) return;
    // A zero push would only keep the stone awake.
    if (Finite(sum) && (sum.x != 0 || sum.y != 0) && self->bodyType() == RigidbodyType2D::Dynamic)
        self->AddForce(sum);
    ++_pulseCount;
    PlayEffect(position);
}

// Borrows an effect from the pool under the shared effect root. The callback given to ShowHide is
// what returns it, so an object without a BaseShow has to go back at once or it would stay out of
// the pool.
void RigidbodyRepulsion::PlayEffect(Vec2 at) {
    if (!RepulsionEffectPrefab) return;
    GameObject* go = PrefabPoolManager::GetObject(RepulsionEffectPrefab, EffectManager::EffectRoot(), Vec3(at, 0),
                                                  Quat(1, 0, 0, 0));
    if (!go) return;
    BaseShow* show = go->GetComponent<BaseShow>();
    if (!show) {
        PrefabPoolManager::RemoveObject(go);
        return;
    }
    go->SetActive(true);  // pools keep their idle objects switched off
    show->ShowHide(BindWeak(show, [show] { PrefabPoolManager::RemoveObject(show); }));
}

// ---- stone ----

void GravityStone::Fields(FieldList<GravityStone>& f) {
    f.Add("_rigidbody2D", &GravityStone::_rigidbody2D);
    f.Add("_repulsion", &GravityStone::_repulsion);
    f.Add("MaterialEffect", &GravityStone::MaterialEffect);
    f.Add("GravityFieldEffect", &GravityStone::GravityFieldEffect);
    f.Add("ScaleCurve", &GravityStone::ScaleCurve);
    f.Add("ScaleMultiplier", &GravityStone::ScaleMultiplier);
    f.Add("_power", &GravityStone::_power);
}

void GravityStone::Awake() {
    if (!_rigidbody2D) _rigidbody2D = GetComponent<Rigidbody2D>();
    if (!_repulsion) _repulsion = GetComponent<RigidbodyRepulsion>();
    if (!_rigidbody2D) Warn(*this, "GravityStone", "has no rigid body; no holder can take it");
    // Applies the configured power to the material and the field, which otherwise would not show
    // it until someone called SetPower.
    SetPower(_power);
}

// A power that is not finite is ignored and the last good one stays. The field's scale is
// ScaleMultiplier times the curve's value, so with the default curve a power of 0.5 shows it at
// half of ScaleMultiplier. The scale is written only when it differs, which spares the transform
// needless changes.
void GravityStone::SetPower(float power) {
    if (!std::isfinite(power)) return;
    _power = power;
    if (MaterialPropertyTimeCurve* m = MaterialEffect.Get()) m->SetPower(power);
    if (Transform* t = GravityFieldEffect.Get()) {
        const Vec3 scale = ScaleMultiplier * ScaleCurve.Evaluate(power);
        if (std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z) && t->localScale() != scale)
            t->SetLocalScale(scale);
    }
}

void GravityStone::RepulsionEnable(bool value) {
    if (RigidbodyRepulsion* r = _repulsion.Get()) r->SetEnabled(value);
}

// ---- holder ----

void GravityStoneHolder::Fields(FieldList<GravityStoneHolder>& f) {
    f.Add("TriggerArea", &GravityStoneHolder::TriggerArea);
    f.Add("PushPower", &GravityStoneHolder::PushPower);
    f.Add("PullSpeed", &GravityStoneHolder::PullSpeed);
    f.Add("CompleteEffect", &GravityStoneHolder::CompleteEffect);
    f.Add("CompleteConstEffect", &GravityStoneHolder::CompleteConstEffect);
    f.Add("Completed", &GravityStoneHolder::Completed);
}

void GravityStoneHolder::Awake() {
    RigidbodyTriggerArea* area = TriggerArea.Get();
    if (!area) {
        Warn(*this, "GravityStoneHolder", "has no TriggerArea; it holds nothing");
        return;
    }
    if (!(PullSpeed > 0))
        Warn(*this, "GravityStoneHolder", "has a PullSpeed of zero; a stone that comes in snaps to the centre");
    _triggerAreaTransform = area->transform();
    // The subscriptions last from here to OnDestroy, not just while the holder is enabled, which
    // is why BodyEnter checks Enabled itself.
    area->BodyEnter.Add(this, &GravityStoneHolder::BodyEnter);
    area->BodyExit.Add(this, &GravityStoneHolder::BodyExit);
}

void GravityStoneHolder::FixedUpdate() {
    // Each target is used for one step only. Clearing the flag first means a stone that has gone
    // meanwhile leaves no stale move behind.
    if (!_pullMovePending) return;
    _pullMovePending = false;
    if (GravityStone* stone = _pullGravityStone.Get())
        if (Rigidbody2D* body = stone->Rigidbody()) body->MovePosition(_pullMoveTarget);
}

void GravityStoneHolder::OnDisable() {
    CoroutineManager::Stop(_pushRoutineLink);
    _others.clear();
    // A stone left half-way would stay kinematic with its repulsion off.
    if (_pullGravityStone || _pullBody) Release();
}

void GravityStoneHolder::OnDestroy() {
    if (RigidbodyTriggerArea* area = TriggerArea.Get()) {
        area->BodyEnter.Remove(this, &GravityStoneHolder::BodyEnter);
        area->BodyExit.Remove(this, &GravityStoneHolder::BodyExit);
    }
}

Vec2 GravityStoneHolder::Centre() const {
    const Transform* t = _triggerAreaTransform.Get();
    return t ? Vec2(t->position()) : Vec2(transform()->position());
}

void GravityStoneHolder::BodyEnter(Rigidbody2D* body) {
    if (!body || !Enabled()) return;
    // The stone must name this very body as its own. If it points to another body, or there is no
    // stone, the body is treated like any other and pushed out.
    if (GravityStone* stone = body->GetComponent<GravityStone>(); stone && stone->Rigidbody() == body)
        StoneEnter(stone, body);
    else
        AddOther(body);
}

void GravityStoneHolder::StoneEnter(GravityStone* stone, Rigidbody2D* body) {
    // One stone at a time: once a stone is held, or while one is being pulled, a different stone
    // joins the bodies to push out. The held stone entering again is ignored.
    if (GravityStone* held = _heldGravityStone.Get()) {
        if (held != stone) AddOther(body);
        return;
    }
    if (_pullGravityStone || _pullBody) {
        AddOther(body);
        return;
    }
    // Set before the coroutine starts, because PullRoutine takes its stone from here and would end
    // at once without it.
    _pullGravityStone = stone;
    _pullBody = body;
    stone->RepulsionEnable(false);
    // A kinematic body no longer answers to forces, and clearing both velocities stops it
    // drifting, so only the pull moves it.
    body->SetBodyType(RigidbodyType2D::Kinematic);
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
    CoroutineLink link = CoroutineManager::Start(PullRoutine([this] { OnPullCompleted(); }));
    // A pull with nothing to wait for, such as a stone already on the centre, can be over by the
    // time Start returns. Only a link that is still running is kept, so a finished one does not
    // overwrite the cleared state.
    if (CoroutineManager::Has(link)) _pullRoutineLink = std::move(link);
}

// Keeps each body in the list once, however often it is reported, so it is not pushed twice in a
// step. One routine serves the whole list. It ends when the list is empty, so the body has to be
// added before a new routine is started.
void GravityStoneHolder::AddOther(Rigidbody2D* body) {
    for (const Ref<Rigidbody2D>& o : _others)
        if (o.Get() == body) return;
    _others.emplace_back(body);
    if (!CoroutineManager::Has(_pushRoutineLink)) {
        CoroutineLink link = CoroutineManager::Start(PushRoutine());
        if (CoroutineManager::Has(link)) _pushRoutineLink = std::move(link);
    }
}

void GravityStoneHolder::BodyExit(Rigidbody2D* body) {
    // Compared by pointer alone, so it works when the stone component is already gone. A pulled
    // stone that leaves the area breaks off the pull and frees the socket.
    if (body && body == _pullBody) {
        Release();
        return;
    }
    std::erase_if(_others, [body](const Ref<Rigidbody2D>& o) { return !o || o.Get() == body; });
}

// Ends a pull without completing it: the routine stops, the stone becomes dynamic again with its
// repulsion on, and the socket can take another stone. With the stone already gone it still resets
// the holder's own state.
void GravityStoneHolder::Release() {
    CoroutineManager::Stop(_pullRoutineLink);
    _pullRoutineLink.clear();
    if (GravityStone* stone = _pullGravityStone.Get()) {
        if (Rigidbody2D* body = stone->Rigidbody()) body->SetBodyType(RigidbodyType2D::Dynamic);
        stone->RepulsionEnable(true);
    }
    _pullGravityStone = nullptr;
    _pullBody = nullptr;
    _pullMovePending = false;
}

Routine GravityStoneHolder::PushRoutine() {
    // Read once for each run of the routine, so the pushes keep to this point until the list
    // empties and a new run begins.
    const Vec2 centre = Centre();
    while (true) {
        // Bodies destroyed or switched off inside never say they left.
        std::erase_if(_others, [](const Ref<Rigidbody2D>& o) {
            return !o || !o->gameObject()->activeInHierarchy() || !o->Enabled();
        });
        if (_others.empty()) break;
        for (const Ref<Rigidbody2D>& o : _others) {
            Rigidbody2D* body = o.Get();
            const Vec2 d = body->position() - centre;
            const float length = glm::length(d);
            // A body right on the centre has no way out to be pushed along.
            if (!(length > 1e-6f) || body->bodyType() != RigidbodyType2D::Dynamic) continue;
            // Dividing by the length leaves only the direction, so the push is equally strong
            // anywhere in the area. With PushPower 20 and a step of 0.02 it is 0.4.
            const Vec2 force = d / length * PushPower * Time::FixedDeltaTime();
            if (Finite(force) && (force.x != 0 || force.y != 0)) body->AddForce(force);
        }
        // The wait sits outside the loop over the list, so bodies may enter or leave between steps
        // without upsetting an iteration in progress.
        co_await NextFixedStep{};
    }
}

Routine GravityStoneHolder::PullRoutine(Callback completed) {
    GravityStone* stone = _pullGravityStone.Get();
    Rigidbody2D* body = stone ? stone->Rigidbody() : nullptr;
    if (!body) co_return;
    const Vec2 centre = Centre();
    const Vec2 start = body->position();
    const float distance = glm::length(centre - start);
    // Without a usable speed or distance there is no duration to divide by, so the stone is placed
    // on the centre and the pull completes without waiting.
    if (!(PullSpeed > 0) || !std::isfinite(distance)) {
        body->SetPosition(centre);
    } else {
        // Three units at a PullSpeed of 1.5 take 2 seconds. After 0.5 seconds t is 0.25, so the
        // target is a quarter of the way in and the stone's power has faded to 0.75.
        const float duration = distance / PullSpeed;
        float elapsed = 0;
        while (elapsed < duration) {
            // Looked up again on every pass, because the stone may have been destroyed or switched
            // off while the routine was waiting.
            stone = _pullGravityStone.Get();
            if (!stone || !stone->gameObject()->activeInHierarchy() || !stone->Rigidbody()) {
                // The stone went away half-way: the socket is empty again.
                _pullRoutineLink.clear();
                // The link is cleared beforehand so that Release does not stop the very routine
                // that is calling it.
                Release();
                co_return;
            }
            const float t = elapsed / duration;
            _pullMoveTarget = start + (centre - start) * t;
            _pullMovePending = true;
            stone->SetPower(1 - t);
            elapsed += Time::DeltaTime();
            co_await NextFixedStep{};
        }
    }
    if (!_pullGravityStone) co_return;
    // Cleared before the callback, so nothing the completion sets off can stop this routine
    // through the link while it is still running.
    _pullRoutineLink.clear();
    completed();
}

void GravityStoneHolder::OnPullCompleted() {
    GravityStone* stone = _pullGravityStone.Get();
    if (!stone) return;
    // The stone is recorded as held, and the pull state cleared, before the effects and Completed
    // run, so whatever they call finds the gate open and the socket settled. Repulsion stays off,
    // as only Release turns it back on.
    _heldGravityStone = stone;
    if (Rigidbody2D* body = stone->Rigidbody()) body->SetBodyType(RigidbodyType2D::Static);
    _pullGravityStone = nullptr;
    _pullBody = nullptr;
    _pullMovePending = false;
    if (BaseShow* e = CompleteEffect.Get()) e->ShowHide();
    if (BaseShowHide* e = CompleteConstEffect.Get()) e->ShowAlter();
    Completed.Invoke();
}

// ---- satellites ----

void GravitySatelliteSystem::Awake() { SetUp(); }

void GravitySatelliteSystem::SetUp() {
    _transform = transform();
    // Runs parallel to SatellitesData by index. An entry without a satellite keeps its zero
    // offset, so the ones after it still line up.
    _satellitesDirection.assign(SatellitesData.size(), Vec3(0));
    if (SatellitesData.empty()) Warn(*this, "GravitySatelliteSystem", "has no satellites; it does nothing");
    for (size_t i = 0; i < SatellitesData.size(); ++i) {
        SatelliteData& s = SatellitesData[i];
        Transform* t = s.Satellite.Get();
        if (!t) {
            Warn(*this, "GravitySatelliteSystem", "SatellitesData[" + std::to_string(i) + "] has no satellite; skipped");
            continue;
        }
        // The offset is stored in the centre's local space, so the orbit follows when the centre
        // moves, turns or is scaled.
        _satellitesDirection[i] = _transform->InverseTransformPoint(t->position());
        if (!s.Rigidbody) s.Rigidbody = t->GetComponent<Rigidbody2D>();
    }
}

void GravitySatelliteSystem::FixedUpdate() {
    Transform* centre = _transform.Get();
    if (!centre) return;
    const float dt = Time::FixedDeltaTime();
    // Both sizes are checked because SatellitesData is public and may have grown since SetUp; new
    // entries wait for the next SetUp.
    for (size_t i = 0; i < SatellitesData.size() && i < _satellitesDirection.size(); ++i) {
        SatelliteData& s = SatellitesData[i];
        Transform* t = s.Satellite.Get();
        if (!t) continue;
        // An AngleSpeed of 30 with a step of 0.02 turns the offset by 0.6 degrees, which makes a
        // full circle in 12 seconds.
        const float a = glm::radians(s.AngleSpeed * dt);
        if (!std::isfinite(a)) continue;
        Vec3& o = _satellitesDirection[i];
        const float c = std::cos(a), sn = std::sin(a);
        // Turns the stored offset in place, so the angle builds up from step to step; a quarter
        // turn takes (1, 0) to (0, 1). The new vector is complete before it is assigned, so both
        // parts use the old x and y. The z part is kept.
        o = Vec3(o.x * c - o.y * sn, o.x * sn + o.y * c, o.z);
        const Vec3 world = centre->TransformPoint(o);
        const float spin = s.RotationSpeed * dt;
        if (Rigidbody2D* body = s.Rigidbody.Get()) {
            body->MovePosition(Vec2(world));
            if (spin != 0 && std::isfinite(spin)) body->MoveRotation(body->rotation() + spin);
        } else {
            // Without a body the satellite is only a picture: carry its transform.
            t->SetPosition(Vec3(Vec2(world), t->position().z));
        }
    }
}

// ---- border ----

void GravityBorderController::Fields(FieldList<GravityBorderController>& f) {
    f.Add("GravitySource", &GravityBorderController::GravitySource);
    f.Add("ParticleSystems", &GravityBorderController::ParticleSystems);
    f.Add("SpriteRenderers", &GravityBorderController::SpriteRenderers);
    f.Add("MeshRenderers", &GravityBorderController::MeshRenderers);
    f.Add("Settings", &GravityBorderController::Settings);
}

void GravityBorderController::Awake() {
    _mainModules.clear();
    for (const Ref<ParticleSystem>& ps : ParticleSystems)
        if (ps) _mainModules.push_back(ps.Get());
    if (!Settings) Warn(*this, "GravityBorderController", "has no Settings; it keeps its colours");
    ChooseStrategies();
    if (Settings) Settings->Changed.Add(this, &GravityBorderController::ChooseStrategies);
}

void GravityBorderController::OnDestroy() {
    if (Settings) Settings->Changed.Remove(this, &GravityBorderController::ChooseStrategies);
}

// Runs at Awake and again whenever the settings raise Changed, so an edited interval takes effect
// during play. OnInterval reads Settings without a check and relies on Update returning early when
// there are none.
void GravityBorderController::ChooseStrategies() {
    _updateColorStrategy = Settings && Settings->BorderUpdateInterval > 0 ? &GravityBorderController::OnInterval
                                                                          : &GravityBorderController::EveryFrame;
}

void GravityBorderController::Update() {
    const GravityScaleUnitModifierSource* source = GravitySource.Get();
    if (!source || !Settings) {
        // Without a source or settings the shown power falls back to 0 and nothing is recoloured,
        // so the last colours stay. When both are there again, the change starts from 0.
        _power = 0;
        return;
    }
    const float target = source->GravityScaleMultiplier();
    // Moves by at most ChangeSpeed per second, so with a ChangeSpeed of 1 going from 0 to 1 takes
    // a second. A target that is not finite leaves the shown power where it is.
    if (std::isfinite(target)) _power = MoveTowards(_power, target, Settings->ChangeSpeed * Time::DeltaTime());
    (this->*_updateColorStrategy)();
}

void GravityBorderController::EveryFrame() { Recolour(_power); }

void GravityBorderController::OnInterval() {
    // Subtracting the interval instead of resetting keeps the remainder, so the rhythm does not
    // drift. With an interval of 0.5 and frames of 0.25 the first recolour comes in the fourth
    // Update and then in every second one. There is at most one recolour per Update, however long
    // the frame was.
    if (_elapsedTime > Settings->BorderUpdateInterval) {
        Recolour(_power);
        _elapsedTime -= Settings->BorderUpdateInterval;
    }
    _elapsedTime += Time::DeltaTime();
}

void GravityBorderController::Recolour(float p) {
    ++_recolourCount;
    const Color c = Settings->GetBorderColor(p);
    float alpha = c.a;
    for (const Ref<SpriteRenderer>& s : SpriteRenderers)
        if (SpriteRenderer* r = s.Get()) {
            // Only the hue is taken over; each sprite keeps its own alpha, so fades done elsewhere
            // survive. The last live sprite's alpha is remembered for the meshes below, which get
            // the gradient's alpha if there is no sprite.
            r->color = Color(c.r, c.g, c.b, r->color.a);
            alpha = r->color.a;
        }
    for (const Ref<MeshRenderer>& m : MeshRenderers)
        if (MeshRenderer* r = m.Get())
            if (Material* mat = r->material()) mat->SetColor(c.WithAlpha(alpha));
    if (_mainModules.empty()) return;
    const MinMaxGradient start(Settings->GetMinColor(p), Settings->GetMaxColor(p));
    for (ParticleSystem* ps : _mainModules) ps->main.startColor = start;
}

// ---- screen overlay ----

void GravityUIEffectController::Fields(FieldList<GravityUIEffectController>& f) {
    f.Add("OverlayImages", &GravityUIEffectController::OverlayImages);
    f.Add("Settings", &GravityUIEffectController::Settings);
    f.Add("_power", &GravityUIEffectController::_power);
}

void GravityUIEffectController::OnEnable() {
    // Chosen on each enable because the subscription is dropped while disabled, and an edit made
    // in that time would otherwise be missed.
    ChooseStrategy();
    if (Settings) Settings->Changed.Add(this, &GravityUIEffectController::ChooseStrategy);
}

void GravityUIEffectController::OnDisable() {
    if (Settings) Settings->Changed.Remove(this, &GravityUIEffectController::ChooseStrategy);
}

void GravityUIEffectController::ChooseStrategy() {
    _updateStrategy = Settings && Settings->UIOverlayUpdateInterval > 0 ? &GravityUIEffectController::OnInterval
                                                                        : &GravityUIEffectController::EveryFrame;
}

void GravityUIEffectController::Update() {
    if (!Settings) return;
    // _power is the target given through SetPower and _workPower is what is shown. The overlay
    // therefore eases towards a sudden change, and a target that is not finite is passed over.
    if (std::isfinite(_power)) _workPower = MoveTowards(_workPower, _power, Settings->ChangeSpeed * Time::DeltaTime());
    (this->*_updateStrategy)();
}

void GravityUIEffectController::EveryFrame() { Recolour(_workPower); }

void GravityUIEffectController::OnInterval() {
    // Keeps the remainder in the same way as the border's timer, but with its own interval, so the
    // overlay and the border can refresh at different rates.
    if (_elapsedTime > Settings->UIOverlayUpdateInterval) {
        Recolour(_workPower);
        _elapsedTime -= Settings->UIOverlayUpdateInterval;
    }
    _elapsedTime += Time::DeltaTime();
}

void GravityUIEffectController::Recolour(float p) {
    ++_recolourCount;
    const Color c = Settings->GetUIOVerlayColor(p);
    // The alpha stays with each image, so a recolour does not disturb how visible the overlay is.
    for (const Ref<Image>& i : OverlayImages)
        if (Image* image = i.Get()) image->color = Color(c.r, c.g, c.b, image->color.a);
}

namespace {
// The lambda runs during static initialisation, so the method is registered by name before
// ordinary code needs it. The bool exists only to give that call a place to happen.
const bool g_calls [[maybe_unused]] = [] {
    ObjectCall::RegisterMethod<LevelTarget>("LevelTarget", "SetCompleted", &LevelTarget::SetCompleted);
    return true;
}();
}  // namespace

TF_REGISTER_ASSET(GravityEffectSettings);
TF_REGISTER_COMPONENT(RigidbodyRepulsion);
TF_REGISTER_COMPONENT(GravityStone);
TF_REGISTER_COMPONENT(GravityStoneHolder);
TF_REGISTER_COMPONENT(GravitySatelliteSystem);
TF_REGISTER_COMPONENT(GravityBorderController);
TF_REGISTER_COMPONENT(GravityUIEffectController);
TF_REGISTER_COMPONENT(GravityUnitEffect);
TF_REGISTER_COMPONENT(GravityUIEffect);

}  // namespace tf
