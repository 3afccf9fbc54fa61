#include "engine/input/input_state.h"

#include "engine/core/screen.h"

namespace tf {

void InputState::KeyDown(InputKey key) {
    const ButtonState before = Live();
    _keys.insert(key);
    Latch(before);
}

void InputState::KeyUp(InputKey key) { _keys.erase(key); }

void InputState::PointerDown(int64_t id, Vec2 position, PointerSource source) {
    const bool captured = _pressFilter && _pressFilter(id, position);
    const ButtonState before = Live();
    _pointers[id] = PointerHold{position, source, captured};
    _pendingPointerEvents.push_back({PointerPhase::Press, id, position, source});
    Latch(before);
}

void InputState::PointerMove(int64_t id, Vec2 position) {
    auto it = _pointers.find(id);
    if (it == _pointers.end()) {
        // The mouse hovers without a button: the UI still hears where it is.
        if (id == kMousePointerId)
            _pendingPointerEvents.push_back({PointerPhase::Move, id, position, PointerSource::Mouse});
        return;
    }
    const ButtonState before = Live();
    it->second.position = position;
    _pendingPointerEvents.push_back({PointerPhase::Move, id, position, it->second.source});
    Latch(before);  // a finger that crosses the middle and back within one frame still holds both halves
}

void InputState::PointerUp(int64_t id, Vec2 position) {
    auto it = _pointers.find(id);
    if (it == _pointers.end()) return;
    it->second.position = position;
    _pendingPointerEvents.push_back({PointerPhase::Release, id, position, it->second.source});
    _pointers.erase(it);
}

void InputState::MouseButtonDown(int button, Vec2 position) {
    const bool wasDown = _mouseButtons != 0;
    _mouseButtons |= 1u << (static_cast<unsigned>(button) & 31u);
    if (wasDown)
        PointerMove(kMousePointerId, position);
    else
        PointerDown(kMousePointerId, position, PointerSource::Mouse);
}

void InputState::MouseButtonUp(int button, Vec2 position) {
    _mouseButtons &= ~(1u << (static_cast<unsigned>(button) & 31u));
    if (_mouseButtons == 0)
        PointerUp(kMousePointerId, position);
    else
        PointerMove(kMousePointerId, position);
}

void InputState::PadButtonDown(int pad, PadButton button) {
    const ButtonState before = Live();
    _pads[pad].buttons.insert(button);
    Latch(before);
}

void InputState::PadButtonUp(int pad, PadButton button) {
    auto it = _pads.find(pad);
    if (it != _pads.end()) it->second.buttons.erase(button);
}

void InputState::PadAxisMotion(int pad, PadAxis axis, float value) {
    const ButtonState before = Live();
    PadState& p = _pads[pad];
    switch (axis) {
        case PadAxis::LeftX: p.leftX = value; break;
        case PadAxis::TriggerLeft: p.triggerLeft = value; break;
        case PadAxis::TriggerRight: p.triggerRight = value; break;
        case PadAxis::Other: return;
    }
    Latch(before);
}

void InputState::PadRemoved(int pad) { _pads.erase(pad); }

void InputState::SetScriptedHolds(ButtonState holds) {
    const ButtonState before = Live();
    _scripted = holds;
    Latch(before);
}

void InputState::ReleaseAll() {
    _keys.clear();
    _pads.clear();
    _mouseButtons = 0;
    for (auto& [id, hold] : _pointers)
        _pendingPointerEvents.push_back({PointerPhase::Release, id, hold.position, hold.source});
    _pointers.clear();
}

void InputState::CapturePointer(int64_t id) {
    auto it = _pointers.find(id);
    if (it != _pointers.end()) it->second.captured = true;
}

ButtonState InputState::Live() const {
    ButtonState s = _scripted;
    auto has = [this](InputKey k) { return _keys.count(k) != 0; };
    const bool both = has(InputKey::Up) || has(InputKey::W) || has(InputKey::Space);
    s.left = s.left || both || has(InputKey::Left) || has(InputKey::A);
    s.right = s.right || both || has(InputKey::Right) || has(InputKey::D);
    s.back = s.back || has(InputKey::Escape) || has(InputKey::SystemBack);

    const float half = static_cast<float>(Screen::Width()) * 0.5f;
    for (const auto& [id, hold] : _pointers) {
        if (hold.captured) continue;
        if (hold.position.x < half)
            s.left = true;
        else
            s.right = true;
    }

    for (const auto& [pad, p] : _pads) {
        auto btn = [&held = p.buttons](PadButton b) { return held.count(b) != 0; };
        const bool padBoth = btn(PadButton::DpadUp);
        s.left = s.left || padBoth || btn(PadButton::LeftShoulder) || btn(PadButton::DpadLeft) ||
                 p.triggerLeft > kTriggerThreshold || p.leftX < -kStickThreshold;
        s.right = s.right || padBoth || btn(PadButton::RightShoulder) || btn(PadButton::DpadRight) ||
                  p.triggerRight > kTriggerThreshold || p.leftX > kStickThreshold;
        s.back = s.back || btn(PadButton::Back) || btn(PadButton::B);
    }
    return s;
}

// Only what this event newly held is kept: a hold that started before it and ends before the
// tick must not outlive its release.
void InputState::Latch(const ButtonState& before) {
    const ButtonState live = Live();
    _latched.left = _latched.left || (live.left && !before.left);
    _latched.right = _latched.right || (live.right && !before.right);
    _latched.back = _latched.back || (live.back && !before.back);
}

void InputState::Tick() {
    const ButtonState live = Live();
    _frame.left = live.left || _latched.left;
    _frame.right = live.right || _latched.right;
    _frame.back = live.back || _latched.back;
    _latched = {};
    _framePointerEvents.swap(_pendingPointerEvents);
    _pendingPointerEvents.clear();
}

bool InputState::GetButton(std::string_view name) const {
    if (name == "Left") return _frame.left;
    if (name == "Right") return _frame.right;
    return false;
}

std::vector<Pointer> InputState::Pointers() const {
    std::vector<Pointer> out;
    out.reserve(_pointers.size());
    for (const auto& [id, hold] : _pointers) out.push_back({id, hold.position, hold.source});
    return out;
}

void InputState::Reset() {
    PressFilter filter = std::move(_pressFilter);
    *this = InputState{};
    _pressFilter = std::move(filter);
}

}  // namespace tf
