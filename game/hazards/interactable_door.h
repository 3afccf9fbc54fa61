#pragma once
// A door or gate moved by the interactable state machine: on slides its leaf by OpenOffset over
// MoveDuration seconds, off slides it back. With StayOpen it shuts again by itself that many
// seconds after it opened, beeping a warning before it moves.
#include "engine/audio/audio_source.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "game/core/coroutine_manager.h"
#include "game/hazards/interactable.h"

namespace tf {

class InteractableDoor : public Interactable {
public:
    static void Fields(FieldList<InteractableDoor>& f) {
        f.Inherit<Interactable>();
        f.Add("Leaf", &InteractableDoor::Leaf);
        f.Add("OpenOffset", &InteractableDoor::OpenOffset);
        f.Add("MoveDuration", &InteractableDoor::MoveDuration);
        f.Add("StayOpen", &InteractableDoor::StayOpen);
        f.Add("WarnBefore", &InteractableDoor::WarnBefore);
        f.Add("MoveSound", &InteractableDoor::MoveSound);
        f.Add("WarningSound", &InteractableDoor::WarningSound);
        f.Add("MoveParticles", &InteractableDoor::MoveParticles);
    }

    Ref<Transform> Leaf;       // the moving part; without one nothing moves
    Vec2 OpenOffset{0, 3};     // local offset of the open leaf from its closed place
    float MoveDuration = 1.5f; // seconds for the whole way; 0 or less jumps
    float StayOpen = 0;        // seconds open before it shuts by itself; 0: until switched off
    float WarnBefore = 1.5f;   // seconds of warning before a shut by itself
    Ref<AudioSource> MoveSound;
    Ref<AudioSource> WarningSound;
    Ref<ParticleSystem> MoveParticles;  // dust and sparks while the leaf moves

    void Awake() override;
    void OnDisable() override;
    // Open now: until it shuts by itself, or for good.
    float GateOpenFor() const override;
    // 0 closed … 1 open.
    float Openness() const { return _openness; }
    bool Moving() const { return CoroutineManager::Has(_moveLink); }
    bool CloseScheduled() const { return CoroutineManager::Has(_closeLink); }

protected:
    void OnActivate(Callback onComplete) override;
    void OnDeactivate(Callback onComplete) override;
    void OnSetActive() override;
    void OnSetDeactive() override;
    void OnStop() override;

private:
    Routine Move(float target, Callback onComplete);
    Routine CloseLater();
    void Place(float openness);
    void StartMoving(float target, Callback onComplete);

    Vec3 _closed{0, 0, 0};
    bool _haveClosed = false;
    float _openness = 0;
    double _closesAt = -1;
    CoroutineLink _moveLink;
    CoroutineLink _closeLink;
};

}  // namespace tf
