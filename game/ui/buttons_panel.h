#pragma once
// Rows of buttons that pop in one after the other: button effect i starts ShowDelay × i seconds
// after the row opens, and the row is open once every effect has shown.
#include <cstdint>
#include <vector>

#include "engine/core/fields.h"
#include "engine/ui/selectable.h"
#include "engine/core/object.h"
#include "game/core/coroutine_manager.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/ui/base_panel.h"

namespace tf {

class ButtonsPanel : public BasePanel {
public:
    std::vector<Ref<Button>> Buttons;
    // One per button, in display order.
    std::vector<Ref<BaseShowHide>> ButtonsEffects;
    float ShowDelay = 0.1f;
    bool AutoInteractable = false;

    static void Fields(FieldList<ButtonsPanel>& f) {
        f.Inherit<BasePanel>();
        f.Add("Buttons", &ButtonsPanel::Buttons);
        f.Add("ButtonsEffects", &ButtonsPanel::ButtonsEffects);
        f.Add("ShowDelay", &ButtonsPanel::ShowDelay);
        f.Add("AutoInteractable", &ButtonsPanel::AutoInteractable);
    }

    void Awake() override { Warn(); }
    void OnDestroy() override { StopDelays(); }

    // Every button of the row.
    void Interactable(bool value);

protected:
    // How many leading effects take part.
    virtual size_t ActiveCount() const { return ButtonsEffects.size(); }

    void OnOpen(Callback onCompleted) override;
    void OnClose(Callback onCompleted) override;
    void OnSetOpened() override;
    void OnSetClosed() override;
    void OnStop() override { StopDelays(); }

private:
    void Run(bool show, Callback onCompleted);
    void Check(uint64_t phase, ShowHideState wanted);
    void StopDelays();
    // A row with fewer effects than buttons is content gone wrong: said once, then the buttons
    // without an effect are left out.
    void Warn();

    std::vector<CoroutineLink> _delays;
    Callback _onComplete;
    uint64_t _phase = 0;
    bool _warned = false;
};

// A row that uses only its first buttons (a message box with one or two).
class DynamicButtonsPanel : public ButtonsPanel {
public:
    static void Fields(FieldList<DynamicButtonsPanel>& f) { f.Inherit<ButtonsPanel>(); }

    // Clamped to the number of buttons; the rest are hidden and switched off.
    void SetActiveButtonsCount(int buttonsCount);
    int ActiveButtonsCount() const;

protected:
    size_t ActiveCount() const override;

private:
    int _activeButtonsCount = -1;  // all of them until set
};

}  // namespace tf
