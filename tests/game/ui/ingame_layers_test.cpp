/*
 * Builds the layers and panels of a running level from bare objects, without loading a level, and
 * checks how they react to buttons, results, targets and changing data. A shared fixture supplies
 * probe effects and a result panel whose star changes are logged with their time. Effects either
 * finish at once or wait until the test finishes them, which lets a test look at a panel halfway
 * through opening or closing. The pause and continue fixtures replace the static scene-load
 * handlers with ones that write to a list, and must take them away again when they end.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "tests/game/core/test_world.h"
#include "game/effects/showhide/show_hide_group.h"
#include "game/level/pause_manager.h"
#include "tests/game/effects/showhide/probe_effects.h"
#include "game/ui/ingame_menu_layer.h"
#include "game/ui/lander_view_layer.h"
#include "game/ui/localization_manager.h"
#include "game/ui/localized_label.h"
#include "game/ui/level_navigation.h"
#include "game/ui/result_menu_layer.h"
#include "game/ui/result_panel.h"
#include "game/ui/targets_view_layer.h"

namespace tf {
namespace {

using test::ProbeShowHide;
using S = ShowHideState;
using Star = ShowHideSwitch::SwitchState;

// Base of the fixtures here. The star log and the opening time are shared between the panel's
// listeners and the test, so a test that opens several panels clears the log and sets the time
// anew for each.
class IngameTest : public test::WorldTest {
protected:
    // Makes a probe effect that starts in the given state. With `instant` false it stays halfway
    // until the test calls Finish.
    ProbeShowHide* Effect(Transform* parent, S state = S::Hidden, bool instant = true) {
        auto* e = GameObject::Create("Effect", parent)->AddComponent<ProbeShowHide>();
        e->InitState(state);
        e->instant = instant;
        return e;
    }
    // A result panel with three stars whose effects finish at once.
    ResultPanel* MakeResultPanel() {
        GameObject* go = GameObject::Create("ResultPanel");
        auto* panel = go->AddComponent<ResultPanel>();
        panel->Effects = Effect(go->transform());
        for (int i = 0; i < 3; ++i) {
            auto* star = GameObject::Create("Star", go->transform())->AddComponent<ShowHideSwitch>();
            star->OnEffect = Effect(star->transform());
            star->OffEffect = Effect(star->transform());
            // The index is captured by value, since the listener outlives the loop. Times are
            // logged relative to openedAt, which therefore has to be set before the panel opens.
            star->StateChanged.Add([this, i](ShowHideSwitch*, Star s) {
                starLog.push_back({i, s, Time::TimeSinceStart() - openedAt});
            });
            panel->Stars.emplace_back(star);
        }
        // The timing check in the star test multiplies this same half second by the star's index.
        panel->StarDelay = 0.5f;
        auto text = GameObject::Create("Health", go->transform())->AddComponent<Text>();
        panel->HealthText = text;
        panel->InitState(PanelState::Closed);
        return panel;
    }
    struct StarChange {
        int star;
        Star state;
        // Seconds since openedAt, not since the start of the world.
        double at;
    };
    std::vector<StarChange> starLog;
    double openedAt = 0;
};

// The percentage is cut, not rounded, so 99.99 of 100 reads 99 and 100 means a whole hull. 70 of
// 100 must still give 70 although 0.7 has no exact float form, and a total of 0 gives 0 instead of
// a division by zero.
TEST_F(IngameTest, HealthPercentIsTruncated) {
    struct Case {
        float part, total;
        int percent;
    };
    const Case cases[] = {{0.749f, 1, 74}, {1, 1, 100}, {70, 100, 70}, {99.99f, 100, 99}, {0, 100, 0}, {5, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ResultPanel::HealthPercent({c.part, c.total}), c.percent) << c.part << "/" << c.total;
    EXPECT_EQ(ResultPanel::HealthLabel(74), "74 %");
}

// Opens a fresh panel for each score from 0 to 3 and checks the order, result and time of the star
// changes. A star that was not earned still takes its turn and switches to Off.
TEST_F(IngameTest, StarsComeOneAfterAnotherForEveryScore) {
    for (int score = 0; score <= 3; ++score) {
        SCOPED_TRACE("stars: " + std::to_string(score));
        starLog.clear();
        ResultPanel* panel = MakeResultPanel();
        LevelResult result;
        // The stars are earned in the order of the panel, so a score of 2 means landing and health
        // but no targets.
        result.LandingStar = score >= 1;
        result.HealthStar = score >= 2;
        result.TargetStar = score >= 3;
        result.HealthValue = {0.749f, 1};
        Frames(1, 0.05f);
        int done = 0;
        // Taken right before Open, as the first star is due at time 0.
        openedAt = Time::TimeSinceStart();
        panel->Init(&result);
        panel->Open([&] { ++done; });
        EXPECT_EQ(panel->HealthText->text, "74 %");
        // Stars 1 and 2 come StarDelay and twice StarDelay later.
        for (int f = 0; f < 30 && done == 0; ++f) Frames(1, 0.05f);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(panel->State(), PanelState::Opened);
        ASSERT_EQ(starLog.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(starLog[i].star, i);
            EXPECT_EQ(starLog[i].state, i < score ? Star::On : Star::Off);
            // A star can come up to one frame late, hence the 0.05; the tiny extra covers
            // rounding.
            EXPECT_NEAR(starLog[i].at, 0.5 * i, 0.05 + 1e-6);
        }
        EXPECT_EQ(panel->Stars[2]->State(), score == 3 ? Star::On : Star::Off);
        Destroy(panel->gameObject());
    }
}

// SetOpened puts the stars in their final state without a frame being run, and Close resets them
// to None, which differs from the Off of an unearned star.
TEST_F(IngameTest, ClosingClearsTheStarsAndSetOpenedJumps) {
    ResultPanel* panel = MakeResultPanel();
    LevelResult result;
    result.LandingStar = result.HealthStar = true;
    panel->Init(&result);
    panel->SetOpened();
    EXPECT_EQ(panel->Stars[0]->State(), Star::On);
    EXPECT_EQ(panel->Stars[1]->State(), Star::On);
    EXPECT_EQ(panel->Stars[2]->State(), Star::Off);
    int closed = 0;
    // The probe effect is instant, so the callback has run by the time Close returns.
    panel->Close([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    for (auto& s : panel->Stars) EXPECT_EQ(s->State(), Star::None);
    // Closing again when already hidden still completes.
    panel->SetOpened();
    // The effect is hidden behind the panel's back, so Close has nothing left to play and must
    // still call back; a caller waiting for it would otherwise hang.
    panel->Effects->SetHidden();
    panel->Close([&] { ++closed; });
    EXPECT_EQ(closed, 2);
}

// A result fills three condition switches and a row of target icons: for each kind the completed
// ones first, then the open ones, then a spacer. Kind A with 2 of 3 gives on, on, off and a
// spacer; kind B with 0 of 1 gives off and a spacer.
TEST_F(IngameTest, ResultFillsSwitchesAndTargetIcons) {
    ResultPanel* panel = MakeResultPanel();
    // Goes through the addresses of the panel's fields, so that each reference itself is filled
    // and not a copy.
    for (Ref<Switch>* r : {&panel->LandingSwitch, &panel->HealthSwitch, &panel->TargetSwitch})
        *r = GameObject::Create("Condition")->AddComponent<Switch>();
    GameObject* list = GameObject::Create("TargetList");
    panel->TargetList = list->transform();
    panel->SpacerTemplate = AssetDatabase::LoadTemplate("templates/ui/TargetSpacer");
    auto* kindA = AssetDatabase::Create<TargetData>("A");
    auto* kindB = AssetDatabase::Create<TargetData>("B");
    kindA->IconPrefab = kindB->IconPrefab = AssetDatabase::LoadTemplate("templates/ui/TargetIcon");
    ASSERT_NE(kindA->IconPrefab, nullptr);
    LevelResult result;
    result.LandingStar = true;
    result.TargetStar = false;
    result.TargetValues.Set(kindA, {2, 3});
    result.TargetValues.Set(kindB, {0, 1});
    panel->Init(&result);
    panel->Init(&result);  // a second fill replaces the first
    Frames(1);
    EXPECT_EQ(panel->LandingSwitch->State(), SwitchState::On);
    EXPECT_EQ(panel->HealthSwitch->State(), SwitchState::Off);
    EXPECT_EQ(panel->TargetSwitch->State(), SwitchState::Off);
    std::vector<std::string> row;
    for (Transform* t : list->transform()->children()) {
        Switch* s = t->gameObject()->GetComponent<Switch>();
        // Spacers are told from icons by having no Switch. If the second Init had added to the row
        // instead of replacing it, there would be twelve entries, not six.
        row.push_back(!s ? "|" : s->State() == SwitchState::On ? "on" : "off");
    }
    EXPECT_EQ(row, (std::vector<std::string>{"on", "on", "off", "|", "off", "|"}));
    // A null result leaves the panel as it was: the landing switch keeps its On.
    panel->Init(nullptr);  // nothing
    EXPECT_EQ(panel->LandingSwitch->State(), SwitchState::On);
}

// The view shows one dot per target still open, divided by line breaks, and turns a kind's icon on
// when none is left. Completing and uncompleting both have to update it at once, as no frame runs
// between the change and the check.
TEST_F(IngameTest, TargetsViewCountsCompletionsAndUncompletions) {
    auto* play = AssetDatabase::Create<LevelPlayData>("Play");
    auto* kindA = AssetDatabase::Create<TargetData>("A");
    auto* kindB = AssetDatabase::Create<TargetData>("B");
    kindA->IconPrefab = kindB->IconPrefab = AssetDatabase::LoadTemplate("templates/ui/TargetIcon");
    std::vector<LevelTarget*> targets;
    std::vector<Ref<LevelTarget>> refs;
    // The kinds are mixed on purpose: targets 0, 2 and 3 are of kind A and target 1 is the single
    // B, so completing target 1 empties B's dots.
    for (TargetData* kind : {kindA, kindB, kindA, kindA}) {
        auto* t = GameObject::Create("Target")->AddComponent<LevelTarget>();
        t->TargetType = kind;
        targets.push_back(t);
        refs.emplace_back(t);
    }
    // The targets are in place before the layer gets its first frame, as the kinds it finds at its
    // start are the ones it counts.
    play->SetTargets(refs);
    GameObject* go = GameObject::Create("TargetsView");
    auto* layer = go->AddComponent<TargetsViewLayer>();
    layer->LevelData = play;
    layer->TargetInfoTemplate = AssetDatabase::LoadTemplate("templates/ui/TargetInfo");
    Frames(1);
    ASSERT_EQ(layer->KindCount(), 2u);
    // Views in the order the kinds first appear.
    ASSERT_EQ(go->transform()->childCount(), 2);
    EXPECT_EQ(go->transform()->GetChild(0)->gameObject()->GetComponent<TargetInfoView>(), layer->ViewOf(kindA));
    auto dots = [&](TargetData* k) { return layer->ViewOf(k)->Count->text; };
    auto icon = [&](TargetData* k) { return layer->ViewOf(k)->TargetIcon->State(); };
    EXPECT_EQ(dots(kindA), ".\n.\n.");
    EXPECT_EQ(dots(kindB), ".");
    EXPECT_EQ(icon(kindA), SwitchState::Off);
    targets[0]->SetCompleted();
    EXPECT_EQ(dots(kindA), ".\n.");
    targets[1]->SetCompleted();
    EXPECT_EQ(dots(kindB), "");
    EXPECT_EQ(icon(kindB), SwitchState::On);
    targets[1]->SetUncompleted();
    EXPECT_EQ(dots(kindB), ".");
    EXPECT_EQ(icon(kindB), SwitchState::Off);
    // Three of kind A minus the completed target 0.
    EXPECT_EQ(layer->Remaining(kindA), 2);
    // A target of a kind not counted at start is ignored.
    auto* late = GameObject::Create("Late")->AddComponent<LevelTarget>();
    late->TargetType = AssetDatabase::Create<TargetData>("C");
    late->SetCompleted();
    EXPECT_EQ(layer->KindCount(), 2u);
    EXPECT_EQ(TargetInfoView::Dots(0), "");
}

// Adds a pause menu with effects that wait for the test, and records scene loads by name instead
// of performing them.
class PauseMenuTest : public IngameTest {
protected:
    PauseMenuTest() {
        LevelNavigation::FastLoadHandler = [this](const std::string& scene) { loads.push_back(scene); };
    }
    // The handler is static and holds a pointer to this fixture, so it must be gone before the
    // fixture is.
    ~PauseMenuTest() override { LevelNavigation::FastLoadHandler = nullptr; }
    IngameMenuLayer* Make() {
        GameObject* go = GameObject::Create("Ingame");
        // The object stays inactive while it is wired, so the layer becomes active with its
        // button, effect and panel already set.
        go->SetActive(false);
        auto* layer = go->AddComponent<IngameMenuLayer>();
        layer->InitState(S::Shown);
        layer->PauseButton = GameObject::Create("PauseButton", go->transform())->AddComponent<Button>();
        // The button starts shown and the panel hidden, as in play before a pause. Both pointers
        // are kept so that a test can finish either effect by itself; a second Make overwrites
        // them.
        buttonEffect = Effect(go->transform(), S::Shown, false);
        layer->PauseButtonEffect = buttonEffect;
        GameObject* panelGo = GameObject::Create("PausePanel", go->transform());
        panel = panelGo->AddComponent<PausePanel>();
        panelEffect = Effect(panelGo->transform(), S::Hidden, false);
        panel->PanelEffect = panelEffect;
        panel->ResumeButton = GameObject::Create("Resume", panelGo->transform())->AddComponent<Button>();
        panel->MenuButton = GameObject::Create("Menu", panelGo->transform())->AddComponent<Button>();
        panel->InitState(PanelState::Closed);
        layer->PausePanel = panel;
        go->SetActive(true);
        Frames(1);
        return layer;
    }
    PausePanel* panel = nullptr;
    ProbeShowHide* buttonEffect = nullptr;
    ProbeShowHide* panelEffect = nullptr;
    std::vector<std::string> loads;
};

// Walks through one pause and its end. The pause flag flips with the press, while the panel passes
// through Open and Close and reaches Opened and Closed only when its effect finishes. The resume
// button can be pressed in the Opened state alone, so a tap during a transition does nothing.
TEST_F(PauseMenuTest, PauseButtonOpensThePanelAndPausesCloseBringsTheButtonBack) {
    IngameMenuLayer* layer = Make();
    layer->PauseButton->OnSubmit();
    EXPECT_EQ(panel->State(), PanelState::Open);
    EXPECT_TRUE(GamePauseManager::IsPause());
    EXPECT_EQ(buttonEffect->State(), S::Hide);
    EXPECT_FALSE(panel->ResumeButton->interactable()) << "not before the panel has shown";
    panelEffect->Finish();
    EXPECT_EQ(panel->State(), PanelState::Opened);
    EXPECT_TRUE(panel->ResumeButton->interactable());
    // The flag turned at the press; the time scale is read after some frames have passed, here and
    // again after resuming.
    Frames(10);
    EXPECT_EQ(Time::TimeScale(), 0.0f);

    // The button's hiding is completed first, so its return begins from a hidden button.
    buttonEffect->Finish();
    panel->ResumeButton->OnSubmit();
    EXPECT_FALSE(GamePauseManager::IsPause());
    EXPECT_EQ(panel->State(), PanelState::Close);
    EXPECT_EQ(buttonEffect->State(), S::Show) << "the button comes back as the close begins";
    EXPECT_FALSE(panel->ResumeButton->interactable());
    panelEffect->Finish();
    EXPECT_EQ(panel->State(), PanelState::Closed);
    Frames(60);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

// The first press asks for the main scene; the direct second call must not ask again. The game
// stays paused and the resume button locked, so play does not go on while the scene changes.
TEST_F(PauseMenuTest, MenuLeavesOnceWithoutLiftingThePause) {
    IngameMenuLayer* layer = Make();
    layer->OnPauseClicked();
    panelEffect->Finish();
    panel->MenuButton->OnSubmit();
    panel->Menu();
    EXPECT_EQ(loads, (std::vector<std::string>{"MainScene"}));
    EXPECT_TRUE(GamePauseManager::IsPause());
    EXPECT_FALSE(panel->ResumeButton->interactable());
}

// Without game data the panel reloads the scene that is active; with a selected level it loads
// that level's scene.
TEST_F(PauseMenuTest, RepeatReloadsTheSelectedLevelOrTheActiveScene) {
    Make();
    panel->Repeat();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], rt.ActiveScene()->name());
    IngameMenuLayer* second = Make();
    auto* data = AssetDatabase::Create<GameData>("Game");
    auto* planet = AssetDatabase::Create<PlanetData>("Moon");
    planet->Levels.push_back(LevelData{"1", "level.name.1", "level.task.landing", "Moon1", 0, {}});
    data->SetSelectedPlanetData(planet);
    // The selection points into the planet's vector, so no level may be added after this.
    data->SetSelectedLevelData(&planet->Levels[0]);
    second->PausePanel->GameData = data;
    second->PausePanel->Repeat();
    EXPECT_EQ(loads.back(), "Moon1");
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// Changes the data objects and checks the view right after, with no frame in between, so it has to
// listen for changes. The hull gauge shows a share of the maximum: 150 of 200 gives 0.75.
TEST_F(IngameTest, LanderViewFollowsHullAndCargo) {
    auto* hull = AssetDatabase::Create<FloatVariable>("Hull");
    hull->MaxValue = 200;
    hull->SetValue(200);
    auto* inventory = AssetDatabase::Create<InventoryData>("Inventory");
    auto* volume = AssetDatabase::Create<FloatVariable>("Volume");
    inventory->SetVolume(volume);
    auto* item = AssetDatabase::Create<ItemData>("Crate");
    item->Icon = "ui/sprites/Glow.png";

    GameObject* go = GameObject::Create("LanderView");
    // Kept inactive until its fields are set, so that switching it on reads the hull and the
    // cargo. The empty cargo panel is already hidden before the first frame.
    go->SetActive(false);
    auto* layer = go->AddComponent<LanderViewLayer>();
    layer->InitState(S::Shown);
    layer->Hull = hull;
    layer->Inventory = inventory;
    layer->HullSlider = GameObject::Create("Gauge", go->transform())->AddComponent<HullSlider>();
    GameObject* panel = GameObject::Create("Cargo", go->transform());
    layer->InventoryPanel = panel;
    layer->ItemImage = GameObject::Create("Item", panel->transform())->AddComponent<Image>();
    layer->VolumeSlider = GameObject::Create("Volume", panel->transform())->AddComponent<Slider>();
    go->SetActive(true);
    EXPECT_FALSE(panel->activeSelf()) << "no cargo, no cargo panel";
    Frames(1);
    EXPECT_FLOAT_EQ(layer->HullSlider->Value(), 1.0f);
    hull->SetValue(150);
    EXPECT_FLOAT_EQ(layer->HullSlider->Value(), 0.75f);
    inventory->SetItemData(item);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(layer->ItemImage->sprite, "ui/sprites/Glow.png");
    volume->SetValue(0.4f);
    EXPECT_FLOAT_EQ(layer->VolumeSlider->value(), 0.4f);
    go->SetActive(false);  // no longer listening
    hull->SetValue(50);
    // A layer still listening would show 50 of 200, that is 0.25; the old 0.75 proves that
    // switching it off ended the updates.
    EXPECT_FLOAT_EQ(layer->HullSlider->Value(), 0.75f);
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// Sets up a planet with three levels and logs both ways of loading, with a prefix that tells fast
// from full. The full load also logs its header, so the localized title is checked with the scene
// name.
class ContinueTest : public IngameTest {
protected:
    ContinueTest() {
        LevelNavigation::FastLoadHandler = [this](const std::string& scene) { loads.push_back("fast:" + scene); };
        LevelNavigation::FullLoadHandler = [this](const std::string& scene, const LoadingData& data) {
            loads.push_back("full:" + scene + ":" + data.Header);
        };
        LocalizationManager::Clear();
        // Each row holds the key, the English text and the Russian text. The language is set to
        // English below, so the headers in the cases can be compared word for word.
        LocalizationManager::AddTable("test", "planet.test.name,Testa,Теста\nlevel.name.2,Level 2,Уровень 2\n");
        LocalizationManager::ChangeLanguage(GameLanguage::English);
        game = AssetDatabase::Create<GameData>("Game");
        planet = AssetDatabase::Create<PlanetData>("Testa");
        planet->PlanetId = "continue_test_planet";
        planet->PlanetNameTextId = "planet.test.name";
        // The number after the scene name is the count of stars a level asks for: the first two
        // are open from the start, the third wants 5.
        planet->Levels = {LevelData{"1", "level.name.1", "", "Testa1", 0, {}},
                          LevelData{"2", "level.name.2", "", "Testa2", 0, {}},
                          LevelData{"3", "level.name.3", "", "Testa3", 5, {}}};
        game->SetSelectedPlanetData(planet);
    }
    // Handlers and tables are static. The handlers point to this fixture, and the texts would leak
    // into other tests.
    ~ContinueTest() override {
        LevelNavigation::FastLoadHandler = nullptr;
        LevelNavigation::FullLoadHandler = nullptr;
        LocalizationManager::Clear();
    }
    ResultMenuLayer* Make() {
        auto* layer = GameObject::Create("Result")->AddComponent<ResultMenuLayer>();
        layer->GameData = game;
        return layer;
    }
    std::vector<std::string> loads;
    GameData* game = nullptr;
    PlanetData* planet = nullptr;
};

// Going on from level 1 loads level 2 in full under the header "Testa - Level 2". A locked next
// level, no next level, or no selection at all leads back to the main scene by the fast load.
TEST_F(ContinueTest, ContinueGoesOnOnlyToAnOpenNextLevel) {
    struct Case {
        int selected;  // -1: none
        std::string load;
    };
    const Case cases[] = {{0, "full:Testa2:Testa - Level 2"},
                          {1, "fast:MainScene"},  // the next level wants more stars than the planet has
                          {2, "fast:MainScene"},  // the last level
                          {-1, "fast:MainScene"}};
    for (const Case& c : cases) {
        loads.clear();
        game->SetSelectedLevelData(c.selected < 0 ? nullptr : &planet->Levels[static_cast<size_t>(c.selected)]);
        // A new layer for each case, because one that has already continued ignores further calls.
        ResultMenuLayer* layer = Make();
        layer->Continue();
        layer->Continue();  // a second tap does not load again
        EXPECT_EQ(loads, (std::vector<std::string>{c.load})) << c.selected;
        // Going on also moves the selection to the next level, so the game data agrees with the
        // scene being loaded.
        if (c.selected == 0) {
            EXPECT_EQ(game->SelectedLevelData(), &planet->Levels[1]);
        }
    }
}

// A missing text shows its key on screen and leaves a line in the log, so a gap is visible and can
// be found. A known key gives its text in the current language.
TEST_F(ContinueTest, MissingLocalizationKeyIsLoggedAndShownAsTheKey) {
    // Created before the lookup, so that it catches the message.
    LogCapture log;
    EXPECT_EQ(LocalizedOrKey("result.nosuchkey"), "result.nosuchkey");
    EXPECT_TRUE(log.Contains("Missing localization key: result.nosuchkey"));
    EXPECT_EQ(LocalizedOrKey("planet.test.name"), "Testa");
}

}  // namespace
}  // namespace tf
