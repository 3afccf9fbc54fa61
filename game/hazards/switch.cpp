/*
 * Stores a changed state and switches the three objects to match; their array order must equal the
 * SwitchState values, since the state serves as index.
 */
#include "game/hazards/switch.h"

#include "engine/core/registry.h"

namespace tf {

TF_REGISTER_COMPONENT(Switch);

void Switch::SetState(SwitchState value) {
    if (value == _state) return;
    _state = value;
    Apply();
}

void Switch::Apply() {
    const Ref<GameObject>* objects[3] = {&OnObject, &NoneObject, &OffObject};
    for (size_t i = 0; i < 3; ++i) {
        _active[i] = static_cast<size_t>(_state) == i;
        if (GameObject* go = objects[i]->Get(); go && go->activeSelf() != _active[i]) go->SetActive(_active[i]);
    }
}

}  // namespace tf
