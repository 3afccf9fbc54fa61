/*
 * Shows one unlock toast at a time and holds further unlocks in a first-in, first-out queue. An
 * unlock event reaches OnAchievementReceived, which either queues its data or passes it to
 * ShowData; the message box then runs show, wait and hide, and its completion callback clears
 * _current and pulls the next entry. A scene unload only sets a flag, and the next Update restarts
 * a toast that was cut off.
 */
#include "game/achievements/achievement_overlayer.h"

#include <utility>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "game/achievements/achievements_manager.h"
#include "game/ui/localized_text.h"

namespace tf {

TF_REGISTER_COMPONENT(AchievementMessageBox);
TF_REGISTER_COMPONENT(AchievementOverlayer);

// ---- the toast ----

void AchievementMessageBox::Show(const std::string& icon, const std::string& textId, Callback onComplete) {
    if (Image* image = AchievememntIcon.Get(); image && !icon.empty()) image->sprite = icon;
    if (LocalizedText* header = AchievememntHeader.Get()) header->SetTextId(textId);
    BaseShowHide* effect = Effect.Get();
    if (!effect) {
        if (onComplete) onComplete();
        return;
    }
    // The wait starts only once the show transition has called back, so ShowDuration does not
    // include the transition itself.
    effect->ShowAlter(BindWeak(this, [this, cb = std::move(onComplete)] {
        StopRoutine(_waitLink);
        _waitLink = StartRoutine(Wait(cb));
    }));
}

Routine AchievementMessageBox::Wait(Callback onComplete) {
    co_await WaitSecondsRealtime{ShowDuration};
    if (BaseShowHide* effect = Effect.Get()) {
        effect->HideAlter(std::move(onComplete));
    } else if (onComplete) {
        onComplete();
    }
}

bool AchievementMessageBox::Busy() const {
    const BaseShowHide* effect = Effect.Get();
    return effect && effect->State() != ShowHideState::Hidden;
}

void AchievementMessageBox::Abort() {
    // Stopping the wait first keeps it from resuming later and hiding the toast that Update shows
    // next.
    StopRoutine(_waitLink);
    _waitLink = {};
    if (BaseShowHide* effect = Effect.Get()) {
        effect->Stop();
        effect->SetHidden();
    }
}

void AchievementMessageBox::OnDisable() {
    StopRoutine(_waitLink);
    _waitLink = {};
}

// ---- the queue ----

void AchievementOverlayer::Awake() {
    if (!AchManager) AchManager = GetComponent<AchievementsManager>();
    if (AchievementsManager* m = AchManager.Get()) {
        m->AchievementReceived.Add(this, &AchievementOverlayer::OnAchievementReceived);
        _subscribed = true;
    }
    if (Runtime* rt = Runtime::Current()) rt->SceneUnloaded.Add(this, &AchievementOverlayer::OnSceneUnloaded);
}

void AchievementOverlayer::OnDestroy() {
    if (AchievementsManager* m = AchManager.Get(); m && _subscribed)
        m->AchievementReceived.Remove(this, &AchievementOverlayer::OnAchievementReceived);
    if (Runtime* rt = Runtime::Current()) rt->SceneUnloaded.RemoveAll(this);
}

void AchievementOverlayer::OnAchievementReceived(const std::string& id) {
    const AchievementData* data = AchievementsManager::GetAchievementData(id);
    if (!data) return;
    tf::AchievementMessageBox* box = AchievementMessageBox.Get();
    if (!box) return;
    // _current stays set until the box has called back, so a new unlock joins the end of the
    // queue: with A showing, B and C come out in that order.
    if (box->Busy() || _current) {
        _achievementsQueue.push_back(data);
        return;
    }
    ShowData(data);
}

void AchievementOverlayer::ShowData(const AchievementData* data) {
    tf::AchievementMessageBox* box = AchievementMessageBox.Get();
    if (!box || !data) return;
    // Set before Show because a box without an effect calls back from inside Show: set afterwards,
    // _current would stay filled and later unlocks would queue with nothing to start them.
    _current = data;
    box->Show(data->UnlockedIcon, data->HeaderTextID, BindWeak(this, [this] {
                  _current = nullptr;
                  ShowNext();
              }));
}

void AchievementOverlayer::ShowNext() {
    if (_achievementsQueue.empty()) return;
    const AchievementData* next = _achievementsQueue.front();
    _achievementsQueue.pop_front();
    ShowData(next);
}

void AchievementOverlayer::OnSceneUnloaded(Scene&) {
    // Transitions on the shared scheduler die with the scene without calling back; the toast is
    // put right on the next frame, in the new scene, once the unload is over.
    _sceneChanged = true;
}

void AchievementOverlayer::Update() {
    if (!_sceneChanged) return;
    AchievementsWorkScope work;
    _sceneChanged = false;
    tf::AchievementMessageBox* box = AchievementMessageBox.Get();
    if (!box || (!box->Busy() && !_current)) return;
    // The toast that was cut off is shown again from its start, then the rest of the queue.
    box->Abort();
    // Abort does not call back, so _current still names the cut-off toast. With A cut off and B, C
    // waiting, the queue becomes A, B, C and ShowNext takes A again.
    if (_current) _achievementsQueue.push_front(_current);
    _current = nullptr;
    ShowNext();
}

}  // namespace tf
