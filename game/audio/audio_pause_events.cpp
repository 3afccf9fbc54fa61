#include "game/audio/audio_pause_events.h"

#include "game/level/pause_manager.h"

namespace tf {

// The pause control's own announcements.
Event<bool>& AudioPauseEvents::Paused() { return GamePauseManager::Paused; }

Event<float>& AudioPauseEvents::TimeScaleChanged() { return GamePauseManager::TimeScaleChanged; }

}  // namespace tf
