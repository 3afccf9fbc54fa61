#pragma once
// One of the craft's three thrusters: its flame and the exhaust probe that finds what it blasts.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/routine.h"
#include "game/core/coroutine_manager.h"

namespace tf {

class BaseShowHide;
class LanderThrusterParameters;
class ThrusterReacting;
class Collider2D;

class LanderThruster : public Component {
public:
    static void Fields(FieldList<LanderThruster>& f);

    void OnDisable() override;

    // Switching on shows the flame and starts the probe; switching off undoes both.
    void Work(bool value);
    bool IsWorking() const { return _work; }
    // One probe ray now (what the probe routine does at each wake-up).
    void Probe();
    bool ProbeRunning() const { return CoroutineManager::Has(_dustRaycastRoutineLink); }
    ThrusterReacting* ReactingObject() const { return _reactingObject.Get(); }

    LanderThrusterParameters* ThrusterParameters = nullptr;
    Ref<BaseShowHide> ThrusterFire;

private:
    Routine DustRaycastRoutine();
    void StopReactingObject();

    CoroutineLink _dustRaycastRoutineLink;
    bool _work = false;
    Ref<ThrusterReacting> _reactingObject;
    Ref<Collider2D> _lastHitCollider;
    Ref<ThrusterReacting> _lastHitSurface;
};

}  // namespace tf
