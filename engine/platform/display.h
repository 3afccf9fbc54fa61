#pragma once
// The window's display mode, as the game's settings see it. The player's wish is kept whether or
// not a window exists: a window opens in it, and a window that is attached switches at once. The
// picture's size follows the window's real size after a switch (the back-end reads it back every
// frame), so layouts never assume the size they asked for. Headless runs, screenshots and tests
// have no window: the wish is kept and nothing switches.
#include <functional>

namespace tf {

class Display {
public:
    // Asks the window for fullscreen (true) or a window (false); true when the window took it.
    using FullscreenSwitch = std::function<bool(bool fullscreen)>;

    // The window back-end, once its window is open in the mode given; Detach when it goes.
    static void Attach(FullscreenSwitch sw, bool fullscreen);
    static void Detach();

    // A window is attached whose mode can change.
    static bool CanSwitch();
    // The attached window's mode; without a window, the wish.
    static bool Fullscreen();
    static bool Wanted();
    // Keeps the wish and switches an attached window; false when a window refused it (logged).
    static bool SetFullscreen(bool fullscreen);
    // No window, no wish (tests).
    static void Reset();
};

}  // namespace tf
