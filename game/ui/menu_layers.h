/*
 * Each layer fills in the same hooks of BaseLayer: OnShow and OnHide report their end through a
 * callback, OnSetShown and OnSetHidden set the final state without one. The widgets are named in
 * Fields and may be missing, so they are tested before use. The planet and level layers hold a
 * light and a dark set of widgets, and private members point at the set in use, from which _group
 * is built.
 */
#pragma once
// The three navigation layers of the menu scene: main menu, planet list, level list.
#include <memory>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/showhide/show_hide_group.h"
#include "game/ui/base_layer.h"
#include "game/ui/base_panel.h"

namespace tf {

class Button;
class GameData;
class PlanetData;
struct LevelData;
class SideToggle;
class PlanetsPanel;
class LevelsPanel;
class StatisticPanel;
class LocalizedText;
class ShowHideGroup;
struct PlanetEntry;

class MainMenuLayer : public BaseLayer {
public:
    Ref<BaseShowHide> Header;
    Ref<BasePanel> ButtonsPanel;
    Ref<tf::Button> PlayButton;
    Ref<tf::Button> AchievementsButton;
    Ref<tf::Button> SettingsButton;
    Ref<tf::Button> SocialButton;
    Ref<tf::Button> PrivacyButton;
    // Desktop only: asks, then quits (phones leave apps their own way).
    Ref<tf::Button> QuitButton;
    Ref<BasePanel> SettingsPanel;
    Ref<BasePanel> AchievementsPanel;
    Ref<BasePanel> SocialPanel;
    Ref<BasePanel> PrivacyPanel;

    static void Fields(FieldList<MainMenuLayer>& f);
    void Start() override;
    void OnDestroy() override;

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    // Closes an open panel first; the question about quitting comes when none is open.
    void OnCloseLayer() override;

private:
    void OnPlay();
    void AskToQuit();
    void CloseRanks();
    void OpenPanel(BasePanel* panel);
    void OnPanelState(BasePanel* panel, PanelState state);
};

class PlanetsMenuLayer : public BaseLayer {
public:
    // May be null: Awake then logs an error and leaves the planet panels unfilled.
    tf::GameData* GameDataAsset = nullptr;
    Ref<tf::Button> CloseButton;
    // The member hides the type of the same name inside the class, hence the tf:: in front of the
    // type.
    Ref<tf::SideToggle> SideToggle;
    Ref<BaseShowHide> LightGradient;
    Ref<BaseShowHide> DarkGradient;
    Ref<PlanetsPanel> LightPlanetsPanel;
    Ref<PlanetsPanel> DarkPlanetsPanel;
    Ref<StatisticPanel> LightStatistic;
    Ref<StatisticPanel> DarkStatistic;
    Ref<BaseShowHide> HeaderEffect;
    Ref<BaseShowHide> ToggleEffect;

    static void Fields(FieldList<PlanetsMenuLayer>& f);
    PlanetsMenuLayer();
    ~PlanetsMenuLayer() override;
    void Awake() override;
    void OnDestroy() override;

    // The planet list's answer to a tap: the level list, or a message with the missing stars.
    void OnPlanetClicked(PlanetData* planet);

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;
    void OnCloseLayer() override;

private:
    void BuildGroup();
    void PreferFocus();
    void OnSideChanged(bool light);
    void OnCloseButton();
    void ShowLockMessage(const PlanetData& planet, const PlanetEntry& entry);

    // Chosen in Awake and exchanged by OnSideChanged as the old parts finish hiding. The gradient
    // and the panel change separately, so in the middle of a switch they can belong to different
    // sides.
    Ref<BaseShowHide> _workGradientGrid;
    Ref<BaseShowHide> _workPanel;
    Ref<BaseShowHide> _statisticPanel;
    // Replaced at each show and hide, and null again after OnStop.
    std::unique_ptr<ShowHideGroup> _group;
};

class LevelsMenuLayer : public BaseLayer {
public:
    tf::GameData* GameDataAsset = nullptr;
    Ref<LocalizedText> Header;
    Ref<tf::Button> CloseButton;
    Ref<GameObject> LightGrid;
    Ref<GameObject> DarkGrid;
    Ref<LevelsPanel> LightLevels;
    Ref<LevelsPanel> DarkLevels;
    Ref<StatisticPanel> LightStatistic;
    Ref<StatisticPanel> DarkStatistic;
    Ref<BaseShowHide> HeaderEffect;

    static void Fields(FieldList<LevelsMenuLayer>& f);
    LevelsMenuLayer();
    ~LevelsMenuLayer() override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void OnLevelClicked(const LevelData* level);
    // Null before OnEnable has picked a side, or when that side has no panel.
    LevelsPanel* ShownLevels() const { return _levels.Get(); }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;
    void OnCloseLayer() override;

private:
    void OnCloseButton();
    void PreferFocus();
    // Both follow the side found in OnEnable and stay until it runs again.
    Ref<LevelsPanel> _levels;
    Ref<StatisticPanel> _statistic;
    // Built in OnEnable from the two members above, so it must be rebuilt whenever they change.
    std::unique_ptr<ShowHideGroup> _group;
};

}  // namespace tf
