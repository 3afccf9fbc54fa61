/*
 * Fills the rating from a level result and plays its stars one after another. Init keeps a copy of
 * the result, and Earned reads that copy, so without an earlier Init an opening shows no earned
 * star. OnOpen shows the effect, StartStars spreads the stars over time, DriveStar turns each on
 * or off, and CheckStars reports completion when none is still None. _run ties these steps
 * together: opening, finishing, closing and stopping change it, and a late step that carries an
 * older number returns without acting.
 */
#include "game/ui/result_panel.h"

#include <cmath>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace tf {

TF_REGISTER_COMPONENT(ResultPanel);

int ResultPanel::HealthPercent(const Fraction<float>& health) {
    // Written as a negated comparison so that a NaN total also gives 0, as a zero or negative one
    // does.
    if (!(health.Total > 0)) return 0;
    // Multiplied first: whole-number health (70 of 100) stays exact and never reads one less.
    const double p = static_cast<double>(health.Part) * 100.0 / static_cast<double>(health.Total);
    // Cuts instead of rounding: 2 of 3 is 66.67 and reads 66.
    return static_cast<int>(std::trunc(p));
}

void ResultPanel::Init(const LevelResult* result) {
    if (!result) return;
    _result = *result;
    if (Switch* s = LandingSwitch.Get()) s->SetState(result->LandingStar);
    if (Switch* s = HealthSwitch.Get()) s->SetState(result->HealthStar);
    if (Text* t = HealthText.Get()) t->text = HealthLabel(HealthPercent(result->HealthValue));
    if (Switch* s = TargetSwitch.Get()) s->SetState(result->TargetStar);

    Transform* list = TargetList.Get();
    if (!list) return;
    for (Transform* child : list->children()) Destroy(child->gameObject());
    // Destroying waits for the end of the frame: new icons go after the old ones.
    for (const auto& [kind, fraction] : result->TargetValues) {
        // With Part 2 and Total 3, icons 0 and 1 are lit and icon 2 is not. A kind without a
        // prefab gives no icons but still gets its spacer.
        for (int32_t i = 0; i < fraction.Total; ++i) {
            GameObject* icon = kind && kind->IconPrefab ? Instantiate(kind->IconPrefab, list) : nullptr;
            if (!icon) continue;
            if (Switch* s = icon->GetComponent<Switch>()) s->SetState(i < fraction.Part);
        }
        if (SpacerTemplate) Instantiate(SpacerTemplate, list);
    }
}

void ResultPanel::StopDelays() {
    for (const CoroutineLink& link : _delays) CoroutineManager::Stop(link);
    _delays.clear();
}

void ResultPanel::OnOpen(Callback onCompleted) {
    _onComplete = std::move(onCompleted);
    // The callback holds this number. If the panel is closed, stopped or opened again before the
    // effect ends, the numbers differ and the stars do not start.
    const uint64_t run = ++_run;
    Callback start = BindWeak(this, [this, run] {
        if (run == _run) StartStars();
    });
    if (BaseShowHide* e = Effects.Get()) {
        e->ShowAlter(std::move(start));
    } else {
        start();
    }
}

void ResultPanel::StartStars() {
    const uint64_t run = _run;
    if (Stars.empty()) {
        // With no stars no DriveStar would ever run the check, so the completion is reported from
        // here.
        CheckStars(run);
        return;
    }
    for (size_t i = 0; i < Stars.size(); ++i) {
        if (i == 0) {
            DriveStar(0, run);  // the first star comes at once
        } else {
            // Each delay counts from the same moment, not from the star before: with StarDelay
            // 0.4, star 1 comes at 0.4 and star 2 at 0.8.
            _delays.push_back(CoroutineManager::Delay(StarDelay * static_cast<float>(i), this,
                                                      [this, i, run] { DriveStar(i, run); }));
        }
    }
}

void ResultPanel::DriveStar(size_t i, uint64_t run) {
    if (run != _run) return;
    ShowHideSwitch* star = i < Stars.size() ? Stars[i].Get() : nullptr;
    Callback check = BindWeak(this, [this, run] { CheckStars(run); });
    // An empty slot still runs the check; otherwise a missing last star could leave the opening
    // without its completion.
    if (!star) {
        check();
        return;
    }
    // The index is compared with the score: a score of 2 turns stars 0 and 1 on and star 2 off.
    if (static_cast<int>(i) < Earned()) {
        star->On(std::move(check));
        if (AudioSource* sound = SoundEffect.Get(); sound && sound->IsActiveAndEnabled()) sound->Play();
    } else {
        star->Off(std::move(check));
    }
}

void ResultPanel::CheckStars(uint64_t run) {
    if (run != _run) return;
    for (const Ref<ShowHideSwitch>& s : Stars)
        if (ShowHideSwitch* star = s.Get(); star && star->State() == ShowHideSwitch::SwitchState::None) return;
    // Changed before the report, so checks still to come from other stars return early and the
    // completion goes out once.
    ++_run;
    StopDelays();
    // Moved out before the call, so a callback that opens the panel again can store its own
    // completion without it being cleared here.
    Callback cb = std::move(_onComplete);
    _onComplete = nullptr;
    if (cb) cb();
}

void ResultPanel::OnClose(Callback onCompleted) {
    // Star delays still waiting see another number and do nothing, and the completion of an
    // interrupted opening is not called.
    ++_run;
    // HideAlter: an effect that is already hidden still reports back, so the panel closes.
    if (BaseShowHide* e = Effects.Get()) {
        e->HideAlter(std::move(onCompleted));
    } else if (onCompleted) {
        onCompleted();
    }
    for (const Ref<ShowHideSwitch>& s : Stars)
        if (ShowHideSwitch* star = s.Get()) star->SetNone();
}

void ResultPanel::OnSetOpened() {
    // Cuts off a star sequence in progress, so it cannot change the final states set below.
    ++_run;
    if (BaseShowHide* e = Effects.Get()) e->SetShown();
    const int c = Earned();
    for (size_t i = 0; i < Stars.size(); ++i) {
        ShowHideSwitch* star = Stars[i].Get();
        if (!star) continue;
        if (static_cast<int>(i) < c) {
            star->SetOn();
        } else {
            star->SetOff();
        }
    }
}

void ResultPanel::OnSetClosed() {
    ++_run;
    if (BaseShowHide* e = Effects.Get()) e->SetHidden();
    for (const Ref<ShowHideSwitch>& s : Stars)
        if (ShowHideSwitch* star = s.Get()) star->SetNone();
}

void ResultPanel::OnStop() {
    ++_run;
    if (BaseShowHide* e = Effects.Get()) e->Stop();
    for (const Ref<ShowHideSwitch>& s : Stars)
        if (ShowHideSwitch* star = s.Get()) star->Stop();
    StopDelays();
}

}  // namespace tf
