/*
 * Keeps the radar gauge in step with the craft's beacon radar, hiding the panel while there is no
 * radar or no target.
 */
#include "game/ui/radar_view.h"

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace tf {

// _showing starts out true, so this call gets past the guard in Show and really switches the panel
// off.
void RadarView::Start() { Show(false); }

void RadarView::Show(bool on) {
    if (on == _showing) return;
    _showing = on;
    if (GameObject* p = Panel.Get()) p->SetActive(on);
}

void RadarView::LateUpdate() {
    if (!_radar) {
        // The craft is spawned after the gauges: look for its radar until there is one.
        GameObject* player = GameObject::FindWithTag("Player");
        _radar = player ? player->GetComponentInChildren<BeaconRadar>() : nullptr;
    }
    BeaconRadar* radar = _radar.Get();
    Show(radar && radar->HasTarget());
    if (!_showing) return;
    const Vec2 d = radar->Direction();
    // The arrow's artwork points up at zero rotation: direction (0, 1) gives 0 degrees, (1, 0)
    // gives -90, a clockwise turn to the right.
    if (RectTransform* arrow = Arrow.Get())
        arrow->SetLocalRotation(glm::angleAxis(std::atan2(-d.x, d.y), Vec3(0, 0, 1)));
    const int metres = static_cast<int>(std::lround(radar->Distance()));
    // The stored value starts at -1, so the first distance is written even when it is 0.
    if (Text* t = Distance.Get(); t && metres != _shownMetres) {
        _shownMetres = metres;
        t->text = std::to_string(metres);
    }
}

TF_REGISTER_COMPONENT(RadarView);

}  // namespace tf
