/*
 * Drives the three layers of the menu, each of which shows and hides its own parts and moves on by
 * asking LayerManager for another layer. Play leads to the planets, a planet to its levels and a
 * level to LoadingManager, with the chosen side, planet and level carried between them in
 * GameData. The planet and level layers gather the widgets of the side in use into a
 * ShowHideGroup, so the side has to be settled before a group is built. Handlers are added in
 * Awake or Start and removed in OnDestroy.
 */
#include "game/ui/menu_layers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/focus.h"
#include "engine/ui/selectable.h"
#include "game/data/game_data.h"
#include "game/data/player_data.h"
#include "game/effects/showhide/show_hide_group.h"
#include "game/level/loading_manager.h"
#include "game/ui/layers_manager.h"
#include "game/ui/levels_panel.h"
#include "game/ui/localization_manager.h"
#include "game/ui/localized_text.h"
#include "game/ui/menu_panels.h"
#include "game/ui/message_box.h"
#include "game/ui/message_layer.h"
#include "game/ui/planets_panel.h"
#include "game/ui/side_toggle.h"
#include "game/ui/statistic_panel.h"

namespace tf {

namespace {
// The card a keyboard player most likely wants: the first open one not yet finished with every
// star, else the first open one.
template <class Card, class Open, class Done>
Button* FirstSensible(const std::vector<Ref<Card>>& cards, Open open, Done done) {
    // `first` keeps the fallback while the search goes on. With a locked card, an open finished
    // one and an open unfinished one, the third is returned; were the third finished too, it would
    // be the second. Without an open card that has a button the result is null.
    Button* first = nullptr;
    for (const Ref<Card>& c : cards) {
        if (!c || !c->Button || !open(*c)) continue;
        if (!first) first = c->Button.Get();
        if (!done(*c)) return c->Button.Get();
    }
    return first;
}
}  // namespace

// ---- main menu ----

void MainMenuLayer::Fields(FieldList<MainMenuLayer>& f) {
    // Brings in the base layer's own fields, which the list below does not repeat.
    f.Inherit<BaseLayer>();
    f.Add("Header", &MainMenuLayer::Header);
    f.Add("ButtonsPanel", &MainMenuLayer::ButtonsPanel);
    f.Add("PlayButton", &MainMenuLayer::PlayButton);
    f.Add("AchievementsButton", &MainMenuLayer::AchievementsButton);
    f.Add("SettingsButton", &MainMenuLayer::SettingsButton);
    f.Add("SocialButton", &MainMenuLayer::SocialButton);
    f.Add("PrivacyButton", &MainMenuLayer::PrivacyButton);
    f.Add("QuitButton", &MainMenuLayer::QuitButton);
    f.Add("SettingsPanel", &MainMenuLayer::SettingsPanel);
    f.Add("AchievementsPanel", &MainMenuLayer::AchievementsPanel);
    f.Add("SocialPanel", &MainMenuLayer::SocialPanel);
    f.Add("PrivacyPanel", &MainMenuLayer::PrivacyPanel);
}

// The order matters: buttons are connected or switched off first, then CloseRanks packs those that
// are left, so it must not run earlier. The panels are closed before OnPanelState is attached,
// which keeps this first closing from being taken for a panel the player has just left.
void MainMenuLayer::Start() {
    // Its own start-up step instead of the base layer's.
    if (PlayButton) PlayButton->Clicked.Add(this, &MainMenuLayer::OnPlay);
    if (QuitButton) {
#if defined(__ANDROID__) || defined(__APPLE__) && TARGET_OS_IPHONE
        QuitButton->gameObject()->SetActive(false);
#else
        QuitButton->Clicked.Add(this, &MainMenuLayer::AskToQuit);
#endif
    }
    // Ties a button to the panel it opens. The handler is added under `this`, which lets OnDestroy
    // remove it although a lambda cannot be named to Remove.
    auto connect = [this](const Ref<tf::Button>& button, const Ref<BasePanel>& panel) {
        if (!button) return;
        if (!panel) {
            // A panel that is not built yet has no button either.
            button->gameObject()->SetActive(false);
            return;
        }
        // The handler outlives this call, so it holds a Ref of its own instead of the reference
        // passed in. The panel is looked up at the click, and OpenPanel ignores a null.
        Ref<BasePanel> p = panel;
        button->Clicked.Add(this, [this, p] { OpenPanel(p.Get()); });
    };
    connect(SettingsButton, SettingsPanel);
    connect(AchievementsButton, AchievementsPanel);
    // Community links that point nowhere yet are hidden, and with them a panel left empty.
    if (auto* social = dynamic_cast<tf::SocialPanel*>(SocialPanel.Get()); social && !social->HasLinks()) {
        if (SocialButton) SocialButton->gameObject()->SetActive(false);
    } else {
        // Also reached when SocialPanel is empty, because the cast then gives null; connect
        // switches the button off in that case.
        connect(SocialButton, SocialPanel);
    }
    connect(PrivacyButton, PrivacyPanel);
    CloseRanks();
    for (const Ref<BasePanel>* p : {&SettingsPanel, &AchievementsPanel, &SocialPanel, &PrivacyPanel})
        if (*p) (*p)->SetClosed();
    for (const Ref<BasePanel>* p : {&SettingsPanel, &AchievementsPanel, &SocialPanel, &PrivacyPanel})
        if (*p) (*p)->StateChanged.Add(this, &MainMenuLayer::OnPanelState);
}

// The buttons under Play that are switched off leave no holes: the ones shown move up into the
// top places of the column, in their order.
void MainMenuLayer::CloseRanks() {
    // `all` gives the places of the column, those of switched-off buttons included, and `shown`
    // the buttons that will fill them. With buttons at y 30, 0 and -30 and the middle one off, the
    // first stays at 30 and the last moves up to 0, leaving -30 empty.
    std::vector<RectTransform*> all, shown;
    for (const Ref<tf::Button>* b : {&SettingsButton, &SocialButton, &PrivacyButton, &AchievementsButton}) {
        RectTransform* rt = *b ? (*b)->rectTransform() : nullptr;
        if (!rt) continue;
        all.push_back(rt);
        if ((*b)->gameObject()->activeSelf()) shown.push_back(rt);
    }
    // A larger y counts as higher. The stable sort keeps buttons of equal height in the order of
    // the list above.
    auto above = [](RectTransform* a, RectTransform* b) { return a->anchoredPosition().y > b->anchoredPosition().y; };
    std::stable_sort(all.begin(), all.end(), above);
    std::stable_sort(shown.begin(), shown.end(), above);
    // The places are copied out before a button moves, since reading them in the last loop would
    // pick up positions already changed. `shown` holds a part of `all`, so places[i] stays in
    // range.
    std::vector<Vec2> places;
    for (RectTransform* rt : all) places.push_back(rt->anchoredPosition());
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->SetAnchoredPosition(places[i]);
}

// RemoveAll drops the lambdas made by connect along with the method handlers. They hold a bare
// `this`, and a button or panel that outlives the layer would otherwise call into a destroyed
// object.
void MainMenuLayer::OnDestroy() {
    for (const Ref<tf::Button>* b :
         {&PlayButton, &SettingsButton, &AchievementsButton, &SocialButton, &PrivacyButton, &QuitButton})
        if (*b) (*b)->Clicked.RemoveAll(this);
    for (const Ref<BasePanel>* p : {&SettingsPanel, &AchievementsPanel, &SocialPanel, &PrivacyPanel})
        if (*p) (*p)->StateChanged.RemoveAll(this);
}

void MainMenuLayer::OnPlay() {
    if (LayerManager) LayerManager->Show<PlanetsMenuLayer>();
}

// Clears the screen for the panel: buttons, header and quit button go before it opens.
// OnPanelState brings them back when the panel reports Closed.
void MainMenuLayer::OpenPanel(BasePanel* panel) {
    if (!panel) return;
    if (ButtonsPanel) ButtonsPanel->Close();
    if (Header) Header->HideAlter();
    if (QuitButton) QuitButton->gameObject()->SetActive(false);
    panel->Open();
}

// Undoes OpenPanel once one of the four panels has closed; other states are passed over. Start
// does not attach this to ButtonsPanel, so the closing of the buttons in OpenPanel does not bring
// them straight back.
void MainMenuLayer::OnPanelState(BasePanel*, PanelState state) {
    if (state != PanelState::Closed) return;
    UiFocus::Prefer(PlayButton.Get());
#if !(defined(__ANDROID__) || defined(__APPLE__) && TARGET_OS_IPHONE)
    // Needs the same platform test as Start, or a quit button switched off there would appear
    // after the first panel is closed.
    if (QuitButton) QuitButton->gameObject()->SetActive(true);
#endif
    if (Header) Header->ShowAlter();
    if (ButtonsPanel) ButtonsPanel->Open();
}

// The buttons alone decide when the layer counts as shown: the header runs beside them with no
// callback. Without a ButtonsPanel onCompleted is called at once, so the caller is not left
// waiting.
void MainMenuLayer::OnShow(Callback onCompleted) {
    UiFocus::Prefer(PlayButton.Get());
    if (Header) Header->ShowAlter();
    if (ButtonsPanel)
        ButtonsPanel->Open([cb = std::move(onCompleted)] {
            Log::Info("Main menu buttons shown");
            if (cb) cb();
        });
    else if (onCompleted)
        onCompleted();
}

// As in OnShow, the end of the buttons' animation is reported and the header's is not waited for.
void MainMenuLayer::OnHide(Callback onCompleted) {
    if (Header) Header->HideAlter();
    if (ButtonsPanel)
        ButtonsPanel->Close(std::move(onCompleted));
    else if (onCompleted)
        onCompleted();
}

// The base's step comes first here and last in OnSetHidden, a nesting the other two layers keep as
// well.
void MainMenuLayer::OnSetShown() {
    BaseLayer::OnSetShown();
    UiFocus::Prefer(PlayButton.Get());
    if (ButtonsPanel) ButtonsPanel->SetOpened();
    Log::Info("Main menu buttons shown");
    if (Header) Header->SetShown();
}

void MainMenuLayer::OnSetHidden() {
    if (ButtonsPanel) ButtonsPanel->SetClosed();
    if (Header) Header->SetHidden();
    BaseLayer::OnSetHidden();
}

// One request undoes one step. The first panel that is not Closed is closed and the method
// returns, so the question about quitting comes up only when all four are closed.
void MainMenuLayer::OnCloseLayer() {
    for (const Ref<BasePanel>* p : {&SettingsPanel, &AchievementsPanel, &SocialPanel, &PrivacyPanel}) {
        if (*p && (*p)->State() != PanelState::Closed) {
            (*p)->Close();
            return;
        }
    }
    AskToQuit();
}

// The message is filled in before its layer is shown. Without a LayerManager or a MessageLayer
// nothing happens, so the application never quits from here unasked.
void MainMenuLayer::AskToQuit() {
    if (!LayerManager) return;
    if (auto* message = LayerManager->GetLayer<MessageLayer>()) {
        message->InitExitMessage([] { Application::Quit(); }, {});
        LayerManager->Show<MessageLayer>();
    }
}

// ---- planet list ----

void PlanetsMenuLayer::Fields(FieldList<PlanetsMenuLayer>& f) {
    f.Inherit<BaseLayer>();
    // Content says GameData where the member is called GameDataAsset. The string is the name
    // content uses, so it has to stay when the member is renamed.
    f.Add("GameData", &PlanetsMenuLayer::GameDataAsset);
    f.Add("CloseButton", &PlanetsMenuLayer::CloseButton);
    f.Add("SideToggle", &PlanetsMenuLayer::SideToggle);
    f.Add("LightGradient", &PlanetsMenuLayer::LightGradient);
    f.Add("DarkGradient", &PlanetsMenuLayer::DarkGradient);
    f.Add("LightPlanetsPanel", &PlanetsMenuLayer::LightPlanetsPanel);
    f.Add("DarkPlanetsPanel", &PlanetsMenuLayer::DarkPlanetsPanel);
    f.Add("LightStatistic", &PlanetsMenuLayer::LightStatistic);
    f.Add("DarkStatistic", &PlanetsMenuLayer::DarkStatistic);
    f.Add("HeaderEffect", &PlanetsMenuLayer::HeaderEffect);
    f.Add("ToggleEffect", &PlanetsMenuLayer::ToggleEffect);
}

PlanetsMenuLayer::PlanetsMenuLayer() = default;
PlanetsMenuLayer::~PlanetsMenuLayer() = default;

// Leaves out null entries, so the result can be shorter than the list and its indexes need not
// match the list's.
static std::vector<std::string> PlanetIds(const std::vector<PlanetData*>& planets) {
    std::vector<std::string> ids;
    for (const PlanetData* p : planets)
        if (p) ids.push_back(p->PlanetId);
    return ids;
}

// Without GameData just the close button works: the return comes before the panels are filled,
// before the side is chosen and before SideToggle is listened to.
void PlanetsMenuLayer::Awake() {
    if (CloseButton) CloseButton->Clicked.Add(this, &PlanetsMenuLayer::OnCloseButton);
    tf::GameData* data = GameDataAsset;
    if (!data) {
        Log::Error("Planets menu: no GameData");
        return;
    }
    if (LightPlanetsPanel) {
        LightPlanetsPanel->Init(data->LightPlanets, data);
        LightPlanetsPanel->PlanetClicked.Add(this, &PlanetsMenuLayer::OnPlanetClicked);
    }
    if (DarkPlanetsPanel) {
        DarkPlanetsPanel->Init(data->DarkPlanets, data);
        DarkPlanetsPanel->PlanetClicked.Add(this, &PlanetsMenuLayer::OnPlanetClicked);
    }
    if (DarkStatistic) DarkStatistic->Init(PlanetIds(data->DarkPlanets));
    if (LightStatistic) LightStatistic->Init(PlanetIds(data->LightPlanets));
    const bool dark = data->DarkSide();
    // The toggle counts in light and GameData in dark, hence the negation here and again in
    // OnSideChanged.
    if (SideToggle) SideToggle->SetStartSide(!dark);
    // These three members name the side in use and are what BuildGroup reads. OnSideChanged
    // exchanges them later.
    _workGradientGrid = dark ? DarkGradient : LightGradient;
    _workPanel = dark ? Ref<BaseShowHide>(DarkPlanetsPanel.Get()) : Ref<BaseShowHide>(LightPlanetsPanel.Get());
    _statisticPanel = dark ? Ref<BaseShowHide>(DarkStatistic.Get()) : Ref<BaseShowHide>(LightStatistic.Get());
    // The side not shown starts hidden, so a side switch has nothing to hide twice.
    for (BaseShowHide* e : {dark ? LightGradient.Get() : DarkGradient.Get(),
                            static_cast<BaseShowHide*>(dark ? LightPlanetsPanel.Get() : DarkPlanetsPanel.Get()),
                            static_cast<BaseShowHide*>(dark ? LightStatistic.Get() : DarkStatistic.Get())})
        if (e) e->InitState(ShowHideState::Hidden);
    // Attached last, so that nothing done to the toggle during set-up is taken for a switch by the
    // player.
    if (SideToggle) SideToggle->SideChanged.Add(this, &PlanetsMenuLayer::OnSideChanged);
}

void PlanetsMenuLayer::OnDestroy() {
    if (CloseButton) CloseButton->Clicked.RemoveAll(this);
    if (SideToggle) SideToggle->SideChanged.RemoveAll(this);
    if (LightPlanetsPanel) LightPlanetsPanel->PlanetClicked.RemoveAll(this);
    if (DarkPlanetsPanel) DarkPlanetsPanel->PlanetClicked.RemoveAll(this);
}

// Made anew for each show and hide, because a side switch exchanges three of the five members and
// an older group would still hold the previous side. Assigning the new group destroys the old one.
void PlanetsMenuLayer::BuildGroup() {
    _group = std::make_unique<ShowHideGroup>(std::vector<Ref<BaseShowHide>>{
        HeaderEffect, ToggleEffect, _workPanel, _statisticPanel, _workGradientGrid});
}

// No planet counts as finished here, so the first unlocked card gets the focus. The side is read
// from GameData, which OnSideChanged updates at once, while _workPanel waits until the old panel
// has gone.
void PlanetsMenuLayer::PreferFocus() {
    const bool dark = GameDataAsset && GameDataAsset->DarkSide();
    const Ref<PlanetsPanel>& panel = dark ? DarkPlanetsPanel : LightPlanetsPanel;
    if (!panel) return;
    UiFocus::Prefer(FirstSensible(
        panel->Cards(), [](const PlanetInfoView& v) { return v.LockState() == LockType::Unlock; },
        [](const PlanetInfoView&) { return false; }));
}

void PlanetsMenuLayer::OnShow(Callback onCompleted) {
    PreferFocus();
    BuildGroup();
    _group->Show([cb = std::move(onCompleted)] {
        Log::Info("Planet list shown");
        if (cb) cb();
    });
}
void PlanetsMenuLayer::OnHide(Callback onCompleted) {
    BuildGroup();
    _group->Hide(std::move(onCompleted));
}
void PlanetsMenuLayer::OnSetShown() {
    BaseLayer::OnSetShown();
    PreferFocus();
    BuildGroup();
    _group->SetShown();
}
void PlanetsMenuLayer::OnSetHidden() {
    BuildGroup();
    _group->SetHidden();
    BaseLayer::OnSetHidden();
}
// The callback is cleared before the group is dropped, so that a show or hide cut short does not
// report its completion.
void PlanetsMenuLayer::OnStop() {
    if (_group) _group->ClearCallback();
    _group.reset();
}

// Hides this layer first and asks for the main menu when that is done, whereas the close button
// asks for it directly. The step runs later and uses `this`, so it goes through BindWeak.
void PlanetsMenuLayer::OnCloseLayer() {
    Hide(BindWeak(this, [this] {
        if (LayerManager) LayerManager->Show<MainMenuLayer>();
    }));
}

void PlanetsMenuLayer::OnCloseButton() {
    if (LayerManager) LayerManager->Show<MainMenuLayer>();
}

// Stores the new side, then lets each new part wait for an old one to hide. With light true,
// LightGradient follows DarkGradient, while LightPlanetsPanel and LightStatistic both follow
// DarkPlanetsPanel. DarkStatistic hides with nothing waiting for it.
void PlanetsMenuLayer::OnSideChanged(bool light) {
    if (GameDataAsset) GameDataAsset->SetDarkSide(!light);
    Ref<BaseShowHide> gradient = light ? LightGradient : DarkGradient;
    Ref<BaseShowHide> panel(light ? static_cast<BaseShowHide*>(LightPlanetsPanel.Get())
                                  : static_cast<BaseShowHide*>(DarkPlanetsPanel.Get()));
    Ref<BaseShowHide> statistic(light ? static_cast<BaseShowHide*>(LightStatistic.Get())
                                      : static_cast<BaseShowHide*>(DarkStatistic.Get()));
    BaseShowHide* oldGradient = (light ? DarkGradient : LightGradient).Get();
    BaseShowHide* oldPanel = light ? static_cast<BaseShowHide*>(DarkPlanetsPanel.Get())
                                   : static_cast<BaseShowHide*>(LightPlanetsPanel.Get());
    BaseShowHide* oldStatistic = light ? static_cast<BaseShowHide*>(DarkStatistic.Get())
                                       : static_cast<BaseShowHide*>(LightStatistic.Get());
    // The member changes inside the callback, not before it, so a group built while the old
    // gradient is still hiding holds that gradient and not the one yet to come. showPanel works
    // the same way.
    auto showGradient = BindWeak(this, [this, gradient] {
        _workGradientGrid = gradient;
        if (gradient) gradient->Show();
    });
    auto showPanel = BindWeak(this, [this, panel, statistic] {
        _workPanel = panel;
        if (panel) panel->Show();
        _statisticPanel = statistic;
        if (statistic) statistic->Show();
    });
    // A missing old part has no end to wait for, so its successor is shown directly; otherwise the
    // new side would never appear.
    if (oldGradient)
        oldGradient->HideAlter(showGradient);
    else
        showGradient();
    if (oldPanel)
        oldPanel->HideAlter(showPanel);
    else
        showPanel();
    if (oldStatistic) oldStatistic->HideAlter();
}

void PlanetsMenuLayer::OnPlanetClicked(PlanetData* planet) {
    if (!planet || !GameDataAsset) return;
    const PlanetEntry entry = GameDataAsset->CheckPlanetEntry(*planet);
    if (entry.Lock == LockType::StarsLock) {
        ShowLockMessage(*planet, entry);
        return;
    }
    // Has to be stored before the level list is asked for, because LevelsMenuLayer::OnEnable fills
    // its header, levels and statistic from the selected planet.
    GameDataAsset->SetSelectedPlanetData(planet);
    if (LayerManager) LayerManager->Show<LevelsMenuLayer>();
}

void PlanetsMenuLayer::ShowLockMessage(const PlanetData& planet, const PlanetEntry& entry) {
    MessageLayer* message = LayerManager ? LayerManager->GetLayer<MessageLayer>() : nullptr;
    if (!message) {
        Log::Warning("Planets menu: no message layer to explain the lock of " + planet.PlanetId);
        return;
    }
    // The text key tells which of the two requirements is unmet. The messages take the stars
    // already collected and the stars needed, so the missing ones are subtracted: 20 needed with 5
    // missing gives 15 and 20.
    if (entry.MessageTextId == "message.needlightstars.description")
        message->InitLightStarsMessage(planet.RequestLightStars - entry.MissingStars, planet.RequestLightStars, {});
    else
        message->InitDarkPlanetMessage(planet.RequestParentStars - entry.MissingStars, planet.RequestParentStars, {});
    // LayerManager cannot be null at this point, since `message` was obtained through it.
    LayerManager->Show<MessageLayer>();
}

// ---- level list ----

void LevelsMenuLayer::Fields(FieldList<LevelsMenuLayer>& f) {
    f.Inherit<BaseLayer>();
    f.Add("GameData", &LevelsMenuLayer::GameDataAsset);
    f.Add("Header", &LevelsMenuLayer::Header);
    f.Add("CloseButton", &LevelsMenuLayer::CloseButton);
    f.Add("LightGrid", &LevelsMenuLayer::LightGrid);
    f.Add("DarkGrid", &LevelsMenuLayer::DarkGrid);
    f.Add("LightLevels", &LevelsMenuLayer::LightLevels);
    f.Add("DarkLevels", &LevelsMenuLayer::DarkLevels);
    f.Add("LightStatistic", &LevelsMenuLayer::LightStatistic);
    f.Add("DarkStatistic", &LevelsMenuLayer::DarkStatistic);
    f.Add("HeaderEffect", &LevelsMenuLayer::HeaderEffect);
}

LevelsMenuLayer::LevelsMenuLayer() = default;
LevelsMenuLayer::~LevelsMenuLayer() = default;

// Holds just the wiring that is the same for every planet. What depends on the selected planet or
// side waits for OnEnable, as the choice can differ from one visit to the next.
void LevelsMenuLayer::Awake() {
    if (CloseButton) CloseButton->Clicked.Add(this, &LevelsMenuLayer::OnCloseButton);
    for (const Ref<LevelsPanel>* p : {&LightLevels, &DarkLevels}) {
        if (!*p) continue;
        (*p)->Prepare();
        (*p)->LevelClicked.Add(this, &LevelsMenuLayer::OnLevelClicked);
    }
}

void LevelsMenuLayer::OnDestroy() {
    if (CloseButton) CloseButton->Clicked.RemoveAll(this);
    for (const Ref<LevelsPanel>* p : {&LightLevels, &DarkLevels})
        if (*p) (*p)->LevelClicked.RemoveAll(this);
}

// Picks the side, builds the group from that side's panels and then fills them for the selected
// planet. Without GameData the light side is used, and without a selected planet the panels and
// the header keep what they had.
void LevelsMenuLayer::OnEnable() {
    const bool dark = GameDataAsset && GameDataAsset->DarkSide();
    _levels = dark ? DarkLevels : LightLevels;
    _statistic = dark ? DarkStatistic : LightStatistic;
    _group = std::make_unique<ShowHideGroup>(std::vector<BaseShowHide*>{
        HeaderEffect.Get(), static_cast<BaseShowHide*>(_levels.Get()), static_cast<BaseShowHide*>(_statistic.Get())});
    PlanetData* planet = GameDataAsset ? GameDataAsset->SelectedPlanetData() : nullptr;
    if (planet) {
        if (_levels) _levels->Init(planet->PlanetId, planet->Levels);
        if (_statistic) _statistic->Init({planet->PlanetId});
        if (Header) Header->SetTextId(planet->PlanetNameTextId);
    }
    // The grids are plain objects outside the group, so they are switched at once and take no part
    // in the show and hide effects.
    if (GameObject* g = DarkGrid.Get()) g->SetActive(dark);
    if (GameObject* g = LightGrid.Get()) g->SetActive(!dark);
}

void LevelsMenuLayer::PreferFocus() {
    LevelsPanel* panel = _levels.Get();
    if (!panel) return;
    std::vector<Ref<LevelInfoView>> cards;
    // The rows are strung together in order, so the search runs through a whole row before it
    // starts the next.
    for (const auto& row : panel->Rows()) cards.insert(cards.end(), row.begin(), row.end());
    UiFocus::Prefer(FirstSensible(
        cards, [](const LevelInfoView& v) { return !v.Locked(); },
        [](const LevelInfoView& v) {
            // One star that is off makes the level unfinished. Empty entries are passed over, so a
            // card without star toggles counts as finished and is chosen only as the fallback.
            for (const Ref<Toggle>& s : v.Stars)
                if (s && !s->isOn()) return false;
            return true;
        }));
}

void LevelsMenuLayer::OnShow(Callback onCompleted) {
    // OnEnable is run by hand if it has not built a group yet, because the group is used below
    // without a test. OnHide and OnSetShown do the same.
    if (!_group) OnEnable();
    PreferFocus();
    _group->Show(std::move(onCompleted));
}
void LevelsMenuLayer::OnHide(Callback onCompleted) {
    if (!_group) OnEnable();
    _group->Hide(std::move(onCompleted));
}
void LevelsMenuLayer::OnSetShown() {
    BaseLayer::OnSetShown();
    if (!_group) OnEnable();
    PreferFocus();
    _group->SetShown();
}
void LevelsMenuLayer::OnSetHidden() {
    // Does not build a group just to hide it: before the first OnEnable the base's step is enough.
    if (_group) _group->SetHidden();
    BaseLayer::OnSetHidden();
}
// Unlike the planet list, this layer keeps its group, which OnEnable builds and later shows and
// hides use again.
void LevelsMenuLayer::OnStop() {
    if (_group) _group->ClearCallback();
}

// Goes the close button's way, without the planet list's step of hiding first.
void LevelsMenuLayer::OnCloseLayer() { OnCloseButton(); }

void LevelsMenuLayer::OnCloseButton() {
    if (LayerManager) LayerManager->Show<PlanetsMenuLayer>();
}

void LevelsMenuLayer::OnLevelClicked(const LevelData* level) {
    if (!level || !GameDataAsset) return;
    PlanetData* planet = GameDataAsset->SelectedPlanetData();
    GameDataAsset->SetSelectedLevelData(level);
    const std::string planetName =
        planet ? LocalizationManager::GetLocalizableText(planet->PlanetNameTextId) : std::string();
    // The loading gets finished strings rather than keys, in the language active at the click.
    // Without a selected planet the dispatcher's name is left empty.
    LoadingData data(planetName + " - " + LocalizationManager::GetLocalizableText(level->LevelNameTextId),
                     LocalizationManager::GetLocalizableText(level->TaskTextId),
                     planet ? LocalizationManager::GetLocalizableText(planet->DispatcherNameTextId) : std::string(),
                     level->TutorialFrames);
    LoadingManager::LoadScene(level->SceneName, data);
}

TF_REGISTER_COMPONENT(MainMenuLayer);
TF_REGISTER_COMPONENT(PlanetsMenuLayer);
TF_REGISTER_COMPONENT(LevelsMenuLayer);

}  // namespace tf
