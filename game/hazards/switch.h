#pragma once
// A three-way indicator: exactly one of its On, None and Off objects is active.
#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/gameobject.h"

namespace tf {

enum class SwitchState : int32_t { On = 0, None = 1, Off = 2 };
TF_ENUM_NAMES(SwitchState, {"On", SwitchState::On}, {"None", SwitchState::None}, {"Off", SwitchState::Off})

class Switch : public Component {
public:
    Ref<GameObject> OnObject;
    Ref<GameObject> NoneObject;
    Ref<GameObject> OffObject;

    static void Fields(FieldList<Switch>& f) {
        f.Add("_state", &Switch::_state);
        f.Add("OnObject", &Switch::OnObject);
        f.Add("NoneObject", &Switch::NoneObject);
        f.Add("OffObject", &Switch::OffObject);
    }

    // The designer's start state is shown as soon as the switch wakes.
    void Awake() override { Apply(); }

    SwitchState State() const { return _state; }
    // A different value is stored and applied.
    void SetState(SwitchState value);
    // true means On, false Off; applied only when different.
    void SetState(bool value) { SetState(value ? SwitchState::On : SwitchState::Off); }
    void SetOn() { SetState(SwitchState::On); }
    void SetNone() { SetState(SwitchState::None); }
    void SetOff() { SetState(SwitchState::Off); }
    bool Active(SwitchState state) const { return _active[static_cast<size_t>(state)]; }

private:
    void Apply();

    std::array<bool, 3> _active{};
    SwitchState _state = SwitchState::None;
};

}  // namespace tf
