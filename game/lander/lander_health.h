#pragma once
// The hull: a damageable whose health lives in a shared observable value, the optional body that
// swaps an intact hull for a wreck, and the twin-bar hull gauge.
#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "game/core/float_variable.h"
#include "game/damage/damageable.h"

namespace tf {

class MinMaxProgress;
class Slider;
class Image;
class RectTransform;

class LanderHealth : public Damageable {
public:
    static void Fields(FieldList<LanderHealth>& f) {
        f.Add("_healthData", &LanderHealth::_healthData);
        f.Add("_health", &LanderHealth::_health);
    }

    void OnEnable() override;
    void OnDisable() override;

    float Health() const override { return _health ? _health->Value() : 0.0f; }
    void SetHealth(float value) override {
        if (_health) _health->SetValue(value);
    }
    float MaxHealth() const override { return _health ? _health->MaxValue : 0.0f; }
    void SetMaxHealth(float value) override {
        if (_health) _health->MaxValue = value;
    }
    float Defence() const override { return _defence; }
    void SetDefence(float value) override { _defence = value; }
    void Kill() override {
        if (_health) _health->SetValue(_health->MinValue);
    }

    ObjectHealthData* _healthData = nullptr;
    FloatVariable* _health = nullptr;

private:
    void OnHealthValueChanged(float value);
    void OnHealthStateChanged(ValueState state);

    float _defence = 0;
};

// Swaps the intact hull for the wreck, with an explosion and fire, when the hull value bottoms out.
class LanderBody : public Component {
public:
    static void Fields(FieldList<LanderBody>& f);

    void Start() override;
    void OnDestroy() override;
    void Explosion();

    FloatVariable* Health = nullptr;
    const Template* ExplosionPrefab = nullptr;
    const Template* FirePrefab = nullptr;
    Ref<Transform> ExplosionPosition;
    Ref<Transform> FullBody;
    Ref<Transform> BrokenBody;

private:
    void Health_StateChanged(ValueState state);
    void PlayPooled(const Template* prefab);
    void SwapBodies();
};

// The twin-bar hull gauge: both bars show one value in the colour of the hull's state (healthy,
// worn under half, critical under a quarter), and every loss flashes the fills and swells the frame.
class HullSlider : public Component {
public:
    static void Fields(FieldList<HullSlider>& f);
    HullSlider();
    ~HullSlider() override;

    void Awake() override;
    void OnDestroy() override;

    void Initialize(float value);
    float Value() const { return _value; }
    void SetValue(float value);

    // The look the gauge shows now.
    float LeftValue() const { return _left; }
    float RightValue() const { return _right; }
    Color FillColor() const { return _fillColor; }
    Vec2 RectSize() const { return _rectSize; }
    float FlashStrength() const;
    // The fill colour for a hull ratio when no flash runs.
    Color HullColor(float ratio) const;

    Ref<Slider> LeftSlider, RightSlider;
    std::vector<Ref<Image>> Fills;
    // The flash colour at flash strength t; the fill blends from the hull colour towards it.
    Gradient SliderColor = Gradient::Solid(Color::White());
    Color HealthyColor{0.30f, 0.92f, 0.45f, 1};
    Color WornColor{1.0f, 0.72f, 0.18f, 1};
    Color CriticalColor{1.0f, 0.25f, 0.22f, 1};
    Ref<RectTransform> Rect;
    Vec2 OriginalSize{1, 1};  // the frame's size when there is no frame to measure
    Vec2 DeltaSize{0, 0};
    float FrontDuration = 0.1f;
    float BackDuration = 0.4f;

private:
    void ColorProgress(float t);
    void ShowBars();
    void Paint(float flash);

    Vec2 _originalSize{1, 1};
    float _value = 1;
    std::unique_ptr<MinMaxProgress> _colorProgress;
    float _left = 1, _right = 1;
    Color _fillColor = Color::White();
    Vec2 _rectSize{1, 1};
};

}  // namespace tf
