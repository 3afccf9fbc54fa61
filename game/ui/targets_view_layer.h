#pragma once
// The level targets still to do, one view per kind of target, in the order the kinds first
// appear among the running level's targets.
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/level/level_types.h"
#include "game/ui/base_layer.h"
#include "game/ui/target_info_view.h"

namespace tf {

class TargetsViewLayer : public BaseLayer {
public:
    LevelPlayData* LevelData = nullptr;
    // The view of one kind, instanced under TargetInfoParent (the runtime instances templates,
    // not scene objects).
    const Template* TargetInfoTemplate = nullptr;
    Ref<Transform> TargetInfoParent;

    static void Fields(FieldList<TargetsViewLayer>& f) {
        f.Inherit<BaseLayer>();
        f.Add("LevelData", &TargetsViewLayer::LevelData);
        f.Add("TargetInfoTemplate", &TargetsViewLayer::TargetInfoTemplate);
        f.Add("TargetInfoParent", &TargetsViewLayer::TargetInfoParent);
    }

    VisibilityType Visibility() const override { return VisibilityType::NeverHiding; }
    HidingType Hiding() const override { return HidingType::Default; }

    // Its own start-up step: counts the targets present now and builds their views.
    void Start() override;
    void OnDestroy() override;

    int Remaining(const TargetData* kind) const;
    TargetInfoView* ViewOf(const TargetData* kind) const;
    size_t KindCount() const { return _kinds.size(); }

private:
    struct Kind {
        const TargetData* type = nullptr;
        int remaining = 0;
        Ref<TargetInfoView> view;
    };
    void OnTargetCompleted(LevelTarget* target, bool completed);
    void Refresh(Kind& kind);
    Kind* Find(const TargetData* type);

    std::vector<Kind> _kinds;
    std::vector<Ref<LevelTarget>> _targets;
};

}  // namespace tf
