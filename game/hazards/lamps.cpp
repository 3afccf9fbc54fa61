/*
 * Shows on and off states as colours on a sprite and on a material's emission, which the three
 * components set through LightColors. Lamp and FlashingLight also pass the alpha between a blinker
 * and a FadeAlpha routine: going on disables the blinker and starts the fade, going off stops the
 * fade and enables the blinker. Each keeps one link to its fade, and the old fade has to be
 * stopped before anything else takes over the alpha.
 */
#include "game/hazards/lamps.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace tf {

TF_REGISTER_COMPONENT(Lamp);
TF_REGISTER_COMPONENT(IndicatorLight);
TF_REGISTER_COMPONENT(FlashingLight);

namespace {
// The initialiser runs for its side effect of registering the two calls by name. Lambdas wrap them
// because a method pointer does not carry the default callback argument.
const bool g_calls [[maybe_unused]] = [] {
    const auto is = [](Component& c) { return dynamic_cast<Lamp*>(&c) != nullptr; };
    ObjectCall::RegisterMethod("Lamp", "Activate", is, [](Component& c) { static_cast<Lamp&>(c).Activate(); });
    ObjectCall::RegisterMethod("Lamp", "Deactivate", is, [](Component& c) { static_cast<Lamp&>(c).Deactivate(); });
    return true;
}();
}  // namespace

void LightColors::Apply(const Color& light, const Color& emission) const {
    // The sprite's opacity belongs to the blinker; only its colour changes here.
    if (SpriteRenderer* s = sprite.Get()) s->color = light.WithAlpha(s->color.a);
    if (Renderer* r = renderer.Get()) {
        std::vector<Material>& materials = r->materials();
        if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < materials.size())
            materials[static_cast<size_t>(materialIndex)].SetColor("_EmissionColor", emission);
    }
}

Routine FadeAlpha(Component& owner, Ref<AlphaModifier> blinker, float target, float speed) {
    (void)owner;  // binds the fade to its owner's life
    AlphaModifier* b = blinker.Get();
    if (!b) co_return;
    const float from = b->Alpha();
    // Time is distance over rate: from 0.25 to 1 at speed 3 takes 0.25 seconds.
    const float duration = speed > 0 ? std::abs(from - target) / speed : 0.0f;
    float elapsed = 0;
    while (elapsed < duration) {
        b->SetAlpha(from + (target - from) * (elapsed / duration));
        co_await NextFrame{};
        // The blinker may have gone during the wait, so the pointer is fetched anew each frame.
        b = blinker.Get();
        if (!b) co_return;
        elapsed += Time::DeltaTime();
    }
    // The loop's last step falls short of the target, so the exact value is set here; with a
    // duration of 0 this is the whole fade.
    b->SetAlpha(target);
}

// ---- Lamp ----

void Lamp::Start() {
    // Calls the switches directly: Activate would find IsActivated already set and leave the
    // colours unapplied.
    if (IsActivated) {
        SwitchOn();
    } else {
        SwitchOff();
    }
}

void Lamp::OnDisable() {
    CoroutineManager::Stop(_routineLink);
    _routineLink.clear();
}

void Lamp::Activate(Callback onComplete) {
    if (!IsActivated) {
        IsActivated = true;
        SwitchOn();
    }
    if (onComplete) onComplete();
}

void Lamp::Deactivate(Callback onComplete) {
    if (IsActivated) {
        IsActivated = false;
        SwitchOff();
    }
    if (onComplete) onComplete();
}

void Lamp::SwitchOn() {
    Colors().Apply(_activatedLightColor, _lampEmissionActivatedColor);
    // The old fade goes first, or two routines would write the same alpha.
    CoroutineManager::Stop(_routineLink);
    _routineLink.clear();
    if (AlphaModifier* blinker = _alphaBlinker.Get()) {
        blinker->SetEnabled(false);
        CoroutineLink link = CoroutineManager::Start(FadeAlpha(*this, _alphaBlinker, 1, AlphaSpeed));
        if (CoroutineManager::Has(link)) _routineLink = std::move(link);
    }
}

void Lamp::SwitchOff() {
    Colors().Apply(_deactivatedLightColor, _lampEmissionDeactivatedColor);
    CoroutineManager::Stop(_routineLink);
    _routineLink.clear();
    if (AlphaModifier* blinker = _alphaBlinker.Get()) blinker->SetEnabled(true);
}

// ---- IndicatorLight ----

void IndicatorLight::On() {
    LightColors{LightSprite, LightRenderer, MaterialIndex}.Apply(ActivatedLightColor, EmissionActivatedColor);
}
void IndicatorLight::Off() {
    LightColors{LightSprite, LightRenderer, MaterialIndex}.Apply(DeactivatedLightColor, EmissionDeactivatedColor);
}
void IndicatorLight::OnShow(Callback onCompleted) {
    On();
    if (onCompleted) onCompleted();
}
void IndicatorLight::OnHide(Callback onCompleted) {
    Off();
    if (onCompleted) onCompleted();
}
// A colour change takes no time, so the immediate forms do the same work as OnShow and OnHide,
// without a callback.
void IndicatorLight::OnSetShown() { On(); }
void IndicatorLight::OnSetHidden() { Off(); }

// ---- FlashingLight ----

void FlashingLight::On() {
    Colors().Apply(ActivatedLightColor, EmissionActivatedColor);
    OnStop();
    if (AlphaModifier* blinker = Blinker.Get()) {
        blinker->SetEnabled(false);
        CoroutineLink link = CoroutineManager::Start(FadeAlpha(*this, Blinker, 1, AlphaSpeed));
        if (CoroutineManager::Has(link)) _routineLink = std::move(link);
    }
}

void FlashingLight::Off() {
    Colors().Apply(DeactivatedLightColor, EmissionDeactivatedColor);
    OnStop();
    if (AlphaModifier* blinker = Blinker.Get()) blinker->SetEnabled(true);
}

void FlashingLight::OnShow(Callback onCompleted) {
    On();
    if (onCompleted) onCompleted();
}
void FlashingLight::OnHide(Callback onCompleted) {
    Off();
    if (onCompleted) onCompleted();
}
// The alpha still fades over time when AlphaSpeed is above 0; only the callback is missing
// compared with OnShow.
void FlashingLight::OnSetShown() { On(); }
void FlashingLight::OnSetHidden() { Off(); }

// On and Off call this too, so an old fade does not write alpha alongside a new one or the
// blinker.
void FlashingLight::OnStop() {
    CoroutineManager::Stop(_routineLink);
    _routineLink.clear();
}

void FlashingLight::OnDisable() { OnStop(); }

}  // namespace tf
