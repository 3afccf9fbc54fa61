#pragma once
// The rating of a won level: the stars pop in one after the other, each condition shows its
// switch, the hull is given in percent and the targets as icons, done ones lit.
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/asset.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "game/core/coroutine_manager.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/effects/showhide/show_hide_group.h"
#include "game/hazards/switch.h"
#include "game/level/level_types.h"
#include "game/ui/base_panel.h"

namespace tf {

class ResultPanel : public BasePanel {
public:
    Ref<BaseShowHide> Effects;
    // One per star, in order.
    std::vector<Ref<ShowHideSwitch>> Stars;
    float StarDelay = 0.4f;
    Ref<AudioSource> SoundEffect;
    Ref<Switch> LandingSwitch;
    Ref<Switch> HealthSwitch;
    Ref<Switch> TargetSwitch;
    Ref<Text> HealthText;
    Ref<Transform> TargetList;
    const Template* SpacerTemplate = nullptr;

    static void Fields(FieldList<ResultPanel>& f) {
        f.Inherit<BasePanel>();
        f.Add("Effects", &ResultPanel::Effects);
        f.Add("Stars", &ResultPanel::Stars);
        f.Add("StarDelay", &ResultPanel::StarDelay);
        f.Add("SoundEffect", &ResultPanel::SoundEffect);
        f.Add("LandingSwitch", &ResultPanel::LandingSwitch);
        f.Add("HealthSwitch", &ResultPanel::HealthSwitch);
        f.Add("TargetSwitch", &ResultPanel::TargetSwitch);
        f.Add("HealthText", &ResultPanel::HealthText);
        f.Add("TargetList", &ResultPanel::TargetList);
        f.Add("SpacerTemplate", &ResultPanel::SpacerTemplate);
    }

    void OnDestroy() override { StopDelays(); }

    // Nothing when result is absent.
    void Init(const LevelResult* result);
    // The integer part of Part / Total × 100 (0 for an empty total).
    static int HealthPercent(const Fraction<float>& health);
    static std::string HealthLabel(int percent) { return std::to_string(percent) + " %"; }

protected:
    void OnOpen(Callback onCompleted) override;
    void OnClose(Callback onCompleted) override;
    void OnSetOpened() override;
    void OnSetClosed() override;
    void OnStop() override;

private:
    int Earned() const { return _result ? _result->Score() : 0; }
    void StartStars();
    void DriveStar(size_t i, uint64_t run);
    void CheckStars(uint64_t run);
    void StopDelays();

    std::optional<LevelResult> _result;
    Callback _onComplete;
    std::vector<CoroutineLink> _delays;
    uint64_t _run = 0;
};

}  // namespace tf
