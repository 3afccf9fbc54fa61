#include "game/lander/lander.h"

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "game/damage/explosion.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/lander/inventory.h"
#include "game/lander/lander_health.h"
#include "game/lander/lander_modules.h"
#include "game/lander/lander_parameters.h"
#include "game/lander/lander_thruster.h"
#include "game/lander/rigidbody_extension.h"
#include "game/lander/speedometer.h"

namespace tf {

void Lander::Fields(FieldList<Lander>& f) {
    f.Add("LanderParameters", &Lander::Parameters);
    f.Add("_rigidbody", &Lander::_rigidbody);
    f.Add("_rigidbodyExtension", &Lander::_rigidbodyExtension);
    f.Add("Inventory", &Lander::Inventory);
    f.Add("Health", &Lander::Health);
    f.Add("LeftThruster", &Lander::LeftThruster);
    f.Add("RightThruster", &Lander::RightThruster);
    f.Add("Engine", &Lander::Engine);
    f.Add("BodyCenter", &Lander::BodyCenter);
    f.Add("Body", &Lander::Body);
    f.Add("ModuleControllers", &Lander::ModuleControllers);
    f.Add("Modules", &Lander::Modules);
    f.Add("ExplosionPreset", &Lander::ExplosionPreset);
    f.Add("ExplosionEffect", &Lander::ExplosionEffect);
    f.Add("FullBody", &Lander::FullBody);
    f.Add("BrokenBody", &Lander::BrokenBody);
    f.Add("Speedometer", &Lander::Speedometer);
}

void Lander::Awake() {
    _transform = transform();
    if (Inventory) Inventory->Reset();
}

void Lander::OnEnable() {
    if (_rigidbodyExtension) _rigidbodyExtension->Asleep.Add(this, &Lander::RigidbodyAsleepHandle);
    if (Health) Health->Died().Add(this, &Lander::OnDeath);
}

void Lander::OnDisable() {
    if (_rigidbodyExtension) _rigidbodyExtension->Asleep.Remove(this, &Lander::RigidbodyAsleepHandle);
    if (Health) Health->Died().Remove(this, &Lander::OnDeath);
}

bool Lander::CanWork() const { return Health && Health->IsAlive(); }

void Lander::UseLeftThruster(bool value) {
    _leftThruster = value && CanWork();
    if (LeftThruster) LeftThruster->Work(_leftThruster);
}

void Lander::UseRightThruster(bool value) {
    _rightThruster = value && CanWork();
    if (RightThruster) RightThruster->Work(_rightThruster);
}

void Lander::UseEngine(bool value) {
    _engine = value && CanWork();
    if (Engine) Engine->Work(_engine);
}

void Lander::FixedUpdate() {
    if (!_rigidbody || !Parameters) return;
    if (_engine) EngineWork();
    if (_leftThruster) ThrusterWork(true);
    if (_rightThruster) ThrusterWork(false);
}

float Lander::EngineBoost() const {
    const Vec3 up = _transform->up();
    const Vec2 v = Speedometer ? Speedometer->Velocity : Vec2(0, 0);
    return LanderFlight::EngineBoost(*Parameters, v, Vec2(up.x, up.y));
}

float Lander::ThrusterBoost() const {
    return LanderFlight::ThrusterBoost(*Parameters, Speedometer ? Speedometer->RotationSpeed : 0.0f);
}

// Forces are continuous and, as the tuning was made that way, also scaled by the fixed step.
void Lander::EngineWork() {
    const float boost = EngineBoost();
    _rigidbody->AddRelativeForce(Vec2(0, 1) * Parameters->EngineForce() * boost * Time::FixedDeltaTime(),
                                 ForceMode2D::Force);
}

void Lander::ThrusterWork(bool left) {
    const float spin = Speedometer ? Speedometer->RotationSpeed : 0.0f;
    const float dt = Time::FixedDeltaTime();
    _rigidbody->AddTorque(dt * LanderFlight::ThrusterTorque(*Parameters, left, spin), ForceMode2D::Force);
    _rigidbody->AddRelativeForce(Vec2(0, 1) * Parameters->ThrusterForce() * dt, ForceMode2D::Force);
}

void Lander::RigidbodyAsleepHandle(bool asleep) {
    if (LandedEvent.Empty()) return;
    LandedEvent.Raise(LandedArgs{this, asleep});
}

void Lander::OnDeath(Damageable*) {
    for (auto& controller : ModuleControllers)
        if (controller) controller->OffModule();
    if (ExplosionPreset && BodyCenter)
        ExplosionPreset->Execute(BodyCenter.Get(), BodyCenter->position(), Vec3(0, 1, 0));
    if (Body && BrokenBody) {
        Transform* old = Body.Get();
        GameObject* wreck = Instantiate(BrokenBody, old->position(), old->rotation(), old->parent());
        Destroy(old->gameObject());
        Body = wreck ? wreck->transform() : nullptr;
    }
    // Whatever was held goes off now, not on the next command.
    UseEngine(false);
    UseLeftThruster(false);
    UseRightThruster(false);
    Death.Raise();
}

void Lander::FindModules() {
    ModuleControllers.clear();
    Modules.clear();
    for (auto* c : gameObject()->GetComponentsInChildren<BaseModuleController>(true)) ModuleControllers.push_back(c);
    for (auto* m : gameObject()->GetComponentsInChildren<BaseModule>(true)) Modules.push_back(m);
}

TF_REGISTER_COMPONENT(Lander);

}  // namespace tf
