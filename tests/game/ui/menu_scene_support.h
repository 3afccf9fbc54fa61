#pragma once
// The fixture menu scene ("TestMenusMain", the fixture catalogue) in a headless world with an
// offscreen picture: stars in the progress store, taps on real buttons, waits on the frame clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"
#include "engine/ui/selectable.h"
#include "game/data/game_data.h"
#include "game/data/game_settings.h"
#include "game/data/player_data.h"
#include "game/data/storage.h"
#include "game/level/main_menu_starter.h"
#include "game/ui/layers_manager.h"
#include "game/ui/localization_manager.h"
#include "tests/support/temp_data_folder.h"
#include "tests/engine/ui/ui_support.h"

namespace tf::test {

constexpr const char* kMenuScene = "TestMenusMain";
constexpr const char* kMenuCatalogue = "data/test_menus/GameData";
constexpr const char* kMenuLevelScene = "TestMenusLevel";

class MenuSceneWorld {
public:
    explicit MenuSceneWorld(int width = 1920, int height = 1080, GameLanguage language = GameLanguage::English)
        : ui(width, height, ContentDir()) {
        // As after a first run: the language is the player's, not the device's.
        GameSettings::SetLanguage(language);
        PlayerPrefsStorage prefs;
        prefs.SetBool(MainMenuStarter::LanguageInitedKey, true);
        prefs.Save();
    }
    ~MenuSceneWorld() { UiPointer::CancelAll(); }

    // The catalogue the scene will use (loaded once for the run).
    static GameData* Catalogue() { return AssetDatabase::Load<GameData>(kMenuCatalogue); }

    bool Load() {
        std::vector<LoadError> errors;
        const bool ok = ui.world.rt.LoadSceneNow(kMenuScene, &errors);
        EXPECT_TRUE(ok) << (errors.empty() ? "" : errors[0].ToString());
        if (ok) ui.world.Frame();
        return ok;
    }
    void Wait(float seconds) { ui.world.Frames(static_cast<int>(seconds / 0.02f + 0.5f)); }
    std::string SceneName() const { return ui.world.rt.ActiveScene() ? ui.world.rt.ActiveScene()->name() : ""; }

    LayersManager* Layers() const {
        auto all = FindObjectsOfType<LayersManager>();
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    T* Layer() const {
        LayersManager* l = Layers();
        return l ? l->GetLayer<T>() : nullptr;
    }
    BaseLayer* Top() const { return Layers() ? Layers()->TopLayer() : nullptr; }

    // Taps the middle of a selectable, as a finger would: it must be the topmost thing there.
    ::testing::AssertionResult Tap(const Selectable* target) {
        if (!target) return ::testing::AssertionFailure() << "nothing to tap";
        Canvas::LayoutAll();
        auto* rt = RectTransform::Of(target->transform());
        const Vec2 at = (rt->ScreenMin() + rt->ScreenMax()) * 0.5f;
        const UiHit hit = Canvas::RaycastAll(at);
        if (hit.selectable != target)
            return ::testing::AssertionFailure()
                   << target->gameObject()->name() << " is covered at (" << at.x << ", " << at.y << ") by "
                   << (hit.graphic ? hit.graphic->gameObject()->name() : std::string("nothing"));
        UiPointer::Tap(at);
        ui.world.Frame();
        return ::testing::AssertionSuccess();
    }

    // The centre of a selectable in reference pixels (1920 x 1080, origin top left).
    static Vec2 ScreenCentre(const Component* c) {
        Canvas::LayoutAll();
        auto* rt = RectTransform::Of(c->transform());
        return (rt->ScreenMin() + rt->ScreenMax()) * 0.5f;
    }

    TempDataFolder folder;
    UiWorld ui;
};

// Texts a player can see: active, drawn and not faded out.
inline bool Visible(const Graphic* g) {
    if (!g->Enabled() || !g->gameObject()->activeInHierarchy()) return false;
    auto* rt = g->rectTransform();
    const Vec2 size = rt->ScreenMax() - rt->ScreenMin();
    return size.x > 1 && size.y > 1 && GroupStateOf(rt).alpha * g->CurrentFadeAlpha() > 0.5f;
}

inline std::vector<Text*> VisibleTexts() {
    Canvas::LayoutAll();
    std::vector<Text*> out;
    for (Text* t : FindObjectsOfType<Text>())
        if (Visible(t) && !t->text.empty()) out.push_back(t);
    return out;
}

}  // namespace tf::test
