#pragma once
// The planet cards of one side of the planet list.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/core/coroutine_manager.h"
#include "game/data/game_data.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class Image;
class Text;
class Button;
class LocalizedText;
class Template;
class GameObject;
class Transform;

class PlanetInfoView : public Component {
public:
    Ref<Image> PlanetImage;
    Ref<LocalizedText> PlanetName;
    Ref<LocalizedText> PlanetDescription;
    Ref<Text> StarsCount;
    Ref<GameObject> LockScreen;
    Ref<Text> UnlockLightStarsCount;
    Ref<Text> UnlockParensStarsCount;
    Ref<tf::Button> Button;
    Ref<BaseShowHide> Effect;

    static void Fields(FieldList<PlanetInfoView>& f);
    void Awake() override;
    void OnDestroy() override;

    void Init(const PlanetData& planetData, int32_t score, Callback onClick);
    // A locked card stays clickable: the click explains the lock.
    void Lock(LockType value);
    void Interactable(bool value);
    LockType LockState() const { return _lock; }

private:
    void OnButton();
    LockType _lock = LockType::Unlock;
    Callback _onClick;
};

class PlanetsPanel : public BaseShowHide {
public:
    const Template* PlanetInfoViewTemplate = nullptr;
    Ref<Transform> PlanetInfoViewParent;
    float PlanetInfoViewShowDelay = 0.1f;
    // Distance between card centres, cards centred on the parent; 0 leaves placement to the template.
    float CardSpacing = 0;
    Event<PlanetsPanel, PlanetData*> PlanetClicked;

    static void Fields(FieldList<PlanetsPanel>& f);

    // Builds one card per planet, in catalogue order, locked by the catalogue's planet rule.
    void Init(const std::vector<PlanetData*>& planetsData, const GameData* catalogue = nullptr);
    const std::vector<Ref<PlanetInfoView>>& Cards() const { return _views; }

    void OnDisable() override { StopDelays(); }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override { StopDelays(); }

private:
    void StopDelays();
    void ShowCheck();
    void HideCheck();
    std::vector<Ref<PlanetInfoView>> _views;
    std::vector<CoroutineLink> _delays;
    Callback _onComplete;
};

}  // namespace tf
