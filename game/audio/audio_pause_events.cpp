#include "game/audio/audio_pause_events.h"

namespace tf {

Event<bool>& AudioPauseEvents::Paused() {
    static Event<bool> paused;
    return paused;
}

Event<float>& AudioPauseEvents::TimeScaleChanged() {
    static Event<float> changed;
    return changed;
}

}  // namespace tf
