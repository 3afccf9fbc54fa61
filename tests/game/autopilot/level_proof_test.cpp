#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/runtime.h"
#include "game/autopilot/level_flight.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// Every level the game ships is flown by the autopilot from its start, headless, with a fixed
// frame time and seed, and must be won within the time limit.
constexpr double kLevelTimeLimit = 150;  // simulated seconds

// Levels not yet in the project's scene list are flown from their file in scenes/levels/.
bool InSceneList(const std::string& scene) {
    Runtime rt;
    return rt.Init() && ProjectSettings::Current().SceneIndex(scene) >= 0;
}

TEST(LevelProof, EveryCatalogueLevelIsFlownAndWon) {
    std::string error;
    const std::vector<std::string> levels = CatalogueLevelScenes(test::ContentDir(), &error);
    ASSERT_EQ(error, "");
    ASSERT_FALSE(levels.empty()) << "the catalogue lists no levels";

    const bool echo = Log::EchoToStderr();
    Log::SetEchoToStderr(false);
    std::vector<std::string> rows, faults, notes;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& level : levels) {
        test::TempDataFolder folder;  // no progress carried from one level to the next
        FlightRequest rq;
        rq.scene = level;
        if (!InSceneList(level)) {
            rq.sceneFile = "scenes/levels/" + level + ".json";
            notes.push_back(level + " is not in content/project.json's scene list; flown from " + rq.sceneFile);
        }
        rq.seconds = kLevelTimeLimit;
        rq.frameTime = 0.02;
        rq.seed = 1;
        const FlightReport r = FlyLevel(rq);
        rows.push_back(ProofTableRow(level, r));
        if (std::string fault = ProofFault(level, r); !fault.empty()) {
            faults.push_back(fault);
        } else if (r.stars != 3) {
            // The autopilot lands softly and completes the targets on its route: every star.
            faults.push_back(level + ": won with " + std::to_string(r.stars) + " stars, not 3");
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Log::SetEchoToStderr(echo);

    std::printf("%s\n", ProofTableHeader().c_str());
    for (const std::string& row : rows) std::printf("%s\n", row.c_str());
    std::printf("%zu levels in %.1f s of wall time\n", levels.size(), wall);
    for (const std::string& note : notes) std::printf("note: %s\n", note.c_str());
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace tf
