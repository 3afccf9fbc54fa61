/*
 * Chooses the audio device when a runtime is set up, then hands it the unscaled time step at the
 * end of each frame.
 */
#include "engine/audio/audio_service.h"

#include <memory>

#include "engine/app/app.h"
#include "engine/audio/audio_device.h"
#include "engine/core/time.h"

namespace tf {

void AudioService::EndFrame() { Audio::Advance(Time::UnscaledDeltaTime()); }

bool SetUpAudioForRun(const AppOptions& options, Runtime& rt, std::string*) {
    // A second setup keeps the current device.
    if (rt.GetService<AudioService>()) return true;
    if (!options.headless && options.screenshot.empty())
        Audio::OpenSdlDevice();
    else
        Audio::UseNullDevice();
    rt.AddService(std::make_unique<AudioService>());
    return true;
}

}  // namespace tf
