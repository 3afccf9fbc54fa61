#pragma once
// The game's part of a run: what it checks and sets up before the first scene, and what it adds to
// the run's report. The composition root (apps/thrustfall/compose_run.cpp) lists them in order; the
// Part classes only keep their own state, which these read.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "game/level/level_types.h"

namespace tf {

struct AppOptions;
class LevelManager;
class Scene;

// What a run reports about the level it played last (the --report file).
struct LevelRunReport {
    std::string outcome = "none";
    int stars = 0;
    float health = 0;
    float maxHealth = 0;
    float distance = 0;
    float duration = 0;
};

// The run's watch over the levels it plays, from their controllers' public state:
// - a level that lacks one of its parts is refused (the fault is logged with the scene's file, the
//   controller never starts, the menu is loaded instead);
// - a level run on its own (tools, tests, --scene) selects its catalogue entry, so its progress is
//   recorded under the right planet and level;
// - it keeps the report of the last level played: while flying, the flight as it stands; once the
//   flight has ended, as it was when it ended;
// - a headless run of a level on its own ends two seconds (real time) after its end screen is up.
class LevelRunWatch : public RuntimeService {
public:
    explicit LevelRunWatch(Runtime& rt);
    void EndFrame() override;

    const LevelRunReport& Report() const { return _report; }
    // The watch of the current run; null when the run has none.
    static LevelRunWatch* Of(const Runtime* rt);

private:
    void OnSceneLoaded(Scene& scene);
    void Sample(const LevelManager& level);
    void QuitWhenEndScreenIsUp(LevelManager& level);

    Runtime& _rt;
    Subscription _loaded;
    Ref<LevelManager> _level;
    LevelState _sampled = LevelState::Other;
    bool _quitting = false;
    LevelRunReport _report;
};

// A level that lacks one of its parts: what it lacks, or empty when it is whole.
std::string MissingLevelParts(const LevelManager& level);
// A level run on its own selects the catalogue entry of its scene.
void SelectCatalogueEntryOf(LevelManager& level);

// Run setups (AddRunSetup): false stops the run with exit status 2 and the message.
// A catalogue that names missing scenes, or level scenes no planet lists, refuses the run.
bool CheckCatalogueForRun(const AppOptions& options, Runtime& rt, std::string* error);
// --online: how the local stand-in of the achievements service answers; the achievements manager
// is made with the first scene, so its tasks run whichever scene the game starts in.
bool SetUpAchievementsForRun(const AppOptions& options, Runtime& rt, std::string* error);
// --lang chooses the language for this data folder as a player would in the settings, so the
// first-run choice leaves it alone.
bool ChooseLanguageForRun(const AppOptions& options, Runtime& rt, std::string* error);
// Watches the levels of the run (LevelRunWatch); before the achievements, whose manager is made
// with the first scene, so they see the level's catalogue entry.
bool WatchLevelsForRun(const AppOptions& options, Runtime& rt, std::string* error);
// A window run logs its first presented frame: start-up is timed to it.
bool MarkFirstFrameForRun(const AppOptions& options, Runtime& rt, std::string* error);

// Button and toggle clicks play the interface's click sounds. Once per process.
void PlayUiClickSounds();

// Report fillers (AddReportFiller).
// The level's outcome, stars, health, distance and duration ("none" and zeros without a level).
void ReportLevel(nlohmann::json& report);
// Whether the loading screen is up and waiting for Play.
void ReportLoadingScreen(nlohmann::json& report);
// Where the player stands in the menus: the top layer and an open message.
void ReportMenu(nlohmann::json& report);
// The autopilot's route and progress, when it flies.
void ReportAutopilot(nlohmann::json& report);

}  // namespace tf
