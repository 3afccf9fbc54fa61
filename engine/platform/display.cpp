/*
 * Keeps one shared state: the window's switch callback, the mode that window is known to be in,
 * and the mode wanted. Attach and Detach bring the callback and take it away, and the queries
 * choose between the two modes by whether it is there.
 */
#include "engine/platform/display.h"

#include <utility>

#include "engine/core/log.h"

namespace tf {

namespace {
struct DisplayState {
    Display::FullscreenSwitch sw;
    bool fullscreen = false;
    bool wanted = false;
};
DisplayState& St() {
    static DisplayState st;
    return st;
}
}  // namespace

void Display::Attach(FullscreenSwitch sw, bool fullscreen) {
    St().sw = std::move(sw);
    St().fullscreen = fullscreen;
}

void Display::Detach() {
    St().sw = nullptr;
    St().fullscreen = St().wanted;
}

void Display::Reset() { St() = DisplayState{}; }

bool Display::CanSwitch() { return static_cast<bool>(St().sw); }
bool Display::Fullscreen() { return St().sw ? St().fullscreen : St().wanted; }
bool Display::Wanted() { return St().wanted; }

bool Display::SetFullscreen(bool fullscreen) {
    DisplayState& st = St();
    // Stored before the window is asked, so a refusal keeps the wish. The known mode then still
    // differs from it, and the same call asks again.
    st.wanted = fullscreen;
    if (!st.sw || st.fullscreen == fullscreen) return true;
    if (!st.sw(fullscreen)) {
        Log::Warning(fullscreen ? "The window cannot go fullscreen" : "The window cannot leave fullscreen");
        return false;
    }
    st.fullscreen = fullscreen;
    Log::Info(fullscreen ? "Window: fullscreen" : "Window: windowed");
    return true;
}

}  // namespace tf
