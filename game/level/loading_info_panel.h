#pragma once
// The loading screen's task panels and the row of tutorial pictures.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace tf {

class Text;
class Image;
class GameObject;

class LoadingInfoPanel : public Component {
public:
    Ref<Text> Content;
    Ref<Text> Dispatcher;

    static void Fields(FieldList<LoadingInfoPanel>& f) {
        f.Add("Content", &LoadingInfoPanel::Content);
        f.Add("Dispatcher", &LoadingInfoPanel::Dispatcher);
    }
    void Init(const std::string& content, const std::string& dispatcher);
};

class TutorialView : public Component {
public:
    Ref<Image> TutorialImage;

    static void Fields(FieldList<TutorialView>& f) { f.Add("TutorialImage", &TutorialView::TutorialImage); }
    void Init(const std::string& sprite);
};

class TutorialViewGroup : public Component {
public:
    // In display order; the spaces separate neighbouring views.
    std::vector<Ref<TutorialView>> TutorialViews;
    std::vector<Ref<GameObject>> Spaces;

    static void Fields(FieldList<TutorialViewGroup>& f) {
        f.Add("TutorialViews", &TutorialViewGroup::TutorialViews);
        f.Add("Spaces", &TutorialViewGroup::Spaces);
    }
    // The first frames go to the first views; n pictures get n - 1 separators.
    void Init(const std::vector<std::string>& tutorialFrames);
};

}  // namespace tf
