#pragma once
// The window back-end pumps SDL events once per frame and hands every one to these listeners
// (input, UI, the window itself), so that no two places poll SDL.
#include <SDL2/SDL_events.h>

#include <functional>

namespace tf {

using SdlEventListener = std::function<void(const SDL_Event&)>;

// Returns an id for RemoveSdlEventListener.
int AddSdlEventListener(SdlEventListener listener);
void RemoveSdlEventListener(int id);
void DispatchSdlEvent(const SDL_Event& event);

}  // namespace tf
