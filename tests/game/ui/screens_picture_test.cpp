// Every in-level screen in both languages on desktop-shaped screens (1920 x 1080, 1280 x 720) and
// a phone-shaped one: the screen's texts are set, every text fits its box and lies inside the
// picture, no two overlap, and the picture is drawn.
// Set TF_UI_SHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/focus.h"
#include "game/data/game_data.h"
#include "game/data/player_data.h"
#include "game/data/game_settings.h"
#include "game/level/level_types.h"
#include "game/level/pause_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/ui/ingame_menu_layer.h"
#include "game/ui/level_navigation.h"
#include "game/ui/layers_manager.h"
#include "game/ui/localization_manager.h"
#include "game/ui/message_manager.h"
#include "game/ui/result_menu_layer.h"
#include "tests/engine/ui/text_checks.h"
#include "tests/engine/ui/ui_support.h"
#include "tests/support/temp_data_folder.h"

namespace tf {
namespace {

// The state each case puts the one loaded scene into. The switch in the test body maps a value to
// its layer calls and to the keys that must then be on screen, so a new value needs a branch there
// and an entry in Cases().
enum class Screen { Hud, Pause, Result, Fail, Message };

// The name goes into the saved picture's file name and into the generated test name, so it must
// keep to letters, digits and underscores, as GoogleTest asks of parameter names.
struct ShotCase {
    Screen screen;
    const char* name;
    GameLanguage lang;
    int width, height;
};

std::string LangName(GameLanguage l) { return l == GameLanguage::Russian ? "ru" : "en"; }

class ScreensPicture : public ::testing::TestWithParam<ShotCase> {
protected:
    // TearDown also runs after a failed ASSERT, so a Russian case cannot leave its language set
    // for the tests that follow.
    void TearDown() override { LocalizationManager::ChangeLanguage(GameLanguage::English); }
};

// Counts the pixels of the box whose brightest channel is above half. Corners are truncated to
// whole pixels and clamped to the surface, lo included and hi excluded: (10.7, 5.2) to (14.9, 8.1)
// scans x 10 to 13 and y 5 to 7, twelve pixels. A box wholly outside the surface gives 0.
int Inked(const SDL_Surface& s, Vec2 lo, Vec2 hi) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(lo.y)); y < std::min(s.h, static_cast<int>(hi.y)); ++y)
        for (int x = std::max(0, static_cast<int>(lo.x)); x < std::min(s.w, static_cast<int>(hi.x)); ++x)
            if (const Color p = ReadPixel(s, x, y); std::max({p.r, p.g, p.b}) > 0.5f) ++n;
    return n;
}

// Targets kept across the scene load, so the targets view counts them when it starts.
std::vector<Ref<LevelTarget>> MakeTargets(TargetData* a, TargetData* b) {
    std::vector<Ref<LevelTarget>> out;
    // Three targets of the first kind and one of the second, in that order. The test relies on it:
    // targets[0] is of the first kind, and the totals of the Result case, 3 and 1, match these
    // counts.
    for (TargetData* kind : {a, a, a, b}) {
        GameObject* go = GameObject::Create("Target");
        DontDestroyOnLoad(go);
        auto* t = go->AddComponent<LevelTarget>();
        t->TargetType = kind;
        out.emplace_back(t);
    }
    return out;
}

TEST_P(ScreensPicture, TextsArePresentAndInsideTheScreen) {
    const ShotCase c = GetParam();
    test::UiWorld ui(c.width, c.height, test::ContentDir());
    GameSettings::SetLanguage(c.lang);

    auto* kindA = AssetDatabase::Create<TargetData>("Checkpoint");
    auto* kindB = AssetDatabase::Create<TargetData>("Scanner");
    kindA->IconPrefab = kindB->IconPrefab = AssetDatabase::LoadTemplate("templates/ui/TargetIcon");
    auto* play = AssetDatabase::Load<LevelPlayData>("data/LevelPlayData");
    ASSERT_NE(play, nullptr);
    std::vector<Ref<LevelTarget>> targets = MakeTargets(kindA, kindB);
    play->SetTargets(targets);

    // Starts before the load, so a missing localization key reported while the scene loads also
    // fails the check further down.
    LogCapture log;
    std::vector<LoadError> errors;
    // The message is built only when the load fails; the empty check keeps a failure that recorded
    // no error from indexing an empty vector.
    ASSERT_TRUE(ui.Load("scenes/ui_test/IngameScreens.json", &errors)) << (errors.empty() ? "" : errors[0].ToString());
    // Repeated after the load, so that the texts are in the case's language whatever loading left
    // behind.
    LocalizationManager::ChangeLanguage(c.lang);
    targets[0]->SetCompleted();
    auto* layers = FindObjectOfType<LayersManager>();
    ASSERT_NE(layers, nullptr);
    auto* game = AssetDatabase::Load<GameData>("data/GameData");
    ASSERT_NE(game, nullptr);

    std::vector<std::string> expected;  // keys whose texts must be on screen
    switch (c.screen) {
        case Screen::Hud:
            // No layer call is needed, as the in-game layer is already up once the scene is
            // loaded.
            expected = {"ingame.hull"};
            break;
        case Screen::Pause:
            // Calls the layer's own click handler, so the zero time scale asserted at the end is
            // reached the way a player reaches it.
            layers->GetLayer<IngameMenuLayer>()->OnPauseClicked();
            expected = {"pause.header", "pause.resume", "pause.repeat", "pause.menu"};
            break;
        case Screen::Result: {
            LevelResult result;
            result.LandingStar = result.HealthStar = result.TargetStar = true;
            // A value for which truncating and rounding differ: the panel must read "87 %", where
            // rounding would give 88.
            result.HealthValue = {87.6f, 100};
            result.TargetValues.Set(kindA, {3, 3});
            result.TargetValues.Set(kindB, {1, 1});
            // Show takes no arguments, so the result has to be in GameData before the layer is
            // shown.
            game->SetResult(result);
            layers->Hide<IngameMenuLayer>();
            layers->Show<ResultMenuLayer>();
            expected = {"result.header", "result.landing", "result.health", "result.targets", "result.repeat",
                        "result.menu", "result.continue"};
            break;
        }
        case Screen::Fail:
            layers->Hide<IngameMenuLayer>();
            layers->Show<FailMenuLayer>();
            expected = {"fail.header", "fail.description", "fail.repeat", "fail.menu"};
            break;
        case Screen::Message:
            MessageManager::ShowMessageBox("message.exit.description", "message.exit.yes", "message.exit.no", {}, {},
                                           false);
            expected = {"message.exit.description", "message.exit.yes", "message.exit.no"};
            break;
    }
    // Let every transition finish (real time: the pause stops scaled time).
    for (int i = 0; i < 120; ++i) ui.world.Frame(1.0f / 30);
    // The 120 frames above make four seconds. This picture is the one Inked samples below, so no
    // frame may run between drawing it and reading the boxes, or the pixels and the boxes could
    // disagree.
    SurfacePtr frame = ui.Draw();
    ASSERT_NE(frame, nullptr);
    if (const char* dir = std::getenv("TF_UI_SHOT_DIR")) {
        const std::string path = std::string(dir) + "/screen-" + c.name + "-" + LangName(c.lang) + "-" +
                                 std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        EXPECT_TRUE(ui.backend->SaveFrame(path));
    }
    EXPECT_FALSE(log.ContainsSubstring("Missing localization key")) << "every key of the screens is in the table";

    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    std::vector<Text*> shown;
    for (Text* t : FindObjectsOfType<Text>()) shown.push_back(t);
    for (const std::string& key : expected) {
        // Looked up in the language under test, so one list of keys serves both languages. The
        // comparison is on the whole string: a label that adds anything to its translation does
        // not match.
        const std::string wanted = LocalizationManager::GetLocalizableText(key);
        SCOPED_TRACE(key + ": " + wanted);
        auto it = std::find_if(shown.begin(), shown.end(), [&](Text* t) { return t->text == wanted; });
        ASSERT_NE(it, shown.end()) << "not on screen";
        Text* t = *it;
        EXPECT_TRUE(t->LastLayout().fits) << "font " << t->LastLayout().fontSize;
        auto* rt = t->rectTransform();
        // Half a pixel of slack on each side absorbs rounding in the layout: on a 1920-wide screen
        // a right edge at 1920.5 still passes.
        EXPECT_GE(rt->ScreenMin().x, -0.5f);
        EXPECT_GE(rt->ScreenMin().y, -0.5f);
        EXPECT_LE(rt->ScreenMax().x, w + 0.5f);
        EXPECT_LE(rt->ScreenMax().y, h + 0.5f);
        // A text that is laid out correctly can still be missing from the picture, so more than 40
        // bright pixels must lie in its box.
        EXPECT_GT(Inked(*frame, rt->ScreenMin(), rt->ScreenMax()), 40) << "drawn";
    }
    // Every text a player sees, not only the screen's own: fits, allowed sizes, no overlaps.
    std::vector<Text*> visible;
    Canvas::LayoutAll();
    for (Text* t : shown) {
        if (!t->Enabled() || !t->gameObject()->activeInHierarchy() || t->text.empty()) continue;
        auto* rt = t->rectTransform();
        const Vec2 size = rt->ScreenMax() - rt->ScreenMin();
        // Boxes of a pixel or less and texts that are mostly faded are left out, since they would
        // give overlaps nobody sees. The group's alpha and the text's own fade multiply: 0.8 and
        // 0.6 give 0.48, which is skipped.
        if (size.x > 1 && size.y > 1 && GroupStateOf(rt).alpha * t->CurrentFadeAlpha() > 0.5f) visible.push_back(t);
    }
    test::CheckScreenTexts(visible, c.width, c.height);
    if (c.screen == Screen::Result) {
        auto* panel = layers->GetLayer<ResultMenuLayer>()->ResultPanel.Get();
        EXPECT_EQ(panel->HealthText->text, "87 %");
        // All three stars were set in the result, so each switch must have reached On by the end
        // of the four seconds.
        for (auto& s : panel->Stars) EXPECT_EQ(s->State(), ShowHideSwitch::SwitchState::On);
        EXPECT_EQ(layers->GetLayer<ResultMenuLayer>()->State(), ShowHideState::Shown);
    }
    if (c.screen == Screen::Pause) {
        EXPECT_EQ(Time::TimeScale(), 0.0f);
    }
    // The pause sits in a static manager rather than in this test's world, so it is lifted for
    // each screen before the next case starts.
    GamePauseManager::SetPause(false, PauseType::Instance);
}

// Five screens, two languages and three sizes give 30 cases; 2340 x 1080 is the phone-shaped one.
std::vector<ShotCase> Cases() {
    std::vector<ShotCase> out;
    const std::pair<Screen, const char*> screens[] = {{Screen::Hud, "hud"},
                                                       {Screen::Pause, "pause"},
                                                       {Screen::Result, "result"},
                                                       {Screen::Fail, "fail"},
                                                       {Screen::Message, "message"}};
    for (auto [s, name] : screens)
        for (GameLanguage l : {GameLanguage::English, GameLanguage::Russian})
            for (auto [w, h] : {std::pair{1920, 1080}, std::pair{2340, 1080}, std::pair{1280, 720}})
                out.push_back({s, name, l, w, h});
    return out;
}

// Names look like hud_en_1920. The width alone tells the sizes apart because the three widths
// differ; a second size of the same width would produce duplicate names, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(ScreensLanguagesSizes, ScreensPicture, ::testing::ValuesIn(Cases()), [](const auto& p) {
    return std::string(p.param.name) + "_" + LangName(p.param.lang) + "_" + std::to_string(p.param.width);
});

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// The screens answer taps the same way from a finger, the mouse or an input script.
TEST(ScreensTaps, PauseResumeAndLeaveByTapping) {
    // Input state is static, so it is cleared here and again at the end to keep presses from
    // crossing between tests.
    InputSession::Reset();
    test::UiWorld ui(1920, 1080, test::ContentDir());
    std::vector<std::string> loads;
    // Records the scene name instead of loading it. The lambda holds a reference to the local
    // vector, so the static handler must be set back to null before the test returns.
    LevelNavigation::FastLoadHandler = [&](const std::string& scene) { loads.push_back(scene); };
    ASSERT_TRUE(ui.Load("scenes/ui_test/IngameScreens.json"));
    auto* layers = FindObjectOfType<LayersManager>();
    auto* pause = layers->GetLayer<IngameMenuLayer>()->PausePanel.Get();
    InputState& input = Input::State();
    // Press and release go into two separate frames, each with BeginFrame ahead of the world's
    // frame so that the frame sees the event. The position is read once, before the press, so the
    // release lands on the same point even if the button moves or goes away.
    auto tap = [&](const std::string& name) {
        const Vec2 at = test::UiWorld::Centre(name);
        input.PointerDown(7, at, PointerSource::Script);
        InputSession::BeginFrame(0.02);
        ui.world.Frame();
        input.PointerUp(7, at);
        InputSession::BeginFrame(0.02);
        ui.world.Frame();
    };
    auto settle = [&] {
        // Forty frames of 1/30 s, about 1.3 s, for the panel to finish opening or closing. Before
        // that only "not Closed" can be asserted.
        for (int i = 0; i < 40; ++i) ui.world.Frame(1.0f / 30);
    };

    tap("PauseButton");
    EXPECT_NE(pause->State(), PanelState::Closed);
    settle();
    EXPECT_EQ(pause->State(), PanelState::Opened);
    EXPECT_TRUE(GamePauseManager::IsPause());
    tap("Resume");
    settle();
    EXPECT_EQ(pause->State(), PanelState::Closed);
    EXPECT_FALSE(GamePauseManager::IsPause());
    EXPECT_EQ(Time::TimeScale(), 1.0f);

    layers->Hide<IngameMenuLayer>();
    layers->Show<FailMenuLayer>();
    settle();
    tap("Repeat");
    EXPECT_EQ(loads, (std::vector<std::string>{"UiTest"})) << "no level selected: the scene itself again";
    LevelNavigation::FastLoadHandler = nullptr;
    InputSession::Reset();
}

// The end screens open with the focus on their main action: the next level when it is open, else
// the retry; on the fail screen, the retry. The first key shows the focus where the screen put it.
TEST(EndScreensFocus, TheMainActionHasTheFocus) {
    enum class End { WonNextOpen, WonNoNext, Failed };
    struct Case {
        End end;
        // Only labels the trace; the button to compare with is taken from the layer itself below.
        const char* wanted;
    };
    const Case cases[] = {{End::WonNextOpen, "Continue"}, {End::WonNoNext, "Repeat"}, {End::Failed, "Repeat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        test::TempDataFolder folder;
        // Saved stars, input and focus are static and would carry over from the previous pass of
        // the loop, so each pass clears them before building its world.
        PlayerData::Clear();
        InputSession::Reset();
        UiFocus::Reset();
        test::UiWorld ui(1280, 720, test::ContentDir());
        ASSERT_TRUE(ui.Load("scenes/ui_test/IngameScreens.json"));
        auto* layers = FindObjectOfType<LayersManager>();
        auto* game = AssetDatabase::Load<GameData>("data/GameData");
        ASSERT_NE(game, nullptr);
        ASSERT_FALSE(game->LightPlanets.empty());
        PlanetData* planet = game->LightPlanets.front();
        ASSERT_GE(planet->Levels.size(), 2u);
        // With no planet or level selected there is no next level, which is what makes the
        // WonNoNext case.
        game->SetSelectedPlanetData(nullptr);
        game->SetSelectedLevelData(nullptr);
        if (c.end == End::WonNextOpen) {
            game->SetSelectedPlanetData(planet);
            game->SetSelectedLevelData(&planet->Levels[0]);
            PlayerData::AddLevelResult(planet->PlanetId, planet->Levels[0].LevelId, 3);
            // Guards the content the case rests on: if the second level came to need more than the
            // three stars just given, the test stops here and not at a puzzling focus mismatch.
            ASSERT_LE(planet->Levels[1].UnlockStarsCount, 3);
        }
        layers->Hide<IngameMenuLayer>();
        Button* wanted = nullptr;
        if (c.end == End::Failed) {
            layers->Show<FailMenuLayer>();
            wanted = layers->GetLayer<FailMenuLayer>()->RepeatButton.Get();
        } else {
            LevelResult result;
            result.LandingStar = true;
            result.HealthValue = {50, 100};
            game->SetResult(result);
            layers->Show<ResultMenuLayer>();
            auto* screen = layers->GetLayer<ResultMenuLayer>();
            wanted = c.end == End::WonNextOpen ? screen->ContinueButton.Get() : screen->RepeatButton.Get();
        }
        ASSERT_NE(wanted, nullptr);
        for (int i = 0; i < 150; ++i) ui.world.Frame(1.0f / 30);
        // One full press over two frames. As the first key, it must only reveal the focus; if it
        // also moved the focus down, the comparison below would fail.
        Input::State().KeyDown(InputKey::Down);
        InputSession::BeginFrame(0.02);
        ui.world.Frame();
        Input::State().KeyUp(InputKey::Down);
        InputSession::BeginFrame(0.02);
        ui.world.Frame();
        Selectable* focused = UiFocus::Current();
        EXPECT_EQ(focused, wanted) << (focused ? focused->gameObject()->name() : "(none)");
        game->SetSelectedPlanetData(nullptr);
        game->SetSelectedLevelData(nullptr);
        PlayerData::Clear();
        InputSession::Reset();
    }
}

}  // namespace
}  // namespace tf
