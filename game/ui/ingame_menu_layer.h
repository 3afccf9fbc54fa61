#pragma once
// The in-game controls: the pause button and the pause panel behind it. In flight the pause key
// (Escape, the gamepad's Start) and the back key pause and resume; the restart key (R, the
// gamepad's Back) starts the level again at once.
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
    void Update() override;

    void OnPauseClicked();
    // Paused: resumes; flying: pauses; half-way through either: nothing.
    void TogglePause();
    void Restart();

protected:
    // The gamepad's Back is a back key too; when it restarts, it does not also pause.
    void OnCloseLayer() override;

private:
    void OnPanelStateChanged(BasePanel* panel, PanelState state);
};

}  // namespace tf
