#pragma once
// The toast that announces an unlock, and the queue in front of it. Both sit on the manager's
// canvas, above every screen, and live as long as the manager.
#include <deque>
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/callback.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class AchievementData;
class AchievementsManager;
class Image;
class LocalizedText;
class Scene;

class AchievementMessageBox : public Component {
public:
    Ref<Image> AchievememntIcon;
    Ref<LocalizedText> AchievememntHeader;
    float ShowDuration = 3;
    Ref<BaseShowHide> Effect;

    static void Fields(FieldList<AchievementMessageBox>& f) {
        f.Add("AchievememntIcon", &AchievementMessageBox::AchievememntIcon);
        f.Add("AchievememntHeader", &AchievementMessageBox::AchievememntHeader);
        f.Add("ShowDuration", &AchievementMessageBox::ShowDuration);
        f.Add("Effect", &AchievementMessageBox::Effect);
    }

    // Shows, waits ShowDuration seconds of real time (toasts run on during a pause), hides, then
    // calls onComplete.
    void Show(const std::string& icon, const std::string& textId, Callback onComplete);
    // Not hidden: showing, waiting or hiding.
    bool Busy() const;
    // Straight back to hidden without calling back (a transition cut off by a scene change).
    void Abort();
    void OnDisable() override;

private:
    Routine Wait(Callback onComplete);
    RoutineHandle _waitLink;
};

class AchievementOverlayer : public Component {
public:
    Ref<AchievementsManager> AchManager;
    Ref<tf::AchievementMessageBox> AchievementMessageBox;

    static void Fields(FieldList<AchievementOverlayer>& f) {
        f.Add("AchManager", &AchievementOverlayer::AchManager);
        f.Add("AchievementMessageBox", &AchievementOverlayer::AchievementMessageBox);
    }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    size_t Queued() const { return _achievementsQueue.size(); }
    const AchievementData* Showing() const { return _current; }

private:
    void OnAchievementReceived(const std::string& id);
    void ShowData(const AchievementData* data);
    void ShowNext();
    void OnSceneUnloaded(Scene& scene);

    std::deque<const AchievementData*> _achievementsQueue;
    const AchievementData* _current = nullptr;
    bool _sceneChanged = false;
    bool _subscribed = false;
};

}  // namespace tf
