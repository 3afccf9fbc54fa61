/*
 * Turns landings and touches into progress. A station runs one fill routine for each craft resting
 * on it, an artifact unlocks its achievement on the player's touch, and beacons and radar boxes
 * switch on when the player's body enters their area. Event subscriptions are paired with a
 * removal in OnDestroy or OnDisable. Enabled beacons also join one shared list, which the craft's
 * radar scans every frame for the nearest one not yet found. Effects are optional: a missing one
 * is skipped and the rest goes on.
 */
#include "game/lander/pickups.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "game/achievements/achievement_data.h"
#include "game/achievements/achievements_manager.h"
#include "game/core/float_variable.h"
#include "game/effects/showhide/base_show_hide.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/visual/glow_effects.h"
#include "game/fields/rigidbody_trigger_area.h"
#include "game/lander/inventory.h"
#include "game/lander/lander.h"
#include "game/level/platforms.h"

namespace tf {

namespace {
// A missing body counts as no player, so the enter handlers can pass on what they get unchecked.
// The tag is read from the body's own object.
bool IsPlayer(const Rigidbody2D* body) { return body && body->gameObject()->CompareTag("Player"); }
}  // namespace

// ---- FillingStation ----

void FillingStation::Fields(FieldList<FillingStation>& f) {
    f.Add("Place", &FillingStation::Place);
    f.Add("ItemData", &FillingStation::ItemData);
    f.Add("FillDuration", &FillingStation::FillDuration);
    f.Add("FillingEffect", &FillingStation::FillingEffect);
}

// For unit-length axes the dot is the cosine of the angle between them: a 20° tilt gives about
// 0.94 and counts, 30° gives about 0.87 and does not. The tilt is measured against the station, so
// a craft lying flush on a sloping station still counts.
bool FillingStation::Upright(const Vec3& landerUp, const Vec3& stationUp) {
    const double dot = static_cast<double>(landerUp.x) * stationUp.x + static_cast<double>(landerUp.y) * stationUp.y +
                       static_cast<double>(landerUp.z) * stationUp.z;
    return dot > 0.9;
}

void FillingStation::Awake() {
    _transform = transform();
    // No duration (or a nonsense one) fills at once rather than never.
    _fillSpeed = FillDuration > 0 ? 1.0f / FillDuration : std::numeric_limits<float>::infinity();
    if (LandingPlace* place = Place.Get()) {
        place->Landed.Add(this, &FillingStation::OnLanderLanded);
        place->FlyUp.Add(this, &FillingStation::OnLanderFlyUp);
        _subscribed = true;
    } else {
        Log::Warning(gameObject()->name() + ": FillingStation.Place is missing; it fills nothing");
    }
    if (!ItemData) Log::Warning(gameObject()->name() + ": FillingStation.ItemData is missing");
}

void FillingStation::OnDestroy() {
    // Awake may have found no place, and a place found then may be gone by now, so both the flag
    // and the reference are tested.
    if (_subscribed)
        if (LandingPlace* place = Place.Get()) {
            place->Landed.Remove(this, &FillingStation::OnLanderLanded);
            place->FlyUp.Remove(this, &FillingStation::OnLanderFlyUp);
        }
    _subscribed = false;
}

bool FillingStation::Filling(const Lander* lander) const { return _fillingLinks.count(lander) > 0; }

void FillingStation::OnLanderLanded(Lander* lander) {
    // A craft that is too tilted or lacks an inventory or a tank is turned away before the item,
    // the effect or a running fill is changed.
    if (!lander || !lander->Inventory || !Upright(lander->transform()->up(), _transform->up())) return;
    FloatVariable* tank = lander->Inventory->Volume();
    if (!tank) return;
    lander->Inventory->SetItemData(ItemData);
    if (BaseShowHide* e = FillingEffect.Get()) e->Show();
    // A landing without a lift-off in between (a missed wake-up) never runs two fills.
    if (auto it = _fillingLinks.find(lander); it != _fillingLinks.end()) {
        StopRoutine(it->second);
        _fillingLinks.erase(it);
    }
    // Recorded before the first step, which may already finish the fill.
    _fillingLinks[lander] = RoutineHandle{};
    RoutineHandle h = StartRoutine(Fill(tank, lander));
    // The first step has already run inside StartRoutine. The entry is looked up again, so that
    // one removed during that step is not brought back by storing the handle.
    if (auto it = _fillingLinks.find(lander); it != _fillingLinks.end()) it->second = h;
}

// Tops the tank up once per frame. The test comes before the first addition, so a craft landing
// with a full tank goes straight to Filled, which hides the effect the landing has just shown.
Routine FillingStation::Fill(FloatVariable* tank, const Lander* lander) {
    while (true) {
        if (tank->Value() >= tank->MaxValue) break;
        // An infinite speed must not reach the addition below: multiplied by a zero frame time it
        // would give NaN, and the tank would never compare as full.
        if (!std::isfinite(_fillSpeed)) {
            tank->SetValue(tank->MaxValue);
            break;
        }
        // The speed is in tank units per second: a FillDuration of 5 gives 0.2, so an empty tank
        // with a maximum of 1 takes 5 seconds.
        tank->SetValue(tank->Value() + _fillSpeed * Time::DeltaTime());
        co_await NextFrame{};
    }
    Filled(lander);
}

// Since the entry is kept, Filling and FillingCount still include a craft that rests here with a
// full tank.
void FillingStation::Filled(const Lander*) {
    // The entry stays until the craft flies up.
    if (BaseShowHide* e = FillingEffect.Get()) e->Hide();
}

// Ends the fill early or clears up after a finished one. A craft whose landing did not count has
// no entry, so its lift-off leaves the effect alone.
void FillingStation::OnLanderFlyUp(Lander* lander) {
    auto it = _fillingLinks.find(lander);
    if (it == _fillingLinks.end()) return;
    StopRoutine(it->second);
    _fillingLinks.erase(it);
    if (BaseShowHide* e = FillingEffect.Get()) e->Hide();
}

// ---- Artifact ----

void Artifact::Fields(FieldList<Artifact>& f) {
    f.Add("ActivatedEffect", &Artifact::ActivatedEffect);
    f.Add("ActivateEffect", &Artifact::ActivateEffect);
    f.Add("GlowEffect", &Artifact::GlowEffect);
    f.Add("TriggerArea", &Artifact::TriggerArea);
    f.Add("Achievement", &Artifact::Achievement);
}

void Artifact::Start() {
    if (!Achievement) {
        // Nothing to unlock: it stays as it stands and ignores the craft.
        Log::Warning(gameObject()->name() + ": Artifact.Achievement is missing; it does nothing");
        _activated = true;
        return;
    }
    // An achievement completed earlier puts the artifact straight into its found look, without the
    // unlocking effects, and it never listens for the craft.
    _activated = AchievementsManager::IsCompleted(*Achievement);
    if (_activated) {
        if (BaseShowHide* e = ActivatedEffect.Get()) e->SetShown();
        return;
    }
    if (BaseShowHide* e = ActivatedEffect.Get()) e->SetHidden();
    if (!_subscribed)
        if (RigidbodyTriggerArea* area = TriggerArea.Get()) {
            area->BodyEnter.Add(this, &Artifact::OnBodyEnter);
            _subscribed = true;
        }
}

void Artifact::OnBodyEnter(Rigidbody2D* body) {
    if (!IsPlayer(body)) return;
    Unsubscribe();
    Activate();
}

// Can also be called without a touch. The flag is set before anything else runs, so a call that
// comes back here from the unlock or an effect does nothing.
void Artifact::Activate() {
    if (_activated || !Achievement) return;
    _activated = true;
    if (!AchievementsManager::IsCompleted(*Achievement)) AchievementsManager::Unlock(*Achievement);
    if (BaseShow* e = ActivateEffect.Get()) e->ShowHide();
    if (MeshGlowEffect* g = GlowEffect.Get()) g->Play();
    if (BaseShowHide* e = ActivatedEffect.Get()) e->ShowAlter();
}

// Runs on the touch and again on destruction; the flag turns the second call into a no-op.
void Artifact::Unsubscribe() {
    if (!_subscribed) return;
    if (RigidbodyTriggerArea* area = TriggerArea.Get()) area->BodyEnter.Remove(this, &Artifact::OnBodyEnter);
    _subscribed = false;
}

void Artifact::OnDestroy() { Unsubscribe(); }

// ---- Beacon ----

namespace {
// Built on the first call, so it does not depend on the order in which static objects are
// initialised. It holds plain pointers in the order of enabling, and OnDisable must take each one
// out. Enabling or disabling a beacon while looping over the list would invalidate the loop.
std::vector<Beacon*>& Beacons() {
    static std::vector<Beacon*> all;
    return all;
}
}  // namespace

const std::vector<Beacon*>& Beacon::All() { return Beacons(); }

void Beacon::Fields(FieldList<Beacon>& f) {
    f.Inherit<Interactable>();
    f.Add("LightEffect", &Beacon::LightEffect);
    f.Add("ActivatedEffect", &Beacon::ActivatedEffect);
    f.Add("TriggerArea", &Beacon::TriggerArea);
}

void Beacon::OnEnable() {
    Interactable::OnEnable();
    Beacons().push_back(this);
    if (RigidbodyTriggerArea* area = TriggerArea.Get()) area->BodyEnter.Add(this, &Beacon::OnBodyEnter);
}

void Beacon::OnDisable() {
    std::erase(Beacons(), this);
    if (RigidbodyTriggerArea* area = TriggerArea.Get()) area->BodyEnter.Remove(this, &Beacon::OnBodyEnter);
    Interactable::OnDisable();
}

void Beacon::OnBodyEnter(Rigidbody2D* body) {
    if (IsPlayer(body)) Activate();
}

void Beacon::OnActivate(Callback) {
    // Not cleared by switching off, so a beacon found once is no longer a target for the radar.
    _found = true;
    if (BaseShowHide* l = LightEffect.Get()) l->Show();
    if (BaseShow* e = ActivatedEffect.Get()) e->ShowHide();
    Activated.Raise();
}

void Beacon::OnDeactivate(Callback) {
    if (BaseShowHide* l = LightEffect.Get()) l->Hide();
}

void Beacon::OnSetActive() {
    if (BaseShowHide* l = LightEffect.Get()) l->SetShown();
}

void Beacon::OnSetDeactive() {
    if (BaseShowHide* l = LightEffect.Get()) l->SetHidden();
}

// ---- RadarBox ----

void RadarBox::Fields(FieldList<RadarBox>& f) {
    f.Inherit<Interactable>();
    f.Add("LightEffect", &RadarBox::LightEffect);
    f.Add("AnimationEffect", &RadarBox::AnimationEffect);
    f.Add("AudioEffect", &RadarBox::AudioEffect);
    f.Add("TriggerArea", &RadarBox::TriggerArea);
}

void RadarBox::OnEnable() {
    Interactable::OnEnable();
    if (RigidbodyTriggerArea* area = TriggerArea.Get()) area->BodyEnter.Add(this, &RadarBox::OnBodyEnter);
}

void RadarBox::OnDisable() {
    if (RigidbodyTriggerArea* area = TriggerArea.Get()) area->BodyEnter.Remove(this, &RadarBox::OnBodyEnter);
    Interactable::OnDisable();
}

void RadarBox::OnBodyEnter(Rigidbody2D* body) {
    if (IsPlayer(body)) Activate();
}

// Runs as a chain: the animation shows first, its end starts the light and the sound together, and
// the end of the light calls onComplete. A missing animation or light is passed over, so the chain
// still reaches onComplete.
void RadarBox::OnActivate(Callback onComplete) {
    auto lit = BindWeak(this, [this, cb = std::move(onComplete)] {
        if (BaseShowHide* l = LightEffect.Get()) {
            l->Show(cb);
        } else if (cb) {
            cb();
        }
        if (BaseShow* a = AudioEffect.Get()) a->ShowHide();
    });
    if (BaseShowHide* a = AnimationEffect.Get()) {
        a->Show(std::move(lit));
    } else {
        lit();
    }
}

// The animation and the light go off side by side, unlike switching on, where the light waits for
// the animation.
void RadarBox::OnDeactivate(Callback) {
    if (BaseShowHide* a = AnimationEffect.Get()) a->Hide();
    if (BaseShowHide* l = LightEffect.Get()) l->Hide();
}

void RadarBox::OnSetActive() {
    for (BaseShowHide* e : {LightEffect.Get(), AnimationEffect.Get()})
        if (e) {
            // Stopped first, so that a transition still under way does not carry on over the state
            // set next.
            e->Stop();
            e->SetShown();
        }
}

void RadarBox::OnSetDeactive() {
    for (BaseShowHide* e : {LightEffect.Get(), AnimationEffect.Get()})
        if (e) {
            e->Stop();
            e->SetHidden();
        }
}

// ---- Radar ----

void Radar::Fields(FieldList<Radar>& f) {
    f.Add("Horizontal", &Radar::Horizontal);
    f.Add("RotationCurve", &Radar::RotationCurve);
    f.Add("Duration", &Radar::Duration);
    f.Add("MinRotation", &Radar::MinRotation);
    f.Add("MaxRotation", &Radar::MaxRotation);
}

void Radar::Start() {
    _elapsedTime = 0;
    // The sweep is added to the pose the dish was placed in, so MinRotation and MaxRotation are
    // offsets from it.
    if (Transform* h = Horizontal.Get()) _startEuler = h->localEulerAngles();
}

void Radar::Update() {
    Transform* h = Horizontal.Get();
    if (!h) return;
    // Without a sweep time the dish stands still (and nothing is divided by it).
    if (!(Duration > 0)) return;
    // The remainder is kept, so the sweep does not lose time: with a Duration of 2, an elapsed 2.1
    // becomes 0.1. The dish holds its last angle for this frame.
    if (_elapsedTime >= Duration) {
        // One long frame wraps once per frame; it never runs away.
        _elapsedTime -= Duration;
        return;
    }
    // The clamp keeps a curve that overshoots within the two limits. With a linear curve, a
    // Duration of 2 and limits of -30 and 30, an elapsed 0.5 gives t = 0.25 and an offset of -15.
    const float t = std::clamp(RotationCurve.Evaluate(_elapsedTime / Duration), 0.0f, 1.0f);
    h->SetLocalEulerAngles(_startEuler + MinRotation + (MaxRotation - MinRotation) * t);
    _elapsedTime += Time::DeltaTime();
}

// ---- BeaconRadar ----

void BeaconRadar::Fields(FieldList<BeaconRadar>& f) {
    f.Add("Range", &BeaconRadar::Range);
    f.Add("Pointer", &BeaconRadar::Pointer);
    f.Add("PointerEffect", &BeaconRadar::PointerEffect);
    f.Add("PointerRadius", &BeaconRadar::PointerRadius);
}

// Keeps the best squared distance so far, starting from the range itself. With a Range of 40 the
// limit is 1600: a beacon at offset (24, 32) gives exactly 1600 and is accepted, with distance 40
// and direction (0.6, 0.8). A negative range starts at -1, which no squared distance can meet.
void BeaconRadar::Scan() {
    const Vec3 p = transform()->position();
    const Vec2 at(p.x, p.y);
    Beacon* best = nullptr;
    // Compared squared; one root for the nearest.
    float bestSquared = Range >= 0 ? Range * Range : -1.0f;
    Vec2 bestOffset{0, 0};
    for (Beacon* b : Beacon::All()) {
        if (b->Found()) continue;
        const Vec3 q = b->transform()->position();
        const Vec2 offset = Vec2(q.x, q.y) - at;
        const float d2 = glm::dot(offset, offset);
        // Equality lets a beacon at the very edge of the range count; of two equally near ones,
        // the later in the list wins.
        if (d2 <= bestSquared) {
            best = b;
            bestSquared = d2;
            bestOffset = offset;
        }
    }
    const float bestDistance = best ? std::sqrt(bestSquared) : 0.0f;
    _target = best;
    _distance = bestDistance;
    // Right on top of the beacon there is no usable direction, so it becomes zero instead of a
    // division by almost nothing.
    _direction = best && bestDistance > 1e-4f ? bestOffset / bestDistance : Vec2(0, 0);
}

// Scans before using the result, so effect and pointer follow this frame's target. Without a
// target the pointer stays where it was.
void BeaconRadar::LateUpdate() {
    Scan();
    if (BaseShowHide* e = PointerEffect.Get()) {
        if (HasTarget()) {
            e->Show();
        } else {
            e->Hide();
        }
    }
    Transform* pointer = Pointer.Get();
    if (!pointer || !HasTarget()) return;
    // The pointer circles the craft in world space, whatever the craft's lean.
    const Vec3 p = transform()->position();
    pointer->SetPosition(Vec3(p.x + _direction.x * PointerRadius, p.y + _direction.y * PointerRadius, p.z));
    // Turns the pointer's up axis onto the direction. For (1, 0) the angle is atan2(-1, 0) = -90°,
    // a clockwise quarter turn from up to right.
    pointer->SetRotation(glm::angleAxis(std::atan2(-_direction.x, _direction.y), Vec3(0, 0, 1)));
}

TF_REGISTER_COMPONENT(FillingStation);
TF_REGISTER_COMPONENT(Artifact);
TF_REGISTER_COMPONENT(Beacon);
TF_REGISTER_COMPONENT(RadarBox);
TF_REGISTER_COMPONENT(Radar);
TF_REGISTER_COMPONENT(BeaconRadar);

}  // namespace tf
