/*
 * Holds the shared timing and curve data for panels, the two-stage base effect and three concrete
 * kinds. The base turns ramp values into virtual calls, and each kind decides which objects these
 * calls touch. The data asset converts progress into a size or an opacity, so several panels can
 * use one look. Virtual switch queries decide which active and interactive flags a kind may change
 * at all.
 */
#pragma once
// Panels that grow to their size and then fade their content in; hiding runs the other way.
#include <memory>

#include "engine/core/asset.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/min_max_progress.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

// Tuning data for a panel: sizes, curves and the length of each stage. The curves take progress
// rather than seconds, so a duration can change without reshaping them.
class ShowHidePanelData : public DataAsset {
public:
    Vec2 StartSize{0, 0};
    Vec2 TargetSize{100, 100};
    // Height and width have separate curves, so a panel can open along one axis ahead of the
    // other.
    AnimationCurve HeightCurve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve WidthCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float SizeDuration = 0.25f;
    AnimationCurve AlphaCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float AlphaDuration = 0.2f;

    static void Fields(FieldList<ShowHidePanelData>& f) {
        f.Add("StartSize", &ShowHidePanelData::StartSize);
        f.Add("TargetSize", &ShowHidePanelData::TargetSize);
        f.Add("HeightCurve", &ShowHidePanelData::HeightCurve);
        f.Add("WidthCurve", &ShowHidePanelData::WidthCurve);
        f.Add("SizeDuration", &ShowHidePanelData::SizeDuration);
        f.Add("AlphaCurve", &ShowHidePanelData::AlphaCurve);
        f.Add("AlphaDuration", &ShowHidePanelData::AlphaDuration);
    }

    // Blends each axis from start to target by its own curve. From (20, 10) to (100, 50) with
    // linear curves, p = 0.5 gives (60, 30). A curve value above 1 overshoots the target.
    Vec2 GetSizeByProgress(float p) const {
        return StartSize + (TargetSize - StartSize) * Vec2(WidthCurve.Evaluate(p), HeightCurve.Evaluate(p));
    }
    float GetAlphaByProgress(float p) const { return AlphaCurve.Evaluate(p); }
    // Turns seconds into progress: with 0.25 s, t = 0.1 gives 0.4. A duration of zero counts as
    // finished, which also avoids the division. Times past the end are not clamped here, so t =
    // 0.5 asks the curves for 2.
    Vec2 GetSizeByTime(float t) const { return GetSizeByProgress(SizeDuration > 0 ? t / SizeDuration : 1.0f); }
    float GetAlphaByTime(float t) const { return GetAlphaByProgress(AlphaDuration > 0 ? t / AlphaDuration : 1.0f); }
};

// Base of the two-stage panels. A new kind supplies the five pure virtual steps and may override
// the switch queries; the sequence itself stays here.
class BasePanelShowHide : public BaseShowHide {
public:
    // May be null: the stages then take no time, the size is left alone and the alpha equals the
    // progress.
    ShowHidePanelData* Settings = nullptr;
    // These three flags say what the effect may switch. With one off, that state is left to
    // whoever else controls it, in shows and hides alike.
    bool ChangePanelActive = true;
    bool ChangeContentActive = true;
    bool ChangeContentInteractable = true;
    // Handed to the ramps when they are created, so it has to be set before the first use.
    bool UnscaledTime = true;

    static void Fields(FieldList<BasePanelShowHide>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("Settings", &BasePanelShowHide::Settings);
        f.Add("ChangePanelActive", &BasePanelShowHide::ChangePanelActive);
        f.Add("ChangeContentActive", &BasePanelShowHide::ChangeContentActive);
        f.Add("ChangeContentInteractable", &BasePanelShowHide::ChangeContentInteractable);
        f.Add("UnscaledTime", &BasePanelShowHide::UnscaledTime);
    }

    void Awake() override { Create(); }
    // Reads as 0, the ramps' starting value, while no ramp exists yet, and being const does not
    // create one.
    float SizeValue() const { return _size ? _size->Value() : 0.0f; }
    float AlphaValue() const { return _alpha ? _alpha->Value() : 0.0f; }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;

    // The creation step: both ramps, on [0, 1] from 0 (also on first use before waking).
    virtual void Create();
    virtual void SetPanelActive(bool value) = 0;
    virtual void SetContentActive(bool value) = 0;
    virtual void SetContentInteractable(bool value) = 0;
    // Receives the size ramp's value and applies it to the kind's rectangle.
    virtual void SizeProgress(float t) = 0;
    virtual void AlphaProgress(float t) = 0;

    // Which switches this kind makes.
    virtual bool PanelSwitch() const { return ChangePanelActive; }
    virtual bool ContentSwitch() const { return ChangeContentActive; }
    virtual bool InteractableSwitch() const { return ChangeContentInteractable; }
    // Called in a show after the content is switched off and before the size ramp starts.
    virtual void BeforeShow() {}

    // Creates the ramps if needed, so effects can be driven before Awake.
    MinMaxProgress& Size();
    MinMaxProgress& Alpha();

private:
    // The sequence reaches the switches through these three gates, so a kind that declines one
    // never gets the matching call.
    void Panel(bool v) {
        if (PanelSwitch()) SetPanelActive(v);
    }
    void Content(bool v) {
        if (ContentSwitch()) SetContentActive(v);
    }
    void Interactable(bool v) {
        if (InteractableSwitch()) SetContentInteractable(v);
    }

    // Null until Create, which fills both.
    std::unique_ptr<MinMaxProgress> _size;
    std::unique_ptr<MinMaxProgress> _alpha;
};

// The panel's rectangle, then a canvas group's opacity and interactivity.
class ContentPanelShowHide : public BasePanelShowHide {
public:
    Ref<RectTransform> _panel;
    Ref<CanvasGroup> _content;

    static void Fields(FieldList<ContentPanelShowHide>& f) {
        f.Inherit<BasePanelShowHide>();
        f.Add("_panel", &ContentPanelShowHide::_panel);
        f.Add("_content", &ContentPanelShowHide::_content);
    }

protected:
    void SetPanelActive(bool value) override;
    void SetContentActive(bool value) override;
    void SetContentInteractable(bool value) override;
    void SizeProgress(float t) override;
    void AlphaProgress(float t) override;
};

// The panel's rectangle, then the Alpha of a modifier (so the content keeps its authored opacity
// and its children fade with it) and the interactivity of a button.
class ButtonPanelShowHide : public BasePanelShowHide {
public:
    Ref<RectTransform> _panel;
    Ref<AlphaModifier> _content;
    Ref<Button> _button;

    static void Fields(FieldList<ButtonPanelShowHide>& f) {
        f.Inherit<BasePanelShowHide>();
        f.Add("_panel", &ButtonPanelShowHide::_panel);
        f.Add("_content", &ButtonPanelShowHide::_content);
        f.Add("_button", &ButtonPanelShowHide::_button);
    }

protected:
    void SetPanelActive(bool value) override;
    void SetContentActive(bool value) override;
    void SetContentInteractable(bool value) override;
    void SizeProgress(float t) override;
    void AlphaProgress(float t) override;
};

// The same two stages, standalone: the rectangle's object is switched only when SetActive is
// set, the content's object always, and a show starts from transparent content.
class PanelShowHide : public ButtonPanelShowHide {
public:
    // Takes the place of ChangePanelActive for this kind; it is off by default, so the rectangle's
    // object stays as it is.
    bool SetActive = false;
    bool ChangeInteractable = true;

    static void Fields(FieldList<PanelShowHide>& f) {
        // Skips the panel base's field list and adds the shared fields again by hand, because the
        // three Change flags of that base have no effect here. The rectangle is listed under its
        // own name, _rectTransform.
        f.Inherit<BaseShowHide>();
        f.Add("_rectTransform", &PanelShowHide::_panel);
        f.Add("_content", &PanelShowHide::_content);
        f.Add("_button", &PanelShowHide::_button);
        f.Add("Settings", &PanelShowHide::Settings);
        f.Add("SetActive", &PanelShowHide::SetActive);
        f.Add("ChangeInteractable", &PanelShowHide::ChangeInteractable);
        f.Add("UnscaledTime", &PanelShowHide::UnscaledTime);
    }

protected:
    bool PanelSwitch() const override { return SetActive; }
    bool ContentSwitch() const override { return true; }
    // A missing button turns the switch off.
    bool InteractableSwitch() const override { return ChangeInteractable && _button; }
    // Writes the curve's value at 0 straight to the content without moving the alpha ramp.
    void BeforeShow() override { AlphaProgress(0); }
};

}  // namespace tf
