/*
 * Passes a body's entry into the area on to the wired OnBodyEnter calls, filtered by enabled
 * state, tag and the one-shot flag.
 */
#include "game/fields/trigger_area_calls.h"

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace tf {

void TriggerAreaCalls::Awake() {
    _area = GetComponent<RigidbodyTriggerArea>();
    if (!_area) {
        Log::Warning("TriggerAreaCalls on " + gameObject()->name() + " needs a RigidbodyTriggerArea and does nothing");
        return;
    }
    _area->BodyEnter.Add(this, &TriggerAreaCalls::BodyEnter);
}

void TriggerAreaCalls::OnDestroy() {
    if (RigidbodyTriggerArea* area = _area.Get()) area->BodyEnter.Remove(this, &TriggerAreaCalls::BodyEnter);
}

void TriggerAreaCalls::BodyEnter(Rigidbody2D* body) {
    if (!IsActiveAndEnabled() || (Once && _spent) || !body) return;
    if (!Tag.empty() && body->gameObject()->tag() != Tag) return;
    // Set after the tag test, so a body with another tag does not use up the single shot, and
    // before Invoke, so an entry caused by the calls finds it spent.
    _spent = true;
    OnBodyEnter.Invoke();
}

TF_REGISTER_COMPONENT(TriggerAreaCalls);

}  // namespace tf
