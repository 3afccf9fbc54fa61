#pragma once
// The command line and the ways the game runs: in a window, headless, or for one screenshot.
//
//   thrustfall [--data-dir DIR] [--scene NAME] [--lang en|ru] [--size WxH] [--fullscreen]
//   thrustfall --headless --scene NAME [--input FILE | --replay FILE | --autopilot] [--seconds S]
//              [--frame-time S] [--seed N] [--report FILE]
//   thrustfall --screenshot OUT.png [--scene NAME] [--input FILE] [--after S] [--size WxH]
//   any mode: [--online ok|offline|fail|slow]
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

class Runtime;

struct AppOptions {
    std::string dataDir;
    std::string contentDir;
    std::string scene;
    std::string lang;
    int width = 1920, height = 1080;
    bool sizeGiven = false;
    bool fullscreen = false;
    bool headless = false;
    std::string screenshot;
    std::string input, record, replay;
    bool autopilot = false;
    std::optional<double> seconds;
    double frameTime = 0.02;
    double after = 1.0;
    uint64_t seed = 0;
    std::string report;
    // How the stand-in online service behaves: ok, offline, fail or slow; empty: ok.
    std::string online;
};

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;

// Parses argv; on a fault returns false with a message.
bool ParseArgs(int argc, const char* const* argv, AppOptions* out, std::string* error);
std::string Usage();

// The platform's user data folder for the game (~/.local/share/thrustfall).
std::string DefaultDataDir();

// What a run consists of is listed once, by the composition root (apps/thrustfall/compose_run.cpp),
// through the calls below; nothing registers itself here.
//
// Run setups install the services of a run (input, autopilot, rendering, audio) and apply the
// options, in the order added; a setup that fails stops the run with exit status 2 and its message.
using RunSetup = std::function<bool(const AppOptions&, Runtime&, std::string* error)>;
void AddRunSetup(RunSetup setup);

// Report members beyond the engine's scene, frames and times (the game's outcome, stars...), in the
// order added.
using ReportFiller = std::function<void(nlohmann::json&)>;
void AddReportFiller(ReportFiller filler);

// Window and screenshot runs are provided by the window back-end.
using ModeRunner = std::function<int(const AppOptions&, Runtime&)>;
void SetWindowRunner(ModeRunner runner);
void SetScreenshotRunner(ModeRunner runner);

// Runs the game as the options say; returns the exit status.
int RunApp(const AppOptions& options);

#if defined(__EMSCRIPTEN__)
// In the browser the window runner returns while the page goes on running frames; its loop calls this
// once the game quits, to end the run as RunApp would and give the page back.
void EndBrowserRun();
#endif

// The frame loop without window or audio, at a fixed frame time. Stops at --seconds or when the
// game asks to quit. Shared by the window-less modes.
struct HeadlessResult {
    uint64_t frames = 0;
    double simSeconds = 0;
    double wallSeconds = 0;
};
HeadlessResult RunHeadlessLoop(Runtime& rt, const AppOptions& options);
nlohmann::json BuildReport(Runtime& rt, const AppOptions& options, const HeadlessResult& result);

}  // namespace tf
