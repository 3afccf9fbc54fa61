/*
 * Turns the command line into options and carries one run from set-up to exit status. ParseArgs
 * fills an AppOptions; RunApp builds the runtime from it, applies the registered setups, loads the
 * first scene and hands over to the screenshot runner, the window runner or the headless loop,
 * which can end in a JSON report. Setups, report fillers and runners are kept in process-wide
 * lists and slots, so they must be registered before RunApp reads them. In the browser the runtime
 * can outlive RunApp, and EndBrowserRun then finishes the run.
 */
#include "engine/app/app.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/stop_signal.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace tf {

namespace {
// A function-local static is built on first use, so registering works even from another file's
// static initialiser.
std::vector<RunSetup>& Setups() {
    static std::vector<RunSetup> s;
    return s;
}
std::vector<ReportFiller>& Fillers() {
    static std::vector<ReportFiller> f;
    return f;
}
// Stays an empty std::function until a back-end sets it; RunApp tests for that to learn whether
// this mode exists.
ModeRunner& WindowRunner() {
    static ModeRunner r;
    return r;
}
ModeRunner& ScreenshotRunner() {
    static ModeRunner r;
    return r;
}

bool ParseDouble(const std::string& s, double* out) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must be consumed, so "1.5s" fails. strtod also accepts "inf" and "nan" and
    // turns overflow into infinity; the finite test rejects these.
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}
bool ParseU64(const std::string& s, uint64_t* out) {
    // from_chars takes no sign or leading space and reports overflow as an error. On trailing text
    // such as "12ab" it has already stored 12, so the output counts only when this returns true.
    auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ParseSize(const std::string& s, int* w, int* h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!ParseU64(s.substr(0, x), &a) || !ParseU64(s.substr(x + 1), &b)) return false;
    // The range is checked while the values are still 64-bit, so the casts to int cannot overflow.
    // The caller's size changes only if both halves pass.
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}
}  // namespace

std::string Usage() {
    return "usage:\n"
           "  thrustfall [--data-dir DIR] [--scene NAME] [--lang en|ru] [--size WxH] [--fullscreen]\n"
           "  thrustfall --headless --scene NAME [--input FILE | --replay FILE | --autopilot] [--seconds S]\n"
           "             [--frame-time S] [--seed N] [--report FILE]\n"
           "  thrustfall --screenshot OUT.png [--scene NAME] [--input FILE] [--after S] [--size WxH]\n"
           "  other: --record FILE, --content-dir DIR, --online ok|offline|fail|slow\n";
}

// Stops at the first fault, with the options read so far already stored, so the result is usable
// only on true. A repeated option overwrites the earlier one.
bool ParseArgs(int argc, const char* const* argv, AppOptions* o, std::string* error) {
    auto fail = [&](const std::string& m) {
        *error = m;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own index on, so the value is not read again as an option. It takes the
        // next argument whatever it looks like: "--scene --headless" names a scene "--headless".
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o->headless = true;
        } else if (a == "--fullscreen") {
            o->fullscreen = true;
        } else if (a == "--autopilot") {
            o->autopilot = true;
        } else if (a == "--data-dir" || a == "--content-dir" || a == "--scene" || a == "--lang" || a == "--input" ||
                   a == "--record" || a == "--replay" || a == "--report" || a == "--screenshot" || a == "--online") {
            // Empty values are refused here, which lets an empty string mean "not given" in the
            // rest of the run.
            if (!value(&v) || v.empty()) return fail(a + " needs a value");
            if (a == "--data-dir") o->dataDir = v;
            if (a == "--content-dir") o->contentDir = v;
            if (a == "--scene") o->scene = v;
            if (a == "--lang") {
                if (v != "en" && v != "ru") return fail("--lang takes en or ru, not " + v);
                o->lang = v;
            }
            if (a == "--online") {
                if (v != "ok" && v != "offline" && v != "fail" && v != "slow")
                    return fail("--online takes ok, offline, fail or slow, not " + v);
                o->online = v;
            }
            if (a == "--input") o->input = v;
            if (a == "--record") o->record = v;
            if (a == "--replay") o->replay = v;
            if (a == "--report") o->report = v;
            if (a == "--screenshot") o->screenshot = v;
        } else if (a == "--size") {
            if (!value(&v) || !ParseSize(v, &o->width, &o->height)) return fail("--size takes WxH, like 1920x1080");
            o->sizeGiven = true;
        } else if (a == "--seconds") {
            // Read into a local so that the optional stays unset when the option is absent or bad;
            // RunHeadlessLoop then uses its own default.
            double s = 0;
            if (!value(&v) || !ParseDouble(v, &s) || s < 0) return fail("--seconds takes a number of seconds >= 0");
            o->seconds = s;
        } else if (a == "--frame-time") {
            // Zero has to be refused because RunHeadlessLoop divides by the frame time.
            if (!value(&v) || !ParseDouble(v, &o->frameTime) || o->frameTime <= 0 || o->frameTime > 1)
                return fail("--frame-time takes seconds in (0, 1]");
        } else if (a == "--after") {
            if (!value(&v) || !ParseDouble(v, &o->after) || o->after < 0) return fail("--after takes seconds >= 0");
        } else if (a == "--seed") {
            if (!value(&v) || !ParseU64(v, &o->seed)) return fail("--seed takes a whole number");
        } else if (a == "--help" || a == "-h") {
            // Help returns false with an empty message, which no real fault does, so the caller
            // can tell the two apart.
            return fail("");
        } else {
            return fail("unknown argument " + a);
        }
    }
    // Checks across options wait until all are read, so their order on the command line does not
    // matter. Each source adds 1, and a sum of 2 or more is a conflict.
    const int sources = !o->input.empty() + !o->replay.empty() + (o->autopilot ? 1 : 0);
    if (sources > 1) return fail("--input, --replay and --autopilot exclude each other");
    if (o->headless && !o->screenshot.empty()) return fail("--headless and --screenshot exclude each other");
    if (o->headless && o->scene.empty()) return fail("--headless needs --scene NAME");
    return true;
}

std::string DefaultDataDir() { return DataFolder::DefaultPath().string(); }

void AddRunSetup(RunSetup setup) { Setups().push_back(std::move(setup)); }
void AddReportFiller(ReportFiller filler) { Fillers().push_back(std::move(filler)); }
void SetWindowRunner(ModeRunner runner) { WindowRunner() = std::move(runner); }
void SetScreenshotRunner(ModeRunner runner) { ScreenshotRunner() = std::move(runner); }

HeadlessResult RunHeadlessLoop(Runtime& rt, const AppOptions& options) {
    HeadlessResult r;
    const auto start = std::chrono::steady_clock::now();
    const float dt = static_cast<float>(options.frameTime);
    const double limit = options.seconds.value_or(60.0);
    // Frames are counted rather than seconds summed so the run length does not drift.
    const uint64_t maxFrames = static_cast<uint64_t>(std::llround(limit / options.frameTime));
    // Tested before each frame, so a limit of 0 or a quit asked for during set-up runs none, and a
    // stop signal takes effect between frames.
    while (r.frames < maxFrames && !rt.QuitRequested() && !StopSignal::Received()) {
        rt.Frame(dt);
        ++r.frames;
    }
    r.simSeconds = static_cast<double>(r.frames) * options.frameTime;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

nlohmann::json BuildReport(Runtime& rt, const AppOptions& options, const HeadlessResult& result) {
    nlohmann::json j;
    j["scene"] = rt.ActiveScene() ? rt.ActiveScene()->name() : options.scene;
    // Fillers run after the scene name and before the engine's figures: a filler may replace
    // "scene", but "frames" and the members below overwrite whatever it wrote there.
    for (auto& f : Fillers()) f(j);
    j["frames"] = result.frames;
    j["fixed_steps"] = Time::FixedStepCount();
    j["sim_seconds"] = result.simSeconds;
    j["wall_seconds"] = result.wallSeconds;
    return j;
}

namespace {
bool WriteReport(const std::string& path, const nlohmann::json& j) {
    std::ofstream out(path);
    out << j.dump(2) << '\n';
    // Closing flushes the buffer, so a late write error shows in the stream's state before it is
    // tested. A file that failed to open is caught by the same test.
    out.close();
    if (!out) {
        Log::Error("Cannot write the report " + path);
        return false;
    }
    return true;
}
}  // namespace

#if defined(__EMSCRIPTEN__)
namespace {
// Null until RunApp hands over a running game and again after EndBrowserRun; the functions the
// page calls check it first.
std::unique_ptr<Runtime>& BrowserRuntime() {
    static std::unique_ptr<Runtime> rt;
    return rt;
}
}  // namespace

void EndBrowserRun() {
    auto& rt = BrowserRuntime();
    // A second call finds no runtime and does nothing, so the page is told of the end once per
    // run.
    if (!rt) return;
    rt->NotifyQuit();
    Log::SetFile("");
    rt.reset();
    // Comes last, so the runtime is already destroyed when the page's handler runs.
    EM_ASM({ if (Module.onGameQuit) Module.onGameQuit(); });
}

// The page reads the running flight's report (outcome, stars, ...) as JSON, as a headless run writes it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tf_report() {
    // Static because the page gets a bare pointer into it; the text holds until the next call
    // replaces it.
    static std::string text;
    auto& rt = BrowserRuntime();
    if (!rt) return "{}";
    // Only the frame count is filled in, so the simulated and wall seconds read 0 in this report.
    HeadlessResult r;
    r.frames = Time::FrameCount();
    text = BuildReport(*rt, AppOptions{}, r).dump();
    return text.c_str();
}

// Where an object of the running scene is, as JSON {"x","y","angle"}, or "null": lets the page's tests
// watch the craft.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tf_object_pose(const char* name) {
    static std::string text;
    const GameObject* go = BrowserRuntime() ? GameObject::Find(name) : nullptr;
    if (!go) return "null";
    const Vec3 p = go->transform()->position();
    text = nlohmann::json{{"x", p.x}, {"y", p.y}, {"angle", go->transform()->eulerAngles().z}}.dump();
    return text.c_str();
}
#endif

// The steps build on each other: data folder, log, runtime, setups, scene, then the chosen mode. A
// failure in any step before the mode starts returns kExitBadInput.
int RunApp(const AppOptions& options) {
    StopSignal::Install();
    RuntimeConfig cfg;
    cfg.contentDir = options.contentDir;
    cfg.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    cfg.headless = options.headless;
    cfg.seed = options.seed;
    cfg.launchScene = options.scene;
    std::error_code ec;
    // An existing folder is not an error, and the error_code form reports failure without
    // throwing. The log below is opened inside this folder, so it must come first.
    std::filesystem::create_directories(cfg.dataDir, ec);
    if (ec) {
        std::cerr << "thrustfall: cannot create the data folder " << cfg.dataDir << ": " << ec.message() << "\n";
        return kExitBadInput;
    }
    Log::SetFile(cfg.dataDir + "/thrustfall.log");
    Screen::SetSize(options.width, options.height);

#if defined(__EMSCRIPTEN__)
    auto owned = std::make_unique<Runtime>(cfg);  // outlives this call when the page runs the frames
    Runtime& rt = *owned;
#else
    Runtime rt(cfg);
#endif
    std::string error;
    if (!rt.Init(&error)) {
        std::cerr << "thrustfall: " << error << "\n";
        return kExitBadInput;
    }
    // Runs between Init and the scene load, so the services are in place before the scene's
    // objects exist.
    for (auto& setup : Setups()) {
        if (!setup(options, rt, &error)) {
            std::cerr << "thrustfall: " << error << "\n";
            return kExitBadInput;
        }
    }

    // The option wins, then the project's start scene, then the first scene listed. If none gives
    // a name, the empty string goes to LoadSceneNow.
    std::string scene = options.scene.empty() ? ProjectSettings::Current().startScene() : options.scene;
    if (scene.empty() && !ProjectSettings::Current().scenes().empty())
        scene = ProjectSettings::Current().scenes().front().name;
    std::vector<LoadError> errors;
    if (!rt.LoadSceneNow(scene, &errors)) {
        for (auto& e : errors) std::cerr << "thrustfall: " << e.ToString() << "\n";
        return kExitBadInput;
    }

    int status = kExitOk;
    if (!options.screenshot.empty()) {
        if (!ScreenshotRunner()) {
            std::cerr << "thrustfall: this build cannot take screenshots\n";
            return kExitBadInput;
        }
        status = ScreenshotRunner()(options, rt);
    } else if (!options.headless && WindowRunner()) {
        status = WindowRunner()(options, rt);
#if defined(__EMSCRIPTEN__)
        if (status == kExitOk) {
            // Moving the pointer leaves the Runtime at the same address, so references to it stay
            // valid. The early return skips the shutdown below, which EndBrowserRun does later; a
            // failed status falls through to it.
            BrowserRuntime() = std::move(owned);
            return status;
        }
#endif
    } else {
        // Also reached without --headless when no window runner is set, hence the warning.
        if (!options.headless) Log::Warning("No window back-end in this build; running headless");
        const HeadlessResult result = RunHeadlessLoop(rt, options);
        rt.NotifyQuit();
        // The report is built after the quit notice, so fillers see the state it leaves. A report
        // that cannot be written turns a good run into a failed exit status.
        if (!options.report.empty() && !WriteReport(options.report, BuildReport(rt, options, result)))
            status = kExitBadInput;
    }
    rt.NotifyQuit();
    Log::SetFile("");
    return status;
}

}  // namespace tf
