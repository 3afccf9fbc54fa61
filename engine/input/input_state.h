#pragma once
// The player's two controls, the back key and UI pointers, gathered from every device at once.
// Fed with plain events (the SDL adapter, input scripts and tests all speak this language) and
// sampled once per frame by Tick(): what the game reads stays fixed for the whole frame.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace tf {

enum class InputKey { Left, Right, Up, A, D, W, Space, Escape, SystemBack, Other };

enum class PadButton { LeftShoulder, RightShoulder, DpadLeft, DpadRight, DpadUp, Back, B, Other };

enum class PadAxis { LeftX, TriggerLeft, TriggerRight, Other };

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
    std::vector<Pointer> Pointers() const;

    // The state the devices are in right now (before the next tick).
    ButtonState Live() const;

    void Reset();

private:
    struct PadState {
        std::set<PadButton> buttons;
        float leftX = 0, triggerLeft = 0, triggerRight = 0;
    };
    struct PointerHold {
        Vec2 position{0, 0};
        PointerSource source = PointerSource::Touch;
        bool captured = false;
    };

    void Latch(const ButtonState& before);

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
};

}  // namespace tf
