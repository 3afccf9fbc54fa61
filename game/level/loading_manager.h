#pragma once
// The one loading screen: it covers every change of scene. A fast load uncovers the new scene on
// its own; a full load shows the level's task and waits for Play.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/singleton.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/showhide/show_hide_group.h"
#include "game/level/loading_data.h"

namespace tf {

class Text;
class Button;
class LoadingInfoPanel;
class TutorialViewGroup;
class ShowHideGroup;

class LoadingManager : public ResourceSingleton<LoadingManager> {
public:
    Ref<Text> Header;
    Ref<Button> PlayButton;
    Ref<LoadingInfoPanel> ShortInfo;
    Ref<LoadingInfoPanel> TutorialInfo;
    Ref<TutorialViewGroup> TutorialGroup;
    Ref<BaseShowHide> BackgroundEffect;
    Ref<BaseShowHide> HeaderEffect;
    Ref<BaseShowHide> ProgressEffect;
    Ref<BaseShowHide> ButtonEffect;
    Ref<BaseShowHide> ShowrtInfoEffect;
    Ref<BaseShowHide> TutorialInfoEffect;

    static void Fields(FieldList<LoadingManager>& f);

    // Fast load: backdrop and progress only.
    static void LoadScene(const std::string& scene);
    // Full load: header, task and Play.
    static void LoadScene(const std::string& scene, const LoadingData& data);

    void FastLoadAsync(const std::string& scene);
    void LoadAsync(const std::string& scene, const LoadingData& data);
    // The Play button's handler.
    void OnPlay();

    // From the start of a load until the screen is down again.
    bool IsBusy() const { return _busy; }
    BaseShowHide* ContentEffect() const { return _contentEffect.Get(); }

    void OnDestroy() override;

protected:
    void OnInitialize() override;

private:
    // Loads the scene, then calls onLoaded(ok) one frame after the load is done.
    Routine LoadSceneRoutine(std::string scene, std::function<void(bool)> onLoaded);
    void SetPlayInteractable(bool value);
    void Uncover();
    bool Begin(const std::string& scene);

    Ref<BaseShowHide> _contentEffect;
    std::unique_ptr<ShowHideGroup> _group;
    bool _busy = false;
};

}  // namespace tf
