#pragma once
// The small indicators that show a hazard's state to the player: a lamp that glows steady when on
// and blinks when off, a light that only changes colour, and a flashing light as a show/hide effect.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/render/components.h"
#include "game/core/callback.h"
#include "game/core/coroutine_manager.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

// The colours of one light: its sprite, and the emission of one material of a renderer.
struct LightColors {
    Ref<SpriteRenderer> sprite;
    Ref<Renderer> renderer;
    int materialIndex = 0;
    // Sets them; a material index outside the renderer's materials leaves the emission alone.
    void Apply(const Color& light, const Color& emission) const;
};

// Fades a blinker's alpha to a target at a constant rate on scaled time; a rate of 0 or less
// jumps there at once.
Routine FadeAlpha(Component& owner, Ref<AlphaModifier> blinker, float target, float speed);

class Lamp : public Component {
public:
    static void Fields(FieldList<Lamp>& f) {
        f.Add("IsActivated", &Lamp::IsActivated);
        f.Add("_lightSprite", &Lamp::_lightSprite);
        f.Add("_alphaBlinker", &Lamp::_alphaBlinker);
        f.Add("AlphaSpeed", &Lamp::AlphaSpeed);
        f.Add("_activatedLightColor", &Lamp::_activatedLightColor);
        f.Add("_deactivatedLightColor", &Lamp::_deactivatedLightColor);
        f.Add("_lampRenderer", &Lamp::_lampRenderer);
        f.Add("MaterialIndex", &Lamp::MaterialIndex);
        f.Add("_lampEmissionActivatedColor", &Lamp::_lampEmissionActivatedColor);
        f.Add("_lampEmissionDeactivatedColor", &Lamp::_lampEmissionDeactivatedColor);
    }

    bool IsActivated = false;
    float AlphaSpeed = 1;
    int MaterialIndex = 0;

    void Start() override;
    void OnDisable() override;
    // Switches on when off; onComplete runs at once either way (a lit lamp is already done).
    void Activate(Callback onComplete = {});
    void Deactivate(Callback onComplete = {});
    bool Fading() const { return CoroutineManager::Has(_routineLink); }

    Ref<SpriteRenderer> _lightSprite;
    Ref<AlphaModifier> _alphaBlinker;
    Color _activatedLightColor = Color(0.4f, 1.0f, 0.55f, 1);
    Color _deactivatedLightColor = Color(1.0f, 0.3f, 0.25f, 1);
    Ref<Renderer> _lampRenderer;
    Color _lampEmissionActivatedColor = Color(0.4f, 1.0f, 0.55f, 1);
    Color _lampEmissionDeactivatedColor = Color(0.3f, 0.05f, 0.05f, 1);

private:
    void SwitchOn();
    void SwitchOff();
    LightColors Colors() const { return {_lightSprite, _lampRenderer, MaterialIndex}; }

    CoroutineLink _routineLink;
};

// Colour only: the activated colours once shown, the deactivated ones once hidden.
class IndicatorLight : public BaseShowHide {
public:
    static void Fields(FieldList<IndicatorLight>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("LightSprite", &IndicatorLight::LightSprite);
        f.Add("ActivatedLightColor", &IndicatorLight::ActivatedLightColor);
        f.Add("DeactivatedLightColor", &IndicatorLight::DeactivatedLightColor);
        f.Add("LightRenderer", &IndicatorLight::LightRenderer);
        f.Add("MaterialIndex", &IndicatorLight::MaterialIndex);
        f.Add("EmissionActivatedColor", &IndicatorLight::EmissionActivatedColor);
        f.Add("EmissionDeactivatedColor", &IndicatorLight::EmissionDeactivatedColor);
    }

    Ref<SpriteRenderer> LightSprite;
    Color ActivatedLightColor = Color(0.4f, 1.0f, 0.55f, 1);
    Color DeactivatedLightColor = Color(1.0f, 0.3f, 0.25f, 1);
    Ref<Renderer> LightRenderer;
    int MaterialIndex = 0;
    Color EmissionActivatedColor = Color(0.4f, 1.0f, 0.55f, 1);
    Color EmissionDeactivatedColor = Color(0.3f, 0.05f, 0.05f, 1);

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override {}

private:
    void On();
    void Off();
};

// Steady in its activated colours once shown (the blinker stilled, its alpha faded up), blinking
// in the deactivated ones once hidden.
class FlashingLight : public BaseShowHide {
public:
    static void Fields(FieldList<FlashingLight>& f) {
        f.Inherit<BaseShowHide>();
        f.Add("LightSprite", &FlashingLight::LightSprite);
        f.Add("Blinker", &FlashingLight::Blinker);
        f.Add("AlphaSpeed", &FlashingLight::AlphaSpeed);
        f.Add("ActivatedLightColor", &FlashingLight::ActivatedLightColor);
        f.Add("DeactivatedLightColor", &FlashingLight::DeactivatedLightColor);
        f.Add("LightRenderer", &FlashingLight::LightRenderer);
        f.Add("MaterialIndex", &FlashingLight::MaterialIndex);
        f.Add("EmissionActivatedColor", &FlashingLight::EmissionActivatedColor);
        f.Add("EmissionDeactivatedColor", &FlashingLight::EmissionDeactivatedColor);
    }

    Ref<SpriteRenderer> LightSprite;
    Ref<AlphaModifier> Blinker;
    float AlphaSpeed = 1;
    Color ActivatedLightColor = Color(1.0f, 0.8f, 0.3f, 1);
    Color DeactivatedLightColor = Color(1.0f, 0.3f, 0.25f, 1);
    Ref<Renderer> LightRenderer;
    int MaterialIndex = 0;
    Color EmissionActivatedColor = Color(1.0f, 0.8f, 0.3f, 1);
    Color EmissionDeactivatedColor = Color(0.3f, 0.05f, 0.05f, 1);

    void OnDisable() override;
    bool Fading() const { return CoroutineManager::Has(_routineLink); }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    void OnStop() override;

private:
    void On();
    void Off();
    LightColors Colors() const { return {LightSprite, LightRenderer, MaterialIndex}; }

    CoroutineLink _routineLink;
};

}  // namespace tf
