/*
 * Fills three counters for a set of planets and passes showing and hiding to one group of effects.
 * Init reads the player data once, so later progress appears only after another Init. The group is
 * empty until Awake builds it from the effect fields, so a show before Awake reaches none of the
 * effects.
 */
#include "game/ui/statistic_panel.h"

#include <cmath>
#include <cstdio>

#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/data/player_data.h"
#include "game/effects/showhide/show_hide_group.h"
#include "game/ui/localization_manager.h"

namespace tf {

void StatisticPanel::Fields(FieldList<StatisticPanel>& f) {
    f.Inherit<BaseShowHide>();
    f.Add("StarsCount", &StatisticPanel::StarsCount);
    f.Add("DeathCount", &StatisticPanel::DeathCount);
    f.Add("DistanceCount", &StatisticPanel::DistanceCount);
    f.Add("StarsCountEffect", &StatisticPanel::StarsCountEffect);
    f.Add("DeathsCountEffect", &StatisticPanel::DeathsCountEffect);
    f.Add("DistanceCounrEffect", &StatisticPanel::DistanceCounrEffect);
}

// Starts with an empty group so that the show and hide methods have one to call even before Awake.
StatisticPanel::StatisticPanel() : _group(std::make_unique<ShowHideGroup>()) {}
StatisticPanel::~StatisticPanel() = default;

void StatisticPanel::Awake() {
    // Copies the references as they are now: an effect field assigned later does not join the
    // group.
    _group = std::make_unique<ShowHideGroup>(
        std::vector<Ref<BaseShowHide>>{StarsCountEffect, DeathsCountEffect, DistanceCounrEffect});
}

std::string StatisticPanel::FormatDistance(double metres) {
    // Units in the interface language; a table without them falls back to the English ones.
    auto unit = [](const char* key, const char* fallback) {
        return LocalizationManager::HasKey(key) ? LocalizationManager::GetLocalizableText(key) : std::string(fallback);
    };
    char buf[64];
    // The limits are exclusive: 1000 stays in metres, 1500 gives 1.50 km and 2500000 gives 2.50 of
    // the largest unit. Rounding comes after the choice, so 999999 reads 1000.00 km.
    if (metres > 1000000.0) {
        std::snprintf(buf, sizeof buf, "%.2f ", metres / 1000000.0);
        return buf + unit("unit.kkm", "thousand km");
    }
    if (metres > 1000.0) {
        std::snprintf(buf, sizeof buf, "%.2f ", metres / 1000.0);
        return buf + unit("unit.km", "km");
    }
    std::snprintf(buf, sizeof buf, "%.0f ", std::round(metres));
    return buf + unit("unit.m", "m");
}

void StatisticPanel::Init(const std::vector<std::string>& planetsIds) {
    if (Text* t = StarsCount.Get()) t->text = std::to_string(PlayerData::GetPlanetsStars(planetsIds));
    const auto stats = PlayerData::GetPlanetsStatistic(planetsIds);
    // Planets without statistics show 0 deaths and a distance of 0 m.
    if (Text* t = DeathCount.Get()) t->text = std::to_string(stats ? stats->Deaths : 0);
    if (Text* t = DistanceCount.Get()) t->text = FormatDistance(stats ? stats->Distance : 0.0);
}

void StatisticPanel::OnShow(Callback onCompleted) { _group->Show(std::move(onCompleted)); }
void StatisticPanel::OnHide(Callback onCompleted) { _group->Hide(std::move(onCompleted)); }
void StatisticPanel::OnSetShown() { _group->SetShown(); }
void StatisticPanel::OnSetHidden() { _group->SetHidden(); }

TF_REGISTER_COMPONENT(StatisticPanel);

}  // namespace tf
