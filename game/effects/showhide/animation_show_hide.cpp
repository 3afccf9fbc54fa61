/*
 * Plays show and hide as animator states: a trigger starts the play, and leaving the state named
 * Show or Hide ends it. Exit listening starts on enable, is requested again before each play and
 * is dropped on disable or destroy. The two-way effect stores the caller's completion until the
 * matching exit, while the one-way effect reports OnCompleted behind an armed flag. With no
 * animator or nothing to listen to, a play completes at once.
 */
#include "game/effects/showhide/animation_show_hide.h"

#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace tf {
namespace {
// The constant exists for its initializer, which registers the behaviour's factory by name during
// static initialization.
const bool kStateChangeRegistered = [] {
    RegisterStateMachineBehaviour("StateChangeBehaviour", [] { return std::make_unique<StateChangeBehaviour>(); });
    return true;
}();
}  // namespace

// ---- AnimationShowHide ----

void AnimationShowHide::Awake() {
    _animator = GetComponent<Animator>();
    if (!_animator) Log::Warning(name() + ": AnimationShowHide has no Animator on its object; it completes at once");
}

void AnimationShowHide::Listen() {
    // Looks again when the reference is empty, so an animator added after Awake, or a play
    // requested before it, still works.
    if (!_animator) _animator = GetComponent<Animator>();
    _exits.Listen(_animator.Get(), this, &AnimationShowHide::OnStateExit);
}

void AnimationShowHide::OnEnable() {
    Listen();
    if (Animator* a = _animator.Get()) {
        a->ResetTrigger(ShowTrigger);
        a->ResetTrigger(HideTrigger);
    }
    // Completions left from an earlier enabled period are dropped without being run.
    _showCompleted = {};
    _hideCompleted = {};
}

void AnimationShowHide::OnDisable() { _exits.Forget(this, &AnimationShowHide::OnStateExit); }
void AnimationShowHide::OnDestroy() { _exits.Forget(this, &AnimationShowHide::OnStateExit); }

void AnimationShowHide::SetActive(bool value) {
    if (ChangeActive && gameObject()->activeSelf() != value) gameObject()->SetActive(value);
}

void AnimationShowHide::OnShow(Callback onCompleted) {
    // Activation can run OnEnable, which clears the triggers and both completions, so it has to
    // come before the new completion is stored and the trigger is set.
    SetActive(true);
    Listen();
    Animator* a = _animator.Get();
    if (!a || !_exits.Listening()) {
        // Nothing would ever report the end: finish now rather than hang the caller.
        if (onCompleted) onCompleted();
        return;
    }
    _showCompleted = std::move(onCompleted);
    a->SetTrigger(ShowTrigger);
}

void AnimationShowHide::OnHide(Callback onCompleted) {
    Listen();
    // Unlike the alpha effects, the caller's completion runs first, while the object is still
    // active, and the deactivation follows.
    Callback done = [this, cb = std::move(onCompleted)] {
        if (cb) cb();
        SetActive(false);
    };
    Animator* a = _animator.Get();
    if (!a || !_exits.Listening()) {
        done();
        return;
    }
    _hideCompleted = std::move(done);
    a->SetTrigger(HideTrigger);
}

void AnimationShowHide::OnSetShown() {
    SetActive(true);
    if (Animator* a = _animator.Get()) a->SetTrigger(SetShownTrigger);
}

void AnimationShowHide::OnSetHidden() {
    if (Animator* a = _animator.Get()) a->SetTrigger(SetHiddenTrigger);
    SetActive(false);
}

void AnimationShowHide::OnStop() {
    Animator* a = _animator.Get();
    if (!a) return;
    // A stopped play never reports its end: its completion is dropped, and pending triggers are
    // reset so they cannot start a state later.
    _showCompleted = {};
    _hideCompleted = {};
    a->ResetTrigger(ShowTrigger);
    a->ResetTrigger(HideTrigger);
    a->ResetTrigger(SetShownTrigger);
    a->ResetTrigger(SetHiddenTrigger);
}

void AnimationShowHide::OnStateExit(Animator& animator, const AnimatorStateInfo& state, int) {
    if (&animator != _animator.Get()) return;
    // The exited state selects the completion, so leaving Show cannot finish a pending hide. Other
    // states select nothing.
    Callback* pending = state.IsName("Show") ? &_showCompleted : state.IsName("Hide") ? &_hideCompleted : nullptr;
    if (!pending || !*pending) return;
    // Taken out and cleared before the call, because the completion may start another play and
    // store a new one in the same slot; clearing afterwards would erase it.
    const Callback cb = std::move(*pending);
    *pending = {};
    cb();
}

// ---- AnimationShow ----

void AnimationShow::Awake() {
    _animator = GetComponent<Animator>();
    if (!_animator) Log::Warning(name() + ": AnimationShow has no Animator on its object; it completes at once");
}

void AnimationShow::Listen() {
    if (!_animator) _animator = GetComponent<Animator>();
    _exits.Listen(_animator.Get(), this, &AnimationShow::OnStateExit);
}

void AnimationShow::OnEnable() {
    Listen();
    if (Animator* a = _animator.Get()) a->ResetTrigger(ShowTrigger);
    // OnStateExit lowers this flag at the first exit from Show, so further exits before the next
    // enable report nothing.
    _armed = true;
}

// Handlers would otherwise pile up with every enable and outlive the effect.
void AnimationShow::OnDisable() { _exits.Forget(this, &AnimationShow::OnStateExit); }
void AnimationShow::OnDestroy() { _exits.Forget(this, &AnimationShow::OnStateExit); }

// Sums the exit handlers over the animator's behaviours, including those other components added; 0
// without an animator.
size_t AnimationShow::ListenerCount() const {
    size_t n = 0;
    if (Animator* a = _animator.Get())
        for (auto* b : a->GetBehaviours<StateChangeBehaviour>()) n += b->StateExit.Count();
    return n;
}

void AnimationShow::OnShowHide() {
    // There is no ChangeActive switch here, so a play activates the object regardless.
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    Listen();
    Animator* a = _animator.Get();
    if (!a || !_exits.Listening()) {
        OnCompleted();
        return;
    }
    a->SetTrigger(ShowTrigger);
}

void AnimationShow::OnSetHidden() {
    if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void AnimationShow::OnStateExit(Animator& animator, const AnimatorStateInfo& state, int) {
    if (&animator != _animator.Get() || !state.IsName("Show") || !_armed) return;
    // Lowered before reporting, so an exit raised from within OnCompleted is not reported a second
    // time unless the object was enabled anew.
    _armed = false;
    OnCompleted();
}

TF_REGISTER_COMPONENT(AnimationShowHide);
TF_REGISTER_COMPONENT(AnimationShow);

}  // namespace tf
