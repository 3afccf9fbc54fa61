/*
 * Builds a grid of achievement views, shows the selected one in an info panel and drives the
 * online sign-in button. The views are made once in Awake; Refresh then rereads which are
 * completed whenever the panel is enabled or opened, and selects the first view again. A tap goes
 * from the button to the view's Click, whose event makes the panel move the selection and pass the
 * data to the info panel. The sign-in button works independently of these: an attempt ends through
 * the service's Authenticated event or through the timeout, and both finish in ShowState.
 */
#include "game/ui/achievements_panel.h"

#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/achievements/achievements_manager.h"
#include "game/achievements/social_service.h"
#include "game/audio/sound_type.h"
#include "game/data/storage.h"
#include "game/ui/localized_text.h"

namespace tf {

TF_REGISTER_COMPONENT(AchievementView);
TF_REGISTER_COMPONENT(AchievementInfoPanel);
TF_REGISTER_COMPONENT(AchievementsPanel);
TF_REGISTER_COMPONENT(SocialSignInButton);

namespace {
// An empty sprite name leaves the image with the picture it already has.
void SetSprite(const Ref<Image>& image, const std::string& sprite) {
    if (Image* i = image.Get(); i && !sprite.empty()) i->sprite = sprite;
}
void SetActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.Get()) g->SetActive(active);
}
}  // namespace

// ---- one achievement ----

void AchievementView::Fields(FieldList<AchievementView>& f) {
    f.Add("LockedView", &AchievementView::LockedView);
    f.Add("LockedImage", &AchievementView::LockedImage);
    f.Add("UnlockedView", &AchievementView::UnlockedView);
    f.Add("UnlockedImage", &AchievementView::UnlockedImage);
    f.Add("SelectedEffect", &AchievementView::SelectedEffect);
    f.Add("Audio", &AchievementView::Audio);
}

void AchievementView::Awake() {
    if (Button* b = GetComponent<Button>()) b->Clicked.Add(this, &AchievementView::Click);
}

void AchievementView::OnDestroy() {
    if (Button* b = GetComponent<Button>()) b->Clicked.RemoveAll(this);
}

// Keeps the pointer and not a copy, so the achievement must outlive the view. A view given null
// has no data and is passed over by the panel's Refresh.
void AchievementView::Init(const AchievementData* data) {
    _achievementData = data;
    if (!data) return;
    SetSprite(LockedImage, data->LockedIcon);
    SetSprite(UnlockedImage, data->UnlockedIcon);
}

void AchievementView::Lock() {
    _unlocked = false;
    SetActive(UnlockedView, false);
    SetActive(LockedView, true);
}

void AchievementView::Unlock() {
    _unlocked = true;
    SetActive(LockedView, false);
    SetActive(UnlockedView, true);
}

void AchievementView::SetSelected(bool selected) {
    // Setting the same state again does not replay the effect. A new view starts unselected, so a
    // first call with false leaves its effect untouched.
    if (_selected == selected) return;
    _selected = selected;
    if (BaseShowHide* e = SelectedEffect.Get()) {
        if (selected)
            e->Show();
        else
            e->Hide();
    }
}

void AchievementView::Click() {
    // A missing or disabled audio source only silences the click; the event below is raised all
    // the same.
    if (AudioSource* a = Audio.Get(); a && a->IsActiveAndEnabled()) {
        SoundChannels::Route(a, SoundType::UI);  // a click, on the interface's switch
        a->Play();
    }
    OnClick.Raise(this, _achievementData);
}

// ---- the info panel ----

void AchievementInfoPanel::Fields(FieldList<AchievementInfoPanel>& f) {
    f.Add("AchievementHeaderText", &AchievementInfoPanel::AchievementHeaderText);
    f.Add("AchievementDescriptionText", &AchievementInfoPanel::AchievementDescriptionText);
    f.Add("Unlocked", &AchievementInfoPanel::Unlocked);
    f.Add("UnlockedAchievementImage", &AchievementInfoPanel::UnlockedAchievementImage);
    f.Add("Locked", &AchievementInfoPanel::Locked);
    f.Add("LockedAchievementImage", &AchievementInfoPanel::LockedAchievementImage);
    f.Add("Effect", &AchievementInfoPanel::Effect);
}

void AchievementInfoPanel::FillData(const AchievementData* data) {
    _data = data;
    // With null, Shown() reports nothing while the old texts and pictures stay in place.
    if (!data) return;
    SetSprite(UnlockedAchievementImage, data->UnlockedIcon);
    SetSprite(LockedAchievementImage, data->LockedIcon);
    // Completion is read at this moment, so a panel already filled changes its look only when it
    // is filled again.
    const bool done = AchievementsManager::IsCompleted(*data);
    SetActive(Unlocked, done);
    SetActive(Locked, !done);
    if (LocalizedText* t = AchievementHeaderText.Get()) t->SetTextId(data->HeaderTextID);
    if (LocalizedText* t = AchievementDescriptionText.Get()) t->SetTextId(data->DescriptionTextID);
}

void AchievementInfoPanel::Show(const AchievementData* data) {
    BaseShowHide* e = Effect.Get();
    if (!e) {
        FillData(data);
        return;
    }
    // The content is swapped in the callback of the hide, and the effect then brings the new one
    // in. Until the callback runs, Shown() still reports the previous achievement, and `data` must
    // stay valid that long.
    e->HideAlter(BindWeak(this, [this, data] {
        FillData(data);
        // Fetched anew because the effect may have gone since the hide began.
        if (BaseShowHide* fx = Effect.Get()) fx->ShowAlter();
    }));
}

// Used by Refresh for the first selection: fills at once, without the hide and show that Show goes
// through.
void AchievementInfoPanel::InstanceShow(const AchievementData* data) {
    FillData(data);
    if (BaseShowHide* e = Effect.Get()) e->SetShown();
}

// ---- the panel ----

void AchievementsPanel::Fields(FieldList<AchievementsPanel>& f) {
    f.Inherit<BasePanel>();
    f.Add("GridRoot", &AchievementsPanel::GridRoot);
    f.Add("AchievementViewTemplate", &AchievementsPanel::AchievementViewTemplate);
    f.Add("AchievementInfo", &AchievementsPanel::AchievementInfo);
    f.Add("CloseButton", &AchievementsPanel::CloseButton);
    f.Add("PanelEffect", &AchievementsPanel::PanelEffect);
    f.Add("Columns", &AchievementsPanel::Columns);
    f.Add("CellSize", &AchievementsPanel::CellSize);
}

void AchievementsPanel::Awake() {
    if (CloseButton) CloseButton->Clicked.Add(this, &AchievementsPanel::OnCloseButton);
    Transform* root = GridRoot ? GridRoot.Get() : transform();
    // The close button is already connected by now, so a panel without a template can still be
    // closed; it just has no views.
    if (!AchievementViewTemplate) return;
    const std::vector<AchievementData*> all = AchievementsManager::EnumerateAchievements();
    // Zero or negative Columns count as one, which also keeps the divisions below from dividing by
    // zero.
    const int columns = Columns > 0 ? Columns : 1;
    // Rounds up, so a partly filled row counts: 12 achievements in 5 columns give (12 + 4) / 5 = 3
    // rows.
    const int rows = (static_cast<int>(all.size()) + columns - 1) / columns;
    for (size_t i = 0; i < all.size(); ++i) {
        GameObject* go = Instantiate(AchievementViewTemplate, root);
        AchievementView* view = go ? go->GetComponent<AchievementView>() : nullptr;
        if (!view) {
            // A copy without the view component is discarded. Its cell stays empty, since
            // positions follow the catalogue index and not the number of views made.
            if (go) Destroy(go);
            continue;
        }
        go->SetActive(true);
        if (RectTransform* rt = RectTransform::Of(go->transform())) {
            // Rows from the top, centred on the grid root.
            const int col = static_cast<int>(i) % columns;
            const int row = static_cast<int>(i) / columns;
            // With 5 columns, 3 rows and cells of 150 by 150, column 0 lies at (0 - 2) * 150 =
            // -300 and column 4 at 300, row 0 at 150 and row 2 at -150. A short last row starts at
            // the left and is not centred by itself.
            rt->SetAnchoredPosition({(static_cast<float>(col) - (columns - 1) * 0.5f) * CellSize.x,
                                     ((rows - 1) * 0.5f - static_cast<float>(row)) * CellSize.y});
        }
        view->Init(all[i]);
        view->OnClick.Add(this, &AchievementsPanel::OnViewClicked);
        _achievementsViews.push_back(view);
    }
}

void AchievementsPanel::OnDestroy() {
    if (CloseButton) CloseButton->Clicked.RemoveAll(this);
    for (auto& v : _achievementsViews)
        if (v) v->OnClick.RemoveAll(this);
}

void AchievementsPanel::OnEnable() { Refresh(); }

void AchievementsPanel::Refresh() {
    for (auto& v : _achievementsViews) {
        AchievementView* view = v.Get();
        if (!view || !view->Data()) continue;
        if (AchievementsManager::IsCompleted(*view->Data()))
            view->Unlock();
        else
            view->Lock();
    }
    // Without views there is nothing to select, and the info panel keeps what it had.
    if (_achievementsViews.empty()) return;
    // Deselected first even when it is the same view, so its effect is hidden and then shown
    // again.
    if (AchievementView* old = _selectedView.Get()) old->SetSelected(false);
    _selectedView = _achievementsViews.front();
    if (AchievementView* first = _selectedView.Get()) {
        first->SetSelected(true);
        if (AchievementInfoPanel* info = AchievementInfo.Get()) info->InstanceShow(first->Data());
    }
}

// Tapping the view already selected is not filtered out: its effect goes off and on, and the info
// panel is filled afresh.
void AchievementsPanel::OnViewClicked(AchievementView* view, const AchievementData* data) {
    if (AchievementView* old = _selectedView.Get()) old->SetSelected(false);
    _selectedView = view;
    if (view) view->SetSelected(true);
    if (AchievementInfoPanel* info = AchievementInfo.Get()) info->Show(data);
}

void AchievementsPanel::OnOpen(Callback onCompleted) {
    // Completion may have changed while the panel was closed (a sync, a level).
    Refresh();
    // The callback is either handed to the effect or called right here, so an opening without an
    // effect still reports that it is done.
    if (BaseShowHide* e = PanelEffect.Get())
        e->Show(std::move(onCompleted));
    else if (onCompleted)
        onCompleted();
}

void AchievementsPanel::OnClose(Callback onCompleted) {
    if (BaseShowHide* e = PanelEffect.Get())
        e->Hide(std::move(onCompleted));
    else if (onCompleted)
        onCompleted();
}

// Puts the effect in its shown state without a Refresh of its own; OnEnable does that when the
// panel is switched on.
void AchievementsPanel::OnSetOpened() {
    if (BaseShowHide* e = PanelEffect.Get()) e->SetShown();
}

void AchievementsPanel::OnSetClosed() {
    if (BaseShowHide* e = PanelEffect.Get()) e->SetHidden();
}

// ---- sign-in ----

void SocialSignInButton::Fields(FieldList<SocialSignInButton>& f) {
    f.Add("AuthenticatedColor", &SocialSignInButton::AuthenticatedColor);
    f.Add("NotAuthenticateColor", &SocialSignInButton::NotAuthenticateColor);
    f.Add("ConnectingEffect", &SocialSignInButton::ConnectingEffect);
    f.Add("StateText", &SocialSignInButton::StateText);
    f.Add("ConnectTimeout", &SocialSignInButton::ConnectTimeout);
}

SocialSignInButton::SocialSignInButton() : _storage(std::make_unique<PlayerPrefsStorage>()) {}
// Defined here because the header only forward-declares IStorage, and destroying the unique_ptr
// needs the complete type.
SocialSignInButton::~SocialSignInButton() = default;

void SocialSignInButton::Awake() {
    _button = GetComponent<Button>();
    _image = GetComponent<Image>();
    // Bound to this button: once it is gone the handler is dropped, and OnDestroy removes it.
    SocialAdapter::Authenticated.Add(this, &SocialSignInButton::OnAuthenticated);
    if (Button* b = _button.Get()) b->Clicked.Add(this, &SocialSignInButton::OnClick);
    if (BaseShowHide* e = ConnectingEffect.Get()) e->SetHidden();
    // Checked after the handlers are in place, so an answer that arrives while SignIn is still
    // running is heard. With nothing stored the wish counts as true and the button tries to sign
    // in; a stored false, as SignOut leaves it, shows the signed-out state.
    if (SocialAdapter::IsAuthenticated()) {
        ShowState(true);
    } else if (_storage->GetBool(SocialAuthKey, true)) {
        SignIn();
    } else {
        ShowState(false);
    }
}

void SocialSignInButton::OnDestroy() {
    SocialAdapter::Authenticated.Remove(this, &SocialSignInButton::OnAuthenticated);
    if (Button* b = _button.Get()) b->Clicked.RemoveAll(this);
}

void SocialSignInButton::OnClick() {
    // The button is not interactable while connecting, but OnClick is public and can be called
    // directly, so a second attempt is refused here too.
    if (_connecting) return;
    if (SocialAdapter::IsAuthenticated())
        SignOut();
    else
        SignIn();
}

void SocialSignInButton::SignIn() {
    _connecting = true;
    if (BaseShowHide* e = ConnectingEffect.Get()) e->Show();
    if (Button* b = _button.Get()) b->SetInteractable(false);
    if (LocalizedText* t = StateText.Get()) t->SetTextId("achievements.social.connecting");
    // A timeout left from an earlier attempt would otherwise cut this one short.
    StopRoutine(_timeout);
    // Started before the request, so that an immediate answer finds the timeout in place and stops
    // it.
    _timeout = StartRoutine(TimeOut());
    // The answer may come after this button is gone: the callback holds nothing of it.
    SocialAdapter::Authenticate([](bool success) {
        // A failure leaves the stored wish as it was, so a later start may try again.
        if (!success) return;
        PlayerPrefsStorage storage;
        storage.SetBool(SocialAuthKey, true);
        storage.Save();
    });
}

// Stores the wish to stay signed out, which the next Awake reads. The look is not changed here;
// that happens when Authenticated is raised.
void SocialSignInButton::SignOut() {
    SocialAdapter::SignOut();
    _storage->SetBool(SocialAuthKey, false);
    _storage->Save();
}

Routine SocialSignInButton::TimeOut() {
    // The wait gives up on the display only and does not cancel the request: a late success still
    // arrives through OnAuthenticated and shows the signed-in state.
    co_await WaitSecondsRealtime{ConnectTimeout};
    // No answer: the player may try again.
    if (_connecting) ShowState(false);
}

void SocialSignInButton::OnAuthenticated(bool authenticated) {
    // Stopped before the state changes, so the timeout cannot later overwrite this answer with
    // signed out.
    StopRoutine(_timeout);
    _timeout = {};
    ShowState(authenticated);
}

// The one way out of the connecting state: it clears the flag, hides the effect and makes the
// button clickable again, whatever the outcome. Awake also uses it to set the first look when no
// attempt is made.
void SocialSignInButton::ShowState(bool authenticated) {
    _connecting = false;
    if (BaseShowHide* e = ConnectingEffect.Get()) e->Hide();
    if (Button* b = _button.Get()) b->SetInteractable(true);
    if (Image* i = _image.Get()) i->color = authenticated ? AuthenticatedColor : NotAuthenticateColor;
    if (LocalizedText* t = StateText.Get())
        t->SetTextId(authenticated ? "achievements.social.signedin" : "achievements.social.signedout");
}

}  // namespace tf
