#pragma once
// Pointers for the UI: presses, moves and releases at screen pixels (x right, y down), each with
// the id of its finger (or of the mouse, kMousePointerId), several at once. Each frame the input
// module's pointer events (live devices and input scripts alike) are fed in; tests may Feed().
//
// Each pointer is routed on its own: the topmost graphic under the press decides which control (if
// any) gets it, the release over that same control clicks it when it is still interactable. A
// pointer that went down on the UI is "captured" until it is released, so that other readers of
// touches (the flight controls) can leave it alone while they keep the other fingers.
#include <SDL2/SDL_events.h>

#include <cstdint>

#include "engine/core/math.h"
#include "engine/input/input_state.h"

namespace tf {

enum class UiPointerPhase { Down, Move, Up, Cancel };

struct UiPointerEvent {
    UiPointerPhase phase = UiPointerPhase::Down;
    int64_t pointerId = 0;
    Vec2 position{0, 0};
};


class UiPointer {
public:
    static void Feed(const UiPointerEvent& e);
    // A press and a release at one place.
    static void Tap(Vec2 pixel, int64_t pointerId = 0);
    // The pointer event an SDL event stands for; false for everything else (keys, mouse events
    // that SDL made up from touches, buttons other than the left one, moves with no button down).
    static bool FromSdl(const SDL_Event& e, int screenWidth, int screenHeight, UiPointerEvent* out);

    // True when a graphic that takes pointers lies under the pixel.
    static bool IsOverUi(Vec2 pixel);
    // True while the pointer is down and went down on the UI.
    static bool IsCaptured(int64_t pointerId);
    static int PressedCount();
    // Forgets every pointer (a new scene or a lost focus).
    static void CancelAll();
};

// Feeds the pointers and navigation the input module samples each frame to the UI, and keeps
// presses over widgets away from the flight controls. Once per process; a second call does nothing.
void ConnectUiToInput();

}  // namespace tf
