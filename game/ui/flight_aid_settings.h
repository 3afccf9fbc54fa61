#pragma once
// The settings of the flight aids: the ghost of the best flight and the field overlay.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace tf {

class Toggle;

class FlightAidSettings : public Component {
public:
    Ref<Toggle> GhostToggle;
    Ref<Toggle> FieldOverlayToggle;

    static void Fields(FieldList<FlightAidSettings>& f) {
        f.Add("GhostToggle", &FlightAidSettings::GhostToggle);
        f.Add("FieldOverlayToggle", &FlightAidSettings::FieldOverlayToggle);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGhost(bool on);
    void OnFieldOverlay(bool on);
};

}  // namespace tf
