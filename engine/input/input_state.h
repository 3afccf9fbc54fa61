#pragma once
// The player's two controls, the back key and UI pointers, gathered from every device at once.
// Fed with plain events (the SDL adapter, input scripts and tests all speak this language) and
// sampled once per frame by Tick(): what the game reads stays fixed for the whole frame. Keys and
// the gamepad also move the UI's focus (Navigation()) and give the pause and restart presses.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace tf {

enum class InputKey {
    Left, Right, Up, A, D, W, Space, Escape, SystemBack,
    Down, Enter, Tab, Backspace, Shift,
    B, C, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Other
};

// "A", "Left", "Escape", "5"...; "" for Other.
std::string_view KeyName(InputKey key);
// The key of a name (case-insensitive for letters); nothing for an unknown name.
std::optional<InputKey> KeyFromName(std::string_view name);

enum class PadButton {
    LeftShoulder, RightShoulder, DpadLeft, DpadRight, DpadUp, Back, B,
    DpadDown, A, Start, Other
};

enum class PadAxis { LeftX, TriggerLeft, TriggerRight, LeftY, Other };

// What keys and the gamepad ask of the UI's focus.
enum class NavCommand { Up, Down, Left, Right, Next, Previous, Submit };

// The actions a player may move to other keys. The arrows, Up/W/Space (both thrusters), Enter, Tab
// and Backspace keep their fixed meanings and are never bound.
enum class KeyAction { Left, Right, Pause, Restart };
constexpr KeyAction kKeyActions[] = {KeyAction::Left, KeyAction::Right, KeyAction::Pause, KeyAction::Restart};
std::string_view ActionName(KeyAction action);

struct KeyBindings {
    InputKey left = InputKey::A;
    InputKey right = InputKey::D;
    InputKey pause = InputKey::Escape;
    InputKey restart = InputKey::R;
    InputKey& operator[](KeyAction a);
    InputKey operator[](KeyAction a) const { return const_cast<KeyBindings&>(*this)[a]; }
    friend bool operator==(const KeyBindings&, const KeyBindings&) = default;
};
// A key a player may give an action: letters but W, and digits. (Escape stays the pause
// key's default, and cancels a rebinding.)
bool Bindable(InputKey key);

enum class PointerPhase { Press, Move, Release };

enum class PointerSource { Touch, Mouse, Script };

// The mouse is one pointer with this id; fingers keep their device ids.
constexpr int64_t kMousePointerId = -1;

struct PointerEvent {
    PointerPhase phase = PointerPhase::Press;
    int64_t id = 0;
    Vec2 position{0, 0};  // screen pixels, origin top left
    PointerSource source = PointerSource::Touch;
    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

struct Pointer {
    int64_t id = 0;
    Vec2 position{0, 0};
    PointerSource source = PointerSource::Touch;
};

// The virtual buttons of one frame.
struct ButtonState {
    bool left = false;
    bool right = false;
    bool back = false;
    friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

class InputState {
public:
    // Stick and trigger travel (of -1..1 / 0..1) past which they count as held.
    static constexpr float kStickThreshold = 0.5f;
    static constexpr float kTriggerThreshold = 0.3f;

    // --- events, in any order between two ticks ---
    void KeyDown(InputKey key);
    void KeyUp(InputKey key);
    // A key held long enough to repeat: moves the focus again, holds nothing new.
    void KeyRepeat(InputKey key);

    void PointerDown(int64_t id, Vec2 position, PointerSource source);
    void PointerMove(int64_t id, Vec2 position);
    void PointerUp(int64_t id, Vec2 position);

    // The mouse pointer is down while any of its buttons is.
    void MouseButtonDown(int button, Vec2 position);
    void MouseButtonUp(int button, Vec2 position);

    void PadButtonDown(int pad, PadButton button);
    void PadButtonUp(int pad, PadButton button);
    void PadAxisMotion(int pad, PadAxis axis, float value);
    void PadRemoved(int pad);

    // The keys of the bindable actions (checked by the caller: GameSettings resets bad ones).
    void SetBindings(const KeyBindings& bindings) { _bindings = bindings; }
    const KeyBindings& Bindings() const { return _bindings; }
    // The next key pressed is reported here instead of doing anything (a key being rebound); a
    // gamepad button reports Other.
    void CaptureNextKey(std::function<void(InputKey)> onKey) { _captureKey = std::move(onKey); }
    bool CapturingKey() const { return static_cast<bool>(_captureKey); }

    // Holds from an input script, replacing the previous scripted holds.
    void SetScriptedHolds(ButtonState holds);

    // Focus lost: nothing stays held (key-up events never arrive for keys released elsewhere).
    void ReleaseAll();

    // The UI took this pointer (a press on a widget): it no longer holds a screen half.
    void CapturePointer(int64_t id);
    // Asked at each press: true when the UI takes the pointer at once (a widget under it), so
    // that tapping a button never fires a thruster, not even for one frame.
    using PressFilter = std::function<bool(int64_t id, Vec2 position)>;
    void SetPressFilter(PressFilter filter) { _pressFilter = std::move(filter); }

    // Samples the devices into the frame's state and starts collecting the next frame's events.
    // A press released again before the tick still counts as held for that frame.
    void Tick();

    // --- what the game reads this frame ---
    const ButtonState& Buttons() const { return _frame; }
    bool Left() const { return _frame.left; }
    bool Right() const { return _frame.right; }
    bool Back() const { return _frame.back; }
    // "Left" or "Right"; any other name is never held.
    bool GetButton(std::string_view name) const;
    const std::vector<PointerEvent>& PointerEvents() const { return _framePointerEvents; }
    // The focus moves of this frame, in order.
    const std::vector<NavCommand>& Navigation() const { return _frameNav; }
    // Pressed since the last tick: the pause key or the gamepad's Start; the restart key or Back.
    bool PausePressed() const { return _framePause; }
    bool RestartPressed() const { return _frameRestart; }
    std::vector<Pointer> Pointers() const;

    // The state the devices are in right now (before the next tick).
    ButtonState Live() const;

    void Reset();

private:
    struct PadState {
        std::set<PadButton> buttons;
        float leftX = 0, leftY = 0, triggerLeft = 0, triggerRight = 0;
    };
    struct PointerHold {
        Vec2 position{0, 0};
        PointerSource source = PointerSource::Touch;
        bool captured = false;
    };

    void Latch(const ButtonState& before);
    void StickNav(float before, float after, NavCommand negative, NavCommand positive);

    PressFilter _pressFilter;
    uint32_t _mouseButtons = 0;
    std::set<InputKey> _keys;
    std::map<int64_t, PointerHold> _pointers;
    std::map<int, PadState> _pads;
    ButtonState _scripted;
    ButtonState _latched;  // newly held at some moment since the last tick
    ButtonState _frame;
    std::vector<PointerEvent> _pendingPointerEvents;
    std::vector<PointerEvent> _framePointerEvents;
    KeyBindings _bindings;
    std::function<void(InputKey)> _captureKey;
    std::vector<NavCommand> _pendingNav, _frameNav;
    bool _pendingPause = false, _pendingRestart = false;
    bool _framePause = false, _frameRestart = false;
};

}  // namespace tf
