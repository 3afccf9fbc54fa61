#include "apps/thrustfall/compose_run.h"

#include "engine/app/app.h"
#include "engine/audio/audio_service.h"
#include "engine/core/runtime.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/display.h"
#include "engine/render/render_service.h"
#include "engine/ui/demo_text.h"
#include "engine/ui/pointer.h"
#include "game/app/run_hooks.h"
#include "game/audio/sound_type.h"
#include "game/autopilot/autopilot_service.h"
#include "game/data/game_settings.h"
#include "game/data/player_data.h"
#include "game/level/pause_manager.h"
#include "game/practice/practice_mode.h"

namespace tf {

void ComposeRun() {
    static bool composed = false;
    if (composed) return;
    composed = true;

    // What every scene and every frame has, whatever the mode.
    Runtime::RegisterSceneSystem(&CreatePhysicsWorld2D);  // one 2D world per scene
    ConnectUiToInput();                                   // pointers, keys and the pad reach the UI
    PlayUiClickSounds();

    // Start-up hooks, run by Runtime::Init before the first scene loads.
    Application::AddStartupHook(&GameSettings::ApplyBindings);     // the player's key bindings
    Application::AddStartupHook([] { Display::SetFullscreen(GameSettings::Fullscreen()); });  // the player's display mode
    Application::AddStartupHook(&PlayerData::Initialize);          // progress read, saved on quit
    Application::AddStartupHook(&SoundChannels::FollowSettings);   // the player's levels reach every sound
    Application::AddStartupHook(&GamePauseManager::Initialize);    // unpaused, default ramps
    Application::AddStartupHook(&PracticeMode::Initialize);        // normal play, after the pause's ramps

    // Run setups, after Init and before the first scene. Services run their frame hooks in the
    // order added here: input begins a frame; autopilot, render and audio end it.
    AddRunSetup(&CheckCatalogueForRun);
    AddRunSetup(&WatchLevelsForRun);     // broken levels refused, catalogue entry, report, headless end
    AddRunSetup(&SetUpAchievementsForRun);
    AddRunSetup(&ChooseLanguageForRun);
    AddRunSetup(&SetUpUiDemoTextForRun);
    AddRunSetup(&SetUpInputForRun);      // devices, --input, --replay, --record
    AddRunSetup(&SetUpAutopilotForRun);  // --autopilot holds the controls for the next frame
    AddRunSetup(&SetUpRenderForRun);     // headless: drawing API, nothing drawn
    AddRunSetup(&MarkFirstFrameForRun);
    AddRunSetup(&SetUpAudioForRun);      // a sound card, or the null device that still plays
    SetWindowRunner(&RunWindow);
    SetScreenshotRunner(&RunScreenshot);

    // The report a headless run writes at exit, after its scene and before frames and times.
    AddReportFiller(&ReportLevel);
    AddReportFiller(&ReportPractice);  // after the level's: a practice flight reports no stars
    AddReportFiller(&ReportAutopilot);
    AddReportFiller(&ReportLoadingScreen);
    AddReportFiller(&ReportMenu);
}

}  // namespace tf
