#pragma once
// Animation state machines as show/hide effects: triggers start the "Show" and "Hide" states, and
// leaving them (heard through a StateChangeBehaviour on those states) completes the transition.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/render/animator.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

// Raises its events when the machine enters or leaves a state that carries it. Every state gets
// its own instance, so a listener that must hear several states listens to each of them.
class StateChangeBehaviour : public StateMachineBehaviour {
public:
    Event<StateChangeBehaviour, Animator&, const AnimatorStateInfo&, int> StateEnter;
    Event<StateChangeBehaviour, Animator&, const AnimatorStateInfo&, int> StateExit;

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override {
        StateEnter.Raise(animator, state, layer);
    }
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) override {
        StateExit.Raise(animator, state, layer);
    }
};

// Listens to the exits of every StateChangeBehaviour of one animator.
class StateExitListener {
public:
    template <class T>
    void Listen(Animator* animator, T* owner, void (T::*method)(Animator&, const AnimatorStateInfo&, int)) {
        if (_listening || !animator) return;
        _animator = animator;
        _behaviours = animator->GetBehaviours<StateChangeBehaviour>();
        for (auto* b : _behaviours) b->StateExit.Add(owner, method);
        _listening = !_behaviours.empty();
    }
    template <class T>
    void Forget(T* owner, void (T::*method)(Animator&, const AnimatorStateInfo&, int)) {
        // The behaviours die with their animator, and the handlers with them.
        if (_animator)
            for (auto* b : _behaviours) b->StateExit.Remove(owner, method);
        _behaviours.clear();
        _listening = false;
    }
    bool Listening() const { return _listening; }

private:
    Ref<Animator> _animator;
    std::vector<StateChangeBehaviour*> _behaviours;
    bool _listening = false;
};

class AnimationShowHide : public BaseShowHide {
public:
    std::string ShowTrigger = "show";
    std::string HideTrigger = "hide";
    std::string SetShownTrigger = "set_shown";
    std::string SetHiddenTrigger = "set_hidden";
    bool ChangeActive = true;

    static void Fields(FieldList<AnimationShowHide>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("ShowTrigger", &AnimationShowHide::ShowTrigger);
        f.Add("HideTrigger", &AnimationShowHide::HideTrigger);
        f.Add("SetShownTrigger", &AnimationShowHide::SetShownTrigger);
        f.Add("SetHiddenTrigger", &AnimationShowHide::SetHiddenTrigger);
        f.Add("ChangeActive", &AnimationShowHide::ChangeActive);
    }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer);
    void Listen();
    void SetActive(bool value);

    Ref<Animator> _animator;
    StateExitListener _exits;
    Callback _showCompleted;
    Callback _hideCompleted;
};

// One play of the "Show" state per call.
class AnimationShow : public BaseShow {
public:
    std::string ShowTrigger = "show";

    static void Fields(FieldList<AnimationShow>& f) { f.Add("ShowTrigger", &AnimationShow::ShowTrigger); }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    size_t ListenerCount() const;

protected:
    void OnShowHide() override;
    void OnSetHidden() override;
    void OnStop() override {}

private:
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer);
    void Listen();

    Ref<Animator> _animator;
    StateExitListener _exits;
    bool _armed = false;
};

}  // namespace tf
