#include "engine/input/input.h"

#include "engine/input/sdl_input.h"

namespace tf {

InputState& Input::State() {
    static InputState state;
    return state;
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

bool InputSession::Replay(const std::string& path, std::string* error) {
    if (!PlayScript(path, error)) return false;
    Get()._replaying = true;
    DetachDevices();
    return true;
}

void InputSession::Record(const std::string& path) {
    Get()._recorder.emplace();
    Get()._recordPath = path;
}

void InputSession::AttachDevices(bool openGamepads) {
    InputSession& s = Get();
    if (s._replaying || s._adapter) return;
    s._adapter = std::make_unique<SdlInputAdapter>(Input::State(), openGamepads);
}

void InputSession::DetachDevices() { Get()._adapter.reset(); }

Event<const std::vector<PointerEvent>&>& Input::PointersSampled() {
    static Event<const std::vector<PointerEvent>&> event;
    return event;
}

void InputSession::BeginFrame(double unscaledDeltaTime) {
    InputSession& s = Get();
    if (s._frame > 0) s._seconds += unscaledDeltaTime;
    InputState& state = Input::State();
    if (s._player) s._player->Apply(state, s._frame, s._seconds);
    state.Tick();
    if (s._recorder) s._recorder->Capture(s._frame, state);
    Input::PointersSampled().Raise(state.PointerEvents());
    ++s._frame;
}

bool InputSession::ScriptFinished() {
    const InputSession& s = Get();
    return s._player && s._player->Finished(s._frame - 1, s._seconds);
}

bool InputSession::Finish() {
    InputSession& s = Get();
    if (!s._recorder) return true;
    return s._recorder->Save(s._recordPath);
}

void InputSession::Reset() {
    InputSession& s = Get();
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
