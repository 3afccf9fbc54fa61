#pragma once
// Effects made of other effects, and the effects with no look that complete at once.
#include <vector>

#include "engine/core/object.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

// Shows or hides every member; done when all of them rest in the wanted state.
class CombineShowHide : public BaseShowHide {
public:
    std::vector<Ref<BaseShowHide>> ShowHideComponents;

    static void Fields(FieldList<CombineShowHide>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("ShowHideComponents", &CombineShowHide::ShowHideComponents);
    }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;
    // Each member halts or turns itself when the combine shows or hides it, unless it already
    // rests in (or heads for) that state: then every member is halted first.
    bool TurnsInPlace(bool show) const override;

private:
    void Begin(Callback onCompleted, ShowHideState check, bool show);
    void Check();
    const Callback& MemberDone();

    Callback m_OnCompleted;
    Callback _memberDone;
    ShowHideState m_CheckState = ShowHideState::Shown;
};

// Plays every member; done when none of them plays any more.
class CombineShow : public BaseShow {
public:
    std::vector<Ref<BaseShow>> ShowComponents;

    static void Fields(FieldList<CombineShow>& f) { f.Add("ShowComponents", &CombineShow::ShowComponents); }

protected:
    void OnShowHide() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    void Check();
    const Callback& MemberDone();
    bool _starting = false;
    Callback _memberDone;
};

class EmptyShowHide : public BaseShowHide {
public:
    static void Fields(FieldList<EmptyShowHide>& f) { f.Inherit<BaseShowHide>(); }

protected:
    void OnShow(Callback onCompleted) override {
        if (onCompleted) onCompleted();
    }
    void OnHide(Callback onCompleted) override {
        if (onCompleted) onCompleted();
    }
    void OnSetShown() override {}
    void OnSetHidden() override {}
    void OnStop() override {}
};

class EmptyShow : public BaseShow {
protected:
    void OnShowHide() override { OnCompleted(); }
    void OnSetHidden() override {}
    void OnStop() override {}
};

}  // namespace tf
