#pragma once
// A canvas-group fade for tutorial and achievement elements, on unscaled time so that it moves
// while the game is paused. (Menus and the loading screen use CanvasGroupShowHide.)
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class CanvasGroup;

// Shared timing: a position t in [0, 1] driven towards 1 (show) or 0 (hide).
class UiTimedShowHide : public BaseShowHide {
public:
    float Duration = 0.25f;

    static void Fields(FieldList<UiTimedShowHide>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("Duration", &UiTimedShowHide::Duration);
    }

    void Update() override;
    float Progress() const { return _t; }

protected:
    void OnShow(Callback onCompleted) override { Run(1, std::move(onCompleted)); }
    void OnHide(Callback onCompleted) override { Run(-1, std::move(onCompleted)); }
    void OnSetShown() override { Jump(1); }
    void OnSetHidden() override { Jump(0); }
    void OnStop() override {
        _dir = 0;
        _done = {};
    }
    // Draws the look for a position in [0, 1].
    virtual void Apply(float t) = 0;

private:
    void Run(int dir, Callback onCompleted);
    void Jump(float t);
    void Finish();

    float _t = 0;
    int _dir = 0;
    Callback _done;
};

// Fades a canvas group; while not shown the group takes no pointers.
class UiFadeShowHide : public UiTimedShowHide {
public:
    Ref<CanvasGroup> Group;  // the group on this object when not set

    static void Fields(FieldList<UiFadeShowHide>& f) {
        f.Inherit<UiTimedShowHide>();
        f.Add("Group", &UiFadeShowHide::Group);
    }
    void Awake() override;

protected:
    void Apply(float t) override;
};

}  // namespace tf
