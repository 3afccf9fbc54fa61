/*
 * Translates SDL events into InputState calls and looks after the open gamepads. The adapter
 * registers a listener, and each event it receives passes through OnEvent(), which opens or closes
 * pads as they come and go and then hands the event to FeedSdlEvent(). That function keeps nothing
 * itself: it maps SDL's codes to the engine's enums and brings mouse and touch positions into the
 * same screen pixels. The adapter also serves as the rumble device while gamepads are available.
 * It holds a reference to the InputState, which therefore has to outlive it.
 */
#include "engine/input/sdl_input.h"

#include <SDL2/SDL.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/platform/sdl_events.h"

namespace tf {
namespace {

// SDL's codes for letters and digits are their ASCII characters, so they can go through
// KeyFromName(), which turns 'a' into "A". Keycodes follow the keyboard layout, not the physical
// position. Keypad digits have other codes and end up as Other.
InputKey KeyOf(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) {
        if (auto k = KeyFromName(std::string(1, static_cast<char>(sym)))) return *k;
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        if (auto k = KeyFromName(std::string(1, static_cast<char>(sym)))) return *k;
    }
    switch (sym) {
        case SDLK_LEFT: return InputKey::Left;
        case SDLK_RIGHT: return InputKey::Right;
        case SDLK_UP: return InputKey::Up;
        case SDLK_DOWN: return InputKey::Down;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return InputKey::Enter;
        case SDLK_TAB: return InputKey::Tab;
        case SDLK_BACKSPACE: return InputKey::Backspace;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return InputKey::Shift;
        case SDLK_SPACE: return InputKey::Space;
        case SDLK_ESCAPE: return InputKey::Escape;
        case SDLK_AC_BACK: return InputKey::SystemBack;
        default: return InputKey::Other;
    }
}

PadButton PadButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        // Other is stored as a held button that no control reads, but it still ends a pending key
        // capture.
        default: return PadButton::Other;
    }
}

PadAxis PadAxisOf(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::TriggerLeft;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::TriggerRight;
        default: return PadAxis::Other;
    }
}

// Mouse coordinates are window points; the picture may be larger (high-DPI) or smaller.
Vec2 MouseToScreen(Uint32 windowId, int x, int y) {
    Vec2 p{static_cast<float>(x), static_cast<float>(y)};
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return p;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Without a window or a usable size there is no scale to apply, and dividing by zero must be
    // avoided, so the point passes unscaled. Otherwise, with an 800-wide window and a 1600-wide
    // screen, x = 400 becomes 800.
    if (w <= 0 || h <= 0) return p;
    return {p.x * static_cast<float>(Screen::Width()) / static_cast<float>(w),
            p.y * static_cast<float>(Screen::Height()) / static_cast<float>(h)};
}

Vec2 TouchToScreen(float x, float y) {
    // SDL gives finger positions as fractions of the window, so no window size is needed: 0.25 on
    // a 1600-wide screen is 400.
    return {x * static_cast<float>(Screen::Width()), y * static_cast<float>(Screen::Height())};
}

// Fingers of different touch devices must not share an id.
int64_t FingerId(SDL_TouchID touch, SDL_FingerID finger) {
    // The device goes into the upper half and the finger into the lower: touch 1 and finger 2 give
    // 4294967298. The mask clears the sign bit, so a finger can never get the mouse's id of -1.
    return static_cast<int64_t>((static_cast<uint64_t>(touch) << 32) ^ static_cast<uint64_t>(finger)) &
           INT64_MAX;
}

}  // namespace

void FeedSdlEvent(InputState& state, const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // SDL sends a held key as further key-down events; treating them as presses would
            // repeat pause, restart and submit.
            if (e.key.repeat)
                state.KeyRepeat(KeyOf(e.key.keysym.sym));
            else
                state.KeyDown(KeyOf(e.key.keysym.sym));
            break;
        case SDL_KEYUP: state.KeyUp(KeyOf(e.key.keysym.sym)); break;

        // SDL also reports each touch as the mouse (and, if asked, the mouse as a touch);
        // only the original counts.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            state.MouseButtonDown(e.button.button, MouseToScreen(e.button.windowID, e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Sent with or without a button down; InputState tells a drag from a hover by whether
            // it holds the mouse pointer.
            state.PointerMove(kMousePointerId, MouseToScreen(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            state.MouseButtonUp(e.button.button, MouseToScreen(e.button.windowID, e.button.x, e.button.y));
            break;

        case SDL_FINGERDOWN:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            state.PointerDown(FingerId(e.tfinger.touchId, e.tfinger.fingerId),
                              TouchToScreen(e.tfinger.x, e.tfinger.y), PointerSource::Touch);
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            state.PointerMove(FingerId(e.tfinger.touchId, e.tfinger.fingerId),
                              TouchToScreen(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            state.PointerUp(FingerId(e.tfinger.touchId, e.tfinger.fingerId),
                            TouchToScreen(e.tfinger.x, e.tfinger.y));
            break;

        case SDL_CONTROLLERBUTTONDOWN: state.PadButtonDown(e.cbutton.which, PadButtonOf(e.cbutton.button)); break;
        case SDL_CONTROLLERBUTTONUP: state.PadButtonUp(e.cbutton.which, PadButtonOf(e.cbutton.button)); break;
        case SDL_CONTROLLERAXISMOTION:
            // Scales SDL's 16-bit range to about -1..1, with triggers from 0 to 1. A stick value
            // of 16384 becomes just over 0.5 and counts as pushed, while 16383 does not.
            state.PadAxisMotion(e.caxis.which, PadAxisOf(e.caxis.axis),
                                static_cast<float>(e.caxis.value) / 32767.0f);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: state.PadRemoved(e.cdevice.which); break;

        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) state.ReleaseAll();
            break;
        default: break;
    }
}

SdlInputAdapter::SdlInputAdapter(InputState& state, bool openGamepads) : _state(state) {
    if (openGamepads) {
        // SDL counts subsystem starts, so _gamepads remembers whether this one succeeded and the
        // destructor owes a matching quit. On failure, keyboard, mouse and touch still work.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
            _gamepads = true;
        else
            Log::Warning(std::string("Gamepads unavailable: ") + SDL_GetError());
    }
    _listener = AddSdlEventListener([this](const SDL_Event& e) { OnEvent(e); });
    if (_gamepads) Input::SetRumbleDevice(this);
}

SdlInputAdapter::~SdlInputAdapter() {
    // The listener captures this, so it goes first, before the pads it uses are closed.
    RemoveSdlEventListener(_listener);
    // Another device may have been set since, and that one must stay.
    if (Input::GetRumbleDevice() == this) Input::SetRumbleDevice(nullptr);
    for (auto& [id, pad] : _pads) SDL_GameControllerClose(pad);
    _pads.clear();
    // Comes after the pads are closed, since their handles belong to this subsystem.
    if (_gamepads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Asks the open pads at each call, because the answer changes as they are plugged in and removed.
bool SdlInputAdapter::CanRumble() const {
    for (const auto& [id, pad] : _pads)
        if (SDL_GameControllerHasRumble(pad)) return true;
    return false;
}

void SdlInputAdapter::Rumble(float low, float high, float seconds) {
    // Expects strengths in 0..1 and a non-negative time. Adding 0.5 rounds to the nearest step:
    // 0.5 becomes 32768, 1 becomes 65535, and 0.25 seconds become 250 ms.
    const auto strength = [](float v) { return static_cast<Uint16>(v * 65535.0f + 0.5f); };
    const auto ms = static_cast<Uint32>(seconds * 1000.0f + 0.5f);
    // Pads without rumble are passed over, and a failure on one is logged without stopping the
    // others.
    for (const auto& [id, pad] : _pads)
        if (SDL_GameControllerHasRumble(pad) && SDL_GameControllerRumble(pad, strength(low), strength(high), ms) != 0)
            Log::Warning(std::string("Gamepad rumble failed: ") + SDL_GetError());
}

void SdlInputAdapter::OnEvent(const SDL_Event& e) {
    if (_gamepads && e.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            // In an added event, which is a device index; later events carry the instance id
            // instead. The map is keyed by the latter so that removal finds the right pad.
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            // SDL counts repeated opens of the same pad, so the extra one is given back and the
            // map keeps a single open per id.
            if (_pads.count(id))
                SDL_GameControllerClose(pad);
            else
                _pads[id] = pad;
        }
    } else if (_gamepads && e.type == SDL_CONTROLLERDEVICEREMOVED) {
        auto it = _pads.find(e.cdevice.which);
        if (it != _pads.end()) {
            SDL_GameControllerClose(it->second);
            _pads.erase(it);
        }
    }
    // Removals are passed on as well, so that InputState drops whatever the lost pad was holding.
    FeedSdlEvent(_state, e);
}

}  // namespace tf
