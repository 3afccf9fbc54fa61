#pragma once
// One headless flight of a level inside this process, the way `thrustfall --headless --scene X
// --autopilot --report R` runs it: a fresh runtime, fixed frame time and seed, a time limit in
// simulated seconds, and the run's report. The level proof and its benchmark fly with it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

class Runtime;

struct FlightRequest {
    std::string scene;
    // Content path of the scene file when the scene is not in the project's scene list.
    std::string sceneFile;
    std::string contentDir;  // empty: the built-in content
    std::string dataDir;     // empty: a fresh folder in the system's temp folder, removed afterwards
    double seconds = 90;
    double frameTime = 0.02;
    uint64_t seed = 1;
    bool autopilot = true;
    bool inverseControl = false;
    std::string record, replay;
    // After the scene is loaded, before its first frame (tests add what they need here).
    std::function<void(Runtime&)> afterLoad;
    // After every frame.
    std::function<void(Runtime&, uint64_t frame)> afterFrame;
};

struct FlightReport {
    std::string error;  // set when the flight could not run at all
    std::string scene;
    std::string outcome = "none";
    int stars = 0;
    double health = 0, maxHealth = 0, distance = 0, duration = 0;
    uint64_t frames = 0, fixedSteps = 0;
    double simSeconds = 0, wallSeconds = 0;
    std::string route = "none";  // the autopilot's view of the level's route
    std::string phase = "none";
    size_t waypoint = 0, waypoints = 0;
    nlohmann::json raw;

    double HealthPercent() const { return maxHealth > 0 ? 100.0 * health / maxHealth : 0; }
    double SimPerWall() const { return wallSeconds > 0 ? simSeconds / wallSeconds : 0; }
    // The parts a replay must reproduce exactly.
    bool SameFlight(const FlightReport& other) const {
        return outcome == other.outcome && stars == other.stars && distance == other.distance &&
               fixedSteps == other.fixedSteps;
    }
    static FlightReport FromJson(const nlohmann::json& j);
};

FlightReport FlyLevel(const FlightRequest& request);

// The scene of every level in the catalogue, light planets first, in catalogue order.
std::vector<std::string> CatalogueLevelScenes(const std::string& contentDir, std::string* error);

// What the proof makes of one flight: empty when the level was won, else why not, naming it.
std::string ProofFault(const std::string& level, const FlightReport& report);
std::string ProofTableHeader();
std::string ProofTableRow(const std::string& level, const FlightReport& report);

}  // namespace tf
