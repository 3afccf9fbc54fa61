#pragma once
// The in-game controls: the pause button and the pause panel behind it.
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/ui/base_layer.h"
#include "game/ui/pause_panel.h"

namespace tf {

class IngameMenuLayer : public BaseLayer {
public:
    Ref<Button> PauseButton;
    Ref<BaseShowHide> PauseButtonEffect;
    Ref<tf::PausePanel> PausePanel;

    static void Fields(FieldList<IngameMenuLayer>& f) {
        f.Inherit<BaseLayer>();
        f.Add("PauseButton", &IngameMenuLayer::PauseButton);
        f.Add("PauseButtonEffect", &IngameMenuLayer::PauseButtonEffect);
        f.Add("PausePanel", &IngameMenuLayer::PausePanel);
    }

    VisibilityType Visibility() const override { return VisibilityType::NeverHiding; }
    HidingType Hiding() const override { return HidingType::Default; }

    void Awake() override;
    void OnDestroy() override;

    void OnPauseClicked();

private:
    void OnPanelStateChanged(BasePanel* panel, PanelState state);
};

}  // namespace tf
