#pragma once
// Marks an effect template whose visibility and strength its spawner drives separately.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "game/camera/effect_power_controller.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class PowerShowHideGroup : public Component {
public:
    Ref<BaseShowHide> ShowHideEffect;
    Ref<EffectPowerController> EffectController;

    static void Fields(FieldList<PowerShowHideGroup>& f) {
        f.Add("ShowHideEffect", &PowerShowHideGroup::ShowHideEffect);
        f.Add("EffectController", &PowerShowHideGroup::EffectController);
    }
};

}  // namespace tf
