#include "game/level/main_menu_starter.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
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

}  // namespace tf
