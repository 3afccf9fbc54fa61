#pragma once
// Shakes the gamepad when the craft is hurt: a hard knock (the hull loses at least HitThreshold of
// its range at once) rumbles briefly, harder the harder the knock; the wreck (the hull reaching
// empty) rumbles long and strong. Only while vibration is on in the settings and a pad can rumble.
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/core/float_variable.h"

namespace tf {

class PadRumble : public Component {
public:
    FloatVariable* Hull = nullptr;
    // Losses smaller than this share of the hull (scrapes, burning) do not rumble.
    float HitThreshold = 0.05f;
    // A knock that takes the whole hull rumbles at full strength; smaller ones in proportion,
    // never weaker than MinHitStrength.
    float MinHitStrength = 0.35f;
    float HitSeconds = 0.25f;
    float CrashStrength = 1;
    float CrashSeconds = 0.8f;

    static void Fields(FieldList<PadRumble>& f);
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnHullChanged(float);
    float _last = 1;
};

}  // namespace tf
