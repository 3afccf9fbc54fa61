/*
 * Fills a box with texts and actions, routes a tap on either button to its action, and plays the
 * box's effects one after another. Init stores the actions and the close mode, and a later tap
 * reads them through Answer, so Init has to come before the box is opened. Opening runs
 * background, panel, button row; closing runs the same chain backwards. A part that is not set is
 * skipped and the chain goes on, so the completion callback is still reached.
 */
#include "game/ui/message_box.h"

#include <utility>

#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace tf {

TF_REGISTER_COMPONENT(MessageBox);

// The search resumes after the inserted value, so a value that itself contains the mark is not
// expanded again. With "Need {0} of {0}" and "12", the first mark is at 5, the search resumes at
// 7, finds the next mark at 11 and ends with "Need 12 of 12".
std::string FormatMessage(const std::string& text, const std::string& value) {
    std::string out = text;
    const std::string mark = "{0}";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size()))
        out.replace(at, mark.size(), value);
    return out;
}

void MessageBox::Connect() {
    // Keeps a repeated call from adding the handlers twice.
    if (_connected) return;
    _connected = true;
    if (Button* yes = YesButton.Get()) yes->Clicked.Add(this, &MessageBox::OnYesClicked);
    if (Button* no = NoButton.Get()) no->Clicked.Add(this, &MessageBox::OnNoClicked);
}

void MessageBox::OnDestroy() {
    if (Button* yes = YesButton.Get()) yes->Clicked.Remove(this, &MessageBox::OnYesClicked);
    if (Button* no = NoButton.Get()) no->Clicked.Remove(this, &MessageBox::OnNoClicked);
}

namespace {
void SetText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.Get()) t->text = value;
}
}  // namespace

void MessageBox::Init(const std::string& messageText, const std::string& yesButtonText, Callback yesButtonAction,
                      const std::string& noButtonText, Callback noButtonAction, bool actionAfterClose) {
    if (DynamicButtonsPanel* row = ButtonsPanel.Get()) row->SetActiveButtonsCount(2);
    SetText(MessageText, messageText);
    SetText(YesButtonText, yesButtonText);
    SetText(NoButtonText, noButtonText);
    _yesAction = std::move(yesButtonAction);
    _noAction = std::move(noButtonAction);
    _twoButtons = true;
    _actionAfterClose = actionAfterClose;
}

void MessageBox::Init(const std::string& messageText, const std::string& buttonText, Callback buttonAction,
                      bool actionAfterClose) {
    if (DynamicButtonsPanel* row = ButtonsPanel.Get()) row->SetActiveButtonsCount(1);
    SetText(MessageText, messageText);
    SetText(YesButtonText, buttonText);
    _yesAction = std::move(buttonAction);
    // Drops the action of an earlier question, since the same box can be reused for a notice. With
    // _twoButtons false, Cancel goes to the yes button.
    _noAction = nullptr;
    _twoButtons = false;
    _actionAfterClose = actionAfterClose;
}

void MessageBox::Answer(const Callback& action) {
    // A second tap while the box goes away must not run an action twice.
    if (State() == PanelState::Close || State() == PanelState::Closed) return;
    // Copied: the action may prepare this box again.
    const Callback run = action;
    if (_actionAfterClose) {
        Close(run);
    } else {
        // Closing is requested first, so an action that prepares and opens this box again comes
        // after that request.
        Close();
        if (run) run();
    }
}

// Built from the last step to the first, because each lambda captures the one that follows it. The
// lambdas hold a raw this, hence BindWeak around those handed to an effect.
void MessageBox::OnOpen(Callback onCompleted) {
    // Background, then the panel, then the row of buttons.
    auto row = [this, cb = std::move(onCompleted)] {
        if (DynamicButtonsPanel* r = ButtonsPanel.Get()) {
            r->Open(cb);
        } else if (cb) {
            cb();
        }
    };
    auto panel = [this, row = std::move(row)] {
        if (BaseShowHide* e = PanelEffect.Get()) {
            e->ShowAlter(BindWeak(this, row));
        } else {
            row();
        }
    };
    if (BaseShowHide* e = BackgroundEffect.Get()) {
        e->ShowAlter(BindWeak(this, panel));
    } else {
        panel();
    }
}

void MessageBox::OnClose(Callback onCompleted) {
    // The row, then the panel, then the background.
    auto background = [this, cb = std::move(onCompleted)] {
        if (BaseShowHide* e = BackgroundEffect.Get()) {
            e->HideAlter(cb);
        } else if (cb) {
            cb();
        }
    };
    auto panel = [this, background = std::move(background)] {
        if (BaseShowHide* e = PanelEffect.Get()) {
            e->HideAlter(BindWeak(this, background));
        } else {
            background();
        }
    };
    if (DynamicButtonsPanel* r = ButtonsPanel.Get()) {
        r->Close(BindWeak(this, panel));
    } else {
        panel();
    }
}

// Goes straight to the end state, with no chain and no callback, unlike OnOpen.
void MessageBox::OnSetOpened() {
    if (BaseShowHide* e = BackgroundEffect.Get()) e->SetShown();
    if (BaseShowHide* e = PanelEffect.Get()) e->SetShown();
    if (DynamicButtonsPanel* r = ButtonsPanel.Get()) r->SetOpened();
}

void MessageBox::OnSetClosed() {
    if (BaseShowHide* e = BackgroundEffect.Get()) e->SetHidden();
    if (BaseShowHide* e = PanelEffect.Get()) e->SetHidden();
    if (DynamicButtonsPanel* r = ButtonsPanel.Get()) r->SetClosed();
}

}  // namespace tf
