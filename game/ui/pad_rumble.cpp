/*
 * Turns drops of the hull ratio into gamepad rumble. It listens to the hull variable between
 * OnEnable and OnDisable, and compares each new ratio with the last one seen.
 */
#include "game/ui/pad_rumble.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "game/data/game_settings.h"

namespace tf {

TF_REGISTER_COMPONENT(PadRumble);

void PadRumble::Fields(FieldList<PadRumble>& f) {
    f.Add("Hull", &PadRumble::Hull);
    f.Add("HitThreshold", &PadRumble::HitThreshold);
    f.Add("MinHitStrength", &PadRumble::MinHitStrength);
    f.Add("HitSeconds", &PadRumble::HitSeconds);
    f.Add("CrashStrength", &PadRumble::CrashStrength);
    f.Add("CrashSeconds", &PadRumble::CrashSeconds);
}

void PadRumble::OnEnable() {
    if (!Hull) return;
    // The baseline is taken on enabling, so damage from before does not count as a knock.
    _last = Hull->RatioValue();
    Hull->ValueChanged.Add(this, &PadRumble::OnHullChanged);
}

void PadRumble::OnDisable() {
    if (Hull) Hull->ValueChanged.Remove(this, &PadRumble::OnHullChanged);
}

void PadRumble::OnHullChanged(float) {
    const float now = Hull->RatioValue();
    const float lost = _last - now;
    const bool wrecked = _last > 0 && now <= 0;
    // Updated before the settings check, so losses with vibration off are not added to a later
    // knock.
    _last = now;
    if (!GameSettings::Vibration() || !Input::CanRumble()) return;
    if (wrecked) {
        Input::Rumble(CrashStrength, CrashStrength, CrashSeconds);
    } else if (lost >= HitThreshold) {
        // A loss of 0.2 is raised to 0.35 by default, giving motor strengths 0.35 and 0.21.
        const float strength = std::clamp(lost, MinHitStrength, 1.0f);
        Input::Rumble(strength, strength * 0.6f, HitSeconds);
    }
}

}  // namespace tf
