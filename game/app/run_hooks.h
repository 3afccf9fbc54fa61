#pragma once
// The game's part of a run: what it checks and sets up before the first scene, and what it adds to
// the run's report. The composition root (apps/thrustfall/compose_run.cpp) lists them in order; the
// Part classes only keep their own state, which these read.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tf {

struct AppOptions;
class Runtime;

// Run setups (AddRunSetup): false stops the run with exit status 2 and the message.
// A catalogue that names missing scenes, or level scenes no planet lists, refuses the run.
bool CheckCatalogueForRun(const AppOptions& options, Runtime& rt, std::string* error);
// --online: how the local stand-in of the achievements service answers; the achievements manager
// is made with the first scene, so its tasks run whichever scene the game starts in.
bool SetUpAchievementsForRun(const AppOptions& options, Runtime& rt, std::string* error);
// --lang chooses the language for this data folder as a player would in the settings, so the
// first-run choice leaves it alone.
bool ChooseLanguageForRun(const AppOptions& options, Runtime& rt, std::string* error);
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
