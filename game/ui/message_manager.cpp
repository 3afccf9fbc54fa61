/*
 * Shows one shared message box, taking text keys rather than final texts. The static show calls
 * pass on to the member overloads, which localize the keys, fill the box, open it and then prefer
 * its yes button for the focus. Showing may create the manager, while asking about an open box or
 * cancelling it only looks for an existing one.
 */
#include "game/ui/message_manager.h"

#include <utility>

#include "engine/core/registry.h"
#include "engine/ui/focus.h"
#include "game/ui/localized_label.h"

namespace tf {

TF_REGISTER_COMPONENT(MessageManager);

namespace {
std::string Localized(const std::string& key) { return LocalizedOrKey(key); }
}  // namespace

void MessageManager::ShowMessageBox(const std::string& messageTextId, const std::string& confirmButtonTextId,
                                    Callback confirmButtonAction, bool actionAfterClose) {
    if (MessageManager* m = Instance())
        m->ShowYesNoMessageBox(messageTextId, confirmButtonTextId, std::move(confirmButtonAction), actionAfterClose);
}

void MessageManager::ShowMessageBox(const std::string& messageTextId, const std::string& leftButtonTextId,
                                    const std::string& rightButtonTextId, Callback leftButtonAction,
                                    Callback rightButtonAction, bool actionAfterClose) {
    if (MessageManager* m = Instance())
        m->ShowYesNoMessageBox(messageTextId, leftButtonTextId, rightButtonTextId, std::move(leftButtonAction),
                               std::move(rightButtonAction), actionAfterClose);
}

bool MessageManager::AnyOpen() {
    const MessageManager* m = Existing();
    return m && m->IsOpen();
}

// There is one box and no queue: a call while it is up replaces its texts and actions. If the box
// is not set, nothing is shown and the action never runs.
void MessageManager::ShowYesNoMessageBox(const std::string& messageTextId, const std::string& confirmButtonTextId,
                                         Callback confirmButtonAction, bool actionAfterClose) {
    MessageBox* box = YesNoMessageBox.Get();
    if (!box) return;
    box->Init(Localized(messageTextId), Localized(confirmButtonTextId), std::move(confirmButtonAction),
              actionAfterClose);
    box->Open();
    UiFocus::Prefer(box->FirstButton());
}

void MessageManager::ShowYesNoMessageBox(const std::string& messageTextId, const std::string& leftButtonTextId,
                                         const std::string& rightButtonTextId, Callback leftButtonAction,
                                         Callback rightButtonAction, bool actionAfterClose) {
    MessageBox* box = YesNoMessageBox.Get();
    if (!box) return;
    box->Init(Localized(messageTextId), Localized(leftButtonTextId), std::move(leftButtonAction),
              Localized(rightButtonTextId), std::move(rightButtonAction), actionAfterClose);
    box->Open();
    UiFocus::Prefer(box->FirstButton());
}

void MessageManager::CancelOpen() {
    MessageManager* m = Existing();
    if (!m || !m->IsOpen()) return;
    // IsOpen also holds while the box is opening or closing, but only a fully opened box is
    // cancelled, so the back key gives no answer during an effect.
    if (MessageBox* box = m->YesNoMessageBox.Get(); box && box->State() == PanelState::Opened) box->Cancel();
}

void MessageManager::HideYesNoMessage() {
    // Closes the box without running either button's action.
    if (MessageBox* box = YesNoMessageBox.Get()) box->Close();
}

bool MessageManager::IsOpen() const {
    const MessageBox* box = YesNoMessageBox.Get();
    return box && box->State() != PanelState::Closed;
}

}  // namespace tf
