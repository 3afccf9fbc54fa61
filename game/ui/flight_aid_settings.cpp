#include "game/ui/flight_aid_settings.h"

#include "engine/core/registry.h"
#include "engine/ui/selectable.h"
#include "game/data/game_settings.h"

namespace tf {

void FlightAidSettings::OnEnable() {
    if (Toggle* t = GhostToggle.Get()) {
        t->SetIsOnWithoutNotify(GameSettings::Ghost());
        t->onValueChanged.Add(this, &FlightAidSettings::OnGhost);
    }
    if (Toggle* t = FieldOverlayToggle.Get()) {
        t->SetIsOnWithoutNotify(GameSettings::FieldOverlay());
        t->onValueChanged.Add(this, &FlightAidSettings::OnFieldOverlay);
    }
}

void FlightAidSettings::OnDisable() {
    if (Toggle* t = GhostToggle.Get()) t->onValueChanged.Remove(this, &FlightAidSettings::OnGhost);
    if (Toggle* t = FieldOverlayToggle.Get()) t->onValueChanged.Remove(this, &FlightAidSettings::OnFieldOverlay);
}

void FlightAidSettings::OnGhost(bool on) { GameSettings::SetGhost(on); }
void FlightAidSettings::OnFieldOverlay(bool on) { GameSettings::SetFieldOverlay(on); }

TF_REGISTER_COMPONENT(FlightAidSettings);

}  // namespace tf
