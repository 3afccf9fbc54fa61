/*
 * Fills a fixed set of level cards with one planet's levels and plays them in and out one after
 * another. Init deals the levels over the rows, sets each card's stars and lock, and routes its
 * click to the panel's LevelClicked. OnShow and OnHide then start each card's effect after a
 * growing delay, and every finished effect runs a check that reports completion once all cards are
 * in the wanted state. Cards take taps only after the show has completed.
 */
#include "game/ui/levels_panel.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/data/player_data.h"
#include "game/ui/localized_text.h"

namespace tf {

void LevelInfoView::Fields(FieldList<LevelInfoView>& f) {
    f.Add("Button", &LevelInfoView::Button);
    f.Add("NumberText", &LevelInfoView::NumberText);
    f.Add("StarsGroup", &LevelInfoView::StarsGroup);
    f.Add("Stars", &LevelInfoView::Stars);
    f.Add("LockScreen", &LevelInfoView::LockScreen);
    f.Add("UnlockStarsCount", &LevelInfoView::UnlockStarsCount);
    f.Add("Effect", &LevelInfoView::Effect);
}

void LevelInfoView::Awake() {
    if (tf::Button* b = Button.Get()) b->Clicked.Add(this, &LevelInfoView::OnButton);
}

void LevelInfoView::OnDestroy() {
    if (tf::Button* b = Button.Get()) b->Clicked.Remove(this, &LevelInfoView::OnButton);
}

void LevelInfoView::OnButton() {
    if (_onClick) _onClick();
    Clicked.Raise(_number);
}

void LevelInfoView::Init(const std::string& numberTextId, int32_t starsCount, bool locked, int32_t unlockStarsCount,
                         Callback onClick) {
    _number = numberTextId;
    _onClick = std::move(onClick);
    // Stored before any call to Interactable, which reads it to keep a locked card off.
    _lock = locked;
    if (NumberText) NumberText->SetTextId(numberTextId);
    if (GameObject* g = StarsGroup.Get()) g->SetActive(!locked);
    if (GameObject* l = LockScreen.Get()) l->SetActive(locked);
    // Stays off until the panel enables its cards, so a card cannot be tapped while it is
    // appearing.
    if (tf::Button* b = Button.Get()) b->SetInteractable(false);
    if (locked) {
        if (Text* t = UnlockStarsCount.Get()) t->text = std::to_string(unlockStarsCount);
    } else {
        // With starsCount 2, toggles 0 and 1 go on and the rest off. A locked card skips this, as
        // its star group is hidden.
        for (size_t i = 0; i < Stars.size(); ++i)
            if (Toggle* s = Stars[i].Get()) s->SetIsOnWithoutNotify(static_cast<int32_t>(i) < starsCount);
    }
}

void LevelInfoView::Interactable(bool value) {
    if (tf::Button* b = Button.Get()) b->SetInteractable(value && !_lock);
}

// ---- panel ----

void LevelsPanel::Fields(FieldList<LevelsPanel>& f) {
    f.Inherit<BaseShowHide>();
    f.Add("ViewDelay", &LevelsPanel::ViewDelay);
    f.Add("CardSpacing", &LevelsPanel::CardSpacing);
    f.Add("_firstRowLevels", &LevelsPanel::_firstRowLevels);
    f.Add("_secondRowLevels", &LevelsPanel::_secondRowLevels);
    f.Add("_thirdRowLevels", &LevelsPanel::_thirdRowLevels);
    f.Add("_emptyLevel", &LevelsPanel::_emptyLevel);
}

std::array<size_t, LevelsPanel::RowsCount> LevelsPanel::RowSizes(size_t n) {
    // Seven levels give q = 2 and remainder 1, so 2, 3, 2; eight give remainder 2, so 3, 2, 3.
    // Either way the rows stay symmetric and add up to n.
    const size_t q = n / 3;
    std::array<size_t, RowsCount> rows{q, q, q};
    if (n % 3 == 1) rows[1] += 1;
    if (n % 3 == 2) {
        rows[0] += 1;
        rows[2] += 1;
    }
    return rows;
}

void LevelsPanel::Prepare() {
    // Points at this panel's own vectors, so Init can walk the rows by index. A null first entry
    // tells Init that this has not run yet.
    _rowArrays = {&_firstRowLevels, &_secondRowLevels, &_thirdRowLevels};
    for (auto& r : _rows) r.clear();
}

void LevelsPanel::Init(const std::string& planetId, const std::vector<LevelData>& levels) {
    if (!_rowArrays[0]) Prepare();
    const size_t n = levels.size();
    // The placeholder tile read as a missing level beside the grid: it stays hidden.
    if (GameObject* e = _emptyLevel.Get()) e->SetActive(false);
    for (auto& r : _rows) r.clear();
    // Every card is switched off first, so those left from a planet with more levels do not
    // linger.
    for (const auto* arr : _rowArrays)
        for (const auto& card : *arr)
            if (card) card->gameObject()->SetActive(false);
    if (n == 0) Log::Warning("Planet " + planetId + " has no levels");

    const int32_t s = PlayerData::GetPlanetsStars({planetId});
    const auto sizes = RowSizes(n);
    size_t next = 0;
    for (int row = 0; row < RowsCount; ++row) {
        const auto& cards = *_rowArrays[static_cast<size_t>(row)];
        for (size_t k = 0; k < sizes[static_cast<size_t>(row)]; ++k, ++next) {
            // The click callback keeps this pointer, so the caller's vector must stay alive and
            // unchanged for as long as the cards can be clicked.
            const LevelData* level = &levels[next];
            LevelInfoView* card = k < cards.size() ? cards[k].Get() : nullptr;
            if (!card) {
                Log::Warning("Levels panel " + name() + ": no card " + std::to_string(k) + " in row " +
                             std::to_string(row) + " for level " + level->LevelId);
                // The level is skipped, but k and next still advance, so later levels keep their
                // places.
                continue;
            }
            const int32_t stars = PlayerData::GetLevelResult(planetId, level->LevelId).StarsCount;
            // Having exactly the required stars unlocks: with 10 stars, a level asking for 10 is
            // open and one asking for 11 is locked.
            card->Init(level->LevelNameTextId, stars, s < level->UnlockStarsCount, level->UnlockStarsCount,
                       BindWeak(this, [this, level] { LevelClicked.Raise(level); }));
            _rows[static_cast<size_t>(row)].emplace_back(card);
        }
    }
    if (CardSpacing > 0)
        for (const auto& row : _rows)
            for (size_t k = 0; k < row.size(); ++k)
                if (auto* r = RectTransform::Of(row[k]->transform()))
                    r->SetAnchoredPosition(
                        {(static_cast<float>(k) - static_cast<float>(row.size() - 1) * 0.5f) * CardSpacing,
                         r->anchoredPosition().y});
    for (auto& v : InUse()) {
        v->gameObject()->SetActive(true);
        // Active but scaled to nothing, so a card is not seen before its show begins.
        v->transform()->SetLocalScale({0, 0, 1});
    }
}

std::vector<Ref<LevelInfoView>> LevelsPanel::InUse() const {
    std::vector<Ref<LevelInfoView>> out;
    for (const auto& r : _rows)
        for (const auto& v : r)
            if (v) out.push_back(v);
    return out;
}

void LevelsPanel::Interactable(bool value) {
    for (auto& v : InUse()) v->Interactable(value);
}

void LevelsPanel::StopDelays() {
    for (const auto& d : _delays) CoroutineManager::Stop(d);
    _delays.clear();
}

void LevelsPanel::ShowCheck() {
    // Runs after each card and returns while any effect is unfinished; cards without an effect
    // hold nothing up.
    for (auto& v : InUse())
        if (v->Effect && v->Effect->State() != ShowHideState::Shown) return;
    Interactable(true);
    // Taken out and cleared before the call, so the callback can start a new show or hide with its
    // own completion, and a further check does not report this one twice.
    Callback cb = std::move(_onComplete);
    _onComplete = {};
    if (cb) cb();
}

void LevelsPanel::HideCheck() {
    for (auto& v : InUse())
        if (v->Effect && v->Effect->State() != ShowHideState::Hidden) return;
    Callback cb = std::move(_onComplete);
    _onComplete = {};
    if (cb) cb();
}

void LevelsPanel::OnShow(Callback onCompleted) {
    // Pending starts from an earlier show or hide would otherwise mix with this one.
    StopDelays();
    _onComplete = std::move(onCompleted);
    const auto cards = InUse();
    // No card would ever call back, so completion is reported at once.
    if (cards.empty()) return ShowCheck();
    for (size_t b = 0; b < cards.size(); ++b) {
        Ref<LevelInfoView> view = cards[b];
        // Card b waits b times ViewDelay: at 0.05 the third card, b = 2, starts after 0.10. A card
        // that is gone by then, or has no effect, still runs the check so the show can complete.
        _delays.push_back(CoroutineManager::Delay(ViewDelay * static_cast<float>(b), this, [this, view] {
            if (view && view->Effect)
                view->Effect->ShowAlter(BindWeak(this, [this] { ShowCheck(); }));
            else
                ShowCheck();
        }));
    }
}

void LevelsPanel::OnHide(Callback onCompleted) {
    StopDelays();
    _onComplete = std::move(onCompleted);
    // Taps stop before the first card starts to leave, not when the last one has gone.
    Interactable(false);
    const auto cards = InUse();
    if (cards.empty()) return HideCheck();
    for (size_t b = 0; b < cards.size(); ++b) {
        Ref<LevelInfoView> view = cards[b];
        _delays.push_back(CoroutineManager::Delay(ViewDelay * static_cast<float>(b), this, [this, view] {
            if (view && view->Effect)
                view->Effect->HideAlter(BindWeak(this, [this] { HideCheck(); }));
            else
                HideCheck();
        }));
    }
}

// Jumps every effect to its end state without delays or checks, so the cards must be enabled here
// instead of in ShowCheck.
void LevelsPanel::OnSetShown() {
    for (auto& v : InUse())
        if (v->Effect) v->Effect->SetShown();
    Interactable(true);
}

void LevelsPanel::OnSetHidden() {
    for (auto& v : InUse())
        if (v->Effect) v->Effect->SetHidden();
    Interactable(false);
}

TF_REGISTER_COMPONENT(LevelInfoView);
TF_REGISTER_COMPONENT(LevelsPanel);

}  // namespace tf
