/*
 * Prepares a run before its first scene, follows the levels it plays and fills sections of its
 * JSON report. The setup functions share one signature and stop the run by returning false with a
 * message in error. WatchLevelsForRun installs LevelRunWatch, which picks up a level when its
 * scene loads, samples it at the end of each frame and keeps the figures after the level is gone.
 * ReportLevel reads those figures from the current runtime's watch and always writes its keys,
 * while the other report functions leave theirs out when there is nothing to tell.
 */
#include "game/app/run_hooks.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/render/render_service.h"
#include "engine/ui/selectable.h"
#include "game/achievements/achievements_manager.h"
#include "game/achievements/social_service.h"
#include "game/audio/audio_manager.h"
#include "game/audio/ui_sounds.h"
#include "game/autopilot/autopilot_service.h"
#include "game/data/game_settings.h"
#include "game/data/storage.h"
#include "game/level/catalogue_check.h"
#include "game/lander/lander_health.h"
#include "game/level/level_manager.h"
#include "game/level/loading_manager.h"
#include "game/level/main_menu_starter.h"
#include "game/ui/layers_manager.h"
#include "game/ui/result_menu_layer.h"
#include "game/ui/message_box.h"
#include "game/ui/message_layer.h"

namespace tf {

bool CheckCatalogueForRun(const AppOptions&, Runtime&, std::string* error) {
    const std::vector<LoadError> errors = CheckContentCatalogue();
    if (errors.empty()) return true;
    std::string text;
    // The first error goes in bare and each later one starts a new line with the program's name,
    // so several errors read as separate messages.
    for (const auto& e : errors) text += (text.empty() ? "" : "\nthrustfall: ") + e.ToString();
    if (error) *error = text;
    return false;
}

// ---- the levels of a run ----

std::string MissingLevelParts(const LevelManager& m) {
    // Gathers the whole list instead of stopping at the first gap: a level without camera and
    // statistic gives "a tracking camera, a level statistic".
    std::vector<std::string> missing;
    if (!m.StartPlace) missing.push_back("a start platform tagged \"Start\"");
    if (!m.FinishPlace || !m.FinishPlace->LandingPlace)
        missing.push_back("a finish platform tagged \"Finish\" with its landing place");
    if (!m.GameSpace) missing.push_back("an object named \"Space\"");
    if (!m.TrackingCamera) missing.push_back("a tracking camera");
    if (!m.LayerManager) missing.push_back("a layer stack");
    if (!m.GameData || !m.GameData->LanderPrefab) missing.push_back("the catalogue with the lander template");
    if (!m.Statistic) missing.push_back("a level statistic");
    std::string list;
    for (auto& part : missing) list += (list.empty() ? "" : ", ") + part;
    return list;
}

void SelectCatalogueEntryOf(LevelManager& m) {
    GameData* data = m.GameData;
    if (!data) return;
    const std::string scene = m.gameObject()->scene() ? m.gameObject()->scene()->name() : "";
    const LevelData* selected = data->SelectedLevelData();
    // A selection that already fits is kept; the search below would replace it with the first
    // planet that lists the scene.
    if (selected && selected->SceneName == scene) return;
    // Light planets are searched first, so a scene listed on both sides counts as light. Without a
    // match the old selection stays.
    for (auto* list : {&data->LightPlanets, &data->DarkPlanets})
        for (PlanetData* planet : *list) {
            if (!planet) continue;
            // Must be a reference: the address of the element in Levels is handed on below, and a
            // loop copy would be gone after this step.
            for (const LevelData& level : planet->Levels) {
                if (level.SceneName == scene) {
                    data->SetDarkSide(list == &data->DarkPlanets);
                    data->SetSelectedPlanetData(planet);
                    data->SetSelectedLevelData(&level);
                    return;
                }
            }
        }
}

LevelRunWatch::LevelRunWatch(Runtime& rt) : _rt(rt) {
    _loaded = rt.SceneLoaded.Subscribe([this](Scene& scene) { OnSceneLoaded(scene); });
}

LevelRunWatch* LevelRunWatch::Of(const Runtime* rt) { return rt ? rt->GetService<LevelRunWatch>() : nullptr; }

// The scene's objects are awake (the controller has found its parts) and none has started yet.
void LevelRunWatch::OnSceneLoaded(Scene& scene) {
    LevelManager* level = nullptr;
    // The search may also return controllers of other scenes, hence the test below. A scene
    // without a controller leaves the last level's report untouched.
    for (LevelManager* m : FindObjectsOfType<LevelManager>())
        if (m->gameObject()->scene() == &scene) level = m;
    if (!level) return;
    const std::string missing = MissingLevelParts(*level);
    if (!missing.empty()) {
        // A broken level goes back to the menu instead of flying.
        const int index = ProjectSettings::Current().SceneIndex(scene.name());
        const std::string file = index >= 0 ? "content/" + ProjectSettings::Current().scenes()[static_cast<size_t>(index)].file
                                            : scene.name();
        Log::Error(file + ": the level lacks " + missing);
        level->SetEnabled(false);
        if (ProjectSettings::Current().SceneIndex("MainScene") >= 0) SceneManager::LoadSceneAsync("MainScene");
        return;
    }
    SelectCatalogueEntryOf(*level);
    _level = level;
    // A fresh start for the new level: a failure left in _sampled would hide one found at the
    // first sample, and a set _quitting would keep its end screen from ending the run.
    _sampled = LevelState::Other;
    _quitting = false;
}

// Copies the level's figures into the report. A failure is frozen after its first sample, because
// the lander's health is read live; a win may be sampled again each frame, since its stars and
// health come from the stored result.
void LevelRunWatch::Sample(const LevelManager& m) {
    const LevelState state = m.State();
    // An ended flight is reported as it ended: once, and again only when it ends anew.
    if (state == LevelState::Fail && _sampled == LevelState::Fail) return;
    _report.outcome = state == LevelState::Won ? "won" : state == LevelState::Fail ? "failed" : "none";
    if (state == LevelState::Won) {
        // The landing's own figures: its result holds the hull as it was at the touchdown.
        const LevelResult& result = m.GameData->Result();
        _report.stars = result.Score();
        _report.health = result.HealthValue.Part;
        _report.maxHealth = result.HealthValue.Total;
    } else {
        // Zeroed only in flight: Other followed by Fail reports 0 stars, set by the last sample
        // before the failure.
        if (state == LevelState::Other) _report.stars = 0;
        // With no lander or no health part, the last figures read stay in the report.
        Lander* lander = m.SpawnedLander();
        if (LanderHealth* h = lander ? lander->Health.Get() : nullptr) {
            _report.health = h->Health();
            _report.maxHealth = h->MaxHealth();
        }
    }
    // The statistic stops when the flight ends.
    if (const LevelStatistic* statistic = m.Statistic.Get()) {
        _report.distance = statistic->Distance;
        _report.duration = statistic->Duration;
    }
    _sampled = state;
}

namespace {
// Waits in real time, so a stopped or slowed game clock does not hold up the exit.
Routine QuitAfterEndScreen() {
    co_await WaitSecondsRealtime{2.0};
    Application::Quit();
}

template <class Layer>
bool InPlay(const LayersManager& layers) {
    // Looks through the whole stack, so an end screen covered by another layer still counts.
    const std::vector<BaseLayer*> stack = layers.Stack();
    return std::any_of(stack.begin(), stack.end(), [](BaseLayer* l) { return dynamic_cast<Layer*>(l) != nullptr; });
}
}  // namespace

void LevelRunWatch::QuitWhenEndScreenIsUp(LevelManager& m) {
    if (_quitting || !_rt.config().headless || m.State() == LevelState::Other) return;
    // A run that began in another scene and reached this level from there goes on after the end
    // screen.
    if (_rt.config().launchScene != m.gameObject()->scene()->name()) return;
    const LayersManager* layers = m.LayerManager.Get();
    if (!layers || !(InPlay<ResultMenuLayer>(*layers) || InPlay<FailMenuLayer>(*layers))) return;
    // Set before the routine starts, because this method runs again each frame until the exit.
    _quitting = true;
    // Bound to the level: leaving it first keeps the run going.
    _rt.Routines().Start(QuitAfterEndScreen(), &m);
}

// After the frame's updates and routines: the report holds what the frame came to.
void LevelRunWatch::EndFrame() {
    LevelManager* m = _level.Get();
    if (!m) return;
    Sample(*m);
    QuitWhenEndScreenIsUp(*m);
}

bool WatchLevelsForRun(const AppOptions&, Runtime& rt, std::string*) {
    rt.AddService(std::make_unique<LevelRunWatch>(rt));
    return true;
}

bool SetUpAchievementsForRun(const AppOptions& o, Runtime& rt, std::string* error) {
    // Comes before the options are applied, since Reset puts the default mode back to Ok and would
    // undo --online.
    SocialAdapter::Reset();
    if (!o.online.empty()) {
        const bool slow = o.online == "slow";
        const auto mode = slow ? std::optional(SocialServiceMode::Ok) : ParseSocialServiceMode(o.online);
        if (!mode) {
            if (error) *error = "--online takes ok, offline, fail or slow, not " + o.online;
            return false;
        }
        SocialAdapter::SetDefaultMode(*mode);
        if (slow)
            if (LocalSocialService* s = SocialAdapter::StandIn()) s->SetLatency(150);
    }
    // The handler needs its own id to remove itself, and Add gives that id only after the handler
    // is made, so both share it through the pointer.
    auto first = std::make_shared<HandlerId>(0);
    *first = rt.SceneLoaded.Add([&rt, first](Scene&) {
        rt.SceneLoaded.Remove(*first);
        AchievementsManager::Instance();
    });
    return true;
}

bool ChooseLanguageForRun(const AppOptions& o, Runtime&, std::string*) {
    if (o.lang.empty()) return true;
    PlayerPrefsStorage storage;
    MainMenuStarter::ChooseLanguage(storage, o.lang == "ru" ? GameLanguage::Russian : GameLanguage::English);
    return true;
}

namespace {
// Marks, once, the first frame of the start scene that reached a window. The frame is presented at
// the end of the frame loop, after every service's end of frame, so the line is written at the
// start of the next frame.
class FirstFrameMark : public RuntimeService {
public:
    explicit FirstFrameMark(Runtime& rt) : _rt(rt) {}
    void BeginFrame() override {
        if (!_scene.empty() && !_done) {
            _done = true;
            Log::Info("First frame of " + _scene + " presented");
        }
    }
    // A filled _scene is the signal to BeginFrame; the name is copied because another scene may be
    // active by then.
    void EndFrame() override {
        if (_done || !_scene.empty()) return;
        auto* render = _rt.GetService<RenderService>();
        if (!render || render->Backend().Kind() != BackendKind::Window || !_rt.ActiveScene()) return;
        _scene = _rt.ActiveScene()->name();
    }

private:
    Runtime& _rt;
    std::string _scene;
    bool _done = false;
};
}  // namespace

bool MarkFirstFrameForRun(const AppOptions& o, Runtime& rt, std::string*) {
    if (!o.headless && o.screenshot.empty()) rt.AddService(std::make_unique<FirstFrameMark>(rt));
    return true;
}

void PlayUiClickSounds() {
    static bool connected = false;
    if (connected) return;
    connected = true;
    Button::AnyClicked.Add([](Selectable* s) {
        // The handler is not removed again, so a click can come when no runtime is current.
        if (!Runtime::Current()) return;
        const UiSounds* sounds = AssetDatabase::Load<UiSounds>(UiSounds::kPath);
        if (!sounds) return;
        const ClipPtr& clip = dynamic_cast<Toggle*>(s) ? sounds->Toggle : sounds->Click;
        if (clip) AudioManager::PlaySound(clip, sounds->Volume, false, SoundType::UI, true);
    });
}

void ReportLevel(nlohmann::json& j) {
    const LevelRunWatch* watch = LevelRunWatch::Of(Runtime::Current());
    const LevelRunReport r = watch ? watch->Report() : LevelRunReport{};
    j["outcome"] = r.outcome;
    j["stars"] = r.stars;
    j["health"] = r.health;
    j["max_health"] = r.maxHealth;
    j["distance"] = r.distance;
    j["duration"] = r.duration;
}

void ReportLoadingScreen(nlohmann::json& j) {
    LoadingManager* m = LoadingManager::Existing();
    if (!m) return;
    j["loading_screen"] = {{"up", m->gameObject()->activeSelf()},
                           {"play", m->PlayButton && m->PlayButton->interactable()}};
}

void ReportMenu(nlohmann::json& j) {
    const auto managers = FindObjectsOfType<LayersManager>();
    if (managers.empty()) return;
    nlohmann::json menu;
    BaseLayer* top = managers.front()->TopLayer();
    menu["layer"] = top ? top->ClassName() : std::string();
    // A null top layer casts to null, so an empty stack gives an empty layer name and message. A
    // message under another layer is not reported.
    auto* message = dynamic_cast<MessageLayer*>(top);
    MessageBox* box = message ? message->CurrentBox() : nullptr;
    menu["message"] =
        box && box->State() != PanelState::Closed && box->MessageText ? box->MessageText->text : std::string();
    j["menu"] = menu;
}

void ReportAutopilot(nlohmann::json& j) {
    const AutopilotRunStatus& s = AutopilotService::Status();
    if (!s.active) return;
    j["autopilot"] = {{"scene", s.scene},
                      {"route", s.route},
                      {"phase", s.phase},
                      {"waypoint", s.waypoint},
                      {"waypoints", s.waypoints}};
}

}  // namespace tf
