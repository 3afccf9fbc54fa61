/*
 * Reads timed input from JSON, plays it into an InputState, and writes captured input back out in
 * the same format. Loading parses the text twice: once with the JSON library for values, once with
 * EventLines for line numbers, so that a fault thrown by ParseEvent can name its place. The player
 * then compares each entry's moment with the frame clock it is given, and the recorder turns
 * per-frame state into intervals and pointer entries. Positions are in reference pixels in the
 * file and in screen pixels in the state, converted at those two borders.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "engine/core/content_error.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"

namespace tf {

// Each axis scales on its own, so a screen of another shape stretches the points. On a 1280 x 720
// screen, (960, 540) becomes (640, 360).
Vec2 ReferenceToScreen(Vec2 r) {
    return {r.x * static_cast<float>(Screen::Width()) / kReferenceWidth,
            r.y * static_cast<float>(Screen::Height()) / kReferenceHeight};
}

Vec2 ScreenToReference(Vec2 s) {
    return {s.x * kReferenceWidth / static_cast<float>(Screen::Width()),
            s.y * kReferenceHeight / static_cast<float>(Screen::Height())};
}

namespace {

using nlohmann::json;

// Frame times arrive as floats; their sums fall short of round times by far less than this.
constexpr double kTimeEpsilon = 1e-4;

// Counts the newlines before the offset, so a newline itself belongs to the line it ends. The
// clamp lets a fault reported past the end of the text name the last line.
int LineAt(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// JSON keeps no positions, so find the line where each element of the top-level "events" array
// begins with a small scan of our own.
std::vector<int> EventLines(const std::string& text, int* eventsLine) {
    std::vector<int> lines;
    int depth = 0, line = 1;
    bool inString = false, escape = false, inEvents = false, expectElement = false;
    bool keyIsEvents = false, afterColon = false;
    std::string current;
    for (char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            // A backslash hides the character after it, so an escaped quote does not end the
            // string. Brackets and commas inside strings never reach the switch below.
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') inString = false;
            else current += c;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        // This test must run before the switch: an element's own opening bracket raises the depth
        // to 3, and its start would then be missed. Leaving out ']' keeps an empty array from
        // counting as one element.
        if (inEvents && depth == 2 && expectElement && c != ']') {
            lines.push_back(line);
            expectElement = false;
        }
        switch (c) {
            case '"':
                inString = true;
                current.clear();
                break;
            case ':':
                if (depth == 1) {
                    // The last string read before a colon at this depth is the key.
                    keyIsEvents = current == "events";
                    afterColon = true;
                }
                break;
            case ',':
                if (depth == 2 && inEvents) expectElement = true;
                if (depth == 1) afterColon = false;
                break;
            case '{':
            case '[':
                // Matches just the array that is the direct value of the top-level key; an
                // "events" key nested deeper is ignored.
                if (depth == 1 && c == '[' && afterColon && keyIsEvents) {
                    inEvents = true;
                    expectElement = true;
                    *eventsLine = line;
                }
                ++depth;
                afterColon = false;
                break;
            case '}':
            case ']':
                --depth;
                if (depth == 1) inEvents = false;
                break;
            default: break;
        }
    }
    return lines;
}

// A fault met at a line, in the event itself (no field) or in one of its fields.
struct Failure {
    // This form leaves field empty, which ParseInputScript reports as a fault of the whole event.
    Failure(int line_, std::string what_) : line(line_), what(std::move(what_)) {}
    Failure(int line_, std::string field_, std::string what_)
        : line(line_), field(std::move(field_)), what(std::move(what_)) {}
    int line;
    std::string field;
    std::string what;
};

std::optional<ScriptControl> ControlOf(const std::string& name) {
    if (name == "Left") return ScriptControl::Left;
    if (name == "Right") return ScriptControl::Right;
    if (name == "Back") return ScriptControl::Back;
    return std::nullopt;
}

Vec2 PointOf(const json& v, int line, const char* key) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // The bound is checked as a double before narrowing: 1e39 is a valid double but does not fit a
    // float. Negative and off-screen points are let through.
    auto finite = [&](const json& x) { return x.is_number() && std::fabs(x.get<double>()) <= kMax; };
    if (!v.is_array() || v.size() != 2 || !finite(v[0]) || !finite(v[1]))
        throw Failure{line, key, "expected [x, y] in reference pixels"};
    return {v[0].get<float>(), v[1].get<float>()};
}

double NonNegative(const json& v, int line, const char* key, bool integer) {
    // A frame count must be written as a JSON integer, so 3.0 is refused where 3 is accepted.
    if (integer ? !v.is_number_integer() : !v.is_number())
        throw Failure{line, key, std::string("expected ") +
                                (integer ? "a whole number of frames" : "a number of seconds")};
    // Whole numbers pass through a double here. Up to the 1e15 limit below they are exact, so the
    // callers' casts back to int64_t lose nothing.
    const double d = v.get<double>();
    if (d < 0 || !std::isfinite(d)) throw Failure{line, key, "must not be negative"};
    // Far beyond any run, and small enough that frame sums cannot overflow.
    if (d > 1e15) throw Failure{line, key, "too large"};
    return d;
}

// Checks one event and appends its holds or pointer entries to out, throwing Failure at the first
// fault. Because e is const, e["key"] must not be used for a missing key, so each lookup comes
// after a contains() test. A throw can leave out partly filled; the caller then discards it.
void ParseEvent(const json& e, int line, InputScript& out) {
    if (!e.is_object()) throw Failure{line, "an event must be an object"};
    static const char* known[] = {"frame", "time", "frames", "seconds", "hold", "tap", "press", "pointer", "id", "at"};
    for (auto it = e.begin(); it != e.end(); ++it)
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
            std::end(known))
            throw Failure{line, it.key(), "unknown key"};

    ScriptMoment start;
    // Equal answers mean both keys are there or neither is, and both cases are faults.
    if (e.contains("frame") == e.contains("time"))
        throw Failure{line, "an event needs either \"frame\" or \"time\""};
    if (e.contains("frame")) {
        start.frame = static_cast<int64_t>(NonNegative(e["frame"], line, "frame", true));
    } else {
        start.inSeconds = true;
        start.seconds = NonNegative(e["time"], line, "time", false);
    }
    if (e.contains("frames") && e.contains("seconds"))
        throw Failure{line, "give the length as \"frames\" or \"seconds\", not both"};
    auto endOf = [&](int64_t defaultFrames) {
        // Copying start carries its unit over, so start and end are compared on the same clock.
        // The length must use that unit too: frame 10 with 30 frames ends at frame 40, while frame
        // 10 with a length in seconds is refused.
        ScriptMoment end = start;
        if (e.contains("seconds")) {
            const double s = NonNegative(e["seconds"], line, "seconds", false);
            if (start.inSeconds) {
                end.seconds = start.seconds + s;
            } else {
                throw Failure{line, "seconds", "needs a start in \"time\""};
            }
        } else {
            const auto n = e.contains("frames") ? static_cast<int64_t>(NonNegative(e["frames"], line, "frames", true))
                                                : defaultFrames;
            if (start.inSeconds) throw Failure{line, "frames", "needs a start in \"frame\""};
            end.frame = start.frame + n;
        }
        return end;
    };

    const int kinds = static_cast<int>(e.contains("hold")) + static_cast<int>(e.contains("tap")) +
                      static_cast<int>(e.contains("press")) + static_cast<int>(e.contains("pointer"));
    if (kinds != 1) throw Failure{line, "an event needs exactly one of \"hold\", \"tap\", \"press\" or \"pointer\""};

    if (e.contains("hold")) {
        if (!e.contains("frames") && !e.contains("seconds"))
            throw Failure{line, "a hold needs its length in \"frames\" or \"seconds\""};
        std::vector<std::string> names;
        const json& h = e["hold"];
        if (h.is_string()) {
            names.push_back(h.get<std::string>());
        } else if (h.is_array() && !h.empty()) {
            for (const auto& n : h) {
                if (!n.is_string()) throw Failure{line, "hold", "expected control names"};
                names.push_back(n.get<std::string>());
            }
        } else {
            throw Failure{line, "hold", "expected \"Left\", \"Right\", \"Back\" or a list of them"};
        }
        // The listed controls share one span, each as a hold of its own. "Left" and "Right" at
        // frame 10 for 5 frames give two holds, both covering frames 10 to 14.
        const ScriptMoment end = endOf(0);
        for (const auto& n : names) {
            auto c = ControlOf(n);
            if (!c) throw Failure{line, "hold", "unknown control \"" + n + "\" (expected Left, Right or Back)"};
            out.holds.push_back({*c, start, end});
        }
        return;
    }

    // Scripted fingers get ids of their own unless the script names one.
    const int64_t id = e.contains("id") ? [&] {
        if (!e["id"].is_number_integer()) throw Failure{line, "id", "expected a whole number"};
        return e["id"].get<int64_t>();
    }()
                                        : static_cast<int64_t>(1000000 + out.pointers.size());

    if (e.contains("pointer")) {
        const json& p = e["pointer"];
        PointerPhase phase;
        // A value that is not a string compares unequal to all three names and ends in the same
        // error.
        if (p == "press") phase = PointerPhase::Press;
        else if (p == "move") phase = PointerPhase::Move;
        else if (p == "release") phase = PointerPhase::Release;
        else throw Failure{line, "pointer", "expected \"press\", \"move\" or \"release\""};
        if (!e.contains("at")) throw Failure{line, "a pointer event needs \"at\""};
        if (!e.contains("id")) throw Failure{line, "a pointer event needs \"id\""};
        if (e.contains("frames") || e.contains("seconds")) throw Failure{line, "a pointer event has no length"};
        // pressIndex keeps its default of -1, so a release written this way fires at its own
        // moment without waiting for a press.
        out.pointers.push_back({start, phase, id, PointOf(e["at"], line, "at")});
        return;
    }
    if (e.contains("at")) throw Failure{line, "at", "belongs to pointer events"};
    const bool tap = e.contains("tap");
    if (tap && (e.contains("frames") || e.contains("seconds")))
        throw Failure{line, "a tap lasts one frame; use \"press\" for longer"};
    const Vec2 point = PointOf(tap ? e["tap"] : e["press"], line, tap ? "tap" : "press");
    // For a tap timed in seconds the end stays equal to the start, since the length of a frame is
    // not known here. The nextFrame flag set on its release makes the player wait for a later
    // frame instead.
    ScriptMoment end = start;
    if (tap) {
        if (!start.inSeconds) end.frame = start.frame + 1;
    } else {
        if (!e.contains("frames") && !e.contains("seconds"))
            throw Failure{line, "a press needs its length in \"frames\" or \"seconds\""};
        end = endOf(1);
    }
    // Taken before the push, so it is the index the press is about to get. The release must come
    // after its press in the list, because the player walks it in order and checks whether the
    // press has fired. Adding two entries also moves the default ids on: with nothing else in the
    // script, successive taps get 1000000, 1000002, 1000004.
    const int pressIndex = static_cast<int>(out.pointers.size());
    out.pointers.push_back({start, PointerPhase::Press, id, point});
    out.pointers.push_back({end, PointerPhase::Release, id, point, pressIndex, tap});
}

}  // namespace

// Sets result.script as the last step, so an empty script is the sign of failure that callers
// test. Faults from all stages go through fail, which fills the structured fault, the printed text
// and the line together.
InputScriptLoad ParseInputScript(const std::string& text, const std::string& fileName) {
    InputScriptLoad result;
    std::vector<LoadError> faults;
    FieldContext c(fileName, &faults);
    // A script stops at its first fault, named by line and field like every content fault.
    auto fail = [&](int line, const std::string& field, const std::string& what) {
        c.line = line;
        if (field.empty()) {
            c.Error(what);
        } else {
            auto scope = c.Member(field);
            c.Error(what);
        }
        // Relies on Error having just added its entry to faults through the pointer given to c.
        result.fault = faults.back();
        result.error = result.fault.ToString();
        result.line = line;
        return result;
    };
    json doc;
    // parse_error derives from json::exception, so its handler has to come first or syntax errors
    // would be reported as numbers out of range.
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // e.byte is one past the character at fault
        return fail(LineAt(text, e.byte > 0 ? e.byte - 1 : 0), "", "not valid JSON");
    } catch (const json::exception&) {
        // A number beyond the range of a double: name the field it stands in.
        JsonTextFault fault;
        // Parses again to learn the path of the number at fault. A path that starts with
        // "events[2]" takes the third entry of lines; any other path keeps the line of the events
        // array, or 1 if there is none.
        ParseJsonText(text, &doc, &fault);
        int line = 1;
        const std::vector<int> lines = EventLines(text, &line);
        size_t index = 0;
        if (std::sscanf(fault.path.c_str(), "events[%zu]", &index) == 1 && index < lines.size()) line = lines[index];
        return fail(line, fault.path, "number out of range");
    }
    if (!doc.is_object()) return fail(1, "", "expected an object with \"events\"");
    InputScript script;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "scene" || it.key() == "version") {
            if (!it->is_string()) return fail(1, it.key(), "expected a string");
            (it.key() == "scene" ? script.origin.scene : script.origin.version) = it->get<std::string>();
        } else if (it.key() != "events" && it.key() != "frames") {
            return fail(1, it.key(), "unknown key");
        }
    }
    int eventsLine = 1;
    const std::vector<int> lines = EventLines(text, &eventsLine);
    if (!doc.contains("events") || !doc["events"].is_array())
        return fail(eventsLine, "events", "expected \"events\": [ ... ]");
    const json& events = doc["events"];
    for (size_t i = 0; i < events.size(); ++i) {
        // If the scan found fewer elements than the parser, the line of the array stands in.
        const int line = i < lines.size() ? lines[i] : eventsLine;
        const std::string event = "events[" + std::to_string(i) + "]";
        try {
            ParseEvent(events[i], line, script);
        } catch (const Failure& f) {
            // Builds the full path from the event and the field, for example "events[1].hold".
            return fail(f.line, f.field.empty() ? event : event + "." + f.field, f.what);
        } catch (const json::exception& e) {
            return fail(line, event, e.what());
        }
    }
    result.script = std::move(script);
    return result;
}

InputScriptLoad LoadInputScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        InputScriptLoad r;
        r.fault = {path, "", "cannot read the file"};
        r.error = r.fault.ToString();
        return r;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseInputScript(ss.str(), path);
}

namespace {

// Whether a moment has come on the frame clock.
bool Reached(const ScriptMoment& m, int64_t frame, double seconds) {
    // The tolerance applies to seconds alone: a clock that has summed to 1.49995 counts as having
    // reached 1.5. Frame numbers compare exactly.
    return m.inSeconds ? seconds + kTimeEpsilon >= m.seconds : frame >= m.frame;
}

}  // namespace

// _fired is sized from the member, not the parameter, which has been moved from by then. This
// depends on _script being declared before _fired.
InputScriptPlayer::InputScriptPlayer(InputScript script)
    : _script(std::move(script)), _fired(_script.pointers.size(), -1) {}

// Holds are worked out afresh on each call, while pointer entries fire once and are remembered in
// _fired. Frames should be passed in rising order, since a tap's release compares the current
// frame with the one its press fired on.
void InputScriptPlayer::Apply(InputState& state, int64_t frame, double seconds) {
    ButtonState holds;
    for (const ScriptHold& h : _script.holds) {
        // The end is exclusive, so a hold from frame 10 to 40 is last held on frame 39. A hold of
        // zero length, or a timed one that starts and ends between two frames, is not held at all.
        if (!Reached(h.start, frame, seconds) || Reached(h.end, frame, seconds)) continue;
        (h.control == ScriptControl::Left ? holds.left : h.control == ScriptControl::Right ? holds.right : holds.back) =
            true;
    }
    // Set even when nothing is held, as this is what lets go of a hold that has just ended.
    state.SetScriptedHolds(holds);

    // Pointer entries fire once, in file order among those whose moment has come.
    for (size_t i = 0; i < _script.pointers.size(); ++i) {
        const ScriptPointer& p = _script.pointers[i];
        if (_fired[i] >= 0 || !Reached(p.at, frame, seconds)) continue;
        if (p.pressIndex >= 0) {
            const int64_t pressed = _fired[static_cast<size_t>(p.pressIndex)];
            // A release waits for its press, and a tap's release also for a later frame. If a tap
            // timed in seconds presses on frame 90, its release is already due in the same call
            // but is put off to frame 91. A press of zero length has no such flag and is released
            // in the frame it fires.
            if (pressed < 0 || (p.nextFrame && pressed >= frame)) continue;
        }
        _fired[i] = frame;
        // Converted as the entry fires, so the screen size at that moment applies.
        const Vec2 pos = ReferenceToScreen(p.position);
        switch (p.phase) {
            case PointerPhase::Press: state.PointerDown(p.id, pos, PointerSource::Script); break;
            case PointerPhase::Move: state.PointerMove(p.id, pos); break;
            case PointerPhase::Release: state.PointerUp(p.id, pos); break;
        }
    }
}

// Looks one frame ahead for holds: one that ends at frame 40 is over once frame 39 has been
// played. Ends in seconds are tested against the current time, as the next step is unknown. An
// empty script is finished at once.
bool InputScriptPlayer::Finished(int64_t frame, double seconds) const {
    for (const ScriptHold& h : _script.holds)
        if (!Reached(h.end, frame + 1, seconds)) return false;
    return std::all_of(_fired.begin(), _fired.end(), [](int64_t f) { return f >= 0; });
}

namespace {

// These names must be the ones ControlOf accepts, or a recording could not be loaded again.
const char* ControlName(ScriptControl c) {
    switch (c) {
        case ScriptControl::Left: return "Left";
        case ScriptControl::Right: return "Right";
        case ScriptControl::Back: return "Back";
    }
    return "Left";
}

// These names must match the ones ParseEvent compares "pointer" with.
const char* PhaseName(PointerPhase p) {
    switch (p) {
        case PointerPhase::Press: return "press";
        case PointerPhase::Move: return "move";
        case PointerPhase::Release: return "release";
    }
    return "press";
}

}  // namespace

void InputRecorder::Capture(int64_t frame, const InputState& state) {
    // The order must follow ScriptControl, because the index is cast to it when a hold is closed.
    const bool held[3] = {state.Left(), state.Right(), state.Back()};
    for (int c = 0; c < 3; ++c) {
        Open& o = _open[c];
        if (held[c] && !o.held) {
            o.held = true;
            o.since = frame;
        } else if (!held[c] && o.held) {
            o.held = false;
            // The current frame is the first one without the button, which fits the exclusive end:
            // down on frame 10 and up on frame 40 is stored as 10 to 40 and written as 30 frames.
            _holds.push_back({static_cast<ScriptControl>(c), o.since, frame});
        }
    }
    for (const PointerEvent& e : state.PointerEvents()) _pointers.emplace_back(frame, e);
    // A count, one more than the highest frame seen. ToJson also uses it as the end of holds that
    // are still open.
    _frames = std::max(_frames, frame + 1);
}

std::string InputRecorder::ToJson() const {
    // (frame, order, line) so that the file reads in time order, holds before pointers.
    std::vector<std::tuple<int64_t, size_t, std::string>> lines;
    // Open holds are closed in a copy, so rendering leaves the recorder unchanged and capturing
    // can go on afterwards.
    std::vector<Closed> holds = _holds;
    for (int c = 0; c < 3; ++c)
        if (_open[c].held) holds.push_back({static_cast<ScriptControl>(c), _open[c].since, _frames});
    for (const Closed& h : holds) {
        json e = {{"frame", h.start}, {"hold", ControlName(h.control)}, {"frames", h.end - h.start}};
        lines.emplace_back(h.start, lines.size(), e.dump());
    }
    // Puts every pointer entry's order number above those of the holds: with 3 holds numbered 0 to
    // 2, pointers start at 4.
    const size_t pointerBase = holds.size() + 1;
    for (size_t i = 0; i < _pointers.size(); ++i) {
        const auto& [frame, ev] = _pointers[i];
        const Vec2 r = ScreenToReference(ev.position);
        json e = {{"frame", frame}, {"pointer", PhaseName(ev.phase)}, {"id", ev.id}, {"at", {r.x, r.y}}};
        lines.emplace_back(frame, pointerBase + i, e.dump());
    }
    // The order numbers are unique, so the text never decides the sort. Pointer entries of one
    // frame keep the order they were captured in, which matters because the player fires them in
    // file order.
    std::sort(lines.begin(), lines.end());
    std::string out = "{\n";
    // Going through json adds the quotes and escapes special characters in the name.
    if (!_origin.scene.empty()) out += "  \"scene\": " + json(_origin.scene).dump() + ",\n";
    if (!_origin.version.empty()) out += "  \"version\": " + json(_origin.version).dump() + ",\n";
    out += "  \"frames\": " + std::to_string(_frames) + ",\n  \"events\": [";
    for (size_t i = 0; i < lines.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        out += std::get<2>(lines[i]);
    }
    out += lines.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

bool InputRecorder::Save(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f << ToJson();
    // Covers both a file that did not open and a write that set the stream's error state.
    if (!f) {
        Log::Error("Cannot write the input recording: " + path);
        return false;
    }
    return true;
}

}  // namespace tf
