#include "game/level/main_menu_starter.h"

#include "engine/app/app.h"
#include "engine/core/registry.h"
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
    GameSettings::SetLanguage(systemIsRussian ? GameLanguage::Russian : GameLanguage::English);
    storage.SetBool(LanguageInitedKey, true);
    storage.Save();
}

void MainMenuStarter::Awake() { InitLanguage(*_storage, SystemLanguageIsRussian()); }

void MainMenuStarter::Start() {
    LayersManager* layers = LayerManager.Get();
    if (!layers) return;
    // Back from a level: straight to that planet's levels, without a transition.
    if (GameDataAsset && GameDataAsset->SelectedLevelData() && GameDataAsset->SelectedPlanetData())
        layers->SetShow<LevelsMenuLayer>();
    else
        layers->SetShow<MainMenuLayer>();
}

TF_REGISTER_COMPONENT(MainMenuStarter);

namespace {
// --lang chooses the language for this data folder as a player would in the settings, so the
// first-run choice leaves it alone.
const bool g_langSetup [[maybe_unused]] = [] {
    AddRunSetup([](const AppOptions& o, Runtime&, std::string*) {
        if (o.lang.empty()) return true;
        GameSettings::SetLanguage(o.lang == "ru" ? GameLanguage::Russian : GameLanguage::English);
        PlayerPrefsStorage storage;
        storage.SetBool(MainMenuStarter::LanguageInitedKey, true);
        storage.Save();
        return true;
    });
    return true;
}();
}  // namespace

}  // namespace tf
