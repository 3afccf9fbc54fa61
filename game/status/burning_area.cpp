/*
 * Runs a fire as one strength between 0 and 1, moved by _progressRoutine, which hands its values
 * to SetFirePower for the effects. Extinguisher events choose the direction: activation runs it
 * back towards 0, while deactivation or leaving runs it up towards 1. A completed run back calls
 * Complete, which sets _extinguished, and from then on the handlers return early. OnCreate must
 * come first, since it builds the routine the other methods drive.
 */
#include "game/status/burning_area.h"

#include <cmath>
#include <string>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/core/min_max_progress.h"
#include "game/damage/damagers.h"

namespace tf {

namespace {

// A duration that is not a positive number burns through at once; said once, where it is set.
float CheckedDuration(float seconds, const std::string& owner, const char* field, const char* meaning) {
    // The finite check turns away NaN and infinity, the comparison zero and negatives; all of them
    // become 0.
    if (std::isfinite(seconds) && seconds > 0) return seconds;
    Log::Warning("BurningArea " + owner + ": " + field + " is " + std::to_string(seconds) + "; " + meaning);
    return 0;
}

}  // namespace

BurningArea::BurningArea() = default;
BurningArea::~BurningArea() = default;

void BurningArea::OnCreate() {
    const std::string& owner = gameObject()->name();
    const float front = CheckedDuration(FrontDuration, owner, "FrontDuration", "the fire flares up again at once");
    const float back = CheckedDuration(BackDuration, owner, "BackDuration", "the extinguisher puts it out at once");
    if (!_collider) Log::Warning("BurningArea " + owner + " has no collider; no extinguisher can reach it");
    if (!DamageArea) Log::Warning("BurningArea " + owner + " has no DamageArea; it burns without harming anything");
    bool shown = false;
    for (const Ref<EffectPowerController>& e : BurningEffect)
        if (EffectPowerController* c = e.Get()) {
            // Init must precede the first power setting, because controllers such as the particle
            // and light ones take their unscaled values from the effects as they stand then.
            c->Init();
            shown = true;
        }
    if (!shown) Log::Warning("BurningArea " + owner + " has no BurningEffect; nothing shows it burning");
    _progressRoutine =
        std::make_unique<MinMaxProgress>(0.0f, 1.0f, front, back, [this](float v) { SetFirePower(v); });
}

void BurningArea::Start() {
    if (!_extinguished) _progressRoutine->SetMax();
}

float BurningArea::Strength() const { return _progressRoutine ? _progressRoutine->Value() : 0.0f; }

void BurningArea::SetFirePower(float strength) {
    // The curve shapes the look alone; Strength() still reports the raw progress.
    const float power = FirePowerCurve.Evaluate(strength);
    for (const Ref<EffectPowerController>& e : BurningEffect)
        if (EffectPowerController* c = e.Get()) c->SetPower(power);
}

void BurningArea::OnModuleActivated() {
    if (_extinguished) return;
    _progressRoutine->Back(BindWeak(this, [this] { Complete(); }));
}

// Switching itself off on completion retracts the extinguisher, whose end is heard here too:
// a fire already out must not take that for a cue to flare up.
void BurningArea::OnModuleDeactivated() { FlareUp(); }
void BurningArea::OnModuleExit() { FlareUp(); }

void BurningArea::FlareUp() {
    if (_extinguished) return;
    _progressRoutine->Front();
}

void BurningArea::SwitchOff(Component* part) {
    if (!part) return;
    if (part->gameObject() == gameObject()) {
        part->SetEnabled(false);
    } else {
        part->gameObject()->SetActive(false);
    }
}

void BurningArea::Complete() {
    if (_extinguished) return;
    // Set before the parts are switched off, so an event caused by that finds the fire already out
    // and a second Complete returns at once.
    _extinguished = true;
    _progressRoutine->Stop();
    SwitchOff(DamageArea.Get());
    for (const Ref<EffectPowerController>& e : BurningEffect) SwitchOff(e.Get());
    Enable(false);
    // Listeners run last, when IsExtinguished() is already true and the gate reads as open.
    Extinguished.Invoke();
    PutOut.Raise(this);
}

TF_REGISTER_COMPONENT(BurningArea);

}  // namespace tf
