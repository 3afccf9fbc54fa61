#pragma once
// Confirmations and notices: a text and one or two buttons over a darkened background. A button
// closes the box and runs its action at once or once the box has closed.
#include <functional>
#include <string>

#include "engine/core/fields.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/core/object.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/ui/base_panel.h"
#include "game/ui/buttons_panel.h"

namespace tf {

// One button of a box: its localization key and what it does.
struct MessageBoxButtonData {
    std::string TextId;
    Callback ClickAction;
};

class MessageBox : public BasePanel {
public:
    Ref<BaseShowHide> BackgroundEffect;
    Ref<BaseShowHide> PanelEffect;
    Ref<DynamicButtonsPanel> ButtonsPanel;
    Ref<Text> MessageText;
    Ref<Button> YesButton;
    Ref<Text> YesButtonText;
    Ref<Button> NoButton;
    Ref<Text> NoButtonText;

    static void Fields(FieldList<MessageBox>& f) {
        f.Inherit<BasePanel>();
        f.Add("BackgroundEffect", &MessageBox::BackgroundEffect);
        f.Add("PanelEffect", &MessageBox::PanelEffect);
        f.Add("ButtonsPanel", &MessageBox::ButtonsPanel);
        f.Add("MessageText", &MessageBox::MessageText);
        f.Add("YesButton", &MessageBox::YesButton);
        f.Add("YesButtonText", &MessageBox::YesButtonText);
        f.Add("NoButton", &MessageBox::NoButton);
        f.Add("NoButtonText", &MessageBox::NoButtonText);
    }

    void Awake() override { Connect(); }
    void OnDestroy() override;

    // Texts are final (already localized).
    void Init(const std::string& messageText, const std::string& yesButtonText, Callback yesButtonAction,
              const std::string& noButtonText, Callback noButtonAction, bool actionAfterClose);
    void Init(const std::string& messageText, const std::string& buttonText, Callback buttonAction,
              bool actionAfterClose);

    // What a tap on either button does (also for input scripts and tests).
    void OnYesClicked() { Answer(_yesAction); }
    void OnNoClicked() { Answer(_noAction); }
    // The back key: the no button of a question, the only button of a notice.
    void Cancel() {
        if (_twoButtons)
            OnNoClicked();
        else
            OnYesClicked();
    }
    // The yes button (the focus starts there, so Enter answers yes).
    Button* FirstButton() const { return YesButton.Get(); }

protected:
    void OnOpen(Callback onCompleted) override;
    void OnClose(Callback onCompleted) override;
    void OnSetOpened() override;
    void OnSetClosed() override;
    void OnStop() override {}

private:
    void Connect();
    void Answer(const Callback& action);

    Callback _yesAction;
    Callback _noAction;
    bool _actionAfterClose = false;
    bool _connected = false;
    bool _twoButtons = false;
};

// "{0}" in text receives value.
std::string FormatMessage(const std::string& text, const std::string& value);

}  // namespace tf
