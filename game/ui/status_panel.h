#pragma once
// What acts on the craft: one icon with its name and strength bar per status of the watched
// manager, and a short message each time a status comes. The manager is the one the observer
// asset reports, so a replaced craft is picked up.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace tf {

class BaseShow;
class BaseShowHide;
class Image;
class LocalizedText;
class StatusData;
class StatusManager;
class StatusManagerObserver;
class Template;
class Transform;

class StatusInfoView : public Component {
public:
    static void Fields(FieldList<StatusInfoView>& f) {
        f.Add("StatusIcon", &StatusInfoView::StatusIcon);
        f.Add("StatusName", &StatusInfoView::StatusName);
        f.Add("Effect", &StatusInfoView::Effect);
        f.Add("StrengthBar", &StatusInfoView::StrengthBar);
    }

    Ref<Image> StatusIcon;
    Ref<LocalizedText> StatusName;
    Ref<BaseShowHide> Effect;
    Ref<Image> StrengthBar;  // a filled image: how strongly the status acts

    void Init(const std::string& iconSprite, const std::string& textId);
    void SetStrength(float strength);
    float Strength() const;
};

class StatusMessageView : public Component {
public:
    static void Fields(FieldList<StatusMessageView>& f) {
        f.Add("MessageText", &StatusMessageView::MessageText);
        f.Add("Effect", &StatusMessageView::Effect);
    }

    Ref<LocalizedText> MessageText;
    Ref<BaseShow> Effect;

    void Init(const std::string& messageTextId);
};

class StatusPanel : public Component {
public:
    static void Fields(FieldList<StatusPanel>& f) {
        f.Add("StatusObserver", &StatusPanel::StatusObserver);
        f.Add("StatusGroup", &StatusPanel::StatusGroup);
        f.Add("StatusMessageRoot", &StatusPanel::StatusMessageRoot);
        f.Add("StatusViewTemplate", &StatusPanel::StatusViewTemplate);
        f.Add("StatusMessageTemplate", &StatusPanel::StatusMessageTemplate);
        f.Add("Spacing", &StatusPanel::Spacing);
    }

    StatusManagerObserver* StatusObserver = nullptr;
    Ref<Transform> StatusGroup;
    Ref<Transform> StatusMessageRoot;
    // Content templates, taken from the object pool.
    const Template* StatusViewTemplate = nullptr;
    const Template* StatusMessageTemplate = nullptr;
    // Distance between neighbouring status views, left to right, in canvas units.
    float Spacing = 150;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    StatusManager* Watched() const { return _statusManager.Get(); }
    StatusInfoView* ViewOf(const StatusData* data) const;
    size_t ViewCount() const { return _views.size(); }

private:
    struct View {
        StatusData* data;
        Ref<StatusInfoView> view;
    };
    void OnStatusManagerChanged(StatusManager* manager);
    void Subscribe(StatusManager* manager);
    void Unsubscribe();
    void OnStatusAdded(StatusData* data);
    void OnStatusRemoved(StatusData* data);
    void ShowView(StatusData* data);
    void PopMessage(StatusData* data);
    void Arrange();

    Ref<StatusManager> _statusManager;
    std::vector<View> _views;
    std::vector<Ref<StatusInfoView>> _leaving;  // hiding, back to the pool when hidden
};

}  // namespace tf
