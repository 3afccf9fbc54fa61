#pragma once
// The light/dark side switch of the planet list, animated by four triggers.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/animator.h"

namespace tf {

class Animator;
class Button;

class SideToggle : public Component {
public:
    // true for the light side.
    Event<SideToggle, bool> SideChanged;

    static void Fields(FieldList<SideToggle>& f) {
        f.Add("_animator", &SideToggle::_animator);
        f.Add("_button", &SideToggle::_button);
        f.Add("_side", &SideToggle::_side);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void SetStartSide(bool side);
    void ChangeSide();
    void SetLight();
    void SetDark();
    bool Side() const { return _side; }

private:
    void ResetTriggers();
    void Fire(const char* trigger);

    Ref<Animator> _animator;
    Ref<Button> _button;
    bool _side = true;
};

}  // namespace tf
