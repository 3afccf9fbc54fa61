#include "engine/input/input_service.h"

#include <memory>

#include "engine/app/app.h"
#include "engine/core/project.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace tf {

InputService::~InputService() {
    InputSession::Finish();
    InputSession::Reset();
}

void InputService::BeginFrame() { InputSession::BeginFrame(Time::UnscaledDeltaTime()); }

bool SetUpInputForRun(const AppOptions& options, Runtime& rt, std::string* error) {
    if (rt.GetService<InputService>()) return true;
    InputSession::Reset();
    if (!options.input.empty() && !InputSession::PlayScript(options.input, error)) return false;
    // A recording belongs to the scene its run starts on, as RunApp picks it.
    RecordingOrigin origin{options.scene, Application::Version()};
    if (origin.scene.empty()) origin.scene = ProjectSettings::Current().startScene();
    if (origin.scene.empty() && !ProjectSettings::Current().scenes().empty())
        origin.scene = ProjectSettings::Current().scenes().front().name;
    if (!options.replay.empty() && !InputSession::Replay(options.replay, error, origin)) return false;
    if (!options.record.empty()) InputSession::Record(options.record, origin);
    // Only a window has devices; a replay must not be disturbed by them.
    if (!options.headless && options.screenshot.empty() && options.replay.empty()) InputSession::AttachDevices(true);
    rt.AddService(std::make_unique<InputService>());
    rt.Quitting.Add([] { InputSession::Finish(); });
    return true;
}

}  // namespace tf
