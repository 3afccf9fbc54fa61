#pragma once
// What the game reads: the two virtual buttons and the back key, held or not this frame, and the
// UI's pointers. One InputState behind it, ticked once per frame before the physics steps.
//
//   if (Input::GetButton("Left")) ...      // "Left" / "Right"
//   if (Input::BackKey()) ...
//
// The session decides where the state's events come from: live devices (through SDL), an input
// script on top of them (--input), a recorded flight alone (--replay), and whether the frames
// are recorded (--record).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_script.h"
#include "engine/input/input_state.h"

#include "engine/core/event.h"

namespace tf {

class SdlInputAdapter;
class InputSession;

// Something that can shake in the player's hands: the open gamepads (through SDL), or a test's
// stand-in.
class RumbleDevice {
public:
    virtual ~RumbleDevice() = default;
    virtual bool CanRumble() const = 0;
    // Strengths 0 to 1 for the low- and high-frequency motors, for `seconds`.
    virtual void Rumble(float low, float high, float seconds) = 0;
};

class Input {
public:
    static bool GetButton(std::string_view name) { return State().GetButton(name); }
    static bool BackKey() { return State().Back(); }
    // Pressed this frame: the pause key (Escape by default) or the gamepad's Start; the restart
    // key (R) or the gamepad's Back.
    static bool PauseKey() { return State().PausePressed(); }
    static bool RestartKey() { return State().RestartPressed(); }
    static const std::vector<NavCommand>& Navigation() { return State().Navigation(); }
    static const std::vector<PointerEvent>& PointerEvents() { return State().PointerEvents(); }
    static std::vector<Pointer> Pointers() { return State().Pointers(); }
    static InputState& State();
    // Rumbles every open pad that can (strengths are clamped to 0..1); nothing without one.
    static void Rumble(float low, float high, float seconds);
    // Some open pad can rumble.
    static bool CanRumble();
    // Where rumbles go (null: nowhere). The SDL devices set themselves while attached.
    static void SetRumbleDevice(RumbleDevice* device);
    static RumbleDevice* GetRumbleDevice();
    // Raised once per frame right after sampling, with that frame's pointer events.
    static inline Event<InputSession, const std::vector<PointerEvent>&> PointersSampled;
};

class InputSession {
public:
    // --input FILE: the script's holds and taps are added to the live devices.
    // --replay FILE: the recording alone drives the controls; live devices are not listened to.
    // Both return false with the message for the command line ("<file>:<line> <field>: <what>").
    static bool PlayScript(const std::string& path, std::string* error);
    // A recording made on another scene than `expected.scene` is refused; one made by another
    // version of the game plays with a warning (it may not follow the same path).
    static bool Replay(const std::string& path, std::string* error, const RecordingOrigin& expected = {});
    // --record FILE: every frame is recorded; the file is written by Finish() and names its origin.
    static void Record(const std::string& path, RecordingOrigin origin = {});

    // Starts listening to SDL events (the window back-end's runs), unless replaying.
    static void AttachDevices(bool openGamepads = true);
    static void DetachDevices();

    // Once per frame before the fixed steps: plays the script for this frame, samples the
    // devices, records. unscaledDeltaTime is the frame's real time step (0 for the first frame).
    static void BeginFrame(double unscaledDeltaTime);
    // The script has nothing left to do (false without one).
    static bool ScriptFinished();
    // Writes the recording (when recording). False if it could not be written.
    static bool Finish();

    static int64_t Frame() { return Get()._frame; }
    // Back to no script, no recording, nothing held (tests, and between runs).
    static void Reset();

private:
    static InputSession& Get();
    std::optional<InputScriptPlayer> _player;
    bool _replaying = false;
    std::optional<InputRecorder> _recorder;
    std::string _recordPath;
    std::unique_ptr<SdlInputAdapter> _adapter;
    int64_t _frame = 0;
    double _seconds = 0;
};

}  // namespace tf
