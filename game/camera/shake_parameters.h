/*
 * Holds the tuning values of shakes as plain data with named field lists. The destruction set
 * becomes an ordinary shake once the distance is known: one curve sets its strength, the other is
 * passed on to fade it over time.
 */
#pragma once
// What a camera shake is made of, and the shake a destruction causes by its distance.
#include "engine/core/curve.h"
#include "engine/core/fields.h"

namespace tf {

struct ShakeParameters {
    float Duration = 0;
    float Power = 0;
    // Offsets per second: multiplied by Duration it gives the number of legs, and a product below
    // 1 means no shake.
    float Frequency = 0;
    AnimationCurve PowerCurve = AnimationCurve::Linear(0, 1, 1, 0);

    static void Fields(FieldList<ShakeParameters>& f) {
        f.Add("Duration", &ShakeParameters::Duration);
        f.Add("Power", &ShakeParameters::Power);
        f.Add("Frequency", &ShakeParameters::Frequency);
        f.Add("PowerCurve", &ShakeParameters::PowerCurve);
    }
};

struct DestroyShakeParameters {
    AnimationCurve PowerByDistanceCurve = AnimationCurve::Linear(0, 1, 1, 0);
    // Distance is divided by this before the curve is read; at 0 no destruction shakes the camera.
    float Range = 0;
    AnimationCurve PowerByDurationCurve = AnimationCurve::Linear(0, 1, 1, 0);
    float Duration = 0;
    float PowerMultiplier = 0;
    float Frequency = 0;

    static void Fields(FieldList<DestroyShakeParameters>& f) {
        f.Add("PowerByDistanceCurve", &DestroyShakeParameters::PowerByDistanceCurve);
        f.Add("Range", &DestroyShakeParameters::Range);
        f.Add("PowerByDurationCurve", &DestroyShakeParameters::PowerByDurationCurve);
        f.Add("Duration", &DestroyShakeParameters::Duration);
        f.Add("PowerMultiplier", &DestroyShakeParameters::PowerMultiplier);
        f.Add("Frequency", &DestroyShakeParameters::Frequency);
    }
};

}  // namespace tf
