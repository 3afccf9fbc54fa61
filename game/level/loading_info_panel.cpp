/*
 * Fills the loading screen's texts and tutorial pictures. TutorialViewGroup hands each picture to
 * a view through TutorialView::Init, then switches views and separators on or off to match the
 * number shown. References that are missing are skipped.
 */
#include "game/level/loading_info_panel.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"

namespace tf {

void LoadingInfoPanel::Init(const std::string& content, const std::string& dispatcher) {
    if (Text* t = Content.Get()) t->text = content;
    if (Text* t = Dispatcher.Get()) t->text = dispatcher;
}

void TutorialView::Init(const std::string& sprite) {
    if (Image* i = TutorialImage.Get()) i->sprite = sprite;
}

void TutorialViewGroup::Init(const std::vector<std::string>& tutorialFrames) {
    const size_t frames = tutorialFrames.size();
    const size_t shown = std::min(frames, TutorialViews.size());
    if (frames > TutorialViews.size())
        Log::Warning("Tutorial frames: " + std::to_string(frames) + " pictures for " +
                     std::to_string(TutorialViews.size()) + " views, the rest are not shown");
    // Runs over all views, not just the filled ones, so spare ones are hidden: 2 pictures for 3
    // views fill the first two, hide the third and leave one separator.
    for (size_t i = 0; i < TutorialViews.size(); ++i) {
        TutorialView* view = TutorialViews[i].Get();
        // A missing view still uses up its picture; later pictures do not move up.
        if (!view) continue;
        if (i < shown) view->Init(tutorialFrames[i]);
        view->gameObject()->SetActive(i < shown);
    }
    // One separator between each two pictures shown; with more frames than views the extra
    // frames are dropped, so no separator dangles after the last view.
    const size_t separators = std::min(shown == 0 ? 0 : shown - 1, Spaces.size());
    for (size_t i = 0; i < Spaces.size(); ++i)
        if (GameObject* space = Spaces[i].Get()) space->SetActive(i < separators);
}

TF_REGISTER_COMPONENT(LoadingInfoPanel);
TF_REGISTER_COMPONENT(TutorialView);
TF_REGISTER_COMPONENT(TutorialViewGroup);

}  // namespace tf
