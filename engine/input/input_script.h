#pragma once
// Input scripts: timed holds of the two controls (and the back key) and timed taps or presses at
// screen points, played back on the frame clock so that a headless run repeats exactly.
//
//   { "events": [
//       { "frame": 10, "hold": "Left", "frames": 30 },
//       { "frame": 10, "hold": ["Left", "Right"], "frames": 5 },
//       { "time": 1.5, "hold": "Right", "seconds": 0.5 },
//       { "frame": 50, "tap": [960, 540] },
//       { "frame": 60, "press": [200, 900], "frames": 20 },
//       { "frame": 70, "pointer": "move", "id": 3, "at": [400, 800] } ] }
//
// Points are in reference-resolution pixels (1920 x 1080, origin top left) and are scaled to the
// screen. "frame" counts frames from the start of playback (the first frame is 0); "time" and
// "seconds" are measured on the same clock, in unscaled seconds. A tap is a press held for one
// frame. "pointer" entries (press, move, release) are what the recorder writes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/content_error.h"
#include "engine/core/math.h"
#include "engine/input/input_state.h"

namespace tf {

constexpr float kReferenceWidth = 1920.0f;
constexpr float kReferenceHeight = 1080.0f;

Vec2 ReferenceToScreen(Vec2 reference);
Vec2 ScreenToReference(Vec2 screen);

enum class ScriptControl { Left, Right, Back };

// A moment on the frame clock: a frame number or a time in seconds.
struct ScriptMoment {
    bool inSeconds = false;
    int64_t frame = 0;
    double seconds = 0;
};

struct ScriptHold {
    ScriptControl control = ScriptControl::Left;
    ScriptMoment start, end;  // held from start (inclusive) to end (exclusive)
};

struct ScriptPointer {
    ScriptMoment at;
    PointerPhase phase = PointerPhase::Press;
    int64_t id = 0;
    Vec2 position{0, 0};  // reference pixels
    // A release that belongs to a press (index into the pointer list) waits for it; a tap's
    // release also waits for the frame after the press.
    int pressIndex = -1;
    bool nextFrame = false;
};

// Where a recording was made: the scene its run started on and the game's version.
struct RecordingOrigin {
    std::string scene;
    std::string version;
};

struct InputScript {
    RecordingOrigin origin;  // empty in hand-written scripts
    std::vector<ScriptHold> holds;
    std::vector<ScriptPointer> pointers;  // in file order; played in order of their moments
};

// A script that cannot be played stops at its first fault, reported like every content fault:
// the file, the line, the field ("fly.json:3 events[1].hold: unknown control \"Up\" ...").
struct InputScriptLoad {
    std::optional<InputScript> script;
    LoadError fault;    // when script is empty
    std::string error;  // the fault as printed
    int line = 0;       // the fault's line (0 when the file could not be read)
};

InputScriptLoad ParseInputScript(const std::string& text, const std::string& fileName);
InputScriptLoad LoadInputScript(const std::string& path);

// Feeds a script into an InputState, one frame at a time, before the state's Tick.
class InputScriptPlayer {
public:
    explicit InputScriptPlayer(InputScript script);
    // frame: frames since playback began; seconds: unscaled time since playback began.
    void Apply(InputState& state, int64_t frame, double seconds);
    // Nothing left to press, release or hold after this frame.
    bool Finished(int64_t frame, double seconds) const;

private:
    InputScript _script;
    std::vector<int64_t> _fired;  // frame each pointer entry fired on, -1 before
};

// Writes what the player did as a script: the virtual buttons as hold intervals by frame number
// and every pointer event, so a replay reproduces each frame's buttons and UI presses exactly.
class InputRecorder {
public:
    // Written at the top of the file, so a replay can tell which level it belongs to.
    void SetOrigin(RecordingOrigin origin) { _origin = std::move(origin); }
    // After the state's Tick of the given frame (frames since recording began).
    void Capture(int64_t frame, const InputState& state);
    // Closes the holds still open and renders the script.
    std::string ToJson() const;
    // False (with a log line) when the file cannot be written.
    bool Save(const std::string& path) const;
    int64_t Frames() const { return _frames; }

private:
    struct Open {
        bool held = false;
        int64_t since = 0;
    };
    struct Closed {
        ScriptControl control;
        int64_t start, end;
    };
    RecordingOrigin _origin;
    Open _open[3];
    std::vector<Closed> _holds;
    std::vector<std::pair<int64_t, PointerEvent>> _pointers;
    int64_t _frames = 0;
};

}  // namespace tf
