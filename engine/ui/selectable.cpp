/*
 * Implements the controls a pointer or the focus can work: the shared base, buttons, toggles with
 * their groups, and sliders. Pointer handlers record presses and lead clicks to OnSubmit(), which
 * checks that the control may be used and then raises its events. A value changes through Set(),
 * which updates the visuals and raises ValueChanged when asked to. Toggles and their group call
 * each other, so the order in which a toggle stores its state and tells the group matters.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/focus.h"
#include "engine/ui/pointer.h"

namespace tf {

namespace {
// Holds plain pointers, so a control must take itself out before it goes; both OnDestroy() and the
// destructor do so, and the second removal finds nothing.
std::vector<Selectable*>& Live() {
    static std::vector<Selectable*> all;
    return all;
}
}  // namespace

const std::vector<Selectable*>& Selectable::All() { return Live(); }

// ---- Selectable ----

void Selectable::Fields(FieldList<Selectable>& f) {
    f.Add("interactable", &Selectable::_interactable);
    f.Add("transition", &Selectable::transition);
    f.Add("colors", &Selectable::colors);
    f.Add("targetGraphic", &Selectable::targetGraphic);
    f.Add("navigable", &Selectable::navigable);
}

void Selectable::Awake() {
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
    RectTransform* rt = RectTransform::Ensure(gameObject());
    // The first control on an object keeps the slot, and OnDestroy() clears it only for the one
    // that holds it.
    if (!rt->_selectable) rt->_selectable = this;
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

Selectable::~Selectable() { std::erase(Live(), this); }

void Selectable::OnDestroy() {
    std::erase(Live(), this);
    if (RectTransform* rt = rectTransform(); rt && rt->_selectable == this) rt->_selectable = nullptr;
}

// A control disabled while held must not come back looking pressed.
void Selectable::OnDisable() { _pressedBy.clear(); }

bool Selectable::IsInteractable() const {
    if (!_interactable || !IsActiveAndEnabled() || gameObject()->IsDestroying()) return false;
    const RectTransform* rt = rectTransform();
    return rt && GroupStateOf(rt).interactable;
}

// Several fingers may hold one control, so their ids are kept instead of a flag: lifting one
// leaves the others in the list.
void Selectable::OnPointerDown(const UiPointerEvent& e) {
    if (std::find(_pressedBy.begin(), _pressedBy.end(), e.pointerId) == _pressedBy.end()) _pressedBy.push_back(e.pointerId);
}

void Selectable::OnPointerUp(const UiPointerEvent& e) { std::erase(_pressedBy, e.pointerId); }

void Selectable::RefreshTransition(bool groupsAllow) {
    if (transition != SelectableTransition::ColorTint) return;
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    // Hovering always lights the control, while focus does so only as long as the focus ring is
    // shown.
    const bool lit = UiFocus::Hovered() == this || (UiFocus::Current() == this && UiFocus::RingShown());
    // The first state that applies wins, so a disabled control looks disabled even while it is
    // held or hovered.
    const Color& state = !(_interactable && groupsAllow) ? colors.disabledColor
                         : IsPressed()                    ? colors.pressedColor
                         : lit                            ? colors.highlightedColor
                                                          : colors.normalColor;
    // The first refresh applies its colour at once; later ones fade. A control thus appears in its
    // proper state instead of fading into it.
    g->CrossFadeColor(state * colors.colorMultiplier, _transitionShown ? colors.fadeDuration : 0.0f);
    _transitionShown = true;
}

// ---- Button ----

void Selectable::AnnounceClick() { Button::AnyClicked.Raise(this); }

void Button::OnPointerClick(const UiPointerEvent&) { OnSubmit(); }

void Button::OnSubmit() {
    if (!IsInteractable()) return;
    // A Clicked handler may destroy this button, so the reference is checked before the object is
    // used again.
    Ref<Button> self(this);
    Clicked.Raise();
    if (self) AnnounceClick();
}

// ---- Toggle ----

void Toggle::Fields(FieldList<Toggle>& f) {
    f.Inherit<Selectable>();
    f.Add("isOn", &Toggle::_isOn);
    f.Add("graphic", &Toggle::graphic);
    f.Add("toggleTransition", &Toggle::toggleTransition);
    f.Add("group", &Toggle::_group);
}

// Registering may turn this toggle off when the group already has one on, so the mark is drawn
// afterwards, without a fade.
void Toggle::Awake() {
    Selectable::Awake();
    if (ToggleGroup* g = _group.Get()) g->RegisterToggle(this);
    PlayEffect(true);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = _group.Get()) g->UnregisterToggle(this);
    Selectable::OnDestroy();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (_group.Get() == group) return;
    if (ToggleGroup* old = _group.Get()) old->UnregisterToggle(this);
    _group = group;
    if (group) {
        // Registering turns this toggle off if another in the new group is on, so _isOn has to be
        // read after it.
        group->RegisterToggle(this);
        if (_isOn) group->NotifyToggleOn(this);
    }
}

// The new state is stored before the group is asked. When turning on, the others are then allowed
// to go off, because AnyTogglesOn() already sees this one. When turning off the last one, the
// group sees none on and puts it back; the value then equals `before`, and ValueChanged is not
// raised.
void Toggle::Set(bool value, bool notify) {
    if (_isOn == value) return;
    const bool before = _isOn;
    _isOn = value;
    ToggleGroup* g = _group.Get();
    if (g && g->IsActiveAndEnabled() && IsActiveAndEnabled()) {
        // The last toggle on stays on unless the group lets it go.
        if (_isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            _isOn = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (notify && _isOn != before) ValueChanged.Raise(_isOn);
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = graphic.Get()) g->CrossFadeAlpha(_isOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f);
}

void Toggle::OnPointerClick(const UiPointerEvent&) { OnSubmit(); }

void Toggle::OnSubmit() {
    if (!IsInteractable()) return;
    // Clicked handlers still see the old value; ValueChanged comes after them. The click is
    // announced even when the group keeps the toggle on.
    Clicked.Raise();
    SetIsOn(!_isOn);
    AnnounceClick();
}

// ---- ToggleGroup ----

void ToggleGroup::RegisterToggle(Toggle* t) {
    for (const Ref<Toggle>& r : _toggles)
        if (r.Get() == t) return;
    _toggles.emplace_back(t);
    // The first toggle on wins; later ones that come in on are turned off.
    if (t->isOn())
        for (const Ref<Toggle>& r : _toggles)
            if (r && r.Get() != t && r->isOn()) {
                // Written directly and not through Set(), so joining a group raises no
                // ValueChanged and does not meet the rule that one toggle stays on.
                t->_isOn = false;
                t->PlayEffect(true);
                break;
            }
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase_if(_toggles, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const Ref<Toggle>& r : _toggles)
        if (r && r->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& r : _toggles)
        if (r && r->isOn()) out.push_back(r.Get());
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // ValueChanged handlers may add or remove toggles, so the loop runs over a copy of the list.
    auto copy = _toggles;
    for (const Ref<Toggle>& r : copy)
        if (r && r.Get() != on && r->isOn()) r->Set(false, notify);
}

// Drops dead references, then settles the group: with none on, the first registered toggle is
// turned on unless switching off is allowed; with several on, the first of them stays.
void ToggleGroup::EnsureValidState() {
    std::erase_if(_toggles, [](const Ref<Toggle>& r) { return !r; });
    std::vector<Toggle*> on = ActiveToggles();
    if (on.empty()) {
        if (!allowSwitchOff && !_toggles.empty()) _toggles.front()->SetIsOn(true);
        return;
    }
    NotifyToggleOn(on.front());
}

// ---- Slider ----

void Slider::Fields(FieldList<Slider>& f) {
    f.Inherit<Selectable>();
    f.Add("minValue", &Slider::minValue);
    f.Add("maxValue", &Slider::maxValue);
    f.Add("wholeNumbers", &Slider::wholeNumbers);
    f.Add("value", &Slider::_value);
    f.Add("direction", &Slider::direction);
    f.Add("fillRect", &Slider::fillRect);
    f.Add("handleRect", &Slider::handleRect);
}

void Slider::Awake() {
    Selectable::Awake();
    _value = Clamped(_value);
    UpdateVisuals();
}

// The limits may be given in either order. NaN and both infinities become the lower limit. Whole
// numbers round halves away from zero, so 2.5 becomes 3.
float Slider::Clamped(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0;
    return InverseLerp(minValue, maxValue, _value);
}

void Slider::Set(float v, bool notify) {
    v = Clamped(v);
    // Compared after clamping, so dragging past the end or within one whole step raises nothing.
    if (v == _value) return;
    _value = v;
    UpdateVisuals();
    if (notify) ValueChanged.Raise(_value);
}

namespace {
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
int AxisOf(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1; }
}  // namespace

// Shows the value through anchors, which take effect at the next layout. At 0.25 a left to right
// fill spans 0 to 0.25 and the handle sits at 0.25; right to left, the fill spans 0.75 to 1 and
// the handle sits at 0.75.
void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const int axis = AxisOf(direction);
    const bool rev = Reversed(direction);
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 lo(0), hi(1);
        Image* img = fill->GetComponent<Image>();
        // A filled image keeps the whole area and is cut by its fill amount; narrowing the anchors
        // as well would apply the value twice.
        if (img && img->type == ImageType::Filled) {
            img->SetFillAmount(t);
        } else if (rev) {
            lo[axis] = 1 - t;
        } else {
            hi[axis] = t;
        }
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 lo(0), hi(1);
        lo[axis] = hi[axis] = rev ? 1 - t : t;
        handle->SetAnchors(lo, hi);
    }
}

void Slider::DragTo(Vec2 pixel) {
    // The area the fill (or handle) moves in takes the pointer's position.
    RectTransform* area = nullptr;
    // The parent is measured, not the fill itself, whose own size changes with the value.
    if (RectTransform* fill = fillRect.Get()) area = RectTransform::Of(fill->parent());
    if (!area)
        if (RectTransform* handle = handleRect.Get()) area = RectTransform::Of(handle->parent());
    if (!area) area = rectTransform();
    if (!area) return;
    // The rectangle and matrix read below come from the last layout, so pending changes are laid
    // out first.
    Canvas::LayoutAll();
    Vec2 local;
    if (!area->ScreenToLocal(pixel, local)) return;
    const UiRect r = area->rect();
    const int axis = AxisOf(direction);
    if (!(r.size[axis] > 0)) return;
    // In an area from -100 with size 200, a local position of 50 gives 0.75, or 0.25 when
    // reversed.
    float t = (local[axis] - r.min[axis]) / r.size[axis];
    if (Reversed(direction)) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const UiPointerEvent& e) {
    Selectable::OnPointerDown(e);
    DragTo(e.position);
}

// UiPointer sends moves only for a pointer that pressed this slider, so no check for a held press
// is needed.
void Slider::OnPointerMove(const UiPointerEvent& e) { DragTo(e.position); }

// True means the key was used, even if the value was already at its end. A locked or vertical
// slider returns false.
bool Slider::OnMoveKey(bool toRight) {
    if (!IsInteractable()) return false;
    const bool vertical = AxisOf(direction) == 1;
    if (vertical) return false;
    // A tenth of the range: 0 to 50 moves by 5. On a right to left slider the right key lowers the
    // value.
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    const float sign = (toRight != Reversed(direction)) ? 1.0f : -1.0f;
    SetValue(_value + sign * step);
    return true;
}

TF_REGISTER_COMPONENT(Button);
TF_REGISTER_COMPONENT(Toggle);
TF_REGISTER_COMPONENT(ToggleGroup);
TF_REGISTER_COMPONENT(Slider);

}  // namespace tf
