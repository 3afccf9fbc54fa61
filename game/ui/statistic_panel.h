/*
 * Declares a panel that shows three totals and animates them together. Init sets the texts on its
 * own, independently of whether the panel is shown, while the inherited show and hide calls go to
 * a group that the panel owns.
 */
#pragma once
// Stars, deaths and distance flown over a set of planets.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

class Text;
class ShowHideGroup;

class StatisticPanel : public BaseShowHide {
public:
    Ref<Text> StarsCount;
    Ref<Text> DeathCount;
    Ref<Text> DistanceCount;
    Ref<BaseShowHide> StarsCountEffect;
    Ref<BaseShowHide> DeathsCountEffect;
    Ref<BaseShowHide> DistanceCounrEffect;

    static void Fields(FieldList<StatisticPanel>& f);
    StatisticPanel();
    ~StatisticPanel() override;

    void Awake() override;
    void Init(const std::vector<std::string>& planetsIds);

    // "1000 m", "1.50 km", "2.50 kkm".
    static std::string FormatDistance(double metres);

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override {}

private:
    // The type is only forward-declared here, so the constructor and destructor are defined in the
    // source file, where it is complete.
    std::unique_ptr<ShowHideGroup> _group;
};

}  // namespace tf
