#pragma once
// Keyboard and gamepad focus over the UI. One control at a time has the focus; the arrows, the
// d-pad and the stick move it to the nearest control that way, Tab and Shift+Tab step through the
// controls in screen order (rows top to bottom, left to right in a row), Enter, Space and the
// gamepad's A press it. A control is reachable when a pointer at its centre would reach it, so
// controls under a message box or on a hidden layer never take the focus.
//
// The ring round the focused control is drawn while keys or the gamepad were used last; a mouse
// or a touch hides it. When nothing reachable has the focus and keys are in use, the screen's
// preferred control (Prefer) takes it, else the first one in screen order.
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input_state.h"

namespace tf {

class Painter;
class Selectable;

struct FocusTarget {
    Selectable* selectable = nullptr;
    Vec2 min{0, 0}, max{0, 0};  // screen pixels
    Vec2 centre() const { return (min + max) * 0.5f; }
};

class UiFocus {
public:
    static Selectable* Current();
    // Focuses a control (null clears) and shows the ring.
    static void Set(Selectable* selectable);
    // The control a screen wants focused first when it opens (a layer calls this as it shows).
    static void Prefer(Selectable* selectable);
    static Selectable* Preferred();
    static bool RingShown();
    // The control under the mouse (mouse hover highlights it).
    static Selectable* Hovered();

    // Once per frame after the pointers: this frame's moves and presses, and whether a mouse or a
    // finger was used (which hides the ring).
    static void Frame(const std::vector<NavCommand>& commands, const std::vector<PointerEvent>& pointers);
    static void Navigate(NavCommand command);

    // Every reachable control, in screen order (lays the canvases out).
    static std::vector<FocusTarget> Targets();

    // Draws the ring over everything (the canvas draw hook calls this last).
    static void DrawRing(Painter& painter);
    // No focus, no preference, no ring (a new scene, tests).
    static void Reset();
};

}  // namespace tf
