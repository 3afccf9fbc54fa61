/*
 * Holds the chosen side and turns it into animator triggers. The "set_" pair only restores a side,
 * from OnEnable or SetStartSide, and raises no event; the plain pair goes with a change, which a
 * click starts through ChangeSide. The triggers are reset before one is set, so an unused earlier
 * one cannot fire later.
 */
#include "game/ui/side_toggle.h"

#include "engine/core/registry.h"
#include "engine/render/animator.h"
#include "engine/ui/selectable.h"

namespace tf {

void SideToggle::Awake() {
    if (Button* b = _button.Get()) b->Clicked.Add(this, &SideToggle::ChangeSide);
}

void SideToggle::OnDestroy() {
    if (Button* b = _button.Get()) b->Clicked.Remove(this, &SideToggle::ChangeSide);
}

void SideToggle::OnEnable() {
    ResetTriggers();
    Fire(_side ? "set_light" : "set_dark");
}

void SideToggle::ResetTriggers() {
    if (Animator* a = _animator.Get())
        for (const char* t : {"set_light", "set_dark", "light", "dark"}) a->ResetTrigger(t);
}

void SideToggle::Fire(const char* trigger) {
    if (Animator* a = _animator.Get()) a->SetTrigger(trigger);
}

void SideToggle::SetStartSide(bool side) {
    _side = side;
    Animator* a = _animator.Get();
    // The side is already stored, so OnEnable can fire the matching trigger later.
    if (!a || !a->IsActiveAndEnabled()) return;
    ResetTriggers();
    Fire(side ? "set_light" : "set_dark");
}

void SideToggle::ChangeSide() {
    if (_side)
        SetDark();
    else
        SetLight();
}

void SideToggle::SetLight() {
    ResetTriggers();
    Fire("light");
    // Stored before the event, so a listener that calls Side() reads the new value.
    _side = true;
    SideChanged.Raise(true);
}

void SideToggle::SetDark() {
    ResetTriggers();
    Fire("dark");
    _side = false;
    SideChanged.Raise(false);
}

TF_REGISTER_COMPONENT(SideToggle);

}  // namespace tf
