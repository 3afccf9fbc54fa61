#pragma once
// A smaller unit inside a layer (pause panel, result panel, button rows, message boxes): an
// open/close state machine. Unlike the show/hide effects, opening while opening (or closing while
// closing) restarts the transition.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "game/core/callback.h"

namespace tf {

enum class PanelState : int32_t { Opened = 0, Open = 1, Closed = 2, Close = 3 };
TF_ENUM_NAMES(PanelState, {"Opened", PanelState::Opened}, {"Open", PanelState::Open},
              {"Closed", PanelState::Closed}, {"Close", PanelState::Close})

class BasePanel : public Component {
public:
    // Raised with the new state, only when it actually changes.
    Event<BasePanel, BasePanel*, PanelState> StateChanged;

    static void Fields(FieldList<BasePanel>& f) {
        f.Add("_state", &BasePanel::_state);
        f.Add("_setOnStart", &BasePanel::_setOnStart);
    }

    PanelState State() const { return _state; }
    // The starting state, for panels built in code.
    void InitState(PanelState state, bool setOnStart = true) {
        _state = state;
        _setOnStart = setOnStart;
    }

    // cb runs once opened (at once when already opened).
    void Open(Callback onComplete = {});
    void Close(Callback onComplete = {});
    void SetOpened();
    void SetClosed();
    void Stop();

    // Panels with a start hook of their own call this one too.
    void Start() override;

protected:
    // Call onCompleted exactly once when done (may be inside this call).
    virtual void OnOpen(Callback onCompleted) = 0;
    virtual void OnClose(Callback onCompleted) = 0;
    virtual void OnSetOpened() = 0;
    virtual void OnSetClosed() = 0;
    // Halt the running transition; its completion must never be called afterwards.
    virtual void OnStop() = 0;

private:
    void ChangeState(PanelState state);
    void Halt();
    Callback Completion(PanelState rest);

    PanelState _state = PanelState::Opened;
    Callback _onComplete;
    bool _setOnStart = true;
    // Driven by code before its first frame: the start state is no longer the designer's.
    bool _driven = false;
    uint64_t _transition = 0;
};

}  // namespace tf
