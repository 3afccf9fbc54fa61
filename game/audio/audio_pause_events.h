#pragma once
// What sound follows of the game's pause: the pause state and the global time scale, as the pause
// control announces them. Audio code listens here and never to the pause control directly.
#include "engine/core/event.h"

namespace tf {

class AudioPauseEvents {
public:
    // true once the game stands still; false as it starts to resume.
    static EventView<bool>& Paused;
    // Every new time scale, 1 at full speed and 0 when stopped.
    static EventView<float>& TimeScaleChanged;
};

}  // namespace tf
