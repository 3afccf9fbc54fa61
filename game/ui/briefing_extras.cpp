/*
 * Keeps the best time and the practice button in step with the briefing's Play button. Each
 * LateUpdate copies the fade of Play's group to this one, decides whether it can be pressed, and
 * then calls Refresh(), which rewrites a text only when the level, practice rate or language
 * differs from the remembered one. Button clicks are subscribed in Awake and removed in OnDestroy.
 */
#include "game/ui/briefing_extras.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/data/game_data.h"
#include "game/data/ghost_store.h"
#include "game/practice/practice_mode.h"
#include "game/ui/flight_readout.h"
#include "game/ui/localization_manager.h"

namespace tf {

void BriefingExtras::Fields(FieldList<BriefingExtras>& f) {
    f.Add("GameData", &BriefingExtras::GameData);
    f.Add("Follow", &BriefingExtras::Follow);
    f.Add("PlayButton", &BriefingExtras::PlayButton);
    f.Add("Group", &BriefingExtras::Group);
    f.Add("PracticeButton", &BriefingExtras::PracticeButton);
    f.Add("PracticeLabel", &BriefingExtras::PracticeLabel);
    f.Add("BestTime", &BriefingExtras::BestTime);
}

void BriefingExtras::Awake() {
    if (Button* b = PracticeButton.Get()) b->Clicked.Add(this, &BriefingExtras::OnPracticeClicked);
    if (Button* b = PlayButton.Get()) b->Clicked.Add(this, &BriefingExtras::OnPlayClicked);
}

void BriefingExtras::OnDestroy() {
    if (Button* b = PracticeButton.Get()) b->Clicked.Remove(this, &BriefingExtras::OnPracticeClicked);
    if (Button* b = PlayButton.Get()) b->Clicked.Remove(this, &BriefingExtras::OnPlayClicked);
}

// Play goes at once, and the practice choice with it: the focus must not fall on it on the way out.
void BriefingExtras::OnPlayClicked() { Lock(); }

// Takes effect at once but lasts only until the next LateUpdate, which sets both flags again from
// the Play button's group.
void BriefingExtras::Lock() {
    if (CanvasGroup* group = Group.Get()) {
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void BriefingExtras::OnEnable() {
    // Forgetting the scene and rate makes Refresh() write both texts again, so a best time
    // improved since the last visit shows even for the same level.
    _scene.clear();
    _rate = -1;
    Refresh();
}

void BriefingExtras::OnPracticeClicked() {
    PracticeMode::CycleRate();
    Refresh();
}

std::string BriefingExtras::BestTimeText(const std::string& scene) {
    const std::optional<float> best = GhostStore::BestTime(scene);
    if (!best) return LocalizationManager::GetLocalizableText("briefing.nobest");
    std::string text = LocalizationManager::GetLocalizableText("briefing.best");
    const std::string mark = "{0}";
    // Only the first mark is replaced; a translation without one is returned unchanged.
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), ReadoutFormat::Clock(*best));
    return text;
}

void BriefingExtras::Refresh() {
    const LevelData* level = GameData ? GameData->SelectedLevelData() : nullptr;
    // With no level selected the scene is empty, and the best time line is blanked.
    const std::string scene = level ? level->SceneName : std::string();
    const int language = static_cast<int>(LocalizationManager::ActiveLanguage());
    if (scene != _scene || language != _language) {
        _scene = scene;
        if (Text* t = BestTime.Get()) t->text = scene.empty() ? std::string() : BestTimeText(scene);
    }
    if (PracticeMode::Rate() != _rate || language != _language) {
        _rate = PracticeMode::Rate();
        if (Text* t = PracticeLabel.Get()) t->text = PracticeMode::Label();
    }
    // Stored only after both checks, since each compares against the old language; setting it
    // earlier would leave the practice label untranslated.
    _language = language;
}

void BriefingExtras::LateUpdate() {
    CanvasGroup* follow = Follow.Get();
    if (CanvasGroup* group = Group.Get(); group && follow) {
        // Pressable only once Play is fully up, never while it fades in or out.
        const bool shown = follow->gameObject()->activeInHierarchy();
        Button* play = PlayButton.Get();
        // At alpha 0.95 the group is drawn at 0.95 but cannot be pressed yet. A missing Play
        // button does not hold it back.
        const bool up = shown && follow->alpha >= 0.99f && (!play || play->IsInteractable());
        group->alpha = shown ? follow->alpha : 0.0f;
        // Play stays the briefing's first control: Enter starts the flight as it always did.
        if (up && !group->interactable && play) UiFocus::Prefer(play);
        // Must follow the focus check above, which reads the previous value of this flag to notice
        // the group becoming pressable.
        group->interactable = follow->interactable && up;
        group->blocksRaycasts = follow->blocksRaycasts && up;
    }
    Refresh();
}

TF_REGISTER_COMPONENT(BriefingExtras);

}  // namespace tf
