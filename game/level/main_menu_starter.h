#pragma once
// The menu scene's entry: the interface language on the very first run, then the main menu, or
// the level list of the planet just played.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/data/game_settings.h"
#include "game/ui/layers_manager.h"

namespace tf {

class GameData;
class LayersManager;
class IStorage;

class MainMenuStarter : public Component {
public:
    static constexpr const char* LanguageInitedKey = "language_inited";

    tf::GameData* GameDataAsset = nullptr;
    Ref<tf::LayersManager> LayerManager;

    static void Fields(FieldList<MainMenuStarter>& f) {
        f.Add("GameData", &MainMenuStarter::GameDataAsset);
        f.Add("LayerManager", &MainMenuStarter::LayerManager);
    }

    MainMenuStarter();
    ~MainMenuStarter() override;

    void Awake() override;
    void Start() override;

    // The first-run choice: Russian on a Russian system, English on any other; never again after.
    static void InitLanguage(IStorage& storage, bool systemIsRussian);
    // Sets the language and marks the choice made, in one write of the store: written apart, a
    // kill between the two would let the next start choose again.
    static void ChooseLanguage(IStorage& storage, GameLanguage language);

private:
    std::unique_ptr<IStorage> _storage;
};

}  // namespace tf
