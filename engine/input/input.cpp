/*
 * Holds the process-wide input state, rumble device and session, and runs each frame's input in
 * BeginFrame. A script or recording loaded by PlayScript or Replay feeds the same InputState the
 * live devices are attached to, and the recorder reads that state after its Tick. While a
 * recording is replaying, AttachDevices does nothing.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"
#include "engine/input/sdl_input.h"

namespace tf {

InputState& Input::State() {
    static InputState state;
    return state;
}

namespace {
// Returning a reference to the pointer lets SetRumbleDevice assign through it; the device is not
// owned here.
RumbleDevice*& Rumbler() {
    static RumbleDevice* device = nullptr;
    return device;
}
}  // namespace

void Input::SetRumbleDevice(RumbleDevice* device) { Rumbler() = device; }
RumbleDevice* Input::GetRumbleDevice() { return Rumbler(); }
bool Input::CanRumble() { return Rumbler() && Rumbler()->CanRumble(); }

void Input::Rumble(float low, float high, float seconds) {
    RumbleDevice* d = Rumbler();
    // Written as !(seconds > 0) so that a NaN length is turned away along with zero and negative
    // ones.
    if (!d || !(seconds > 0)) return;
    auto unit = [](float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; };  // NaN reads as 0
    // A few seconds at most: a pad left shaking by a bad value is worse than a short one.
    d->Rumble(unit(low), unit(high), seconds < 5 ? seconds : 5.0f);
}

InputSession& InputSession::Get() {
    static InputSession session;
    return session;
}

bool InputSession::PlayScript(const std::string& path, std::string* error) {
    InputScriptLoad load = LoadInputScript(path);
    if (!load.script) {
        if (error) *error = load.error;
        return false;
    }
    Get()._player.emplace(std::move(*load.script));
    Get()._replaying = false;
    return true;
}

bool InputSession::Replay(const std::string& path, std::string* error, const RecordingOrigin& expected) {
    InputScriptLoad load = LoadInputScript(path);
    if (!load.script) {
        if (error) *error = load.error;
        return false;
    }
    // The scene check comes before the session is touched, so a refused recording leaves an
    // earlier script in place. An empty name on either side skips its comparison.
    const RecordingOrigin& origin = load.script->origin;
    if (!origin.scene.empty() && !expected.scene.empty() && origin.scene != expected.scene) {
        if (error) *error = path + ": recorded on " + origin.scene + ", not on " + expected.scene;
        return false;
    }
    if (!origin.version.empty() && !expected.version.empty() && origin.version != expected.version)
        Log::Warning(path + ": recorded by version " + origin.version + " of the game, this is " + expected.version +
                     "; the replay may not follow the recorded flight");
    Get()._player.emplace(std::move(*load.script));
    Get()._replaying = true;
    DetachDevices();
    return true;
}

void InputSession::Record(const std::string& path, RecordingOrigin origin) {
    Get()._recorder.emplace();
    Get()._recorder->SetOrigin(std::move(origin));
    Get()._recordPath = path;
}

void InputSession::AttachDevices(bool openGamepads) {
    InputSession& s = Get();
    if (s._replaying || s._adapter) return;
    s._adapter = std::make_unique<SdlInputAdapter>(Input::State(), openGamepads);
}

void InputSession::DetachDevices() { Get()._adapter.reset(); }

void InputSession::BeginFrame(double unscaledDeltaTime) {
    InputSession& s = Get();
    // The first frame stays at 0 seconds whatever step is passed: steps of 0.02 put frames 0, 1
    // and 2 at 0, 0.02 and 0.04.
    if (s._frame > 0) s._seconds += unscaledDeltaTime;
    InputState& state = Input::State();
    // The script's events go in before Tick so that they count for this frame, and Capture follows
    // Tick to see the result.
    if (s._player) s._player->Apply(state, s._frame, s._seconds);
    state.Tick();
    if (s._recorder) s._recorder->Capture(s._frame, state);
    Input::PointersSampled.Raise(state.PointerEvents());
    ++s._frame;
}

bool InputSession::ScriptFinished() {
    const InputSession& s = Get();
    // BeginFrame has already moved _frame on, so the frame last played is _frame - 1.
    return s._player && s._player->Finished(s._frame - 1, s._seconds);
}

bool InputSession::Finish() {
    InputSession& s = Get();
    if (!s._recorder) return true;
    return s._recorder->Save(s._recordPath);
}

void InputSession::Reset() {
    InputSession& s = Get();
    // The adapter was built on Input::State(), so it goes before that state is cleared.
    s._adapter.reset();
    s._player.reset();
    s._recorder.reset();
    s._recordPath.clear();
    s._replaying = false;
    s._frame = 0;
    s._seconds = 0;
    Input::State().Reset();
}

}  // namespace tf
