#pragma once
// Small types the demo scene uses to show (and test) the runtime: a data asset, a component with a
// curve, a gradient, asset and object references.
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"

namespace tf {

class DemoSettings : public DataAsset {
public:
    float SpinSpeed = 90;
    Color Tint = Color::White();
    static void Fields(FieldList<DemoSettings>& f) {
        f.Add("SpinSpeed", &DemoSettings::SpinSpeed);
        f.Add("Tint", &DemoSettings::Tint);
    }
};

// Turns its object at the settings' speed scaled by a curve over time, and tints by a gradient.
class DemoSpinner : public Component {
public:
    DemoSettings* Settings = nullptr;
    AnimationCurve SpeedOverTime = AnimationCurve::Linear(0, 0, 1, 1);
    Gradient Colors;
    Ref<Transform> Pivot;
    Ref<Transform> Follow;

    static void Fields(FieldList<DemoSpinner>& f) {
        f.Add("Settings", &DemoSpinner::Settings);
        f.Add("SpeedOverTime", &DemoSpinner::SpeedOverTime);
        f.Add("Colors", &DemoSpinner::Colors);
        f.Add("Pivot", &DemoSpinner::Pivot);
        f.Add("Follow", &DemoSpinner::Follow);
    }

    void Update() override;
    Color CurrentColor() const { return _color; }
    float Elapsed() const { return _elapsed; }

private:
    float _elapsed = 0;
    Color _color;
};

}  // namespace tf

namespace tf {
// Writes a log line when the application quits, so runs can prove the notice arrived.
class QuitLogger : public Component {
public:
    void OnApplicationQuit() override;
};
}  // namespace tf
