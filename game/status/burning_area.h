#pragma once
// A fire zone: it burns at full strength from the start, hurts what is inside its damage zone,
// and dies down while the craft's extinguisher works inside it. Switched off halfway, the fire
// flares up again from where it stood; put out, it stays out for the rest of the level.
//
// As a route gate it is open once out, so the autopilot waits beside it with the foam running.
#include <memory>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "game/camera/effect_power_controller.h"
#include "game/damage/damagers.h"
#include "game/fields/base_area.h"
#include "game/lander/lander_modules.h"
#include "game/level/level_route.h"

namespace tf {

class MinMaxProgress;

class BurningArea : public BaseArea<ExtinguisherModuleController>, public RouteGate {
public:
    std::vector<Ref<EffectPowerController>> BurningEffect;
    Ref<TriggerDamager> DamageArea;
    float FrontDuration = 0;  // seconds to flare up from out to full
    float BackDuration = 0;   // seconds to be put out from full
    AnimationCurve FirePowerCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // Designer-wired calls made once the fire is out (a level target completed, a door opened).
    ObjectCalls Extinguished;
    // The same moment, for code.
    Event<BurningArea, BurningArea*> PutOut;

    static void Fields(FieldList<BurningArea>& f) {
        f.Add("BurningEffect", &BurningArea::BurningEffect);
        f.Add("DamageArea", &BurningArea::DamageArea);
        f.Add("FrontDuration", &BurningArea::FrontDuration);
        f.Add("BackDuration", &BurningArea::BackDuration);
        f.Add("FirePowerCurve", &BurningArea::FirePowerCurve);
        f.Add("Extinguished", &BurningArea::Extinguished);
    }

    BurningArea();
    ~BurningArea() override;
    void Start() override;

    // Fire strength, 0 (out) to 1 (full).
    float Strength() const;
    bool IsExtinguished() const { return _extinguished; }
    float GateOpenFor() const override { return _extinguished ? kOpenForGood : 0.0f; }

protected:
    void OnCreate() override;
    void OnModuleActivated() override;
    void OnModuleDeactivated() override;
    void OnModuleExit() override;

private:
    void SetFirePower(float strength);
    void FlareUp();
    void Complete();
    // Switches off a part of the fire: its object, or only the component when it sits on the
    // area's own object (which must stay to be switched off as an area).
    void SwitchOff(Component* part);

    std::unique_ptr<MinMaxProgress> _progressRoutine;
    bool _extinguished = false;
};

}  // namespace tf
