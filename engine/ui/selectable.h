#pragma once
// The controls: buttons, toggles (with exclusive groups) and sliders. Each takes pointers through
// the UI pointer router (engine/ui/pointer.h) and tints its target graphic by state.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/ui/rect_transform.h"

namespace tf {

class Graphic;
class Image;
struct UiPointerEvent;

struct ColorBlock {
    Color normalColor = Color::White();
    // Under the mouse, or focused by keys: above one, so outlines and glows brighten.
    Color highlightedColor{1.35f, 1.35f, 1.35f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    static void Fields(FieldList<ColorBlock>& f) {
        f.Add("normalColor", &ColorBlock::normalColor);
        f.Add("highlightedColor", &ColorBlock::highlightedColor);
        f.Add("pressedColor", &ColorBlock::pressedColor);
        f.Add("disabledColor", &ColorBlock::disabledColor);
        f.Add("colorMultiplier", &ColorBlock::colorMultiplier);
        f.Add("fadeDuration", &ColorBlock::fadeDuration);
    }
};

enum class SelectableTransition { None, ColorTint };
TF_ENUM_NAMES(SelectableTransition, {"None", SelectableTransition::None}, {"ColorTint", SelectableTransition::ColorTint})

class Selectable : public Component {
public:
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    // The graphic tinted by state; the one on the same object when not set.
    Ref<Graphic> targetGraphic;
    // Takes the keyboard and gamepad focus (flight controls on the HUD do not).
    bool navigable = true;

    static void Fields(FieldList<Selectable>& f);
    ~Selectable() override;
    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    // Interactable itself, enabled, active, and allowed by every canvas group above it.
    bool IsInteractable() const;
    bool IsPressed() const { return !_pressedBy.empty(); }
    RectTransform* rectTransform() const { return RectTransform::Of(transform()); }

    // Pointer hand-over from the router. Down and Up come in pairs per pointer; Click follows an
    // Up over this same control while it is interactable.
    virtual void OnPointerDown(const UiPointerEvent& e);
    virtual void OnPointerMove(const UiPointerEvent& /*e*/) {}
    virtual void OnPointerUp(const UiPointerEvent& e);
    virtual void OnPointerClick(const UiPointerEvent& /*e*/) {}
    // Forgets every pointer (the control was disabled or a pointer was cancelled).
    void ReleaseAllPointers() { _pressedBy.clear(); }

    // Enter, Space or the gamepad's A while focused: what a tap would do.
    virtual void OnSubmit() {}
    // Left or right while focused; true when the control used it (a slider steps) instead of the
    // focus moving.
    virtual bool OnMoveKey(bool /*toRight*/) { return false; }

    // Every live selectable (the focus looks here before it walks the canvases).
    static const std::vector<Selectable*>& All();

    // Brings the tint up to date; `groupsAllow` is what the canvas groups above say.
    void RefreshTransition(bool groupsAllow);

protected:
    // Announces an accepted tap on Button::AnyClicked.
    void AnnounceClick();

private:
    bool _interactable = true;
    std::vector<int64_t> _pressedBy;
    bool _transitionShown = false;
};

class Button : public Selectable {
public:
    Event<Button> Clicked;
    // Every accepted tap on any button or toggle: the interface's click sound listens here.
    static inline Event<Selectable, Selectable*> AnyClicked;
    static void Fields(FieldList<Button>& f) { f.Inherit<Selectable>(); }
    void OnPointerClick(const UiPointerEvent& e) override;
    void OnSubmit() override;
};

class ToggleGroup;

enum class ToggleTransition { None, Fade };
TF_ENUM_NAMES(ToggleTransition, {"None", ToggleTransition::None}, {"Fade", ToggleTransition::Fade})

class Toggle : public Selectable {
public:
    // The mark shown while on.
    Ref<Graphic> graphic;
    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Event<Toggle, bool> ValueChanged;
    // Raised for every tap the toggle accepts, before the value changes: the click sound.
    Event<Toggle> Clicked;

    static void Fields(FieldList<Toggle>& f);
    void Awake() override;
    void OnDestroy() override;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* group() const { return _group.Get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(const UiPointerEvent& e) override;
    void OnSubmit() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void PlayEffect(bool instant);
    bool _isOn = false;
    Ref<ToggleGroup> _group;
};

// At most one toggle on (exactly one unless switching off is allowed).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    static void Fields(FieldList<ToggleGroup>& f) { f.Add("allowSwitchOff", &ToggleGroup::allowSwitchOff); }
    void Start() override { EnsureValidState(); }

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    // Turns every other toggle off.
    void NotifyToggleOn(Toggle* on, bool notify = true);
    // One toggle on when switching off is not allowed; never more than one.
    void EnsureValidState();

private:
    std::vector<Ref<Toggle>> _toggles;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
TF_ENUM_NAMES(SliderDirection, {"LeftToRight", SliderDirection::LeftToRight},
              {"RightToLeft", SliderDirection::RightToLeft}, {"BottomToTop", SliderDirection::BottomToTop},
              {"TopToBottom", SliderDirection::TopToBottom})

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    // Stretched (or, for a filled image, filled) to the value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<Slider, float> ValueChanged;

    static void Fields(FieldList<Slider>& f);
    void Awake() override;

    float value() const { return _value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(Lerp(minValue, maxValue, Clamp01(t))); }

    void OnPointerDown(const UiPointerEvent& e) override;
    void OnPointerMove(const UiPointerEvent& e) override;
    // A tenth of the range a step (one for whole numbers).
    bool OnMoveKey(bool toRight) override;

private:
    void Set(float v, bool notify);
    float Clamped(float v) const;
    void UpdateVisuals();
    void DragTo(Vec2 pixel);
    float _value = 0;
};

}  // namespace tf
