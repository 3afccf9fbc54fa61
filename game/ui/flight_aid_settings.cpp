/*
 * Ties two optional toggles to their game settings: enabling copies the settings into the toggles
 * and subscribes, a change by the player is written straight back, and disabling unsubscribes.
 */
#include "game/ui/flight_aid_settings.h"

#include "engine/core/registry.h"
#include "engine/ui/selectable.h"
#include "game/data/game_settings.h"

namespace tf {

void FlightAidSettings::OnEnable() {
    if (Toggle* t = GhostToggle.Get()) {
        // Set without notifying, so that loading the stored value is not taken for a change by the
        // player.
        t->SetIsOnWithoutNotify(GameSettings::Ghost());
        t->ValueChanged.Add(this, &FlightAidSettings::OnGhost);
    }
    if (Toggle* t = FieldOverlayToggle.Get()) {
        t->SetIsOnWithoutNotify(GameSettings::FieldOverlay());
        t->ValueChanged.Add(this, &FlightAidSettings::OnFieldOverlay);
    }
}

// Mirrors OnEnable, so repeated enabling doesn't stack up handlers.
void FlightAidSettings::OnDisable() {
    if (Toggle* t = GhostToggle.Get()) t->ValueChanged.Remove(this, &FlightAidSettings::OnGhost);
    if (Toggle* t = FieldOverlayToggle.Get()) t->ValueChanged.Remove(this, &FlightAidSettings::OnFieldOverlay);
}

void FlightAidSettings::OnGhost(bool on) { GameSettings::SetGhost(on); }
void FlightAidSettings::OnFieldOverlay(bool on) { GameSettings::SetFieldOverlay(on); }

TF_REGISTER_COMPONENT(FlightAidSettings);

}  // namespace tf
