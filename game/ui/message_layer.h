#pragma once
// The message layer of the menus: covers without hiding anything, shows the box prepared last and
// hides itself when that box has closed, so a message is dismissed by its buttons only.
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/ui/base_layer.h"
#include "game/ui/message_box.h"

namespace tf {

class MessageLayer : public BaseLayer {
public:
    Ref<MessageBox> YesNoMessageBox;
    Ref<MessageBox> LargeMessageBox;

    static void Fields(FieldList<MessageLayer>& f) {
        f.Inherit<BaseLayer>();
        f.Add("YesNoMessageBox", &MessageLayer::YesNoMessageBox);
        f.Add("LargeMessageBox", &MessageLayer::LargeMessageBox);
    }

    VisibilityType Visibility() const override { return VisibilityType::NeverHiding; }
    HidingType Hiding() const override { return HidingType::Transparent; }

    void Awake() override { Subscribe(); }
    void OnDestroy() override;

    void InitExitMessage(Callback yesButtonAction, Callback noButtonAction);
    void InitLightStarsMessage(int currentStarsCount, int needStarsCount, Callback confirmAction);
    void InitDarkPlanetMessage(int currentStarsCount, int needStarsCount, Callback confirmAction);

    MessageBox* CurrentBox() const { return _messageBox.Get(); }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    // Escape cancels the box.
    void OnCloseLayer() override;

private:
    void Subscribe();
    void OnBoxStateChanged(BasePanel* box, PanelState state);

    Ref<MessageBox> _messageBox;
    bool _subscribed = false;
};

}  // namespace tf
