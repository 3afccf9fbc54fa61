#pragma once
// Several effects driven as one: a group object built by its owner, a two-effect switch, and
// state checks over any sequence of effects.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class ShowHideHelper {
public:
    // True when every present effect of the sequence is Shown (Hidden); an empty one gives true.
    template <class Range>
    static bool CheckShown(const Range& effects) {
        return All(effects, ShowHideState::Shown);
    }
    template <class Range>
    static bool CheckHidden(const Range& effects) {
        return All(effects, ShowHideState::Hidden);
    }
    static bool CheckShown(std::initializer_list<const BaseShowHide*> effects) {
        return All(effects, ShowHideState::Shown);
    }
    static bool CheckHidden(std::initializer_list<const BaseShowHide*> effects) {
        return All(effects, ShowHideState::Hidden);
    }

private:
    static const BaseShowHide* Ptr(const BaseShowHide* e) { return e; }
    template <class T>
    static const BaseShowHide* Ptr(const Ref<T>& e) {
        return e.Get();
    }
    template <class Range>
    static bool All(const Range& effects, ShowHideState state) {
        for (const auto& e : effects) {
            const BaseShowHide* p = Ptr(e);
            if (p && p->State() != state) return false;
        }
        return true;
    }
};

// A plain object: the members it was built with, shown or hidden together. Completion callbacks
// that members still hold become harmless once the group is gone.
class ShowHideGroup {
public:
    ShowHideGroup();
    explicit ShowHideGroup(const std::vector<BaseShowHide*>& components);
    explicit ShowHideGroup(const std::vector<Ref<BaseShowHide>>& components);
    ShowHideGroup(std::initializer_list<BaseShowHide*> components)
        : ShowHideGroup(std::vector<BaseShowHide*>(components)) {}

    // Brings every member to Shown; cb runs (once) when all are, inside this call if they already are.
    void Show(Callback onComplete = {});
    void Hide(Callback onComplete = {});
    void SetShown();
    void SetHidden();
    void Stop();
    // A transition still running then reports to nobody.
    void ClearCallback();

    size_t Size() const { return _core->components.size(); }

private:
    struct Core {
        std::vector<Ref<BaseShowHide>> components;
        Callback onComplete;
        uint64_t call = 0;
        bool fired = false;
    };
    static void Check(const std::shared_ptr<Core>& core, uint64_t call, ShowHideState state);
    void Begin(Callback onComplete, ShowHideState state);

    std::shared_ptr<Core> _core;
};

// Two effects as a three-way switch: On shows OnEffect and hides OffEffect, Off the reverse,
// None hides both.
class ShowHideSwitch : public Component {
public:
    enum class SwitchState { On = 0, None = 1, Off = 2 };

    Ref<BaseShowHide> OnEffect;
    Ref<BaseShowHide> OffEffect;
    Event<ShowHideSwitch, ShowHideSwitch*, SwitchState> StateChanged;

    static void Fields(FieldList<ShowHideSwitch>& f);

    void On(Callback onComplete = {});
    void Off(Callback onComplete = {});
    void None(Callback onComplete = {});
    void SetOn();
    void SetOff();
    void SetNone();
    SwitchState State() const { return _state; }
    void InitState(SwitchState state) { _state = state; }

    void Start() override;
    void Stop();

private:
    void Begin(Callback onComplete, bool showOn, bool showOff, SwitchState target);
    void Check(uint64_t call, SwitchState target);
    void SetState(SwitchState state);

    SwitchState _state = SwitchState::None;
    Callback _onComplete;
    uint64_t _call = 0;
    bool _fired = false;
};

TF_ENUM_NAMES(ShowHideSwitch::SwitchState, {"On", ShowHideSwitch::SwitchState::On},
              {"None", ShowHideSwitch::SwitchState::None}, {"Off", ShowHideSwitch::SwitchState::Off})

inline void ShowHideSwitch::Fields(FieldList<ShowHideSwitch>& f) {
    f.Add("OnEffect", &ShowHideSwitch::OnEffect);
    f.Add("OffEffect", &ShowHideSwitch::OffEffect);
    f.Add("_state", &ShowHideSwitch::_state);
}

}  // namespace tf
