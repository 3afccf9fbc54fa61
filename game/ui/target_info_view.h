#pragma once
// One kind of level target in the targets view: its icon, on once every target of the kind is
// done, and a column of dots, one per target still to do.
#include <string>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "game/hazards/switch.h"

namespace tf {

class TargetInfoView : public Component {
public:
    Ref<Switch> TargetIcon;
    Ref<Text> Count;

    static void Fields(FieldList<TargetInfoView>& f) {
        f.Add("TargetIcon", &TargetInfoView::TargetIcon);
        f.Add("Count", &TargetInfoView::Count);
    }

    // Replaces the icon with a new one from the template (96 × 96, centred).
    void SetIcon(const Template* iconTemplate);
    void SetCount(int count);

    // count dots, one per line.
    static std::string Dots(int count);
};

}  // namespace tf
