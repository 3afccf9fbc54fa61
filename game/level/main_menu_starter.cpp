#include "game/level/main_menu_starter.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/render/render_service.h"
#include "engine/platform/system_language.h"
#include "game/data/game_data.h"
#include "game/data/game_settings.h"
#include "game/data/storage.h"
#include "game/ui/layers_manager.h"
#include "game/ui/menu_layers.h"

namespace tf {

MainMenuStarter::MainMenuStarter() : _storage(std::make_unique<PlayerPrefsStorage>()) {}
MainMenuStarter::~MainMenuStarter() = default;

void MainMenuStarter::InitLanguage(IStorage& storage, bool systemIsRussian) {
    if (storage.GetBool(LanguageInitedKey, false)) return;
    ChooseLanguage(storage, systemIsRussian ? GameLanguage::Russian : GameLanguage::English);
}

void MainMenuStarter::ChooseLanguage(IStorage& storage, GameLanguage language) {
    // The mark goes in first, so the language's own flush carries it; the last save writes it
    // when the language did not change.
    storage.SetBool(LanguageInitedKey, true);
    GameSettings::SetLanguage(language);
    storage.Save();
}

void MainMenuStarter::Awake() { InitLanguage(*_storage, SystemLanguageIsRussian()); }

void MainMenuStarter::Start() {
    LayersManager* layers = LayerManager.Get();
    if (!layers) return;
    // Back from a level: straight to that planet's levels, without a transition.
    if (GameDataAsset && GameDataAsset->SelectedLevelData() && GameDataAsset->SelectedPlanetData()) {
        layers->SetShow<LevelsMenuLayer>();
        Log::Info("Menu opens on the levels of " + GameDataAsset->SelectedPlanetData()->PlanetId);
    } else {
        layers->SetShow<MainMenuLayer>();
        Log::Info("Menu opens on the main menu");
    }
}

TF_REGISTER_COMPONENT(MainMenuStarter);

namespace {
// Marks, once, the first frame of the start scene that reached a window: start-up is timed to it.
// The frame is presented at the end of the frame loop, after every service's end of frame, so the
// line is written at the start of the next frame.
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

const bool g_firstFrame [[maybe_unused]] = [] {
    AddRunSetup([](const AppOptions& o, Runtime& rt, std::string*) {
        if (!o.headless && o.screenshot.empty()) rt.AddService(std::make_unique<FirstFrameMark>(rt));
        return true;
    });
    return true;
}();

// --lang chooses the language for this data folder as a player would in the settings, so the
// first-run choice leaves it alone.
const bool g_langSetup [[maybe_unused]] = [] {
    AddRunSetup([](const AppOptions& o, Runtime&, std::string*) {
        if (o.lang.empty()) return true;
        PlayerPrefsStorage storage;
        MainMenuStarter::ChooseLanguage(storage, o.lang == "ru" ? GameLanguage::Russian : GameLanguage::English);
        return true;
    });
    return true;
}();
}  // namespace

}  // namespace tf
