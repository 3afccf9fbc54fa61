#pragma once
// The pause panel of a level: opening it pauses the game, closing it resumes; from here the
// player resumes, restarts the level or goes back to the menu.
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "game/data/game_data.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/ui/base_panel.h"

namespace tf {

class PausePanel : public BasePanel {
public:
    tf::GameData* GameData = nullptr;
    Ref<Button> ResumeButton;
    Ref<Button> RepeatButton;
    Ref<Button> MenuButton;
    Ref<Button> ExitButton;
    Ref<BaseShowHide> PanelEffect;

    static void Fields(FieldList<PausePanel>& f) {
        f.Inherit<BasePanel>();
        f.Add("GameData", &PausePanel::GameData);
        f.Add("ResumeButton", &PausePanel::ResumeButton);
        f.Add("RepeatButton", &PausePanel::RepeatButton);
        f.Add("MenuButton", &PausePanel::MenuButton);
        f.Add("ExitButton", &PausePanel::ExitButton);
        f.Add("PanelEffect", &PausePanel::PanelEffect);
    }

    void Awake() override;
    void OnDestroy() override;

    void Resume();
    void Repeat();
    void Menu();
    void Interactable(bool value);

protected:
    void OnOpen(Callback onCompleted) override;
    void OnClose(Callback onCompleted) override;
    void OnSetOpened() override;
    void OnSetClosed() override;
    void OnStop() override;

private:
    bool _leaving = false;
};

}  // namespace tf
