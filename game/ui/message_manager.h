#pragma once
// A message box that belongs to no scene, made from the "Singletons/MessageManager" template on
// first use. While its box is anything but closed, the layer stacks ignore the back key.
#include <string>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/core/singleton.h"
#include "game/ui/message_box.h"

namespace tf {

class MessageManager : public ResourceSingleton<MessageManager> {
public:
    Ref<MessageBox> YesNoMessageBox;

    static void Fields(FieldList<MessageManager>& f) { f.Add("YesNoMessageBox", &MessageManager::YesNoMessageBox); }

    // One button; the keys are localized here. Opened at once.
    static void ShowMessageBox(const std::string& messageTextId, const std::string& confirmButtonTextId,
                               Callback confirmButtonAction, bool actionAfterClose);
    // Two buttons: the left one is the yes button, the right one the no button.
    static void ShowMessageBox(const std::string& messageTextId, const std::string& leftButtonTextId,
                               const std::string& rightButtonTextId, Callback leftButtonAction,
                               Callback rightButtonAction, bool actionAfterClose);
    // True when a manager exists and its box is open; never creates one.
    static bool AnyOpen();

    void ShowYesNoMessageBox(const std::string& messageTextId, const std::string& confirmButtonTextId,
                             Callback confirmButtonAction, bool actionAfterClose);
    void ShowYesNoMessageBox(const std::string& messageTextId, const std::string& leftButtonTextId,
                             const std::string& rightButtonTextId, Callback leftButtonAction,
                             Callback rightButtonAction, bool actionAfterClose);
    void HideYesNoMessage();
    // The back key while the box is open: its no button, or its only one.
    static void CancelOpen();
    bool IsOpen() const;
};

}  // namespace tf
