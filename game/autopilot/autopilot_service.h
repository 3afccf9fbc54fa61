#pragma once
// --autopilot: flies whatever level is running with the two controls, along the level's route.
//
// At the end of every frame it looks at the craft as a player would (its transform and its
// speedometer), at the level's route and finish platform, decides, and sets the held buttons
// for the next frame through the input state's scripted holds. The next frame's input tick
// samples them like any device, so a --record of the flight replays exactly.
#include <string>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "game/autopilot/autopilot.h"

namespace tf {

struct AppOptions;
class Transform;
class Speedometer;

// What the autopilot made of the run, for the --report file ("autopilot" member).
struct AutopilotRunStatus {
    bool active = false;
    std::string scene;   // the level it flew (or refused)
    std::string route = "none";  // "ok", "missing" or "none" (no craft seen yet)
    std::string phase = "none";
    size_t waypoint = 0, waypoints = 0;
};

class AutopilotService final : public RuntimeService {
public:
    explicit AutopilotService(AutopilotTuning tuning = {}) : _pilot(tuning) {}
    void EndFrame() override;

    const Autopilot& Pilot() const { return _pilot; }
    static const AutopilotRunStatus& Status() { return _status; }
    static void ResetStatus() { _status = {}; }

private:
    bool BeginFlight(Transform* craft);
    void Release();

    Autopilot _pilot;
    Ref<Transform> _craft;
    Ref<Speedometer> _speedometer;
    bool _flying = false;
    static inline AutopilotRunStatus _status;
};

// The run setup behind --autopilot (registered with the app).
bool SetUpAutopilotForRun(const AppOptions& options, Runtime& rt, std::string* error);

}  // namespace tf
