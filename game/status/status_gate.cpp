#include "game/status/status_gate.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "game/status/status.h"

namespace tf {

TF_REGISTER_COMPONENT(StatusRouteGate);

StatusManager* StatusRouteGate::Craft() const {
    // Looked up again only when the craft it knew is gone (a new one was spawned).
    if (!_craft)
        if (GameObject* go = GameObject::FindWithTag(Tag)) _craft = go->GetComponent<StatusManager>();
    return _craft.Get();
}

float StatusRouteGate::GateOpenFor() const {
    StatusManager* m = Craft();
    if (!m || !StatusData) return kOpenForGood;
    return m->GetStatus(StatusData, false) ? 0.0f : kOpenForGood;
}

}  // namespace tf
