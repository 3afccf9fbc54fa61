/*
 * Records hull damage during a flight and turns it into the text of the end screens. FlightDebrief
 * follows the level's current lander and stores a hit for each drop in its hull's health.
 * DebriefView finds that recorder, compares its version with the one last shown and, when they
 * differ, has DebriefText compose the whole text again. The recorder knows nothing of its views;
 * the hit count is the only signal between them.
 */
#include "game/ui/flight_debrief.h"

#include <cmath>
#include <cstdio>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/data/game_data.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/level/level_manager.h"
#include "game/level/level_types.h"
#include "game/ui/flight_readout.h"
#include "game/ui/localization_manager.h"

namespace tf {

// ---- the record ----

void FlightDebrief::FixedUpdate() {
    // Polled at each physics step because the lander may not exist yet or may be replaced; Watch
    // runs only when it is a different one.
    Lander* lander = LevelData ? LevelData->GetLander() : nullptr;
    if (lander && lander != _lander.Get()) Watch(lander);
}

void FlightDebrief::Watch(Lander* lander) {
    // The old hull is released before _hull is overwritten, as afterwards there would be no way to
    // reach it to unsubscribe.
    if (Damageable* old = _hull.Get()) old->HealthChanged.Remove(this, &FlightDebrief::OnHealthChanged);
    _lander = lander;
    _hull = lander->Health.Get();
    _statistic = FindObjectOfType<LevelStatistic>();
    // A new craft starts an empty record, which also takes Version back to 0.
    _hits.clear();
    if (Damageable* hull = _hull.Get()) {
        // The baseline for the first loss; it must be read before any change is reported.
        _health = hull->Health();
        hull->HealthChanged.Add(this, &FlightDebrief::OnHealthChanged);
    }
}

void FlightDebrief::OnDestroy() {
    if (Damageable* hull = _hull.Get()) hull->HealthChanged.Remove(this, &FlightDebrief::OnHealthChanged);
}

void FlightDebrief::OnHealthChanged(Damageable* hull) {
    const float now = hull->Health();
    // The event carries no amount, so the loss is the difference from the last known health. From
    // 100 to 70 records 30, a repair to 90 only moves the baseline, and a drop to 85 then records
    // 5.
    const float lost = _health - now;
    _health = now;
    if (!(lost > 0)) return;
    HullHit hit;
    hit.strength = lost;
    // Without a level statistic the hit is still kept, with time 0.
    if (const LevelStatistic* s = _statistic.Get()) hit.time = s->Duration;
    if (const Lander* lander = _lander.Get()) hit.position = Vec2(lander->transform()->position());
    _hits.push_back(hit);
}

float FlightDebrief::HullLost() const {
    float sum = 0;
    for (const HullHit& h : _hits) sum += h.strength;
    return sum;
}

// ---- the text ----

namespace {
// Replaces {0}, {1} and so on with the values in order, at every occurrence: "{0} of {1}" with 3
// and 5 gives "3 of 5". The search resumes behind the inserted value, so a value containing its
// own mark can't loop forever.
std::string Fill(std::string text, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + values[i].size()))
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}
std::string Points(float v) { return std::to_string(static_cast<int>(std::lround(v))); }
std::string T(const char* key) { return LocalizationManager::GetLocalizableText(key); }
}  // namespace

std::string DebriefText(const std::vector<HullHit>& hits, const LevelResult* result, size_t maxHits) {
    std::string out;
    auto line = [&](const std::string& s) {
        if (!out.empty()) out += '\n';
        out += s;
    };
    // Summed over all hits, including those beyond maxHits that get no line of their own.
    float lost = 0;
    for (const HullHit& h : hits) lost += h.strength;
    if (hits.empty()) {
        line(T("debrief.nohits"));
    } else {
        line(Fill(T("debrief.hits"), {Points(lost), std::to_string(hits.size())}));
        for (size_t i = 0; i < hits.size() && i < maxHits; ++i)
            line(Fill(T("debrief.hit"), {ReadoutFormat::Clock(hits[i].time), Points(hits[i].strength)}));
        // Seven hits with a limit of five give five lines and one that says 2 more.
        if (hits.size() > maxHits) line(Fill(T("debrief.more"), {std::to_string(hits.size() - maxHits)}));
    }
    if (!result) {
        line(T("debrief.nostars"));
        return out;
    }
    if (!result->HealthStar) {
        const float total = result->HealthValue.Total;
        // Truncated, not rounded, so 99.9 percent reads 99 and not a full hull beside a missed
        // star. A total of zero gives 0 instead of a division by zero.
        const int percent = total > 0 ? static_cast<int>(result->HealthValue.Part / total * 100.0f) : 0;
        line(Fill(T("debrief.missed.health"), {std::to_string(percent)}));
    }
    if (!result->TargetStar) {
        // The target kinds are added together: 1 of 2 and 3 of 3 read as 4 of 5.
        int done = 0, all = 0;
        for (const auto& entry : result->TargetValues) {
            done += entry.second.Part;
            all += entry.second.Total;
        }
        line(Fill(T("debrief.missed.targets"), {std::to_string(done), std::to_string(all)}));
    }
    if (result->LandingStar && result->HealthStar && result->TargetStar) line(T("debrief.allstars"));
    return out;
}

// ---- the view ----

void DebriefView::Fields(FieldList<DebriefView>& f) {
    f.Add("Body", &DebriefView::Body);
    f.Add("GameData", &DebriefView::GameData);
    f.Add("Won", &DebriefView::Won);
    f.Add("MaxHits", &DebriefView::MaxHits);
}

void DebriefView::OnEnable() {
    _shownVersion = static_cast<size_t>(-1);
    Refresh();
}

void DebriefView::LateUpdate() {
    // Looked up again for as long as none is found, since the recorder may appear after this view.
    if (!_debrief) _debrief = FindObjectOfType<FlightDebrief>();
    const FlightDebrief* d = _debrief.Get();
    if (d && d->Version() != _shownVersion) Refresh();
}

void DebriefView::Refresh() {
    if (!_debrief) _debrief = FindObjectOfType<FlightDebrief>();
    const FlightDebrief* d = _debrief.Get();
    static const std::vector<HullHit> kNone;
    // No recorder counts as version 0, the same as one without hits, because both give the same
    // text.
    _shownVersion = d ? d->Version() : 0;
    LevelResult result = GameData ? GameData->Result() : LevelResult{};
    // A negative MaxHits becomes 0 before the cast; cast directly it would turn into a huge limit
    // and list every hit.
    if (Text* body = Body.Get())
        body->text = DebriefText(d ? d->Hits() : kNone, Won ? &result : nullptr, static_cast<size_t>(MaxHits > 0 ? MaxHits : 0));
}

TF_REGISTER_COMPONENT(FlightDebrief);
TF_REGISTER_COMPONENT(DebriefView);

}  // namespace tf
