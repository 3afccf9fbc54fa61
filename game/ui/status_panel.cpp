/*
 * Shows the statuses of one watched manager as pooled views and pops a message when a status is
 * added. Awake listens to the observer, and each manager it reports replaces the former one
 * through Unsubscribe and Subscribe. A view stays in _views while its status is held, moves to
 * _leaving while it hides, and then returns to the pool. Update copies the current strengths to
 * the bars.
 */
#include "game/ui/status_panel.h"

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/callback.h"
#include "game/core/prefab_pool.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/status/status.h"
#include "game/ui/localized_label.h"
#include "game/ui/localized_text.h"

namespace tf {

TF_REGISTER_COMPONENT(StatusInfoView);
TF_REGISTER_COMPONENT(StatusMessageView);
TF_REGISTER_COMPONENT(StatusPanel);

namespace {

// Under `parent` at its origin, in the UI's own frame.
GameObject* TakeUnder(const Template* prefab, Transform* parent) {
    GameObject* go = PrefabPoolManager::GetObject(prefab);
    if (!go) return nullptr;
    Transform* t = go->transform();
    t->SetParent(parent, false);
    // Position and scale are set on each take, so the placement does not depend on how the pooled
    // object was used before.
    t->SetLocalPosition(Vec3(0));
    t->SetLocalScale(Vec3(1));
    if (auto* rt = go->GetComponent<RectTransform>()) rt->SetAnchoredPosition(Vec2(0));
    return go;
}

// A text set by code: the key is kept for language changes and the text written at once (a label
// made without a key does not follow its key).
void SetText(LocalizedText* text, const std::string& textId) {
    if (!text) return;
    text->SetTextId(textId);
    if (Text* label = text->GetComponent<Text>()) label->text = LocalizedOrKey(textId);
}

// Takes a reference because the object may be gone by the time an effect ends; then there is
// nothing to return.
void GiveBack(const Ref<GameObject>& go) {
    if (GameObject* g = go.Get()) PrefabPoolManager::RemoveObject(g);
}

}  // namespace

// ---- views ----

void StatusInfoView::Init(const std::string& iconSprite, const std::string& textId) {
    if (Image* icon = StatusIcon.Get()) icon->sprite = iconSprite;
    SetText(StatusName.Get(), textId);
    // A reused view may still hold the fill of another status; the bar starts empty and Update
    // sets the real strength.
    SetStrength(0);
}

void StatusInfoView::SetStrength(float strength) {
    if (Image* bar = StrengthBar.Get()) bar->SetFillAmount(strength);
}

float StatusInfoView::Strength() const { return StrengthBar ? StrengthBar->fillAmount() : 0.0f; }

void StatusMessageView::Init(const std::string& messageTextId) {
    SetText(MessageText.Get(), messageTextId);
}

// ---- panel ----

void StatusPanel::Awake() {
    if (!StatusViewTemplate)
        Log::Warning("StatusPanel " + name() + ": StatusViewTemplate is missing; no status is shown");
    if (!StatusMessageTemplate) Log::Warning("StatusPanel " + name() + ": StatusMessageTemplate is missing; no message pops up");
    if (!StatusObserver) {
        Log::Warning("StatusPanel " + name() + ": StatusObserver is missing; it watches no craft");
        // With no observer the watched manager stays empty, so Update returns at once.
        return;
    }
    StatusObserver->StatusManagerChanged.Add(this, &StatusPanel::OnStatusManagerChanged);
    // A manager set before this subscription raised its change unheard, so it is picked up
    // directly.
    if (StatusManager* m = StatusObserver->ObservedStatusManager()) OnStatusManagerChanged(m);
}

void StatusPanel::OnDestroy() {
    if (StatusObserver) StatusObserver->StatusManagerChanged.Remove(this, &StatusPanel::OnStatusManagerChanged);
    if (StatusManager* m = _statusManager.Get()) {
        m->StatusAdded.Remove(this, &StatusPanel::OnStatusAdded);
        m->StatusRemoved.Remove(this, &StatusPanel::OnStatusRemoved);
    }
    // The views go with the panel.
    _views.clear();
    _leaving.clear();
    _statusManager = nullptr;
}

void StatusPanel::OnStatusManagerChanged(StatusManager* manager) {
    // Detaching first also means that a manager reported twice does not get the handlers twice;
    // its views are rebuilt. A null manager leaves the panel empty.
    if (_statusManager) Unsubscribe();
    if (manager) Subscribe(manager);
}

void StatusPanel::Subscribe(StatusManager* manager) {
    _statusManager = manager;
    manager->StatusAdded.Add(this, &StatusPanel::OnStatusAdded);
    manager->StatusRemoved.Add(this, &StatusPanel::OnStatusRemoved);
    // What it holds already shows without a message: those came before the panel looked.
    for (StatusData* data : manager->EnumerateStatusData()) ShowView(data);
}

void StatusPanel::Unsubscribe() {
    if (StatusManager* m = _statusManager.Get()) {
        m->StatusAdded.Remove(this, &StatusPanel::OnStatusAdded);
        m->StatusRemoved.Remove(this, &StatusPanel::OnStatusRemoved);
    }
    _statusManager = nullptr;
    // The views are gathered and both lists emptied before an effect is touched: a hide callback
    // edits _leaving, and the loop below must not run over a list that changes.
    std::vector<Ref<StatusInfoView>> all;
    for (auto& v : _views) all.push_back(v.view);
    for (auto& v : _leaving) all.push_back(v);
    _views.clear();
    _leaving.clear();
    for (auto& r : all)
        if (StatusInfoView* view = r.Get()) {
            // Hidden at once, without waiting for an animation, because the view goes back to the
            // pool on the next line.
            if (BaseShowHide* e = view->Effect.Get()) e->SetHidden();
            PrefabPoolManager::RemoveObject(view);
        }
}

// Matches by the address of the data and looks only at held statuses. A status that returns while
// its old view is still hiding therefore gets a new view.
StatusInfoView* StatusPanel::ViewOf(const StatusData* data) const {
    for (auto& v : _views)
        if (v.data == data) return v.view.Get();
    return nullptr;
}

void StatusPanel::OnStatusAdded(StatusData* data) {
    // The message pops on each add, even when the status already has a view; ShowView then only
    // shows that view again.
    PopMessage(data);
    ShowView(data);
}

void StatusPanel::PopMessage(StatusData* data) {
    if (!StatusMessageTemplate || !data) return;
    // Without a message root the panel itself is the parent.
    GameObject* go = TakeUnder(StatusMessageTemplate, StatusMessageRoot ? StatusMessageRoot.Get() : transform());
    StatusMessageView* message = go ? go->GetComponent<StatusMessageView>() : nullptr;
    if (!message) {
        // A template without the expected component still cost a pooled object, which is handed
        // back before leaving.
        if (go) PrefabPoolManager::RemoveObject(go);
        return;
    }
    // The text is set before activation, so it is in place when the object turns on.
    message->Init(data->DescriptionTextId);
    go->SetActive(true);
    Ref<GameObject> ref(go);
    if (BaseShow* effect = message->Effect.Get()) {
        // The callback holds only a reference to the message, not the panel, so the return to the
        // pool does not depend on the panel.
        effect->ShowHide([ref] { GiveBack(ref); });
    } else {
        Log::Warning("StatusMessageView " + go->name() + ": Effect is missing; the message is not shown");
        GiveBack(ref);
    }
}

void StatusPanel::ShowView(StatusData* data) {
    if (!data) return;
    // One view per status: a repeated add ends here and neither adds an entry nor moves the
    // others.
    if (StatusInfoView* view = ViewOf(data)) {
        if (BaseShowHide* e = view->Effect.Get()) e->ShowAlter();
        return;
    }
    if (!StatusViewTemplate) return;
    GameObject* go = TakeUnder(StatusViewTemplate, StatusGroup ? StatusGroup.Get() : transform());
    StatusInfoView* view = go ? go->GetComponent<StatusInfoView>() : nullptr;
    if (!view) {
        if (go) PrefabPoolManager::RemoveObject(go);
        return;
    }
    view->Init(data->Icon, data->NameTextId);
    go->SetActive(true);
    if (BaseShowHide* e = view->Effect.Get()) e->ShowAlter();
    // Appended last, so a new status takes the right end of the row.
    _views.push_back({data, view});
    Arrange();
}

void StatusPanel::OnStatusRemoved(StatusData* data) {
    auto it = std::find_if(_views.begin(), _views.end(), [data](const View& v) { return v.data == data; });
    if (it == _views.end()) return;
    Ref<StatusInfoView> view = it->view;
    // Taken out before the hiding starts, so the remaining views close the gap at once and Update
    // leaves the strength of the hiding one alone.
    _views.erase(it);
    Arrange();
    BaseShowHide* e = view ? view->Effect.Get() : nullptr;
    if (!e) {
        // Without an effect there is no hiding to wait for, so the view returns to the pool now.
        if (view) PrefabPoolManager::RemoveObject(view.Get());
        return;
    }
    // Listed before HideAlter, because the callback may run inside that call and must find the
    // entry to erase.
    _leaving.push_back(view);
    e->HideAlter(BindWeak(this, [this, view] {
        // Entries whose view no longer exists are dropped in the same pass.
        std::erase_if(_leaving, [&view](const Ref<StatusInfoView>& r) { return !r || r.Get() == view.Get(); });
        if (StatusInfoView* v = view.Get()) PrefabPoolManager::RemoveObject(v);
    }));
}

// Places the views from left to right in the order they were added: with Spacing 150 three views
// stand at 0, 150 and 300. A view that is gone takes no slot.
void StatusPanel::Arrange() {
    float x = 0;
    for (auto& v : _views)
        if (StatusInfoView* view = v.view.Get()) {
            if (auto* rt = view->GetComponent<RectTransform>()) rt->SetAnchoredPosition(Vec2(x, 0));
            x += Spacing;
        }
}

// Strength is polled, not sent by an event. When the manager returns no status for an entry, its
// bar keeps the last value.
void StatusPanel::Update() {
    StatusManager* m = _statusManager.Get();
    if (!m) return;
    for (auto& v : _views)
        if (StatusInfoView* view = v.view.Get())
            if (BaseStatus* s = m->GetStatus(v.data, false)) view->SetStrength(s->Strength());
}

}  // namespace tf
