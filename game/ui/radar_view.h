#pragma once
// The radar's part of the lander's gauges: an arrow that turns towards the nearest beacon not yet
// found and its distance, shown while the craft's radar has one in range.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/lander/pickups.h"

namespace tf {

class RadarView : public Component {
public:
    Ref<GameObject> Panel;
    Ref<RectTransform> Arrow;
    Ref<tf::Text> Distance;

    static void Fields(FieldList<RadarView>& f) {
        f.Add("Panel", &RadarView::Panel);
        f.Add("Arrow", &RadarView::Arrow);
        f.Add("Distance", &RadarView::Distance);
    }

    void Start() override;
    void LateUpdate() override;
    bool Showing() const { return _showing; }

private:
    void Show(bool on);
    Ref<BeaconRadar> _radar;
    bool _showing = true;
    int _shownMetres = -1;
};

}  // namespace tf
