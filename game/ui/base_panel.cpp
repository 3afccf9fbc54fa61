#include "game/ui/base_panel.h"

#include <memory>
#include <utility>

#include "engine/core/gameobject.h"

namespace tf {

void BasePanel::ChangeState(PanelState state) {
    if (_state == state) return;
    _state = state;
    StateChanged.Raise(this, state);
}

void BasePanel::Halt() {
    ++_transition;
    OnStop();
}

Callback BasePanel::Completion(PanelState rest) {
    return BindToTransition(this, _transition, [self = this, rest]() {
        BasePanel* me = self;
        me->ChangeState(rest);
        // The callback stored by the time the transition ends.
        Callback cb = std::move(me->_onComplete);
        me->_onComplete = nullptr;
        if (cb) cb();
    });
}

void BasePanel::Open(Callback onComplete) {
    _driven = true;
    _onComplete = std::move(onComplete);
    if (_state == PanelState::Opened) {
        Callback cb = std::move(_onComplete);
        _onComplete = nullptr;
        if (cb) cb();
        return;
    }
    Halt();
    ChangeState(PanelState::Open);
    OnOpen(Completion(PanelState::Opened));
}

void BasePanel::Close(Callback onComplete) {
    _driven = true;
    _onComplete = std::move(onComplete);
    if (_state == PanelState::Closed) {
        Callback cb = std::move(_onComplete);
        _onComplete = nullptr;
        if (cb) cb();
        return;
    }
    Halt();
    ChangeState(PanelState::Close);
    OnClose(Completion(PanelState::Closed));
}

void BasePanel::SetOpened() {
    _driven = true;
    Halt();
    ChangeState(PanelState::Opened);
    OnSetOpened();
}

void BasePanel::SetClosed() {
    _driven = true;
    Halt();
    ChangeState(PanelState::Closed);
    OnSetClosed();
}

void BasePanel::Stop() { Halt(); }

void BasePanel::Start() {
    if (!_setOnStart || _driven || !gameObject() || !gameObject()->activeInHierarchy()) return;
    // (A panel opened or closed before its first frame keeps that transition and its callback.)
    // The state itself stays: a panel starting in Open stays Open until its next operation.
    switch (_state) {
        case PanelState::Opened: OnSetOpened(); break;
        case PanelState::Closed: OnSetClosed(); break;
        case PanelState::Open: OnOpen({}); break;
        case PanelState::Close: OnClose({}); break;
    }
}

}  // namespace tf
