#pragma once
// The achievements panel of the main menu: one view per achievement of the catalogue, locked or
// unlocked, an info panel for the selected one, and the online sign-in button.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/math.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/ui/base_panel.h"

namespace tf {

class AchievementData;
class AudioSource;
class Button;
class Image;
class IStorage;
class LocalizedText;
class Transform;

class AchievementView : public Component {
public:
    Ref<GameObject> LockedView;
    Ref<Image> LockedImage;
    Ref<GameObject> UnlockedView;
    Ref<Image> UnlockedImage;
    Ref<BaseShowHide> SelectedEffect;
    Ref<AudioSource> Audio;
    Event<AchievementView, AchievementView*, const AchievementData*> OnClick;

    static void Fields(FieldList<AchievementView>& f);
    void Awake() override;
    void OnDestroy() override;

    void Init(const AchievementData* data);
    void Lock();
    void Unlock();
    bool IsUnlocked() const { return _unlocked; }
    void SetSelected(bool selected);
    bool Selected() const { return _selected; }
    const AchievementData* Data() const { return _achievementData; }
    // What a tap does (also for tests and input scripts).
    void Click();

private:
    bool _selected = false;
    bool _unlocked = false;
    const AchievementData* _achievementData = nullptr;
};

class AchievementInfoPanel : public Component {
public:
    Ref<LocalizedText> AchievementHeaderText;
    Ref<LocalizedText> AchievementDescriptionText;
    Ref<GameObject> Unlocked;
    Ref<Image> UnlockedAchievementImage;
    Ref<GameObject> Locked;
    Ref<Image> LockedAchievementImage;
    Ref<BaseShowHide> Effect;

    static void Fields(FieldList<AchievementInfoPanel>& f);

    void FillData(const AchievementData* data);
    void Show(const AchievementData* data);
    void InstanceShow(const AchievementData* data);
    const AchievementData* Shown() const { return _data; }

private:
    const AchievementData* _data = nullptr;
};

class AchievementsPanel : public BasePanel {
public:
    Ref<Transform> GridRoot;
    const Template* AchievementViewTemplate = nullptr;
    Ref<AchievementInfoPanel> AchievementInfo;
    Ref<tf::Button> CloseButton;
    Ref<BaseShowHide> PanelEffect;
    // The grid: views per row and the distance between view centres.
    int32_t Columns = 5;
    Vec2 CellSize{150, 150};

    static void Fields(FieldList<AchievementsPanel>& f);
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    const std::vector<Ref<AchievementView>>& Views() const { return _achievementsViews; }
    AchievementView* SelectedView() const { return _selectedView.Get(); }
    // Every view's look from the device's record (also done at every opening).
    void Refresh();

protected:
    void OnOpen(Callback onCompleted) override;
    void OnClose(Callback onCompleted) override;
    void OnSetOpened() override;
    void OnSetClosed() override;
    void OnStop() override {}

private:
    void OnViewClicked(AchievementView* view, const AchievementData* data);
    void OnCloseButton() { Close(); }

    Ref<AchievementView> _selectedView;
    std::vector<Ref<AchievementView>> _achievementsViews;
};

// Signs in to the online service and out again. States: connecting (effect shown, not
// clickable, for at most ConnectTimeout seconds of real time), signed in, signed out. The first
// state is taken when the button is created: the achievements panel holding it starts closed,
// switched off, and the game's start must sign in all the same.
class SocialSignInButton : public Component {
public:
    static constexpr const char* SocialAuthKey = "social_auth";

    Color AuthenticatedColor = Color::White();
    Color NotAuthenticateColor{0.6f, 0.6f, 0.6f, 1};
    Ref<BaseShowHide> ConnectingEffect;
    // The state in words (optional).
    Ref<LocalizedText> StateText;
    float ConnectTimeout = 10;

    static void Fields(FieldList<SocialSignInButton>& f);
    SocialSignInButton();
    ~SocialSignInButton() override;
    void Awake() override;
    void OnDestroy() override;

    void OnClick();
    bool Connecting() const { return _connecting; }

private:
    void SignIn();
    void SignOut();
    void OnAuthenticated(bool authenticated);
    void ShowState(bool authenticated);
    Routine TimeOut();

    std::unique_ptr<IStorage> _storage;
    Ref<tf::Button> _button;
    Ref<Image> _image;
    RoutineHandle _timeout;
    bool _connecting = false;
};

}  // namespace tf
