/*
 * Runs the state machines behind two-way and one-shot effects. A two-way show or hide invalidates
 * the previous transition, enters the moving state, then hands the effect kind a completion bound
 * to the current transition number; that completion enters the resting state before calling back.
 * A one-shot play is guarded by a single flag, which is cleared before its callback runs.
 */
#include "game/effects/showhide/base_show_hide.h"

#include <memory>
#include <utility>

namespace tf {

namespace {
bool Resting(ShowHideState s, ShowHideState a, ShowHideState b) { return s == a || s == b; }
}  // namespace

void BaseShowHide::ChangeState(ShowHideState state) {
    if (_state == state) return;
    _state = state;
    StateChanged.Raise(this, state);
}

void BaseShowHide::Halt() {
    // Bumped before OnStop, so a completion called from inside it is already stale. If a show was
    // bound at 1, halting moves the number to 2 and the show can no longer finish.
    ++_transition;
    OnStop();
}

void BaseShowHide::HaltForTurn(bool show) {
    ++_transition;
    if (!TurnsInPlace(show)) OnStop();
}

Callback BaseShowHide::Completion(ShowHideState rest, Callback callback) {
    return BindToTransition(this, _transition, [self = this, rest, callback = std::move(callback)]() {
        self->ChangeState(rest);
        if (callback) callback();
    });
}

Callback BaseShowHide::AlterCompletion(ShowHideState rest) {
    return BindToTransition(this, _transition, [self = this, rest]() {
        self->ChangeState(rest);
        // Read when the transition ends, so a callback stored midway is the one that runs. The
        // copy keeps it alive if it calls ShowAlter or HideAlter and replaces the stored one.
        const Callback cb = self->_onComplete;
        if (cb) cb();
    });
}

void BaseShowHide::Show(Callback onCompleted) {
    if (Resting(_state, ShowHideState::Shown, ShowHideState::Show)) return;
    HaltForTurn(true);
    // Must precede OnShow: a kind may complete inside that call, and setting Show afterwards would
    // overwrite Shown.
    ChangeState(ShowHideState::Show);
    OnShow(Completion(ShowHideState::Shown, std::move(onCompleted)));
}

void BaseShowHide::Hide(Callback onCompleted) {
    if (Resting(_state, ShowHideState::Hidden, ShowHideState::Hide)) return;
    HaltForTurn(false);
    ChangeState(ShowHideState::Hide);
    OnHide(Completion(ShowHideState::Hidden, std::move(onCompleted)));
}

void BaseShowHide::ShowAlter(Callback onComplete) {
    _onComplete = std::move(onComplete);
    switch (_state) {
        case ShowHideState::Shown: {
            const Callback cb = _onComplete;
            if (cb) cb();
            return;
        }
        case ShowHideState::Show: return;
        default: break;
    }
    HaltForTurn(true);
    ChangeState(ShowHideState::Show);
    OnShow(AlterCompletion(ShowHideState::Shown));
}

void BaseShowHide::HideAlter(Callback onComplete) {
    _onComplete = std::move(onComplete);
    switch (_state) {
        case ShowHideState::Hidden: {
            const Callback cb = _onComplete;
            if (cb) cb();
            return;
        }
        case ShowHideState::Hide: return;
        default: break;
    }
    HaltForTurn(false);
    ChangeState(ShowHideState::Hide);
    OnHide(AlterCompletion(ShowHideState::Hidden));
}

void BaseShowHide::SetShown() {
    Halt();
    ChangeState(ShowHideState::Shown);
    OnSetShown();
}

void BaseShowHide::SetHidden() {
    Halt();
    ChangeState(ShowHideState::Hidden);
    OnSetHidden();
}

void BaseShowHide::Stop() { Halt(); }

void BaseShowHide::Start() {
    if (!_setOnStart) return;
    // A transition started before the first frame keeps running, callback and all.
    if (_state == ShowHideState::Hidden) {
        // The resting state is pushed to the kind without a state change, so no event is raised.
        Halt();
        OnSetHidden();
    } else if (_state == ShowHideState::Shown) {
        Halt();
        OnSetShown();
    }
}

// ---- one-shot ----

void BaseShow::SetIsShow(bool value) {
    _isShow = value;
    StateChanged.Raise(this, value);
}

void BaseShow::ShowHide(Callback onCompleted) {
    _onCompleted = std::move(onCompleted);
    if (_isShow) return;
    SetIsShow(true);
    if (!_isShow) return;  // a listener ended it already
    OnStop();
    OnShowHide();
}

void BaseShow::OnCompleted() {
    // A play that was ended from outside reports nothing.
    if (!_isShow) return;
    // Hidden before the callback, so the callback can call ShowHide again and start a new play.
    SetHidden();
    const Callback cb = _onCompleted;
    if (cb) cb();
}

void BaseShow::SetHidden() {
    if (!_isShow) return;
    // The flag drops before the hooks run, so a completion they trigger returns early in
    // OnCompleted.
    SetIsShow(false);
    OnStop();
    OnSetHidden();
}

void BaseShow::Stop() { OnStop(); }

}  // namespace tf
