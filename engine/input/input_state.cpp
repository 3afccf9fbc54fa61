/*
 * Turns single device events into the buttons, pointer events and focus moves of one frame. A
 * handler that can start a hold takes Live() first, changes the stored keys, pointers, pads or
 * scripted holds, then calls Latch(), so that a press shorter than a frame is not lost. One-shot
 * results wait in the pending members. Tick() merges Live() with the latches, hands the pending
 * data to the frame members and empties the collectors, so it has to run before the frame is read.
 * Live() alone decides which device inputs mean left, right and back.
 */
#include "engine/input/input_state.h"

#include <array>
#include <cctype>

#include "engine/core/screen.h"

namespace tf {

namespace {
// Indexed by the InputKey value, so the order must match the enum exactly; Other comes last and
// gives the size. InputKey::Num5, for example, has the value 42, and entry 42 is "5".
constexpr std::array<std::string_view, static_cast<size_t>(InputKey::Other)> kKeyNames = {
    "Left", "Right", "Up", "A", "D", "W", "Space", "Escape", "SystemBack",
    "Down", "Enter", "Tab", "Backspace", "Shift",
    "B", "C", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
};

// Shift matters only for Tab, which then steps backwards. Letters give no command, so steering
// with A, D or W leaves the focus where it is.
std::optional<NavCommand> NavOfKey(InputKey key, bool shift) {
    switch (key) {
        case InputKey::Up: return NavCommand::Up;
        case InputKey::Down: return NavCommand::Down;
        case InputKey::Left: return NavCommand::Left;
        case InputKey::Right: return NavCommand::Right;
        case InputKey::Tab: return shift ? NavCommand::Previous : NavCommand::Next;
        case InputKey::Enter:
        case InputKey::Space: return NavCommand::Submit;
        default: return std::nullopt;
    }
}

std::optional<NavCommand> NavOfPad(PadButton button) {
    switch (button) {
        case PadButton::DpadUp: return NavCommand::Up;
        case PadButton::DpadDown: return NavCommand::Down;
        case PadButton::DpadLeft: return NavCommand::Left;
        case PadButton::DpadRight: return NavCommand::Right;
        case PadButton::A: return NavCommand::Submit;
        default: return std::nullopt;
    }
}
}  // namespace

std::string_view KeyName(InputKey key) {
    const auto i = static_cast<size_t>(key);
    // Other has the value of the table's size, so this bounds check is what gives it the empty
    // name.
    return i < kKeyNames.size() ? kKeyNames[i] : std::string_view();
}

std::optional<InputKey> KeyFromName(std::string_view name) {
    // Only one-character names are folded to upper case; longer ones must match exactly. So "a"
    // finds InputKey::A, while "left" finds nothing.
    if (name.size() == 1) {
        // toupper is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast to unsigned char first.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        for (size_t i = 0; i < kKeyNames.size(); ++i)
            if (kKeyNames[i].size() == 1 && kKeyNames[i][0] == c) return static_cast<InputKey>(i);
        return std::nullopt;
    }
    for (size_t i = 0; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name) return static_cast<InputKey>(i);
    return std::nullopt;
}

std::string_view ActionName(KeyAction action) {
    switch (action) {
        case KeyAction::Left: return "Left";
        case KeyAction::Right: return "Right";
        case KeyAction::Pause: return "Pause";
        case KeyAction::Restart: return "Restart";
    }
    return "";
}

InputKey& KeyBindings::operator[](KeyAction a) {
    switch (a) {
        case KeyAction::Left: return left;
        case KeyAction::Right: return right;
        case KeyAction::Pause: return pause;
        case KeyAction::Restart: break;
    }
    // Restart leaves the switch to end here, so that every path returns a reference to a real
    // field.
    return restart;
}

bool Bindable(InputKey key) {
    if (key == InputKey::A || key == InputKey::D) return true;
    // Relies on the enum order: B up to Num9 are the remaining letters and the digits. A, D and W
    // stand before B, so the first two are let in by name above and W stays out.
    return key >= InputKey::B && key < InputKey::Other;
}

void InputState::KeyDown(InputKey key) {
    if (_captureKey) {
        // The key being rebound: it does nothing else, and its release is ignored.
        auto capture = std::move(_captureKey);
        // Cleared before the call, so the callback can ask for another capture without losing it
        // on return, and CapturingKey() is already false while it runs.
        _captureKey = nullptr;
        capture(key);
        return;
    }
    const ButtonState before = Live();
    _keys.insert(key);
    Latch(before);
    // Shift is read from the keys held now, so Tab gives Previous only if Shift went down before
    // it.
    if (auto nav = NavOfKey(key, _keys.count(InputKey::Shift) != 0)) _pendingNav.push_back(*nav);
    // All unknown keys arrive as Other; without this check a binding set to Other would react to
    // each of them.
    if (key != InputKey::Other && key == _bindings.pause) _pendingPause = true;
    if (key != InputKey::Other && key == _bindings.restart) _pendingRestart = true;
}

void InputState::KeyRepeat(InputKey key) {
    // Submit must not fire again while Enter or Space is held, and a pending capture waits for a
    // fresh press.
    if (_captureKey || key == InputKey::Enter || key == InputKey::Space) return;
    if (auto nav = NavOfKey(key, _keys.count(InputKey::Shift) != 0)) _pendingNav.push_back(*nav);
}

void InputState::KeyUp(InputKey key) { _keys.erase(key); }

void InputState::PointerDown(int64_t id, Vec2 position, PointerSource source) {
    // The filter is asked before the hold is stored: Live() skips a captured pointer, so the
    // Latch() below finds nothing new. The Press event is queued either way, since the UI needs
    // it.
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
    // After ReleaseAll() the pointer is already gone and its Release queued, so the late event
    // from the device adds no second one.
    if (it == _pointers.end()) return;
    it->second.position = position;
    _pendingPointerEvents.push_back({PointerPhase::Release, id, position, it->second.source});
    _pointers.erase(it);
}

void InputState::MouseButtonDown(int button, Vec2 position) {
    const bool wasDown = _mouseButtons != 0;
    // One bit per button, with the number masked to keep the shift in range. Pressing 1 and then 3
    // gives masks 2 and 10; letting go of 1 leaves 8, so the pointer stays down and only moves
    // until 3 is released too.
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
    if (_captureKey) {
        // A gamepad has no keys to give: its button gives up the wait (and does nothing else).
        auto capture = std::move(_captureKey);
        _captureKey = nullptr;
        capture(InputKey::Other);
        return;
    }
    const ButtonState before = Live();
    // The first event of a pad creates its entry; no separate call announces a new pad.
    _pads[pad].buttons.insert(button);
    Latch(before);
    if (auto nav = NavOfPad(button)) _pendingNav.push_back(*nav);
    if (button == PadButton::Start) _pendingPause = true;
    if (button == PadButton::Back) _pendingRestart = true;
}

// A stick pushed past the threshold moves the focus once, until it comes back.
void InputState::StickNav(float before, float after, NavCommand negative, NavCommand positive) {
    // Compares the old and new positions: 0.2 to 0.6 gives one positive command, 0.6 to 0.9 none,
    // and only after falling to 0.5 or below can the next push give another.
    if (after < -kStickThreshold && !(before < -kStickThreshold)) _pendingNav.push_back(negative);
    if (after > kStickThreshold && !(before > kStickThreshold)) _pendingNav.push_back(positive);
}

void InputState::PadButtonUp(int pad, PadButton button) {
    auto it = _pads.find(pad);
    if (it != _pads.end()) it->second.buttons.erase(button);
}

void InputState::PadAxisMotion(int pad, PadAxis axis, float value) {
    const ButtonState before = Live();
    PadState& p = _pads[pad];
    switch (axis) {
        case PadAxis::LeftX:
            // Must come before the new value is stored, or StickNav() would see no crossing.
            StickNav(p.leftX, value, NavCommand::Left, NavCommand::Right);
            p.leftX = value;
            break;
        case PadAxis::LeftY:
            // SDL's stick y grows downwards.
            StickNav(p.leftY, value, NavCommand::Up, NavCommand::Down);
            p.leftY = value;
            // Live() does not read leftY, so there is no hold to latch.
            return;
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

// Each pointer still down gets a Release event at its last position, so the UI does not wait for
// one that never comes. Scripted holds are kept, as they do not depend on the window's focus.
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
    // Affects Live() from now on; a half already latched still counts at the next tick.
    if (it != _pointers.end()) it->second.captured = true;
}

ButtonState InputState::Live() const {
    ButtonState s = _scripted;
    auto has = [this](InputKey k) { return _keys.count(k) != 0; };
    const bool both = has(InputKey::Up) || has(InputKey::W) || has(InputKey::Space);
    s.left = s.left || both || has(InputKey::Left) || has(_bindings.left);
    s.right = s.right || both || has(InputKey::Right) || has(_bindings.right);
    s.back = s.back || has(InputKey::Escape) || has(InputKey::Backspace) || has(InputKey::SystemBack);

    // The half is taken from the current screen width at each call: at a width of 800, x = 399
    // holds left and x = 400 holds right.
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
    // A key pressed and released between two ticks has before.left false and live.left true at the
    // press, so the latch carries it into one frame. A key held since an earlier frame is already
    // in before, so other events do not latch it again.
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
    // Cleared only after being merged above, so a short press lasts exactly one frame.
    _latched = {};
    // Swapping and then clearing drops the previous frame's events while the two vectors keep
    // reusing their memory.
    _framePointerEvents.swap(_pendingPointerEvents);
    _pendingPointerEvents.clear();
    _frameNav.swap(_pendingNav);
    _pendingNav.clear();
    _framePause = std::exchange(_pendingPause, false);
    _frameRestart = std::exchange(_pendingRestart, false);
}

bool InputState::GetButton(std::string_view name) const {
    if (name == "Left") return _frame.left;
    if (name == "Right") return _frame.right;
    return false;
}

std::vector<Pointer> InputState::Pointers() const {
    std::vector<Pointer> out;
    out.reserve(_pointers.size());
    // Captured pointers are listed too. The map sorts by id, so the mouse, with id -1, comes ahead
    // of fingers with non-negative ids.
    for (const auto& [id, hold] : _pointers) out.push_back({id, hold.position, hold.source});
    return out;
}

void InputState::Reset() {
    // The filter and the player's bindings belong to the game, not to one run.
    PressFilter filter = std::move(_pressFilter);
    // Everything not saved here returns to its default, including scripted holds, queued events
    // and a key capture still waiting.
    const KeyBindings bindings = _bindings;
    *this = InputState{};
    _pressFilter = std::move(filter);
    _bindings = bindings;
}

}  // namespace tf
