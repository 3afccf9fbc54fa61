#pragma once
// What the level's briefing adds beside Play: the level's best time and the practice choice
// (off, 0.5×, 0.25×; each press takes the next). They come and go with the Play button.
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace tf {

class Button;
class CanvasGroup;
class GameData;
class Text;

class BriefingExtras : public Component {
public:
    tf::GameData* GameData = nullptr;
    Ref<CanvasGroup> Follow;  // the Play button's group
    Ref<Button> PlayButton;
    Ref<CanvasGroup> Group;
    Ref<Button> PracticeButton;
    Ref<Text> PracticeLabel;
    Ref<Text> BestTime;

    static void Fields(FieldList<BriefingExtras>& f);

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void LateUpdate() override;

    void OnPracticeClicked();
    void OnPlayClicked();
    // The best time line for a level's scene, in the interface language.
    static std::string BestTimeText(const std::string& scene);

private:
    void Refresh();
    void Lock();

    std::string _scene;
    float _rate = -1;
    int _language = -1;
};

}  // namespace tf
