#pragma once
// Turns SDL events into InputState events. The window back-end pumps SDL and hands every event
// to the listeners of engine/platform/sdl_events.h; this adapter is one of them.
#include <SDL2/SDL_events.h>

#include <map>

#include "engine/input/input.h"
#include "engine/input/input_state.h"

struct _SDL_GameController;

namespace tf {

// One event; usable without a listener (tests feed made-up events).
void FeedSdlEvent(InputState& state, const SDL_Event& event);

class SdlInputAdapter : public RumbleDevice {
public:
    // Listens until destroyed. With openGamepads the game-controller subsystem is started and
    // pads are opened as they are plugged in (needs SDL; headless runs leave it off).
    explicit SdlInputAdapter(InputState& state, bool openGamepads = true);
    ~SdlInputAdapter() override;
    SdlInputAdapter(const SdlInputAdapter&) = delete;
    SdlInputAdapter& operator=(const SdlInputAdapter&) = delete;

    // Rumble on the open pads that have motors (SDL_GameControllerRumble).
    bool CanRumble() const override;
    void Rumble(float low, float high, float seconds) override;

private:
    void OnEvent(const SDL_Event& event);

    InputState& _state;
    int _listener = 0;
    bool _gamepads = false;
    std::map<int, _SDL_GameController*> _pads;  // by joystick instance id
};

}  // namespace tf
