#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/gameobject.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/autopilot/autopilot_service.h"
#include "game/data/player_data.h"
#include "game/level/level_manager.h"
#include "game/level/loading_manager.h"
#include "game/ui/level_navigation.h"
#include "game/ui/result_menu_layer.h"
#include "game/ui/tutorials.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

// The way through the game from the level list: load a level behind the loading screen, press
// Play, fly it (the autopilot presses the two controls), land, and leave the result screen by Continue (the next
// level), Fly again (the same level) or Menu (the menu scene). Every press is a tap on the screen,
// fed through the input module as a script's taps are.
class LevelLoop : public ::testing::Test {
protected:
    void SetUp() override {
        InputSession::Reset();
        PlayerData::Clear();
        Screen::SetSize(1920, 1080);
        w.rt.AddService(std::make_unique<AutopilotService>());
        ASSERT_TRUE(w.rt.LoadSceneNow("MainScene"));
        Frames(5);
    }
    void TearDown() override { InputSession::Reset(); }

    void Frames(int n, ButtonState holds = {}) {
        for (int i = 0; i < n; ++i) {
            Input::State().SetScriptedHolds(holds);
            InputSession::BeginFrame(0.02);
            w.Frame();
        }
    }
    // A tap on a button's centre; false when it is not there to be tapped.
    bool Tap(Button* b) {
        if (!b || !b->IsInteractable()) return false;
        Canvas::LayoutAll();
        auto* rt = RectTransform::Of(b->transform());
        const Vec2 c = (rt->ScreenMin() + rt->ScreenMax()) * 0.5f;
        Input::State().PointerDown(7, c, PointerSource::Script);
        Frames(1);
        Input::State().PointerUp(7, c);
        Frames(1);
        return true;
    }
    bool WaitForScene(const std::string& name, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (SceneManager::GetActiveScene()->name() == name) return true;
            Frames(1);
        }
        return false;
    }
    // Presses Play on the loading screen once it is offered.
    bool PressPlay() {
        for (int i = 0; i < 300; ++i) {
            auto* lm = FindObjectOfType<LoadingManager>(true);
            if (lm && lm->PlayButton && lm->PlayButton->IsInteractable()) return Tap(lm->PlayButton.Get());
            Frames(1);
        }
        return false;
    }
    // Flies the level with the autopilot, which presses the two controls as a player would.
    LevelManager* Fly() {
        LevelManager* lm = FindObjectOfType<LevelManager>();
        EXPECT_NE(lm, nullptr);
        if (!lm) return nullptr;
        Ref<LevelManager> alive(lm);
        for (int f = 0; f < 6000 && alive && lm->State() == LevelState::Other; ++f) Frames(1);
        return alive.Get();
    }
    // The result screen's button, once the screen is up and it can be pressed.
    Button* ResultButton(Ref<Button> ResultMenuLayer::*which) {
        for (int i = 0; i < 400; ++i) {
            auto* r = FindObjectOfType<ResultMenuLayer>();
            if (r && r->State() == ShowHideState::Shown && (r->*which) && (r->*which)->IsInteractable())
                return (r->*which).Get();
            Frames(1);
        }
        return nullptr;
    }
    void StartLevel(const char* planetId, const char* scene) {
        GameData* gd = AssetDatabase::Load<GameData>("@data/GameData");
        ASSERT_NE(gd, nullptr);
        for (PlanetData* p : gd->LightPlanets)
            if (p->PlanetId == planetId) {
                gd->SetSelectedPlanetData(p);
                for (const LevelData& l : p->Levels)
                    if (l.SceneName == scene) {
                        gd->SetSelectedLevelData(&l);
                        LevelNavigation::LoadScene(l.SceneName, LevelNavigation::BriefingOf(*gd, l));
                    }
            }
        ASSERT_TRUE(WaitForScene(scene));
        ASSERT_TRUE(PressPlay());
        CompleteTutorial();
    }
    // A first flight teaches the controls first: Next until the tutorial has gone.
    void CompleteTutorial() {
        for (int i = 0; i < 600; ++i) {
            auto* t = FindObjectOfType<ControlTutorial>();
            if (!t) return;
            if (t->NextButton && t->NextButton->IsInteractable())
                Tap(t->NextButton.Get());
            else
                Frames(1);
        }
    }

    test::TestWorld w;
};

TEST_F(LevelLoop, ContinueLeadsToTheNextLevelThatTheStarsOpened) {
    StartLevel("moon", "Moon1");
    LevelManager* lm = Fly();
    ASSERT_NE(lm, nullptr);
    ASSERT_EQ(lm->State(), LevelState::Won);
    const int stars = PlayerData::GetLevelResult("moon", "moon_1").StarsCount;
    EXPECT_GE(stars, 2);  // Moon2 opens at 2
    ASSERT_TRUE(Tap(ResultButton(&ResultMenuLayer::ContinueButton)));
    ASSERT_TRUE(WaitForScene("Moon2"));
    ASSERT_TRUE(PressPlay());
    Frames(5);
    EXPECT_NE(FindObjectOfType<LevelManager>()->SpawnedLander(), nullptr);
}

TEST_F(LevelLoop, FlyAgainRepeatsAndMenuGoesBackToTheMenu) {
    StartLevel("moon", "Moon1");
    Ref<LevelManager> first(Fly());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->State(), LevelState::Won);
    ASSERT_TRUE(Tap(ResultButton(&ResultMenuLayer::RepeatButton)));
    for (int i = 0; i < 600 && first; ++i) Frames(1);  // the level is loaded anew
    ASSERT_FALSE(first);
    ASSERT_TRUE(WaitForScene("Moon1"));
    LevelManager* second = Fly();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->State(), LevelState::Won);
    ASSERT_TRUE(Tap(ResultButton(&ResultMenuLayer::MenuButton)));
    ASSERT_TRUE(WaitForScene("MainScene"));
}

}  // namespace
}  // namespace tf
