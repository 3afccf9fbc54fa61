/*
 * Prepares a message in a box, then opens and closes that box along with the layer. An Init call
 * picks the current box, and OnShow enables the layer and opens it. Once the box reports Closed,
 * the layer hides itself; hiding the layer first closes a box that is still up, so the two are
 * tied in both directions.
 */
#include "game/ui/message_layer.h"

#include <string>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/ui/focus.h"
#include "game/ui/localized_label.h"

namespace tf {

TF_REGISTER_COMPONENT(MessageLayer);

void MessageLayer::Subscribe() {
    // Awake and OnShow both call this; the flag keeps the handlers from being added twice.
    if (_subscribed) return;
    _subscribed = true;
    if (MessageBox* b = YesNoMessageBox.Get()) b->StateChanged.Add(this, &MessageLayer::OnBoxStateChanged);
    if (MessageBox* b = LargeMessageBox.Get()) b->StateChanged.Add(this, &MessageLayer::OnBoxStateChanged);
}

void MessageLayer::OnDestroy() {
    if (MessageBox* b = YesNoMessageBox.Get()) b->StateChanged.Remove(this, &MessageLayer::OnBoxStateChanged);
    if (MessageBox* b = LargeMessageBox.Get()) b->StateChanged.Remove(this, &MessageLayer::OnBoxStateChanged);
}

void MessageLayer::OnBoxStateChanged(BasePanel*, PanelState state) {
    // This also runs when OnHide itself closes the box. The box is Closed by then, so another pass
    // through OnHide would not close it again.
    if (state == PanelState::Closed) Hide();
}

void MessageLayer::InitExitMessage(Callback yesButtonAction, Callback noButtonAction) {
    MessageBox* box = YesNoMessageBox.Get();
    if (!box) return;
    // The final false runs the chosen action right after closing is requested; the two star
    // messages pass true and wait until the box has closed.
    box->Init(LocalizedOrKey("message.exit.description"),
              LocalizedOrKey("message.exit.yes"), std::move(yesButtonAction),
              LocalizedOrKey("message.exit.no"), std::move(noButtonAction), false);
    _messageBox = box;
}

void MessageLayer::InitLightStarsMessage(int currentStarsCount, int needStarsCount, Callback confirmAction) {
    MessageBox* box = YesNoMessageBox.Get();
    if (!box) return;
    // The text gets the number of missing stars: 22 held and 30 needed gives 8. Nothing clamps the
    // difference, so the current count has to be below the needed one.
    box->Init(FormatMessage(LocalizedOrKey("message.needlightstars.description"),
                            std::to_string(needStarsCount - currentStarsCount)),
              LocalizedOrKey("message.needlightstars.confirm"), std::move(confirmAction),
              true);
    _messageBox = box;
}

void MessageLayer::InitDarkPlanetMessage(int currentStarsCount, int needStarsCount, Callback confirmAction) {
    MessageBox* box = YesNoMessageBox.Get();
    if (!box) return;
    box->Init(FormatMessage(LocalizedOrKey("message.darkplanet.description"),
                            std::to_string(needStarsCount - currentStarsCount)),
              LocalizedOrKey("message.darkplanet.confirm"), std::move(confirmAction), true);
    _messageBox = box;
}

void MessageLayer::OnCloseLayer() {
    if (MessageBox* box = _messageBox.Get(); box && box->State() == PanelState::Opened) box->Cancel();
}

void MessageLayer::OnShow(Callback onCompleted) {
    SetLayerEnabled(true);
    Subscribe();
    if (MessageBox* box = _messageBox.Get()) {
        UiFocus::Prefer(box->FirstButton());
        box->Open(std::move(onCompleted));
    } else if (onCompleted) {
        // Nothing prepared: there is nothing to wait for.
        onCompleted();
    }
}

void MessageLayer::OnHide(Callback onCompleted) {
    MessageBox* box = _messageBox.Get();
    // With no box, or one already closed, there is nothing to wait for. Otherwise the layer stays
    // enabled until the box has closed, so its closing effect can play.
    if (!box || box->State() == PanelState::Closed) {
        SetLayerEnabled(false);
        if (onCompleted) onCompleted();
        return;
    }
    box->Close(BindWeak(this, [this, cb = std::move(onCompleted)] {
        SetLayerEnabled(false);
        if (cb) cb();
    }));
}

void MessageLayer::OnSetShown() {
    if (MessageBox* box = _messageBox.Get()) {
        box->SetOpened();
        UiFocus::Prefer(box->FirstButton());
    }
    SetLayerEnabled(true);
}

void MessageLayer::OnSetHidden() {
    if (MessageBox* box = _messageBox.Get()) box->SetClosed();
    SetLayerEnabled(false);
}

}  // namespace tf
