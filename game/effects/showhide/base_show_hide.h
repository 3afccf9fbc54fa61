#pragma once
// The uniform contract of every visual or audible effect. Effect kinds implement five small
// operations; the state machine, the completion rules and the state event live here.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "game/core/callback.h"

namespace tf {

enum class ShowHideState : int32_t { Hidden = 0, Shown = 1, Hide = 2, Show = 3 };
TF_ENUM_NAMES(ShowHideState, {"Hidden", ShowHideState::Hidden}, {"Shown", ShowHideState::Shown},
              {"Hide", ShowHideState::Hide}, {"Show", ShowHideState::Show})

// A two-way effect: shown and hidden over time, or at once.
class BaseShowHide : public Component {
public:
    Event<BaseShowHide, BaseShowHide*, ShowHideState> StateChanged;

    static void Fields(FieldList<BaseShowHide>& f) {
        f.Add("_state", &BaseShowHide::_state);
        f.Add("_setOnStart", &BaseShowHide::_setOnStart);
    }

    // Starts showing unless already shown or showing (then cb is dropped); cb runs once shown.
    void Show(Callback onCompleted = {});
    void Hide(Callback onCompleted = {});
    // Like Show, but the caller is always called back: at once when already shown, and when
    // already showing the stored callback is replaced.
    void ShowAlter(Callback onComplete = {});
    void HideAlter(Callback onComplete = {});
    void SetShown();
    void SetHidden();
    // Halts a running transition where it is; the state stays as it was.
    void Stop();
    ShowHideState State() const { return _state; }

    // The starting state, as a designer sets it, for effects built in code.
    void InitState(ShowHideState state, bool setOnStart = true) {
        _state = state;
        _setOnStart = setOnStart;
    }

    // Kinds that need a start hook call this one too.
    void Start() override;

protected:
    // Call onCompleted exactly once when fully shown (may be inside this call).
    virtual void OnShow(Callback onCompleted) = 0;
    virtual void OnHide(Callback onCompleted) = 0;
    virtual void OnSetShown() = 0;
    virtual void OnSetHidden() = 0;
    // Halt the running transition; its completion must never be called afterwards.
    virtual void OnStop() = 0;
    // True for a kind whose show (or hide) turns a running transition in place (its ramp takes the
    // new target and drops the old completion): a new show or hide then does not halt it first.
    virtual bool TurnsInPlace(bool /*show*/) const { return false; }

private:
    void ChangeState(ShowHideState state);
    void Halt();
    // Before a new show or hide: the old completion is dropped; the transition halts unless the
    // kind turns it in place.
    void HaltForTurn(bool show);
    // Completion of Show/Hide: rest in `rest`, then that call's callback.
    Callback Completion(ShowHideState rest, Callback callback);
    // Completion of ShowAlter/HideAlter: rest in `rest`, then whatever is stored by then.
    Callback AlterCompletion(ShowHideState rest);

    Callback _onComplete;
    ShowHideState _state = ShowHideState::Hidden;
    bool _setOnStart = true;
    // Bumped whenever a transition is halted or ends, so a late completion is dropped.
    uint64_t _transition = 0;
};

// A one-shot effect: started, and ends by itself.
class BaseShow : public Component {
public:
    Event<BaseShow, BaseShow*, bool> StateChanged;

    // Plays unless already playing; cb (replacing an earlier one) runs when the play ends.
    void ShowHide(Callback onCompleted = {});
    void SetHidden();
    void Stop();
    bool IsShow() const { return _isShow; }

protected:
    virtual void OnShowHide() = 0;
    virtual void OnSetHidden() = 0;
    virtual void OnStop() = 0;
    // The kind reports the end of its play.
    void OnCompleted();

private:
    void SetIsShow(bool value);

    bool _isShow = false;
    Callback _onCompleted;
};

}  // namespace tf
