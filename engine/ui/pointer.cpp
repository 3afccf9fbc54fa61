/*
 * Routes pointer events to the controls under them. Feed() takes every event: a Down raycasts the
 * canvases and records the result in one process-wide table keyed by pointer id, a Move is passed
 * to the control recorded there, and an Up or Cancel goes through Release(), which drops the entry
 * and may click. Because the table is looked up by id, several fingers can hold different controls
 * at once. ConnectUiToInput() hooks all this to the input module.
 */
#include "engine/ui/pointer.h"

#include "engine/input/input.h"

#include <map>

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/platform/sdl_events.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/selectable.h"

namespace tf {
namespace {
// One pointer that is down. The entry lives from its Down to its Up or Cancel, even when no
// control took the press.
struct Press {
    Ref<Selectable> target;  // null: the press hit nothing that takes it, or a locked control
    bool onUi = false;
};
std::map<int64_t, Press>& Presses() {
    static std::map<int64_t, Press> presses;
    return presses;
}

// Ends a press. The entry leaves the table before the control is told, so a handler that comes
// back here with the same id finds nothing to release. An unknown id is ignored.
void Release(int64_t id, const UiPointerEvent& e, bool click) {
    auto& presses = Presses();
    auto it = presses.find(id);
    if (it == presses.end()) return;
    Selectable* target = it->second.target.Get();
    presses.erase(it);
    if (!target) return;
    target->OnPointerUp(e);
    if (!click) return;
    // The click goes to the control under the release only when it is the one pressed.
    UiHit hit = Canvas::RaycastAll(e.position);
    // OnPointerUp has already run, and the control may have been locked since the press, so it is
    // asked again: a locked one gets the release but no click.
    if (hit.selectable == target && target->IsInteractable()) target->OnPointerClick(e);
}
}  // namespace

void UiPointer::Feed(const UiPointerEvent& e) {
    auto& presses = Presses();
    switch (e.phase) {
        case UiPointerPhase::Down: {
            // A second Down with no Up between ends the earlier press without a click, or its
            // control would keep that pointer as pressed.
            if (presses.count(e.pointerId)) Release(e.pointerId, e, false);
            UiHit hit = Canvas::RaycastAll(e.position);
            Press p;
            // Kept apart from the target: a plain graphic or a locked control takes the press from
            // other readers though no control receives it.
            p.onUi = static_cast<bool>(hit);
            if (hit.selectable && hit.selectable->IsInteractable()) p.target = hit.selectable;
            presses[e.pointerId] = p;
            if (Selectable* t = p.target.Get()) t->OnPointerDown(e);
            break;
        }
        case UiPointerPhase::Move: {
            // Moves go to the control that was pressed, wherever the pointer is now, so a drag
            // continues outside its rectangle. A pointer that is not down has no entry and is
            // dropped.
            auto it = presses.find(e.pointerId);
            if (it == presses.end()) break;
            if (Selectable* t = it->second.target.Get()) t->OnPointerMove(e);
            break;
        }
        case UiPointerPhase::Up: Release(e.pointerId, e, true); break;
        case UiPointerPhase::Cancel: Release(e.pointerId, e, false); break;
    }
}

void UiPointer::Tap(Vec2 pixel, int64_t pointerId) {
    Feed({UiPointerPhase::Down, pointerId, pixel});
    Feed({UiPointerPhase::Up, pointerId, pixel});
}

bool UiPointer::FromSdl(const SDL_Event& e, int screenWidth, int screenHeight, UiPointerEvent* out) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches come as finger events; SDL's mouse copies of them would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            *out = {e.type == SDL_MOUSEBUTTONDOWN ? UiPointerPhase::Down : UiPointerPhase::Up, kMousePointerId,
                    Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))};
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) return false;
            *out = {UiPointerPhase::Move, kMousePointerId,
                    Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))};
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL gives finger positions as fractions of the window: x 0.5 on a width of 1080
            // becomes pixel 540.
            const UiPointerPhase phase = e.type == SDL_FINGERDOWN ? UiPointerPhase::Down
                                       : e.type == SDL_FINGERUP ? UiPointerPhase::Up
                                                                : UiPointerPhase::Move;
            *out = {phase, static_cast<int64_t>(e.tfinger.fingerId),
                    Vec2(e.tfinger.x * static_cast<float>(screenWidth), e.tfinger.y * static_cast<float>(screenHeight))};
            return true;
        }
        default: return false;
    }
}

bool UiPointer::IsOverUi(Vec2 pixel) { return static_cast<bool>(Canvas::RaycastAll(pixel)); }

bool UiPointer::IsCaptured(int64_t pointerId) {
    auto it = Presses().find(pointerId);
    return it != Presses().end() && it->second.onUi;
}

int UiPointer::PressedCount() { return static_cast<int>(Presses().size()); }

void UiPointer::CancelAll() {
    auto& presses = Presses();
    // Release() erases the entry, so each pass starts again from begin() instead of stepping an
    // iterator that is no longer valid.
    while (!presses.empty()) {
        auto it = presses.begin();
        Release(it->first, UiPointerEvent{UiPointerPhase::Cancel, it->first, {0, 0}}, false);
    }
}

namespace {
UiPointerEvent FromInput(const PointerEvent& e) {
    UiPointerEvent u;
    u.phase = e.phase == PointerPhase::Press  ? UiPointerPhase::Down
              : e.phase == PointerPhase::Move ? UiPointerPhase::Move
                                              : UiPointerPhase::Up;
    u.pointerId = e.id;
    u.position = e.position;
    return u;
}

}  // namespace

// Live touches, the mouse and scripted taps all arrive the same way; a press that lands on a
// widget is the UI's, never a thruster's.
void ConnectUiToInput() {
    static HandlerId connected = 0;
    if (connected) return;
    connected = Input::PointersSampled.Add([](const std::vector<PointerEvent>& events) {
        for (const PointerEvent& e : events) UiPointer::Feed(FromInput(e));
        // Keys and the gamepad after the pointers: a tap and a key in one frame both count.
        UiFocus::Frame(Input::Navigation(), events);
    });
    // This asks the canvases, not the press table, so the answer does not depend on the press
    // having been fed already.
    Input::State().SetPressFilter([](int64_t, Vec2 position) { return UiPointer::IsOverUi(position); });
}

}  // namespace tf
