#include "game/audio/audio_pause_events.h"

#include "game/level/pause_manager.h"

namespace tf {

// The pause control's own announcements.
EventView<bool>& AudioPauseEvents::Paused = GamePauseManager::Paused;

EventView<float>& AudioPauseEvents::TimeScaleChanged = GamePauseManager::TimeScaleChanged;

}  // namespace tf
