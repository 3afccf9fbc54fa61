/*
 * Flies one scene headless and turns the run into a report, lists the catalogue's level scenes,
 * and words the results as verdicts and table rows. A flight sets up a runtime, loads the scene,
 * steps it at a fixed frame time until its frame limit or a quit, then passes the run's figures
 * through JSON into a FlightReport. Failures travel in the report's error text, which the verdict
 * and the table row both look at before the outcome.
 */
#include "game/autopilot/level_flight.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/app/app.h"
#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/input/input_service.h"
#include "game/app/run_hooks.h"
#include "game/autopilot/autopilot_service.h"
#include "game/data/game_data.h"
#include "game/level/level_manager.h"

namespace tf {

namespace {

// A data folder of its own for one flight, gone afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp overwrites the six X's in place, so it needs a writable string; when it fails
        // the path stays empty and the destructor removes nothing.
        std::string templ = (std::filesystem::temp_directory_path() / "tf-flight-XXXXXX").string();
        if (char* made = mkdtemp(templ.data())) _path = made;
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec; an exception leaving a
        // destructor would end the program.
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    // A copy would name the same folder, and the first of the two destroyed would delete it under
    // the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

// Reads one member, falling back both when the key is absent and when its value can't convert to
// T, such as a null where a number belongs. Callers name T for strings, since a literal fallback
// would otherwise make it const char*.
template <class T>
T Member(const nlohmann::json& j, const char* key, T fallback) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    try {
        return it->get<T>();
    } catch (const nlohmann::json::exception&) {
        return fallback;
    }
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Fills with spaces on the right and never cuts: "won" at width 9 gains six, while text already at
// the width gets no gap before the next column.
std::string Pad(std::string s, size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

}  // namespace

FlightReport FlightReport::FromJson(const nlohmann::json& j) {
    FlightReport r;
    r.raw = j;
    r.scene = Member<std::string>(j, "scene", "");
    r.outcome = Member<std::string>(j, "outcome", "none");
    r.stars = Member<int>(j, "stars", 0);
    r.health = Member<double>(j, "health", 0);
    r.maxHealth = Member<double>(j, "max_health", 0);
    r.distance = Member<double>(j, "distance", 0);
    r.duration = Member<double>(j, "duration", 0);
    r.frames = Member<uint64_t>(j, "frames", 0);
    r.fixedSteps = Member<uint64_t>(j, "fixed_steps", 0);
    r.simSeconds = Member<double>(j, "sim_seconds", 0);
    r.wallSeconds = Member<double>(j, "wall_seconds", 0);
    // Without an autopilot object these four fields keep the defaults a new FlightReport has.
    if (auto it = j.find("autopilot"); it != j.end() && it->is_object()) {
        r.route = Member<std::string>(*it, "route", "none");
        r.phase = Member<std::string>(*it, "phase", "none");
        r.waypoint = Member<size_t>(*it, "waypoint", 0);
        r.waypoints = Member<size_t>(*it, "waypoints", 0);
    }
    return r;
}

FlightReport FlyLevel(const FlightRequest& request) {
    FlightReport report;
    report.scene = request.scene;
    // Declared before the runtime and so destroyed after it, on the early returns too: the data
    // folder is there for as long as the runtime is.
    ScratchFolder scratch;
    RuntimeConfig cfg;
    cfg.contentDir = request.contentDir;
    cfg.dataDir = request.dataDir.empty() ? scratch.Path() : request.dataDir;
    cfg.headless = true;
    cfg.seed = request.seed;
    cfg.launchScene = request.scene;

    AppOptions options;
    options.headless = true;
    options.scene = request.scene;
    options.autopilot = request.autopilot;
    options.record = request.record;
    options.replay = request.replay;
    options.seconds = request.seconds;
    options.frameTime = request.frameTime;
    options.seed = request.seed;

    Runtime rt(cfg);
    std::string error;
    // The steps run in this order and stop at the first that fails, so the error reported is that
    // step's.
    if (!rt.Init(&error) || !WatchLevelsForRun(options, rt, &error) || !SetUpInputForRun(options, rt, &error) ||
        !SetUpAutopilotForRun(options, rt, &error)) {
        report.error = error;
        InputSession::Reset();
        return report;
    }
    std::vector<LoadError> errors;
    const bool loaded = request.sceneFile.empty() ? rt.LoadSceneNow(request.scene, &errors)
                                                  : rt.LoadSceneFile(request.sceneFile, request.scene, -1, &errors);
    if (!loaded) {
        report.error = errors.empty() ? "the scene " + request.scene + " could not be loaded" : errors.front().ToString();
        InputSession::Reset();
        return report;
    }
    // The hook runs before the first frame and before the look for a level controller, so whatever
    // it changes in the scene counts.
    if (request.afterLoad) request.afterLoad(rt);
    // A level is a scene with a level controller; without one there is no outcome to report.
    const bool isLevel = FindObjectOfType<LevelManager>() != nullptr;

    HeadlessResult result;
    const auto start = std::chrono::steady_clock::now();
    const float dt = static_cast<float>(request.frameTime);
    // Rounded, not cut: 0.3 s at 0.1 s a frame divides to just under 3 in doubles, and truncating
    // would lose the third frame.
    const uint64_t maxFrames = static_cast<uint64_t>(std::llround(request.seconds / request.frameTime));
    while (result.frames < maxFrames && !rt.QuitRequested()) {
        rt.Frame(dt);
        ++result.frames;
        if (request.afterFrame) request.afterFrame(rt, result.frames);
    }
    // Multiplied from the frame count, so no rounding error builds up from adding frame times.
    result.simSeconds = static_cast<double>(result.frames) * request.frameTime;
    // Taken before the quit notice, so neither that nor building the report counts as flying time.
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rt.NotifyQuit();
    nlohmann::json j = BuildReport(rt, options, result);
    if (!isLevel) {
        report = FlightReport::FromJson(j);
        report.error = request.scene + " is not a level (it has no level controller)";
        return report;
    }
    return FlightReport::FromJson(j);
}

std::vector<std::string> CatalogueLevelScenes(const std::string& contentDir, std::string* error) {
    RuntimeConfig cfg;
    cfg.contentDir = contentDir;
    Runtime rt(cfg);
    std::vector<std::string> scenes;
    if (!rt.Init(error)) return scenes;
    std::vector<LoadError> errors;
    // The cast gives null both for a failed load and for an asset of another type; in the second
    // case there may be no load error to quote, hence the general message.
    auto* data = dynamic_cast<GameData*>(AssetDatabase::LoadAsset("data/GameData", &errors));
    if (!data) {
        if (error) *error = errors.empty() ? "cannot load the catalogue data/GameData" : errors.front().ToString();
        return scenes;
    }
    for (auto* list : {&data->LightPlanets, &data->DarkPlanets})
        for (const PlanetData* planet : *list)
            if (planet)
                for (const LevelData& level : planet->Levels) scenes.push_back(level.SceneName);
    return scenes;
}

// An empty result means the level is proven. The error is tested first, so a scene without a level
// controller fails whatever its outcome says.
std::string ProofFault(const std::string& level, const FlightReport& r) {
    if (!r.error.empty()) return level + ": " + r.error;
    if (r.route == "missing") return level + ": the level has no route (a LevelRoute with waypoints) to fly";
    if (r.outcome == "won") return "";
    std::string where;
    // The waypoint is the index being flown to, counted from 0: "2 of 5" means two are behind the
    // craft, and "5 of 5" that the route is done.
    if (r.route == "ok")
        where = ", autopilot " + r.phase + " at waypoint " + std::to_string(r.waypoint) + " of " +
                std::to_string(r.waypoints);
    return level + ": not won: outcome " + r.outcome + ", stars " + std::to_string(r.stars) + ", time " +
           Fixed(r.simSeconds, 2) + " s" + where;
}

std::string ProofTableHeader() {
    // These widths must match those in ProofTableRow, or the headings drift off their columns.
    return Pad("level", 18) + Pad("outcome", 9) + Pad("stars", 7) + Pad("health %", 10) + Pad("flight s", 10) +
           "sim s / wall s";
}

std::string ProofTableRow(const std::string& level, const FlightReport& r) {
    return Pad(level, 18) + Pad(r.error.empty() ? r.outcome : "error", 9) + Pad(std::to_string(r.stars), 7) +
           Pad(Fixed(r.HealthPercent(), 0), 10) + Pad(Fixed(r.duration, 1), 10) + Fixed(r.SimPerWall(), 1);
}

}  // namespace tf
