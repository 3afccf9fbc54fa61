// The whole game with the keyboard alone, and with a gamepad alone: every screen's buttons are
// reached by moving the focus (arrows or d-pad, and Tab), pressed with Enter or A, left with
// Escape or B; in flight the pause and restart keys work. Events go in through the input module,
// as a player's devices would send them.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/focus.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/level/level_manager.h"
#include "game/level/loading_manager.h"
#include "game/level/pause_manager.h"
#include "game/ui/ingame_menu_layer.h"
#include "game/ui/level_navigation.h"
#include "game/ui/menu_layers.h"
#include "engine/platform/display.h"
#include "engine/platform/file_io.h"
#include "game/ui/csv_reader.h"
#include "game/ui/menu_panels.h"
#include "game/ui/message_layer.h"
#include "game/ui/pause_panel.h"
#include "game/ui/result_menu_layer.h"
#include "game/ui/tutorials.h"
#include "game/practice/practice_mode.h"
#include "game/ui/briefing_extras.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "tests/game/ui/menu_scene_support.h"

namespace tf {
namespace {

enum class Device { Keyboard, Gamepad };
enum class Act { Up, Down, Left, Right, Next, Submit, Back, Pause, Restart };

constexpr std::array<Act, 4> kDirections = {Act::Up, Act::Down, Act::Left, Act::Right};

std::string NameOf(const Selectable* s) { return s ? s->gameObject()->name() : std::string("(none)"); }

class Player {
public:
    Player(test::UiWorld& ui, Device device) : _ui(ui), _device(device) {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            InputSession::BeginFrame(0.02);
            _ui.world.Frame();
        }
    }
    void Wait(float seconds) { Frames(static_cast<int>(seconds / 0.02f + 0.5f)); }

    // A press and a release, a frame each.
    void Do(Act a) {
        InputState& s = Input::State();
        if (_device == Device::Keyboard) {
            const InputKey k = KeyOf(a);
            s.KeyDown(k);
            Frames(1);
            s.KeyUp(k);
        } else if (a == Act::Next) {
            ADD_FAILURE() << "a gamepad has no Tab";
        } else {
            const PadButton b = PadOf(a);
            s.PadButtonDown(0, b);
            Frames(1);
            s.PadButtonUp(0, b);
        }
        Frames(1);
    }

    // With TF_KEYS_SHOT_DIR set, the screen with its focus ring is saved there.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("TF_KEYS_SHOT_DIR");
        if (!dir) return;
        _ui.painter->Begin(CameraView(CameraParams{}, _ui.backend->Width(), _ui.backend->Height()), test::kUiBackground);
        Canvas::DrawAll(*_ui.painter);
        UiFocus::DrawRing(*_ui.painter);
        _ui.painter->End();
        _ui.backend->ReadFrame();
        EXPECT_TRUE(_ui.backend->SaveFrame(std::string(dir) + "/keys-" + name + ".png"));
    }

    // Every control a finger could press right now.
    static std::set<Selectable*> Pressable() {
        Canvas::LayoutAll();
        std::set<Selectable*> out;
        for (Selectable* s : Selectable::All()) {
            if (!s->navigable || !s->IsInteractable()) continue;
            auto* rt = s->rectTransform();
            const Vec2 c = (rt->ScreenMin() + rt->ScreenMax()) * 0.5f;
            if (Canvas::RaycastAll(c).selectable == s) out.insert(s);
        }
        return out;
    }

    // Walks the focus over the whole screen with the arrows (or the d-pad) and, on a keyboard,
    // with Tab too; every pressable control must be reached.
    ::testing::AssertionResult ReachAll(const std::string& screen) {
        _edges.clear();
        const std::set<Selectable*> want = Pressable();
        if (want.empty()) return ::testing::AssertionFailure() << screen << ": nothing to press";
        Do(Act::Down);  // the first move only shows the focus
        if (!UiFocus::Current()) return ::testing::AssertionFailure() << screen << ": nothing focused";
        if (!want.count(UiFocus::Current()))
            return ::testing::AssertionFailure() << screen << ": focus on " << NameOf(UiFocus::Current())
                                                 << ", which a finger cannot press";
        // Tries every direction from every control reached, going there by known moves.
        for (int guard = 0; guard < 400; ++guard) {
            std::vector<Act> path;
            Act untried{};
            if (!PathToUntried(UiFocus::Current(), path, untried)) break;
            for (Act a : path) Do(a);
            Selectable* from = UiFocus::Current();
            Do(untried);
            _edges[from][untried] = UiFocus::Current();
            if (!UiFocus::Current()) return ::testing::AssertionFailure() << screen << ": focus lost";
        }
        std::set<Selectable*> reached;
        for (const auto& [s, moves] : _edges) {
            reached.insert(s);
            for (const auto& [a, to] : moves) reached.insert(to);
        }
        std::string missing;
        for (Selectable* s : want)
            if (!reached.count(s)) missing += " " + NameOf(s);
        if (!missing.empty()) return ::testing::AssertionFailure() << screen << ": never reached by moves:" << missing;
        if (_device == Device::Keyboard) {
            std::set<Selectable*> tabbed;
            for (size_t i = 0; i < want.size() * 2 + 1; ++i) {
                tabbed.insert(UiFocus::Current());
                Do(Act::Next);
            }
            for (Selectable* s : want)
                if (!tabbed.count(s)) missing += " " + NameOf(s);
            if (!missing.empty()) return ::testing::AssertionFailure() << screen << ": never reached by Tab:" << missing;
        }
        return ::testing::AssertionSuccess();
    }

    // Moves the focus onto a control by the moves learnt in ReachAll.
    ::testing::AssertionResult Focus(const Selectable* target) {
        std::vector<Act> path;
        if (UiFocus::Current() != target && !PathTo(UiFocus::Current(), target, path))
            return ::testing::AssertionFailure() << "no way from " << NameOf(UiFocus::Current()) << " to "
                                                 << NameOf(target);
        for (Act a : path) Do(a);
        if (UiFocus::Current() != target)
            return ::testing::AssertionFailure() << "focus on " << NameOf(UiFocus::Current());
        return ::testing::AssertionSuccess();
    }

    // Moves the focus onto a control by the moves learnt in ReachAll, then presses it.
    ::testing::AssertionResult Press(const Selectable* target) {
        if (!target) return ::testing::AssertionFailure() << "no control";
        if (UiFocus::Current() != target) {
            std::vector<Act> path;
            if (!PathTo(UiFocus::Current(), target, path))
                return ::testing::AssertionFailure() << "no way from " << NameOf(UiFocus::Current()) << " to "
                                                     << NameOf(target);
            for (Act a : path) Do(a);
        }
        if (UiFocus::Current() != target)
            return ::testing::AssertionFailure() << "focus on " << NameOf(UiFocus::Current()) << ", not "
                                                 << NameOf(target);
        Do(Act::Submit);
        return ::testing::AssertionSuccess();
    }

private:
    static InputKey KeyOf(Act a) {
        switch (a) {
            case Act::Up: return InputKey::Up;
            case Act::Down: return InputKey::Down;
            case Act::Left: return InputKey::Left;
            case Act::Right: return InputKey::Right;
            case Act::Next: return InputKey::Tab;
            case Act::Submit: return InputKey::Enter;
            case Act::Back: return InputKey::Escape;
            case Act::Pause: return InputKey::Escape;
            case Act::Restart: return InputKey::R;
        }
        return InputKey::Other;
    }
    static PadButton PadOf(Act a) {
        switch (a) {
            case Act::Up: return PadButton::DpadUp;
            case Act::Down: return PadButton::DpadDown;
            case Act::Left: return PadButton::DpadLeft;
            case Act::Right: return PadButton::DpadRight;
            case Act::Submit: return PadButton::A;
            case Act::Back: return PadButton::B;
            case Act::Pause: return PadButton::Start;
            case Act::Restart: return PadButton::Back;
            case Act::Next: break;
        }
        return PadButton::Other;
    }

    // Breadth first over the known moves.
    template <class Goal>
    bool Search(Selectable* from, Goal goal, std::vector<Act>& path) {
        std::map<Selectable*, std::pair<Selectable*, Act>> prev;
        std::deque<Selectable*> queue{from};
        prev[from] = {nullptr, Act::Up};
        while (!queue.empty()) {
            Selectable* s = queue.front();
            queue.pop_front();
            if (goal(s)) {
                path.clear();
                for (Selectable* at = s; at != from; at = prev[at].first) path.insert(path.begin(), prev[at].second);
                return true;
            }
            for (const auto& [a, to] : _edges[s])
                if (to && !prev.count(to)) {
                    prev[to] = {s, a};
                    queue.push_back(to);
                }
        }
        return false;
    }
    bool PathToUntried(Selectable* from, std::vector<Act>& path, Act& untried) {
        return Search(from,
                      [&](Selectable* s) {
                          for (Act a : kDirections)
                              if (!_edges[s].count(a)) {
                                  untried = a;
                                  return true;
                              }
                          return false;
                      },
                      path);
    }
    bool PathTo(Selectable* from, const Selectable* to, std::vector<Act>& path) {
        return Search(from, [to](Selectable* s) { return s == to; }, path);
    }

    test::UiWorld& _ui;
    Device _device;
    std::map<Selectable*, std::map<Act, Selectable*>> _edges;
};

class KeysThroughTheGame : public ::testing::TestWithParam<Device> {};

TEST_P(KeysThroughTheGame, EveryScreenAndEveryButton) {
    test::TempDataFolder folder;
    GameSettings::SetLanguage(GameLanguage::English);
    {
        PlayerPrefsStorage prefs;
        prefs.SetBool(MainMenuStarter::LanguageInitedKey, true);
        prefs.SetBool(ControlTutorial::CompleteKey, true);  // a returning player, no tutorial over the level
        prefs.Save();
    }
    InputSession::Reset();
    UiFocus::Reset();
    test::UiWorld ui(1920, 1080, test::ContentDir());
    Player p(ui, GetParam());
    ASSERT_TRUE(ui.world.rt.LoadSceneNow("MainScene"));
    p.Wait(1.5f);
    auto layers = FindObjectsOfType<LayersManager>();
    ASSERT_FALSE(layers.empty());
    LayersManager* lm = layers.front();
    auto* menu = lm->GetLayer<MainMenuLayer>();
    ASSERT_NE(menu, nullptr);

    // The main menu, and each panel it opens (Escape or B closes them again).
    ASSERT_TRUE(p.ReachAll("main menu"));
    const std::set<Selectable*> mainButtons = Player::Pressable();
    // Play and the panels' buttons (settings, community, privacy).
    EXPECT_GE(mainButtons.size(), 3u);
    int panels = 0;
    for (Selectable* b : mainButtons) {
        if (b == menu->PlayButton.Get()) continue;
        SCOPED_TRACE(NameOf(b));
        ASSERT_TRUE(p.ReachAll("main menu"));
        ASSERT_TRUE(p.Press(b));
        p.Wait(1.5f);
        if (Player::Pressable() != mainButtons) {
            ++panels;
            EXPECT_TRUE(p.ReachAll(NameOf(b)));
            p.Do(Act::Back);
            p.Wait(1.5f);
        }
        EXPECT_EQ(Player::Pressable(), mainButtons);
    }

    EXPECT_EQ(panels, static_cast<int>(mainButtons.size()) - 1);

    // The planet list opens on Enter (A) on Play, which has the focus when the menu opens.
    ASSERT_TRUE(p.ReachAll("main menu"));
    ASSERT_TRUE(p.Press(menu->PlayButton.Get()));
    p.Wait(2.0f);
    auto* planets = lm->GetLayer<PlanetsMenuLayer>();
    ASSERT_EQ(lm->TopLayer(), planets);
    ASSERT_TRUE(p.ReachAll("planet list"));
    if (GetParam() == Device::Keyboard) p.Shot("planets");
    p.Do(Act::Back);
    p.Wait(2.0f);
    EXPECT_EQ(lm->TopLayer(), menu);
    EXPECT_EQ(UiFocus::Current(), menu->PlayButton.Get()) << NameOf(UiFocus::Current());
    if (GetParam() == Device::Keyboard) p.Shot("main");
    p.Do(Act::Submit);
    p.Wait(2.0f);
    ASSERT_EQ(lm->TopLayer(), planets);

    // The first open planet has the focus: its level list.
    Selectable* firstPlanet = UiFocus::Current();
    ASSERT_NE(firstPlanet, nullptr);
    p.Do(Act::Submit);
    p.Wait(2.0f);
    auto* levels = lm->GetLayer<LevelsMenuLayer>();
    ASSERT_EQ(lm->TopLayer(), levels) << "after pressing " << NameOf(firstPlanet);
    ASSERT_TRUE(p.ReachAll("level list"));
    p.Do(Act::Back);
    p.Wait(2.0f);
    EXPECT_EQ(lm->TopLayer(), planets);
    p.Do(Act::Back);
    p.Wait(2.0f);
    EXPECT_EQ(lm->TopLayer(), menu);

    // Back on the main menu asks before quitting: Escape (B) keeps the game, Enter (A) quits.
    p.Do(Act::Back);
    p.Wait(1.5f);
    auto* message = lm->GetLayer<MessageLayer>();
    ASSERT_EQ(lm->TopLayer(), message);
    ASSERT_TRUE(p.ReachAll("quit prompt"));
    if (GetParam() == Device::Keyboard) p.Shot("quit-prompt");
    p.Do(Act::Back);
    p.Wait(1.5f);
    EXPECT_EQ(message->CurrentBox()->State(), PanelState::Closed);
    EXPECT_FALSE(ui.world.rt.QuitRequested());
    p.Do(Act::Back);
    p.Wait(1.5f);
    ASSERT_EQ(lm->TopLayer(), message);
    EXPECT_EQ(UiFocus::Current(), message->CurrentBox()->YesButton.Get());
    p.Do(Act::Submit);
    p.Wait(1.0f);
    EXPECT_TRUE(ui.world.rt.QuitRequested());
}

INSTANTIATE_TEST_SUITE_P(Devices, KeysThroughTheGame, ::testing::Values(Device::Keyboard, Device::Gamepad),
                         [](const auto& p) { return p.param == Device::Keyboard ? "Keyboard" : "Gamepad"; });

// In flight: the pause key (Escape, Start) pauses and resumes, the back key too; the restart key
// (R, the gamepad's Back) loads the level again at once, paused or not.
class FlightKeys : public ::testing::TestWithParam<Device> {};

TEST_P(FlightKeys, PauseAndRestart) {
    test::TempDataFolder folder;
    {
        // A returning player: Moon1's control tutorial would lie over the pause panel.
        PlayerPrefsStorage prefs;
        prefs.SetBool(ControlTutorial::CompleteKey, true);
        prefs.Save();
    }
    InputSession::Reset();
    UiFocus::Reset();
    test::UiWorld ui(1280, 720, test::ContentDir());
    Player p(ui, GetParam());
    int loads = 0;
    HandlerId id = ui.world.rt.SceneLoaded.Add([&](Scene& s) {
        if (s.name() == "Moon1") ++loads;
    });
    ASSERT_TRUE(ui.world.rt.LoadSceneNow("Moon1"));
    p.Wait(1.0f);
    auto layers = FindObjectsOfType<LayersManager>();
    ASSERT_FALSE(layers.empty());
    auto* ingame = layers.front()->GetLayer<IngameMenuLayer>();
    ASSERT_NE(ingame, nullptr);
    PausePanel* pause = ingame->PausePanel.Get();
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(pause->State(), PanelState::Closed);

    p.Do(Act::Pause);
    p.Wait(2.0f);
    EXPECT_EQ(pause->State(), PanelState::Opened);
    EXPECT_TRUE(GamePauseManager::IsPause());
    {
        auto* rt = pause->ResumeButton->rectTransform();
        const UiHit hit = Canvas::RaycastAll((rt->ScreenMin() + rt->ScreenMax()) * 0.5f);
        EXPECT_EQ(UiFocus::Current(), pause->ResumeButton.Get())
            << NameOf(UiFocus::Current()) << " preferred " << NameOf(UiFocus::Preferred()) << " hit "
            << (hit.graphic ? hit.graphic->gameObject()->name() : "-") << " interactable "
            << pause->ResumeButton->IsInteractable();
    }
    EXPECT_TRUE(p.ReachAll("pause"));
    if (GetParam() == Device::Keyboard) p.Shot("pause");
    p.Do(Act::Pause);
    p.Wait(1.5f);
    EXPECT_EQ(pause->State(), PanelState::Closed);
    EXPECT_FALSE(GamePauseManager::IsPause());
    // The back key pauses as well.
    p.Do(Act::Back);
    p.Wait(1.0f);
    EXPECT_EQ(pause->State(), PanelState::Opened);
    p.Do(Act::Back);
    p.Wait(1.5f);
    EXPECT_EQ(pause->State(), PanelState::Closed);

    const int before = loads;
    p.Do(Act::Restart);
    p.Wait(3.0f);
    EXPECT_EQ(loads, before + 1);
    EXPECT_EQ(ui.world.rt.ActiveScene()->name(), "Moon1");
    ui.world.rt.SceneLoaded.Remove(id);
}

// A new player pauses while Moon1's control tutorial is up: the tutorial (drawn above the in-game
// screens) steps aside for the pause panel, whose Resume has the focus and takes a touch; resuming
// brings the tutorial back where it was, and its Next goes on paging.
TEST_P(FlightKeys, ANewPlayerPausesDuringTheTutorial) {
    test::TempDataFolder folder;
    InputSession::Reset();
    UiFocus::Reset();
    test::UiWorld ui(1280, 720, test::ContentDir());
    Player p(ui, GetParam());
    ASSERT_TRUE(ui.world.rt.LoadSceneNow("Moon1"));
    p.Wait(1.0f);
    auto tutorials = FindObjectsOfType<ControlTutorial>();
    ASSERT_EQ(tutorials.size(), 1u) << "Moon1 teaches the controls to a new player";
    ControlTutorial* tutorial = tutorials.front();
    Button* next = tutorial->NextButton.Get();
    ASSERT_NE(next, nullptr);
    auto takesTouch = [](Selectable* s) {
        Canvas::LayoutAll();
        auto* rt = s->rectTransform();
        return Canvas::RaycastAll((rt->ScreenMin() + rt->ScreenMax()) * 0.5f).selectable == s;
    };
    ASSERT_TRUE(takesTouch(next));
    auto* ingame = FindObjectsOfType<LayersManager>().front()->GetLayer<IngameMenuLayer>();
    ASSERT_NE(ingame, nullptr);
    PausePanel* pause = ingame->PausePanel.Get();
    ASSERT_NE(pause, nullptr);

    p.Do(Act::Pause);
    p.Wait(1.0f);
    ASSERT_EQ(pause->State(), PanelState::Opened);
    EXPECT_EQ(UiFocus::Current(), pause->ResumeButton.Get()) << NameOf(UiFocus::Current());
    EXPECT_TRUE(takesTouch(pause->ResumeButton.Get()));
    EXPECT_FALSE(Player::Pressable().count(next)) << "the tutorial's Next is still in play while paused";
    EXPECT_TRUE(p.ReachAll("pause over the tutorial"));
    if (GetParam() == Device::Keyboard) p.Shot("pause-during-tutorial");

    p.Do(Act::Pause);
    p.Wait(1.5f);
    EXPECT_EQ(pause->State(), PanelState::Closed);
    EXPECT_FALSE(GamePauseManager::IsPause());
    ASSERT_TRUE(takesTouch(next)) << "the tutorial did not come back";
    const int screen = tutorial->ScreenNum();
    // The focus falls back on the tutorial's only control: Enter (A) pages on.
    EXPECT_EQ(UiFocus::Current(), next) << NameOf(UiFocus::Current());
    p.Do(Act::Submit);
    p.Wait(1.0f);
    EXPECT_EQ(tutorial->ScreenNum(), screen + 1);
}

// A new player can fly, and wreck the craft, while the tutorial is up: the fail screen then comes
// over the tutorial, its retry focused and taking a touch.
TEST_P(FlightKeys, ANewPlayerWreckedDuringTheTutorialGetsTheFailScreen) {
    test::TempDataFolder folder;
    InputSession::Reset();
    UiFocus::Reset();
    test::UiWorld ui(1280, 720, test::ContentDir());
    Player p(ui, GetParam());
    ASSERT_TRUE(ui.world.rt.LoadSceneNow("Moon1"));
    p.Wait(1.0f);
    ASSERT_EQ(FindObjectsOfType<ControlTutorial>().size(), 1u);
    auto* level = FindObjectOfType<LevelManager>();
    ASSERT_TRUE(level && level->SpawnedLander());
    level->SpawnedLander()->Health->Kill();
    p.Wait(3.0f);
    auto* fail = FindObjectsOfType<LayersManager>().front()->GetLayer<FailMenuLayer>();
    ASSERT_NE(fail, nullptr);
    ASSERT_EQ(fail->State(), ShowHideState::Shown);
    p.Do(Act::Down);  // the first key shows the focus
    EXPECT_EQ(UiFocus::Current(), fail->RepeatButton.Get()) << NameOf(UiFocus::Current());
    Canvas::LayoutAll();
    auto* rt = fail->RepeatButton->rectTransform();
    EXPECT_EQ(Canvas::RaycastAll((rt->ScreenMin() + rt->ScreenMax()) * 0.5f).selectable, fail->RepeatButton.Get());
    EXPECT_TRUE(p.ReachAll("fail screen"));
    if (GetParam() == Device::Keyboard) p.Shot("fail-after-a-wreck-during-tutorial");
}

// The result screen by keys alone: every button reached, the next level focused first (none is
// selected here, so the retry), and the back key leaves for the level list.
TEST_P(FlightKeys, TheResultScreenByKeys) {
    test::TempDataFolder folder;
    {
        PlayerPrefsStorage prefs;
        prefs.SetBool(ControlTutorial::CompleteKey, true);
        prefs.Save();
    }
    InputSession::Reset();
    UiFocus::Reset();
    test::UiWorld ui(1280, 720, test::ContentDir());
    Player p(ui, GetParam());
    std::vector<std::string> loads;
    LevelNavigation::FastLoadHandler = [&](const std::string& scene) { loads.push_back(scene); };
    ASSERT_TRUE(ui.world.rt.LoadSceneNow("Moon1"));
    p.Wait(1.0f);
    auto* layers = FindObjectsOfType<LayersManager>().front();
    auto* screen = layers->GetLayer<ResultMenuLayer>();
    ASSERT_NE(screen, nullptr);
    LevelResult result;
    result.LandingStar = true;
    result.HealthValue = {80, 100};
    screen->GameData->SetResult(result);
    layers->Hide<IngameMenuLayer>();
    layers->Show<ResultMenuLayer>();
    p.Wait(4.0f);
    ASSERT_EQ(screen->State(), ShowHideState::Shown);
    p.Do(Act::Down);
    EXPECT_EQ(UiFocus::Current(), screen->MainAction()) << NameOf(UiFocus::Current());
    EXPECT_TRUE(p.ReachAll("result screen"));
    if (GetParam() == Device::Keyboard) p.Shot("result");
    p.Do(Act::Back);
    EXPECT_EQ(loads, std::vector<std::string>{"MainScene"});
    LevelNavigation::FastLoadHandler = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Devices, FlightKeys, ::testing::Values(Device::Keyboard, Device::Gamepad),
                         [](const auto& p) { return p.param == Device::Keyboard ? "Keyboard" : "Gamepad"; });

// The briefing by keys or gamepad alone: Play keeps the first focus, the practice choice is reached
// by moves and pressed through its rates, and the level then runs at the chosen one.
class BriefingKeys : public ::testing::TestWithParam<Device> {
protected:
    void TearDown() override { PracticeMode::SetRate(1.0f); }
};

TEST_P(BriefingKeys, PracticeIsChosenAndPlayStaysFirst) {
    test::TempDataFolder folder;
    GameSettings::SetLanguage(GameLanguage::English);
    {
        PlayerPrefsStorage prefs;
        prefs.SetBool(MainMenuStarter::LanguageInitedKey, true);
        prefs.SetBool(ControlTutorial::CompleteKey, true);
        prefs.Save();
    }
    InputSession::Reset();
    UiFocus::Reset();
    test::UiWorld ui(1280, 720, test::ContentDir());
    Player p(ui, GetParam());
    ASSERT_TRUE(ui.world.rt.LoadSceneNow("MainScene"));
    p.Wait(1.5f);
    for (int i = 0; i < 3; ++i) {
        p.Do(Act::Submit);
        p.Wait(2.0f);
    }
    LoadingManager* loading = LoadingManager::Existing();
    ASSERT_NE(loading, nullptr);
    for (int i = 0; i < 400 && !loading->PlayButton->IsInteractable(); ++i) p.Frames(1);
    p.Wait(0.5f);
    auto* extras = loading->gameObject()->GetComponentInChildren<BriefingExtras>();
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->BestTime->text, LocalizationManager::GetLocalizableText("briefing.nobest"));
    ASSERT_TRUE(p.ReachAll("briefing"));
    EXPECT_EQ(Player::Pressable(), (std::set<Selectable*>{loading->PlayButton.Get(), extras->PracticeButton.Get()}));
    if (GetParam() == Device::Keyboard) p.Shot("briefing");
    ASSERT_TRUE(p.Press(extras->PracticeButton.Get()));
    p.Frames(2);
    EXPECT_EQ(PracticeMode::Rate(), 0.5f);
    EXPECT_EQ(extras->PracticeLabel->text, PracticeMode::Label());
    ASSERT_TRUE(p.Press(extras->PracticeButton.Get()));
    p.Frames(2);
    EXPECT_EQ(PracticeMode::Rate(), 0.25f);
    ASSERT_TRUE(p.Press(loading->PlayButton.Get()));
    p.Wait(3.0f);
    ASSERT_EQ(ui.world.rt.ActiveScene()->name(), "Moon1");
    EXPECT_FALSE(loading->gameObject()->activeSelf()) << "the briefing is down";
    EXPECT_EQ(Time::TimeScale(), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Devices, BriefingKeys, ::testing::Values(Device::Keyboard, Device::Gamepad),
                         [](const auto& p) { return p.param == Device::Keyboard ? "Keyboard" : "Gamepad"; });

// A language switch in the settings changes every text at once, also those of screens that
// outlive a scene (the loading screen's Start, after a round trip through a level).
TEST(KeysThroughTheGame, ALanguageSwitchChangesEveryText) {
    test::TempDataFolder folder;
    GameSettings::SetLanguage(GameLanguage::English);
    {
        PlayerPrefsStorage prefs;
        prefs.SetBool(MainMenuStarter::LanguageInitedKey, true);
        prefs.SetBool(ControlTutorial::CompleteKey, true);  // a returning player, no tutorial over the level
        prefs.Save();
    }
    InputSession::Reset();
    UiFocus::Reset();
    test::UiWorld ui(1920, 1080, test::ContentDir());
    Player p(ui, Device::Keyboard);
    ASSERT_TRUE(ui.world.rt.LoadSceneNow("MainScene"));
    p.Wait(1.5f);
    // Play, the first planet, its first level: the loading screen, then the level.
    for (int i = 0; i < 3; ++i) {
        p.Do(Act::Submit);
        p.Wait(2.0f);
    }
    LoadingManager* loading = LoadingManager::Existing();
    ASSERT_NE(loading, nullptr);
    for (int i = 0; i < 400 && !loading->PlayButton->IsInteractable(); ++i) p.Frames(1);
    const std::string start = loading->PlayButton->gameObject()->GetComponentInChildren<Text>(true)->text;
    EXPECT_EQ(start, LocalizationManager::GetLocalizableText("loading.play"));
    p.Do(Act::Submit);
    p.Wait(3.0f);
    ASSERT_EQ(ui.world.rt.ActiveScene()->name(), "Moon1");
    // Paused, then the level list: the menu scene reads its tables again.
    p.Do(Act::Pause);
    p.Wait(1.0f);
    auto* ingame = FindObjectsOfType<LayersManager>().front()->GetLayer<IngameMenuLayer>();
    ASSERT_TRUE(p.ReachAll("pause"));
    ASSERT_TRUE(p.Press(ingame->PausePanel->MenuButton.Get()));
    p.Wait(3.0f);
    ASSERT_EQ(ui.world.rt.ActiveScene()->name(), "MainScene");
    p.Do(Act::Back);
    p.Wait(2.0f);
    p.Do(Act::Back);
    p.Wait(2.0f);
    LayersManager* lm = FindObjectsOfType<LayersManager>().front();
    auto* menu = lm->GetLayer<MainMenuLayer>();
    ASSERT_EQ(lm->TopLayer(), menu);
    ASSERT_TRUE(p.ReachAll("main menu"));
    ASSERT_TRUE(p.Press(menu->SettingsButton.Get()));
    p.Wait(1.5f);
    auto* settings = dynamic_cast<SettingsPanel*>(menu->SettingsPanel.Get());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(p.ReachAll("settings"));
    ASSERT_TRUE(p.Press(settings->RussianLanguageToggle.Get()));
    p.Frames(1);
    ASSERT_EQ(GameSettings::Language(), GameLanguage::Russian);

    // No text a player sees still reads as an English text whose Russian differs.
    std::string csv;
    ASSERT_TRUE(ReadWholeFile(std::string(TF_TEST_CONTENT_DIR) + "/localization/texts.csv", csv, nullptr));
    std::map<std::string, std::string> english;  // English text -> key
    for (const auto& row : CsvReader::Read(csv))
        if (row.size() >= 3 && row[1] != row[2]) english.emplace(row[1], row[0]);
    size_t checked = 0;
    for (Text* t : test::VisibleTexts()) {
        ++checked;
        auto it = english.find(t->text);
        EXPECT_TRUE(it == english.end()) << t->gameObject()->name() << " still reads \"" << t->text << "\" ("
                                         << it->second << ")";
    }
    EXPECT_GT(checked, 10u);
    // The loading screen is hidden now; its Start follows at once all the same.
    EXPECT_EQ(loading->PlayButton->gameObject()->GetComponentInChildren<Text>(true)->text, "Старт");
    GameSettings::SetLanguage(GameLanguage::English);
}

// The settings rebind the keys by keys: Enter on an action's button, then the new key; Escape
// (or a gamepad button) keeps the old one; a key with its own meaning is refused. The new keys
// work at once and are there again after a restart.
TEST(KeysThroughTheGame, RebindingInTheSettings) {
    test::TempDataFolder folder;
    GameSettings::SetLanguage(GameLanguage::English);
    {
        PlayerPrefsStorage prefs;
        prefs.SetBool(MainMenuStarter::LanguageInitedKey, true);
        prefs.Save();
    }
    GameSettings::ResetBindings();
    InputSession::Reset();
    UiFocus::Reset();
    test::UiWorld ui(1920, 1080, test::ContentDir());
    Player p(ui, Device::Keyboard);
    ASSERT_TRUE(ui.world.rt.LoadSceneNow("MainScene"));
    p.Wait(1.5f);
    auto* menu = FindObjectsOfType<LayersManager>().front()->GetLayer<MainMenuLayer>();
    ASSERT_TRUE(p.ReachAll("main menu"));
    ASSERT_TRUE(p.Press(menu->SettingsButton.Get()));
    p.Wait(1.5f);
    auto* settings = dynamic_cast<SettingsPanel*>(menu->SettingsPanel.Get());
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->BindingButtons.size(), 4u);
    ASSERT_EQ(settings->BindingLabels.size(), 4u);
    EXPECT_EQ(settings->BindingLabels[0]->text, "A");
    EXPECT_EQ(settings->BindingLabels[2]->text, "Esc");
    ASSERT_TRUE(p.ReachAll("settings"));
    InputState& in = Input::State();
    auto type = [&](InputKey k) {
        in.KeyDown(k);
        p.Frames(1);
        in.KeyUp(k);
        p.Frames(1);
    };

    // Left to Q.
    ASSERT_TRUE(p.Press(settings->BindingButtons[0].Get()));
    EXPECT_EQ(settings->BindingLabels[0]->text, LocalizationManager::GetLocalizableText("settings.keys.wait"));
    type(InputKey::Q);
    EXPECT_EQ(settings->BindingLabels[0]->text, "Q");
    EXPECT_EQ(in.Bindings().left, InputKey::Q);
    // Restart: Escape keeps R, and the settings stay open.
    ASSERT_TRUE(p.Press(settings->BindingButtons[3].Get()));
    type(InputKey::Escape);
    EXPECT_EQ(settings->BindingLabels[3]->text, "R");
    EXPECT_EQ(settings->State(), PanelState::Opened);
    // Right: Space is the main engine's and is refused; a gamepad button gives up.
    ASSERT_TRUE(p.Press(settings->BindingButtons[1].Get()));
    type(InputKey::Space);
    EXPECT_EQ(settings->BindingLabels[1]->text, "D");
    ASSERT_TRUE(p.Press(settings->BindingButtons[1].Get()));
    in.PadButtonDown(0, PadButton::A);
    p.Frames(1);
    in.PadButtonUp(0, PadButton::A);
    p.Frames(1);
    EXPECT_EQ(settings->BindingLabels[1]->text, "D");
    // Pause to P, then restart to P: they swap.
    ASSERT_TRUE(p.Press(settings->BindingButtons[2].Get()));
    type(InputKey::P);
    ASSERT_TRUE(p.Press(settings->BindingButtons[3].Get()));
    type(InputKey::P);
    EXPECT_EQ(settings->BindingLabels[2]->text, "R");
    EXPECT_EQ(settings->BindingLabels[3]->text, "P");
    p.Shot("settings");

    // Q fires the left thruster now, A no longer.
    in.KeyDown(InputKey::Q);
    p.Frames(1);
    EXPECT_TRUE(Input::GetButton("Left"));
    in.KeyUp(InputKey::Q);
    in.KeyDown(InputKey::A);
    p.Frames(1);
    EXPECT_FALSE(Input::GetButton("Left"));
    in.KeyUp(InputKey::A);

    // A restart reads them back.
    Preferences::Open(folder.Path() / Preferences::FileName);
    in.SetBindings({});
    GameSettings::ApplyBindings();
    EXPECT_EQ(in.Bindings().left, InputKey::Q);
    EXPECT_EQ(in.Bindings().pause, InputKey::R);
    EXPECT_EQ(in.Bindings().restart, InputKey::P);
    GameSettings::ResetBindings();
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// A pad with motors, as far as the game can tell.
struct FakePad : RumbleDevice {
    bool CanRumble() const override { return true; }
    void Rumble(float low, float high, float seconds) override { rumbles.push_back({low, high, seconds}); }
    std::vector<std::array<float, 3>> rumbles;
};

// Music and sound volumes are sliders: Left/Right on the focused slider steps them, a mouse or a
// finger drags them; fullscreen and vibration are toggles where they apply. All of it is read back
// by a new run.
TEST(KeysThroughTheGame, VolumeSlidersFullscreenAndVibrationInTheSettings) {
    test::TempDataFolder folder;
    GameSettings::SetLanguage(GameLanguage::English);
    {
        PlayerPrefsStorage prefs;
        prefs.SetBool(MainMenuStarter::LanguageInitedKey, true);
        prefs.Save();
    }
    InputSession::Reset();
    UiFocus::Reset();
    FakePad pad;
    Input::SetRumbleDevice(&pad);
    std::vector<bool> modes;
    Display::Reset();
    Display::Attach([&](bool on) {
        modes.push_back(on);
        return true;
    }, false);
    test::UiWorld ui(1920, 1080, test::ContentDir());
    Player p(ui, Device::Keyboard);
    auto openSettings = [&]() -> SettingsPanel* {
        if (!ui.world.rt.LoadSceneNow("MainScene")) return nullptr;
        p.Wait(1.5f);
        auto* menu = FindObjectsOfType<LayersManager>().front()->GetLayer<MainMenuLayer>();
        if (!p.ReachAll("main menu") || !p.Press(menu->SettingsButton.Get())) return nullptr;
        p.Wait(1.5f);
        return dynamic_cast<SettingsPanel*>(menu->SettingsPanel.Get());
    };
    SettingsPanel* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    Slider* music = settings->MusicSlider.Get();
    Slider* sound = settings->SoundSlider.Get();
    ASSERT_TRUE(music && sound && settings->FullscreenToggle && settings->VibrationToggle);
    EXPECT_FLOAT_EQ(music->value(), 1.0f);
    ASSERT_TRUE(p.ReachAll("settings"));  // sliders and both toggles among them
    p.Shot("settings-sliders");

    // Keys (the walk above has moved the sliders already): up to full, three steps down, one up.
    ASSERT_TRUE(p.Focus(music));
    for (int i = 0; i < 11; ++i) p.Do(Act::Right);
    EXPECT_FLOAT_EQ(GameSettings::MusicVolume(), 1.0f);
    for (Act a : {Act::Left, Act::Left, Act::Left, Act::Right}) p.Do(a);
    EXPECT_NEAR(GameSettings::MusicVolume(), 0.8f, 1e-4f);
    EXPECT_EQ(UiFocus::Current(), music) << "Left and Right stay on the slider";

    // The mouse drags the sound slider to a quarter, a finger the music slider to a half.
    InputState& in = Input::State();
    auto at = [](Slider* s, float t) {
        Canvas::LayoutAll();
        auto* rt = s->rectTransform();
        const Vec2 lo = rt->ScreenMin(), hi = rt->ScreenMax();
        return Vec2{lo.x + (hi.x - lo.x) * t, (lo.y + hi.y) * 0.5f};
    };
    in.MouseButtonDown(1, at(sound, 0.9f));
    p.Frames(1);
    in.PointerMove(kMousePointerId, at(sound, 0.25f));
    p.Frames(1);
    in.MouseButtonUp(1, at(sound, 0.25f));
    p.Frames(1);
    EXPECT_NEAR(GameSettings::SoundVolume(), 0.25f, 0.01f);
    in.PointerDown(5, at(music, 0.1f), PointerSource::Touch);
    p.Frames(1);
    in.PointerMove(5, at(music, 0.5f));
    p.Frames(1);
    in.PointerUp(5, at(music, 0.5f));
    p.Frames(1);
    EXPECT_NEAR(GameSettings::MusicVolume(), 0.5f, 0.01f);

    // Fullscreen asks the window; vibration off and on again (on gives a short rumble).
    ASSERT_TRUE(p.ReachAll("settings"));
    ASSERT_TRUE(p.Press(settings->FullscreenToggle.Get()));
    EXPECT_EQ(modes, std::vector<bool>{true});
    EXPECT_TRUE(Display::Fullscreen());
    ASSERT_TRUE(p.Press(settings->VibrationToggle.Get()));
    EXPECT_FALSE(GameSettings::Vibration());
    EXPECT_TRUE(pad.rumbles.empty());
    ASSERT_TRUE(p.Press(settings->VibrationToggle.Get()));
    EXPECT_TRUE(GameSettings::Vibration());
    EXPECT_EQ(pad.rumbles.size(), 1u);
    ASSERT_TRUE(p.Press(settings->VibrationToggle.Get()));

    // A new run reads them back, and the panel shows them. Without a window that can switch or a
    // pad that can rumble, their toggles are not shown.
    Preferences::Open(folder.Path() / Preferences::FileName);
    EXPECT_NEAR(GameSettings::SoundVolume(), 0.25f, 0.01f);
    EXPECT_NEAR(GameSettings::MusicVolume(), 0.5f, 0.01f);
    EXPECT_TRUE(GameSettings::Fullscreen());
    EXPECT_FALSE(GameSettings::Vibration());
    Display::Reset();
    Input::SetRumbleDevice(nullptr);
    settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_NEAR(settings->SoundSlider->value(), 0.25f, 0.01f);
    EXPECT_NEAR(settings->MusicSlider->value(), 0.5f, 0.01f);
    EXPECT_FALSE(settings->FullscreenToggle->gameObject()->activeSelf());
    EXPECT_FALSE(settings->VibrationToggle->gameObject()->activeSelf());
    // A pad plugged in while the panel is open brings the vibration toggle, showing the setting.
    Input::SetRumbleDevice(&pad);
    p.Frames(2);
    EXPECT_TRUE(settings->VibrationToggle->gameObject()->activeSelf());
    EXPECT_FALSE(settings->VibrationToggle->isOn());
    Input::SetRumbleDevice(nullptr);
    Display::Reset();
}

// The preferences file as a write leaves it: text and time (a write changes at least the time).
struct FileStamp {
    std::string text;
    std::filesystem::file_time_type time;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp StampOf(const std::filesystem::path& file) {
    std::error_code ec;
    std::string text;
    ReadWholeFile(file, text);
    return {text, std::filesystem::last_write_time(file, ec)};
}

TEST(KeysThroughTheGame, ADraggedLevelIsHeardAllAlongAndWrittenOnceWhenTheDragEnds) {
    test::TempDataFolder folder;
    GameSettings::SetLanguage(GameLanguage::English);
    {
        PlayerPrefsStorage prefs;
        prefs.SetBool(MainMenuStarter::LanguageInitedKey, true);
        prefs.Save();
    }
    InputSession::Reset();
    UiFocus::Reset();
    test::UiWorld ui(1920, 1080, test::ContentDir());
    Player p(ui, Device::Keyboard);
    ASSERT_TRUE(ui.world.rt.LoadSceneNow("MainScene"));
    p.Wait(1.5f);
    auto* menu = FindObjectsOfType<LayersManager>().front()->GetLayer<MainMenuLayer>();
    ASSERT_TRUE(p.ReachAll("main menu"));
    ASSERT_TRUE(p.Press(menu->SettingsButton.Get()));
    p.Wait(1.5f);
    auto* settings = dynamic_cast<SettingsPanel*>(menu->SettingsPanel.Get());
    ASSERT_TRUE(settings && settings->SoundSlider);
    Slider* sound = settings->SoundSlider.Get();

    const std::filesystem::path file = folder.Path() / Preferences::FileName;
    FileStamp last = StampOf(file);
    int writes = 0;
    auto frame = [&] {
        p.Frames(1);
        const FileStamp now = StampOf(file);
        if (!(now == last)) ++writes;
        last = now;
    };
    std::vector<float> heard;
    const HandlerId link = GameSettings::SoundVolumeChanged.Add([&](float v) { heard.push_back(v); });
    auto at = [sound](float t) {
        Canvas::LayoutAll();
        auto* rt = sound->rectTransform();
        const Vec2 lo = rt->ScreenMin(), hi = rt->ScreenMax();
        return Vec2{lo.x + (hi.x - lo.x) * t, (lo.y + hi.y) * 0.5f};
    };

    // A mouse drag from 0.9 down to 0.3 in twenty moves: every step is heard, nothing is written.
    InputState& in = Input::State();
    in.MouseButtonDown(1, at(0.9f));
    frame();
    constexpr int kSteps = 20;
    for (int i = 1; i <= kSteps; ++i) {
        in.PointerMove(kMousePointerId, at(0.9f - 0.6f * static_cast<float>(i) / kSteps));
        frame();
    }
    EXPECT_EQ(heard.size(), static_cast<size_t>(kSteps + 1));
    EXPECT_NEAR(GameSettings::SoundVolume(), 0.3f, 0.01f);
    EXPECT_EQ(writes, 0) << "written while dragging";
    // Letting go writes it, once.
    in.MouseButtonUp(1, at(0.3f));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(writes, 1);

    // A key's step is a change of its own, written at once (the focus walk learns the way to the
    // slider, and steps the sliders on its way).
    ASSERT_TRUE(p.ReachAll("settings"));
    ASSERT_TRUE(p.Focus(sound));
    p.Do(Act::Right);  // off the bottom, so that the step down below moves it
    const float stepped = std::max(0.0f, sound->value() - 0.1f);
    const FileStamp beforeKey = StampOf(file);
    p.Do(Act::Left);
    last = StampOf(file);
    EXPECT_FALSE(last == beforeKey) << "a key's step waits for nothing";
    writes = 0;
    frame();
    EXPECT_EQ(writes, 0);
    EXPECT_NEAR(GameSettings::SoundVolume(), stepped, 1e-4f);
    GameSettings::SoundVolumeChanged.Remove(link);

    // A new run reads what the file holds.
    Preferences::Open(file);
    EXPECT_NEAR(GameSettings::SoundVolume(), stepped, 1e-4f);
}

}  // namespace
}  // namespace tf
