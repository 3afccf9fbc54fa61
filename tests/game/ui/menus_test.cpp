// Loading screen sequences, tutorial pictures, first-run language, menu rules and panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/preferences.h"
#include "engine/ui/canvas.h"
#include "game/effects/showhide/canvas_group_show_hide.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/data/game_data.h"
#include "game/data/game_settings.h"
#include "game/data/player_data.h"
#include "game/data/storage.h"
#include "game/level/loading_info_panel.h"
#include "game/level/loading_manager.h"
#include "game/level/main_menu_starter.h"
#include "game/ui/levels_panel.h"
#include "game/ui/localization_manager.h"
#include "game/ui/localized_text.h"
#include "game/ui/menu_layers.h"
#include "game/ui/menu_panels.h"
#include "game/ui/statistic_panel.h"
#include "tests/support/test_world.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/event_access.h"

namespace tf {
namespace {

// Builds menu objects in code, drives them directly or frame by frame, and compares the resulting
// state with expected values. Widgets are hung under their parents with the helper below, wired by
// hand and then activated, since several components read their references when they wake. Pure
// rules and first-run language choice are checked from tables of cases, while the loading screen
// tests share a fixture that records the order in which fades finish. Settings, localization and
// preferences are global state, so tests that touch them set their own starting values, and those
// that add translation tables clear them at the end.
GameObject* Child(GameObject* parent, const std::string& name) { return GameObject::Create(name, parent->transform()); }

// ---- tutorial pictures ----

struct TutorialCase {
    // Sizes of the input: pictures passed to Init, and picture slots and separators wired into the
    // group.
    size_t frames, views, spaces;
    // Expected result, counted from the front: with 3, the objects at indexes 0 to 2 are active
    // and the rest are inactive.
    size_t activeViews, activeSpaces;
};

// The number of active views is the smaller of frames and views, and a separator stands between
// two neighbouring pictures. Six frames on four views therefore give four pictures and three
// separators, while no frames give neither.
TEST(TutorialViewGroupTest, ViewsAndSeparatorsFollowTheFrames) {
    const TutorialCase cases[] = {
        {3, 4, 5, 3, 2},  // three pictures, two separators
        {1, 4, 5, 1, 0},  // one picture, no separator
        {0, 4, 3, 0, 0},
        {6, 4, 5, 4, 3},  // more frames than views: the extra frames are dropped
    };
    for (const auto& c : cases) {
        // A new world and group for each row keep the active flags of one row from leaking into
        // the next.
        test::TestWorld world;
        GameObject* root = GameObject::Create("Group");
        auto* group = root->AddComponent<TutorialViewGroup>();
        std::vector<TutorialView*> views;
        std::vector<GameObject*> spaces;
        for (size_t i = 0; i < c.views; ++i) {
            GameObject* v = Child(root, "View" + std::to_string(i));
            auto* view = v->AddComponent<TutorialView>();
            view->TutorialImage = v->AddComponent<Image>();
            // Views are added in index order, because the checks below expect frame i to land in
            // view i.
            group->TutorialViews.emplace_back(view);
            views.push_back(view);
        }
        for (size_t i = 0; i < c.spaces; ++i) {
            spaces.push_back(Child(root, "Space" + std::to_string(i)));
            group->Spaces.emplace_back(spaces.back());
        }
        std::vector<std::string> frames;
        for (size_t i = 0; i < c.frames; ++i) frames.push_back("render/frame" + std::to_string(i) + ".png");
        // Capturing has to start before Init, which is where the message about surplus frames is
        // expected.
        LogCapture log;
        group->Init(frames);
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        for (size_t i = 0; i < c.views; ++i) {
            EXPECT_EQ(views[i]->gameObject()->activeSelf(), i < c.activeViews) << "view " << i;
            if (i < c.activeViews) {
                // The guard also keeps the index in range: activeViews never exceeds the number of
                // frames in the table, so a new row must respect that too.
                EXPECT_EQ(views[i]->TutorialImage->sprite, frames[i]);
            }
        }
        for (size_t i = 0; i < c.spaces; ++i)
            EXPECT_EQ(spaces[i]->activeSelf(), i < c.activeSpaces) << "space " << i;
        // The message is expected when frames are dropped and must be absent otherwise: 6 frames
        // on 4 views log it, 3 on 4 do not.
        EXPECT_EQ(log.ContainsSubstring("Tutorial frames"), c.frames > c.views);
    }
}

// ---- pure rules ----

TEST(MenuRulesTest, DistanceTexts) {
    // Metres are rounded to a whole number and used up to and including 1000, so 999.6 reads "1000
    // m". Kilometres have two decimals and still apply at exactly 1000 km. Beyond that the value
    // is divided again: 2500000 m is 2500 km, shown as "2.50 thousand km".
    const std::pair<double, const char*> cases[] = {
        {0, "0 m"},           {999.6, "1000 m"},         {1000, "1000 m"},
        {1500, "1.50 km"},    {1000000, "1000.00 km"},   {2500000, "2.50 thousand km"},
    };
    for (const auto& [metres, text] : cases) EXPECT_EQ(StatisticPanel::FormatDistance(metres), text) << metres;
    // The units follow the interface language.
    LocalizationManager::AddTable("units.csv", "unit.m,m,м\nunit.km,km,км\n");
    // The table columns are id, English, Russian, so after this change unit.km yields the last
    // column.
    LocalizationManager::ChangeLanguage(GameLanguage::Russian);
    EXPECT_EQ(StatisticPanel::FormatDistance(1500), "1.50 км");
    EXPECT_EQ(StatisticPanel::FormatDistance(12), "12 м");
    // The language and tables outlive the test, so both are put back for whatever runs next in the
    // process.
    LocalizationManager::ChangeLanguage(GameLanguage::English);
    LocalizationManager::Clear();
}

// The two outer rows are always equal and the middle one takes the rest. The table fits outer = (n
// + 1) / 3 in whole numbers and middle = n - 2 * outer: 7 gives 2, 3, 2 and 8 gives 3, 2, 3.
TEST(MenuRulesTest, LevelRows) {
    using Rows = std::array<size_t, 3>;
    const std::pair<size_t, Rows> cases[] = {
        {0, {0, 0, 0}}, {1, {0, 1, 0}}, {2, {1, 0, 1}}, {3, {1, 1, 1}},
        {7, {2, 3, 2}}, {8, {3, 2, 3}}, {9, {3, 3, 3}},
    };
    for (const auto& [n, rows] : cases) EXPECT_EQ(LevelsPanel::RowSizes(n), rows) << n << " levels";
}

// ---- first run ----

TEST(MainMenuStarterTest, FirstRunPicksTheLanguageOnce) {
    test::TempDataFolder folder;
    struct Case {
        bool russian;
        GameLanguage expected;
    } const cases[] = {{true, GameLanguage::Russian}, {false, GameLanguage::English}};
    for (const auto& c : cases) {
        // Empty storage stands for a device where the choice has never been made.
        TemporaryStorage storage;
        // Starting from the opposite language proves that InitLanguage wrote the expected one,
        // rather than finding it already set.
        GameSettings::SetLanguage(c.russian ? GameLanguage::English : GameLanguage::Russian);
        MainMenuStarter::InitLanguage(storage, c.russian);
        EXPECT_EQ(GameSettings::Language(), c.expected);
        // The default of false makes an absent mark fail here.
        EXPECT_TRUE(storage.GetBool(MainMenuStarter::LanguageInitedKey, false));
        // A second start on a device whose language changed keeps the choice.
        MainMenuStarter::InitLanguage(storage, !c.russian);
        EXPECT_EQ(GameSettings::Language(), c.expected);
        // And a choice made in the settings later is never overridden.
        GameSettings::SetLanguage(c.russian ? GameLanguage::English : GameLanguage::Russian);
        // The system flag is the same as on the first start, so a repeated choice would bring the
        // expected language back. With two languages, "not expected" means that the player's own
        // choice survived.
        MainMenuStarter::InitLanguage(storage, c.russian);
        EXPECT_NE(GameSettings::Language(), c.expected);
    }
}

// A kill can come between any two writes of the preference file: whenever the language has
// reached the file, so must the mark that it was chosen, or the next start chooses again.
TEST(MainMenuStarterTest, TheLanguageAndItsChoiceMarkReachTheFileTogether) {
    test::TempDataFolder folder;
    const auto file = folder.Path() / Preferences::FileName;
    struct Case {
        const char* what;
        GameLanguage before, chosen;
    } const cases[] = {
        {"first run on a Russian system", GameLanguage::English, GameLanguage::Russian},
        {"--lang ru", GameLanguage::English, GameLanguage::Russian},
        {"--lang en, unchanged", GameLanguage::English, GameLanguage::English},
    };
    for (const auto& c : cases) {
        // The deletion is flushed to disk as well. Otherwise the mark written by the previous case
        // could still be in the file and satisfy the searches below.
        Preferences::DeleteAll();
        Preferences::Flush();
        // Set before the handler is added, so this preparatory change is not recorded among the
        // snapshots.
        GameSettings::SetLanguage(c.before);
        std::vector<std::string> seen;  // the file as each language change left it
        // The handler reads the file itself, not the values in memory, so it sees what a kill at
        // that moment would leave behind. It holds references to locals and is removed before they
        // go out of scope.
        auto id = GameSettings::LanguageChanged.Add([&](GameLanguage) { seen.push_back(test::ReadText(file)); });
        PlayerPrefsStorage storage;
        // A search limited to position 0 is a "starts with" test. The label thus selects the
        // function under test, so rewording it can switch the path that is run.
        if (std::string(c.what).rfind("first run", 0) == 0)
            MainMenuStarter::InitLanguage(storage, c.chosen == GameLanguage::Russian);
        else
            MainMenuStarter::ChooseLanguage(storage, c.chosen);
        GameSettings::LanguageChanged.Remove(id);
        // When the language does not change there may be no snapshot at all, and this loop then
        // checks nothing. The final read below covers that case.
        for (const auto& text : seen)
            EXPECT_NE(text.find(MainMenuStarter::LanguageInitedKey), std::string::npos) << c.what << ":\n" << text;
        const std::string final = test::ReadText(file);
        EXPECT_NE(final.find(MainMenuStarter::LanguageInitedKey), std::string::npos) << c.what;
        // The file is opened again before the language is read, as the next start would do.
        Preferences::Open(file);
        EXPECT_EQ(GameSettings::Language(), c.chosen) << c.what;
    }
}

// ---- loading screen ----

// A loading screen built in code: six fades and a Play button.
class LoadingScreenTest : public ::testing::Test {
protected:
    // The fixture content supplies the "Start" and "Level" scenes. Starting in a known scene lets
    // a failed load be told from a successful one by name.
    LoadingScreenTest() : world(test::FixtureDir("menus/content")) {
        world.rt.LoadSceneNow("Start");
        GameObject* root = GameObject::Create("LoadingScreen");
        root->AddComponent<Canvas>();
        manager = root->AddComponent<LoadingManager>();
        auto fade = [&](const std::string& name) {
            GameObject* go = Child(root, name);
            go->SetActive(false);  // the fade's fields are set before it wakes, as content does
            go->AddComponent<CanvasGroup>();
            auto* f = go->AddComponent<CanvasGroupShowHide>();
            // The fades are short but not instant, so the sequence spans several frames and its
            // order can be observed.
            f->AlphaSettings.ShowDuration = f->AlphaSettings.HideDuration = 0.1f;
            f->ChangeInteractable = true;
            f->UnscaledTime = true;
            go->SetActive(true);
            effects.push_back(f);
            // The name is captured by copy because the handler outlives the call that passed it.
            // Finished states alone are recorded, "+" for shown and "-" for hidden, and
            // subscribing after activation leaves out anything raised while waking.
            f->StateChanged.Add([this, name](BaseShowHide*, ShowHideState s) {
                if (s == ShowHideState::Shown || s == ShowHideState::Hidden)
                    order.push_back(name + (s == ShowHideState::Shown ? "+" : "-"));
            });
            return f;
        };
        manager->BackgroundEffect = fade("Background");
        manager->HeaderEffect = fade("Header");
        manager->ProgressEffect = fade("Progress");
        manager->ButtonEffect = fade("Button");
        manager->ShowrtInfoEffect = fade("Short");
        manager->TutorialInfoEffect = fade("Tutorial");
        GameObject* play = Child(manager->ButtonEffect->gameObject(), "Play");
        play->AddComponent<Image>();
        manager->PlayButton = play->AddComponent<Button>();
        GameObject* header = Child(root, "HeaderText");
        manager->Header = header->AddComponent<Text>();
        GameObject* shortInfo = Child(manager->ShowrtInfoEffect->gameObject(), "ShortInfo");
        manager->ShortInfo = shortInfo->AddComponent<LoadingInfoPanel>();
        manager->ShortInfo->Content = Child(shortInfo, "Content")->AddComponent<Text>();
        manager->ShortInfo->Dispatcher = Child(shortInfo, "Dispatcher")->AddComponent<Text>();
        GameObject* tutorialInfo = Child(manager->TutorialInfoEffect->gameObject(), "TutorialInfo");
        manager->TutorialInfo = tutorialInfo->AddComponent<LoadingInfoPanel>();
        manager->TutorialInfo->Content = Child(tutorialInfo, "Content")->AddComponent<Text>();
        manager->TutorialGroup = tutorialInfo->AddComponent<TutorialViewGroup>();
        EXPECT_EQ(LoadingManager::Instance(), manager);
        // The singleton registered itself on creation, before its references were set.
        manager->PlayButton->Clicked.Add(manager, &LoadingManager::OnPlay);
        // The screen begins hidden, so the tests can see LoadScene turn it on. This comes last,
        // after the instance has registered and all references are set.
        root->SetActive(false);
    }
    bool PlayInteractable() const { return manager->PlayButton->interactable(); }
    // The frame limit stops a sequence that never finishes from hanging the run. Reaching it is
    // not reported here, so callers check the final state themselves.
    void RunUntilIdle(int maxFrames = 200) {
        for (int i = 0; i < maxFrames && manager->IsBusy(); ++i) world.Frame();
    }
    std::string SceneName() const { return world.rt.ActiveScene()->name(); }

    // Owns the running world in which the objects behind the raw pointers below live.
    test::TestWorld world;
    LoadingManager* manager = nullptr;
    std::vector<BaseShowHide*> effects;
    // Finished fades, oldest first, such as "Background+" followed by "Progress+".
    std::vector<std::string> order;
};

// Without loading data the screen uses the short path: no header, task text or Play button. The
// background must be the first to show and the last to hide, or the scene change would be visible.
TEST_F(LoadingScreenTest, FastLoadCoversTheChangeAndUncoversByItself) {
    LoadingManager::LoadScene("Level");
    EXPECT_TRUE(manager->gameObject()->activeSelf());
    RunUntilIdle();
    EXPECT_EQ(SceneName(), "Level");
    // The manager is still read after the scene has changed, so its object has to outlive the
    // scene it was created in.
    EXPECT_FALSE(manager->gameObject()->activeSelf());
    EXPECT_EQ(order, (std::vector<std::string>{"Background+", "Progress+", "Progress-", "Background-"}));
    EXPECT_FALSE(PlayInteractable());
}

TEST_F(LoadingScreenTest, FullLoadWaitsForPlay) {
    LoadingManager::LoadScene("Level", LoadingData("Moon - Level 1", "Land gently.", "Dispatcher Vega"));
    EXPECT_EQ(manager->Header->text, "Moon - Level 1");
    EXPECT_EQ(manager->ShortInfo->Content->text, "Land gently.");
    EXPECT_EQ(manager->ShortInfo->Dispatcher->text, "Dispatcher Vega");
    // The data has no pictures, which selects the short panel as the content.
    EXPECT_EQ(manager->ContentEffect(), manager->ShowrtInfoEffect.Get());
    EXPECT_EQ(manager->TutorialInfoEffect->State(), ShowHideState::Hidden);
    // Play is dead until the whole sequence has run.
    for (int i = 0; i < 300 && !PlayInteractable(); ++i) {
        // Checked on every frame: a fully shown button must already accept presses, so the player
        // never meets a visible but dead Play.
        EXPECT_TRUE(manager->ButtonEffect->State() != ShowHideState::Shown || PlayInteractable());
        world.Frame();
    }
    ASSERT_TRUE(PlayInteractable());
    EXPECT_EQ(SceneName(), "Level");
    // Backdrop first, then header, task and progress together, then Play in place of the progress.
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], "Background+");
    // These three fades run side by side and may finish in any order within a frame. Positions 1
    // to 3 are sorted so the comparison does not depend on it.
    std::vector<std::string> together(order.begin() + 1, order.begin() + 4);
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, (std::vector<std::string>{"Header+", "Progress+", "Short+"}));
    EXPECT_EQ(order[4], "Progress-");
    EXPECT_EQ(order[5], "Button+");
    // The screen stays up until Play.
    world.Frames(20);
    EXPECT_TRUE(manager->gameObject()->activeSelf());
    // Clearing the record leaves just the uncovering. Four fades are still shown at this point,
    // background, header, task and button, which gives the count of four below; progress was
    // hidden earlier.
    order.clear();
    manager->OnPlay();
    // Play goes dead at once, before its fade has run, which closes the window for a second press.
    EXPECT_FALSE(PlayInteractable());
    manager->OnPlay();  // a second press changes nothing
    RunUntilIdle();
    EXPECT_FALSE(manager->gameObject()->activeSelf());
    EXPECT_FALSE(PlayInteractable());
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.back(), "Background-");
}

// A non-empty picture list selects the tutorial panel, and the task text goes there. The group in
// this fixture has no views, so the choice of panel is tested here and not the pictures.
TEST_F(LoadingScreenTest, FullLoadWithPicturesUsesTheTutorialPanel) {
    LoadingManager::LoadScene("Level", LoadingData("H", "C", "D", {"a.png", "b.png"}));
    EXPECT_EQ(manager->ContentEffect(), manager->TutorialInfoEffect.Get());
    EXPECT_EQ(manager->ShowrtInfoEffect->State(), ShowHideState::Hidden);
    EXPECT_EQ(manager->TutorialInfo->Content->text, "C");
}

TEST_F(LoadingScreenTest, MissingSceneUncoversTheCurrentScene) {
    // Both paths run on the same manager, so the second pass also shows that a failed load leaves
    // the screen usable.
    for (bool full : {false, true}) {
        LogCapture log;
        if (full)
            LoadingManager::LoadScene("NoSuchLevel", LoadingData("H", "C", "D"));
        else
            LoadingManager::LoadScene("NoSuchLevel");
        RunUntilIdle();
        EXPECT_FALSE(manager->IsBusy());
        EXPECT_FALSE(manager->gameObject()->activeSelf()) << (full ? "full" : "fast");
        EXPECT_FALSE(PlayInteractable());
        EXPECT_EQ(SceneName(), "Start");
        // The log has to name the scene, so that a wrong name can be traced.
        EXPECT_TRUE(log.ContainsSubstring("NoSuchLevel"));
    }
}

// ---- panels ----

TEST(LevelInfoViewTest, LockedCardsNeverTakeTaps) {
    test::TestWorld world;
    GameObject* card = GameObject::Create("Card");
    auto* view = card->AddComponent<LevelInfoView>();
    card->AddComponent<Image>();
    view->Button = card->AddComponent<Button>();
    view->StarsGroup = Child(card, "Stars");
    view->LockScreen = Child(card, "Lock");
    view->UnlockStarsCount = Child(card, "Need")->AddComponent<Text>();
    for (int i = 0; i < 3; ++i) {
        GameObject* s = Child(view->StarsGroup.Get(), "Star" + std::to_string(i));
        s->AddComponent<Image>();
        // The order matters: stars are lit from the first one on.
        view->Stars.emplace_back(s->AddComponent<Toggle>());
    }
    struct Case {
        int32_t planetStars;
        // The limit is inclusive: with 10 stars needed, 9 keep the card locked and 10 open it.
        bool locked;
    } const cases[] = {{9, true}, {10, false}};
    for (const auto& c : cases) {
        // Two stars earned, the lock flag, then the stars needed to unlock. The card takes the
        // flag as given, and the comparison is made by the caller.
        view->Init("level.name.1", 2, c.planetStars < 10, 10, {});
        EXPECT_FALSE(view->Button->interactable());  // until the panel has shown
        view->Interactable(true);
        EXPECT_EQ(view->Button->interactable(), !c.locked);
        EXPECT_EQ(view->LockScreen->activeSelf(), c.locked);
        EXPECT_EQ(view->StarsGroup->activeSelf(), !c.locked);
        if (c.locked) {
            // The text is the total needed, not the one star still missing.
            EXPECT_EQ(view->UnlockStarsCount->text, "10");
        } else {
            // Two earned stars light indexes 0 and 1 and leave index 2 off.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(view->Stars[static_cast<size_t>(i)]->isOn(), i < 2);
        }
    }
}

// Follows values both ways: from the settings into the controls when the panel is enabled, then
// from the controls back into the settings.
TEST(SettingsPanelTest, ControlsWriteTheirOptionsAndTheLanguageSwitchesAtOnce) {
    test::TempDataFolder folder;
    test::TestWorld world;
    LocalizationManager::Clear();
    LocalizationManager::AddTable("test", "menu.play,Play,Играть\n");
    GameSettings::SetLanguage(GameLanguage::English);
    GameSettings::SetMusicVolume(0.6f);
    GameSettings::SetTrackingType(TrackingCameraType::Outrun);
    // Called directly because the handler that forwards language changes is added on the next
    // line.
    LocalizationManager::ChangeLanguage(GameLanguage::English);
    // This link carries a change of the setting on to the texts. Without it the toggles would
    // change the stored language while the label kept its old words.
    GameSettings::LanguageChanged.Add([](GameLanguage l) { LocalizationManager::ChangeLanguage(l); });

    GameObject* label = GameObject::Create("Label");
    auto* text = label->AddComponent<LocalizedText>();
    text->SetTextId("menu.play");
    LocalizationManager::RegisterLocalizableObject(text);
    EXPECT_EQ(text->StandartText(), "Play");

    GameObject* go = GameObject::Create("Settings");
    // Kept inactive until every control is assigned, because the panel fills its controls from the
    // settings when it is enabled.
    go->SetActive(false);
    auto* panel = go->AddComponent<SettingsPanel>();
    auto toggle = [&](const std::string& name) {
        GameObject* t = Child(go, name);
        t->AddComponent<Image>();
        return t->AddComponent<Toggle>();
    };
    panel->MusicSlider = Child(go, "Music")->AddComponent<Slider>();
    panel->TrackingCamera = toggle("Tracking");
    panel->RussianLanguageToggle = toggle("Russian");
    panel->EnglishLanguageToggle = toggle("English");
    // The group makes the two language toggles exclusive, so turning one on turns the other off.
    auto* languages = go->AddComponent<ToggleGroup>();
    panel->RussianLanguageToggle->SetGroup(languages);
    panel->EnglishLanguageToggle->SetGroup(languages);
    panel->VersionNumber = Child(go, "Version")->AddComponent<Text>();
    go->SetActive(true);

    EXPECT_FLOAT_EQ(panel->MusicSlider->value(), 0.6f);
    // Off stands for Outrun and on for Look, as the later write confirms.
    EXPECT_FALSE(panel->TrackingCamera->isOn());
    EXPECT_TRUE(panel->EnglishLanguageToggle->isOn());
    EXPECT_FALSE(panel->RussianLanguageToggle->isOn());
    // The text must begin with the three characters "v. ", and the size check then requires
    // something after them.
    EXPECT_EQ(panel->VersionNumber->text.rfind("v. ", 0), 0u);
    EXPECT_GT(panel->VersionNumber->text.size(), 3u);

    panel->MusicSlider->SetValue(0.2f);
    EXPECT_FLOAT_EQ(GameSettings::MusicVolume(), 0.2f);
    panel->TrackingCamera->SetIsOn(true);
    EXPECT_EQ(GameSettings::TrackingType(), TrackingCameraType::Look);

    panel->RussianLanguageToggle->SetIsOn(true);
    EXPECT_EQ(GameSettings::Language(), GameLanguage::Russian);
    EXPECT_EQ(text->StandartText(), "Играть");
    // English on turns Russian off; only the handler of the toggle turned on writes.
    panel->EnglishLanguageToggle->SetIsOn(true);
    EXPECT_FALSE(panel->RussianLanguageToggle->isOn());
    EXPECT_EQ(GameSettings::Language(), GameLanguage::English);
    EXPECT_EQ(text->StandartText(), "Play");

    // Disabled, the panel no longer writes.
    go->SetActive(false);
    // The slider itself still moves, but the setting must keep the 0.2 written while the panel was
    // enabled.
    panel->MusicSlider->SetValue(0.9f);
    EXPECT_FLOAT_EQ(GameSettings::MusicVolume(), 0.2f);
    // The event is global and would keep the handler added above for later tests.
    test::ClearAsOwner(GameSettings::LanguageChanged);
    LocalizationManager::Clear();
}

// Opening a panel hides the menu buttons, and closing the layer first closes that panel and shows
// them again. CloseLayer is called directly in place of the key press.
TEST(MainMenuLayerTest, BackKeyClosesTheOpenPanelBeforeAskingToLeave) {
    test::TempDataFolder folder;
    test::TestWorld world(test::FixtureDir("menus/content"));
    world.rt.LoadSceneNow("Start");
    GameObject* go = GameObject::Create("MainMenu");
    auto* layer = go->AddComponent<MainMenuLayer>();
    auto panel = [&](const std::string& name) {
        GameObject* p = Child(go, name);
        p->SetActive(false);
        p->AddComponent<CanvasGroup>();
        auto* e = p->AddComponent<CanvasGroupShowHide>();
        // With zero durations the states settle at once, so the checks after a press or a close
        // need no frames in between.
        e->AlphaSettings.ShowDuration = e->AlphaSettings.HideDuration = 0;
        e->InitState(ShowHideState::Shown);  // as the panel starts: opened
        p->SetActive(true);
        auto* ep = p->AddComponent<EffectPanel>();
        ep->Effects = e;
        return ep;
    };
    layer->SettingsPanel = panel("Settings");
    layer->SocialPanel = panel("Social");
    layer->ButtonsPanel = panel("Buttons");
    GameObject* settingsButton = Child(go, "SettingsButton");
    settingsButton->AddComponent<Image>();
    layer->SettingsButton = settingsButton->AddComponent<Button>();
    world.Frame();  // start-up: the panels are set closed
    EXPECT_EQ(layer->SettingsPanel->State(), PanelState::Closed);
    // Submitting the button goes through the handler the layer attached to it, so the wiring is
    // tested along with the panel change.
    layer->SettingsButton->OnSubmit();
    EXPECT_EQ(layer->SettingsPanel->State(), PanelState::Opened);
    EXPECT_EQ(layer->ButtonsPanel->State(), PanelState::Closed);
    layer->CloseLayer();
    EXPECT_EQ(layer->SettingsPanel->State(), PanelState::Closed);
    // Closing brings the menu buttons back.
    EXPECT_EQ(layer->ButtonsPanel->State(), PanelState::Opened);
}

}  // namespace
}  // namespace tf
