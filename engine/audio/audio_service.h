#pragma once
// Moves playback on at the end of every frame: the null device by the frame's real time (the
// sound card keeps its own time).
#include <string>

#include "engine/core/runtime.h"

namespace tf {

struct AppOptions;

class AudioService final : public RuntimeService {
public:
    void EndFrame() override;
};

// Window runs open the sound card (falling back to the null device when there is none);
// headless and screenshot runs use the null device. Registered as a run setup.
bool SetUpAudioForRun(const AppOptions& options, Runtime& rt, std::string* error);

}  // namespace tf
