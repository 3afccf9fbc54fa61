/*
 * Slides a leaf between its closed place and an offset one. OnActivate and OnDeactivate go through
 * StartMoving, which runs Move as a routine, while the OnSet hooks place the leaf at once. With
 * StayOpen above 0, the end of an opening starts CloseLater, which waits, beeps and calls
 * Deactivate. OnStop halts both routines through their links and drops the planned closing time
 * that GateOpenFor reads.
 */
#include "game/hazards/interactable_door.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace tf {

TF_REGISTER_COMPONENT(InteractableDoor);

void InteractableDoor::Awake() {
    if (Transform* leaf = Leaf.Get()) {
        _closed = leaf->localPosition();
        _haveClosed = true;
    } else {
        Log::Warning("InteractableDoor " + name() + ": Leaf is missing; the door moves nothing");
    }
}

// The openness is recorded even without a leaf, so a move keeps its timing and its completion.
// Only x and y shift; z stays as in the closed place.
void InteractableDoor::Place(float openness) {
    _openness = std::clamp(openness, 0.0f, 1.0f);
    Transform* leaf = Leaf.Get();
    if (!leaf || !_haveClosed) return;
    leaf->SetLocalPosition(_closed + Vec3(OpenOffset.x * _openness, OpenOffset.y * _openness, 0));
}

float InteractableDoor::GateOpenFor() const {
    if (State() != InteractableState::Activated) return 0;
    if (_closesAt < 0) return kOpenForGood;
    return static_cast<float>(std::max(0.0, _closesAt - Time::TimeSinceStart()));
}

Routine InteractableDoor::Move(float target, Callback onComplete) {
    const float from = _openness;
    // A part of the way takes its share of the time: from 0.5 to 0 with MoveDuration 1.5 takes
    // 0.75 seconds.
    const float duration = MoveDuration > 0 ? MoveDuration * std::abs(target - from) : 0.0f;
    float elapsed = 0;
    while (elapsed < duration) {
        Place(from + (target - from) * (elapsed / duration));
        co_await NextFrame{};
        elapsed += Time::DeltaTime();
    }
    Place(target);
    if (ParticleSystem* dust = MoveParticles.Get()) dust->Stop();
    // Done: what the completion sets going must not stop this routine from under itself.
    _moveLink.clear();
    if (onComplete) onComplete();
}

Routine InteractableDoor::CloseLater() {
    // With StayOpen 5 and WarnBefore 1.5 the beep comes after 3.5 seconds; with StayOpen 1 it
    // comes at once and the warning lasts 1 second.
    const float quiet = std::max(0.0f, StayOpen - std::max(0.0f, WarnBefore));
    if (quiet > 0) co_await WaitSeconds{quiet};
    if (AudioSource* beep = WarningSound.Get()) beep->Play();
    const float warn = StayOpen - quiet;
    if (warn > 0) co_await WaitSeconds{warn};
    _closesAt = -1;
    // Cleared before Deactivate, so a stop it sets off cannot halt this routine from within.
    _closeLink.clear();
    Deactivate();
}

void InteractableDoor::StartMoving(float target, Callback onComplete) {
    if (AudioSource* s = MoveSound.Get()) s->Play();
    if (ParticleSystem* dust = MoveParticles.Get()) dust->Play();
    CoroutineLink link = CoroutineManager::Start(Move(target, std::move(onComplete)));
    // A routine that has already ended must not leave its link here, or overwrite one set by its
    // completion.
    if (CoroutineManager::Has(link)) _moveLink = std::move(link);
}

void InteractableDoor::OnActivate(Callback onComplete) {
    Callback opened = [this, done = std::move(onComplete)] {
        if (StayOpen > 0) {
            _closesAt = Time::TimeSinceStart() + StayOpen;
            CoroutineLink link = CoroutineManager::Start(CloseLater());
            if (CoroutineManager::Has(link)) _closeLink = std::move(link);
        }
        if (done) done();
    };
    StartMoving(1, std::move(opened));
}

void InteractableDoor::OnDeactivate(Callback onComplete) { StartMoving(0, std::move(onComplete)); }

void InteractableDoor::OnSetActive() { Place(1); }
void InteractableDoor::OnSetDeactive() { Place(0); }

void InteractableDoor::OnStop() {
    // Asked before the links are stopped, since a halted Move no longer reaches its own dust stop.
    if (CoroutineManager::Has(_moveLink))
        if (ParticleSystem* dust = MoveParticles.Get()) dust->Stop();
    CoroutineManager::Stop(_moveLink);
    CoroutineManager::Stop(_closeLink);
    _moveLink.clear();
    _closeLink.clear();
    _closesAt = -1;
}

void InteractableDoor::OnDisable() {
    // Halts the leaf and forgets the shut it had planned.
    Interactable::OnDisable();
}

}  // namespace tf
