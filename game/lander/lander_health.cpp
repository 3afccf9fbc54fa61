/*
 * Connects the hull's health value to the craft's death, its broken body and its health bar. On
 * enable the value gets its range and start, and reaching its Min state then raises the death
 * signal. The body answers that same state with pooled effects and a delayed swap to the broken
 * body. The bar colours its fills by health ratio, and a drop runs a progress forward and back
 * that tints the fills and resizes the rect.
 */
#include "game/lander/lander_health.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/coroutine_manager.h"
#include "game/core/min_max_progress.h"
#include "game/core/prefab_pool.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

// Each enable writes StartHealth again, so earlier damage does not survive a disable. Without
// _healthData the value keeps its own maximum and current amount.
void LanderHealth::OnEnable() {
    if (!_health) return;
    _health->MinValue = 0;
    if (_healthData) {
        _health->MaxValue = _healthData->MaxHealth;
        // Other listeners of the value hear this; this component does not listen yet.
        _health->SetValue(_healthData->StartHealth);
        _defence = _healthData->Defence;
    }
    _health->ValueChanged.Add(this, &LanderHealth::OnHealthValueChanged);
    _health->StateChanged.Add(this, &LanderHealth::OnHealthStateChanged);
}

void LanderHealth::OnDisable() {
    if (!_health) return;
    _health->ValueChanged.Remove(this, &LanderHealth::OnHealthValueChanged);
    _health->StateChanged.Remove(this, &LanderHealth::OnHealthStateChanged);
}

void LanderHealth::OnHealthValueChanged(float) { RaiseHealthChanged(); }

void LanderHealth::OnHealthStateChanged(ValueState state) {
    if (state == ValueState::Min) RaiseDied();
}

void LanderBody::Fields(FieldList<LanderBody>& f) {
    f.Add("Health", &LanderBody::Health);
    f.Add("ExplosionPrefab", &LanderBody::ExplosionPrefab);
    f.Add("FirePrefab", &LanderBody::FirePrefab);
    f.Add("ExplosionPosition", &LanderBody::ExplosionPosition);
    f.Add("FullBody", &LanderBody::FullBody);
    f.Add("BrokenBody", &LanderBody::BrokenBody);
}

// Hooked from Start to OnDestroy, so the body still hears the hull's death while it is disabled.
void LanderBody::Start() {
    if (Health) Health->StateChanged.Add(this, &LanderBody::Health_StateChanged);
}

void LanderBody::OnDestroy() {
    // The value outlives the scene.
    if (Health) Health->StateChanged.Remove(this, &LanderBody::Health_StateChanged);
}

void LanderBody::Health_StateChanged(ValueState state) {
    if (state == ValueState::Min) Explosion();
}

void LanderBody::PlayPooled(const Template* prefab) {
    if (!prefab || !ExplosionPosition) return;
    BaseShow* effect = PrefabPoolManager::GetObject<BaseShow>(prefab, ExplosionPosition.Get(),
                                                              ExplosionPosition->position(), Quat(1, 0, 0, 0));
    if (!effect) return;
    // The callback runs later, when the effect may already be gone, so it holds a Ref and tests it
    // before returning the effect to the pool.
    Ref<BaseShow> ref = effect;
    effect->ShowHide([ref] {
        if (ref) PrefabPoolManager::RemoveObject(ref.Get());
    });
}

void LanderBody::Explosion() {
    PlayPooled(ExplosionPrefab);
    PlayPooled(FirePrefab);
    // The effects start at once; the intact body stays for another 0.2 seconds.
    CoroutineManager::Delay(0.2f, this, [this] { SwapBodies(); });
}

void LanderBody::SwapBodies() {
    if (FullBody) FullBody->gameObject()->SetActive(false);
    if (BrokenBody) BrokenBody->gameObject()->SetActive(true);
}

void HullSlider::Fields(FieldList<HullSlider>& f) {
    f.Add("LeftSlider", &HullSlider::LeftSlider);
    f.Add("RightSlider", &HullSlider::RightSlider);
    f.Add("Fills", &HullSlider::Fills);
    f.Add("SliderColor", &HullSlider::SliderColor);
    f.Add("HealthyColor", &HullSlider::HealthyColor);
    f.Add("WornColor", &HullSlider::WornColor);
    f.Add("CriticalColor", &HullSlider::CriticalColor);
    f.Add("Rect", &HullSlider::Rect);
    f.Add("OriginalSize", &HullSlider::OriginalSize);
    f.Add("DeltaSize", &HullSlider::DeltaSize);
    f.Add("FrontDuration", &HullSlider::FrontDuration);
    f.Add("BackDuration", &HullSlider::BackDuration);
}

// Defined here, where MinMaxProgress is a complete type, as the unique_ptr needs to delete it.
HullSlider::HullSlider() = default;
HullSlider::~HullSlider() = default;

void HullSlider::Awake() {
    // The rect's own size wins; the OriginalSize field counts only when no Rect is set.
    _originalSize = Rect ? Rect->sizeDelta() : OriginalSize;
    _rectSize = _originalSize;
    // Exists only from here until OnDestroy; outside that span SetValue changes the bars without a
    // flash. Its callback captures this, so it must not outlive the component.
    _colorProgress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, FrontDuration, BackDuration,
                                                      [this](float t) { ColorProgress(t); });
}

void HullSlider::OnDestroy() { _colorProgress.reset(); }

float HullSlider::FlashStrength() const { return _colorProgress ? _colorProgress->Value() : 0.0f; }

// The limits are strict: 0.25 exactly is already WornColor, and 0.5 exactly HealthyColor.
Color HullSlider::HullColor(float ratio) const {
    if (ratio < 0.25f) return CriticalColor;
    if (ratio < 0.5f) return WornColor;
    return HealthyColor;
}

// Sets the bars without a flash, even when the value is lower than before.
void HullSlider::Initialize(float value) {
    _value = value;
    ShowBars();
}

void HullSlider::SetValue(float value) {
    // Compared before _value is overwritten. Going from 0.8 to 0.6 flashes; a rise or an equal
    // value only redraws.
    if (value < _value && _colorProgress) {
        // From wherever a running flash stands.
        MinMaxProgress* progress = _colorProgress.get();
        progress->Front([progress] { progress->Back(); });
    }
    _value = value;
    ShowBars();
}

void HullSlider::ShowBars() {
    _left = _right = _value;
    if (LeftSlider) LeftSlider->SetValue(_value);
    if (RightSlider) RightSlider->SetValue(_value);
    // Repaints at the current flash strength, so a new value does not cut off a running flash.
    Paint(FlashStrength());
}

// The flash is both the position in SliderColor and the blend weight: 0 shows the plain hull
// colour, 1 the gradient's end, and 0.5 a half-and-half mix with the gradient's middle.
void HullSlider::Paint(float flash) {
    const Color base = HullColor(_value);
    const Color peak = SliderColor.Evaluate(flash);
    _fillColor = Lerp(base, peak, flash);
    for (auto& fill : Fills)
        if (fill) fill->color = _fillColor;
}

void HullSlider::ColorProgress(float t) {
    Paint(t);
    // Computed from the original size, so repeated flashes do not add up: (200, 20) with a delta
    // of (10, 4) at t = 0.5 gives (205, 22).
    _rectSize = _originalSize + DeltaSize * t;
    if (Rect) Rect->SetSizeDelta(_rectSize);
}

TF_REGISTER_COMPONENT(LanderHealth);
TF_REGISTER_COMPONENT(LanderBody);
TF_REGISTER_COMPONENT(HullSlider);

}  // namespace tf
