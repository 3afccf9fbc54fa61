#include "game/app/run_hooks.h"

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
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
#include "game/level/level_manager.h"
#include "game/level/loading_manager.h"
#include "game/level/main_menu_starter.h"
#include "game/ui/layers_manager.h"
#include "game/ui/message_box.h"
#include "game/ui/message_layer.h"

namespace tf {

bool CheckCatalogueForRun(const AppOptions&, Runtime&, std::string* error) {
    const std::vector<LoadError> errors = CheckContentCatalogue();
    if (errors.empty()) return true;
    std::string text;
    for (const auto& e : errors) text += (text.empty() ? "" : "\nthrustfall: ") + e.ToString();
    if (error) *error = text;
    return false;
}

bool SetUpAchievementsForRun(const AppOptions& o, Runtime& rt, std::string* error) {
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
    auto first = std::make_shared<HandlerId>(0);
    *first = rt.sceneLoaded.Add([&rt, first](Scene&) {
        rt.sceneLoaded.Remove(*first);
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
        if (!Runtime::Current()) return;
        const UiSounds* sounds = AssetDatabase::Load<UiSounds>(UiSounds::kPath);
        if (!sounds) return;
        const ClipPtr& clip = dynamic_cast<Toggle*>(s) ? sounds->Toggle : sounds->Click;
        if (clip) AudioManager::PlaySound(clip, sounds->Volume, false, SoundType::UI, true);
    });
}

void ReportLevel(nlohmann::json& j) {
    const LevelRunReport& r = LevelManager::RunReport();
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
