#pragma once
// The end screen of a won level: the result panel, then the row of Repeat, Menu and Continue.
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "game/data/game_data.h"
#include "game/ui/base_layer.h"
#include "game/ui/buttons_panel.h"
#include "game/ui/localized_text.h"
#include "game/ui/result_panel.h"

namespace tf {

class ResultMenuLayer : public BaseLayer {
public:
    tf::GameData* GameData = nullptr;
    Ref<ButtonsPanel> Buttons;
    Ref<Button> RepeatButton;
    Ref<Button> MenuButton;
    Ref<Button> ContinueButton;
    Ref<tf::ResultPanel> ResultPanel;
    // Says "not rated" instead of the usual header after a practice flight.
    Ref<LocalizedText> Header;

    static void Fields(FieldList<ResultMenuLayer>& f) {
        f.Inherit<BaseLayer>();
        f.Add("GameData", &ResultMenuLayer::GameData);
        f.Add("Buttons", &ResultMenuLayer::Buttons);
        f.Add("RepeatButton", &ResultMenuLayer::RepeatButton);
        f.Add("MenuButton", &ResultMenuLayer::MenuButton);
        f.Add("ContinueButton", &ResultMenuLayer::ContinueButton);
        f.Add("ResultPanel", &ResultMenuLayer::ResultPanel);
        f.Add("Header", &ResultMenuLayer::Header);
    }

    // The result as this screen shows it: a practice flight earns no star (its hull and targets
    // are still shown).
    static LevelResult Shown(const LevelResult& result);

    void Awake() override;
    void OnDestroy() override;

    void Repeat();
    void Menu();
    void Continue();
    // What the screen focuses first: Continue when the next level is open, else Repeat.
    Button* MainAction() const;

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;
    void OnCloseLayer() override { Menu(); }

private:
    void Complete(PanelState wanted);
    // The next level of the planet when its stars open it; null otherwise.
    const LevelData* NextOpenLevel() const;
    void ShowHeader();
    // Leaves once: the back key repeats while held, and a second load must not follow the first.
    bool Leave();
    Callback _completeAction;
    bool _leaving = false;
};

// The end screen after the lander is lost: why, then Repeat and Menu.
class FailMenuLayer : public BaseLayer {
public:
    Ref<ButtonsPanel> Buttons;
    Ref<Button> RepeatButton;
    Ref<Button> MenuButton;
    tf::GameData* GameData = nullptr;
    Ref<LocalizedText> Header;
    Ref<LocalizedText> Description;

    static void Fields(FieldList<FailMenuLayer>& f) {
        f.Inherit<BaseLayer>();
        f.Add("Buttons", &FailMenuLayer::Buttons);
        f.Add("RepeatButton", &FailMenuLayer::RepeatButton);
        f.Add("MenuButton", &FailMenuLayer::MenuButton);
        f.Add("GameData", &FailMenuLayer::GameData);
        f.Add("Header", &FailMenuLayer::Header);
        f.Add("Description", &FailMenuLayer::Description);
    }

    // "hull" (the wreck), "range" (flown out of the level's bounds) or "stranded".
    void SetReason(const std::string& reason);

    void Awake() override;
    void OnDestroy() override;

    void Repeat();
    void Menu();
    // What the screen focuses first: Repeat.
    Button* MainAction() const { return RepeatButton.Get(); }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;
    void OnCloseLayer() override { Menu(); }

private:
    bool Leave();
    bool _leaving = false;
};

}  // namespace tf
