/*
 * Turns the held engine and thruster flags into one force and one torque per physics step, and
 * carries out the craft's death. Awake checks the references and latches a fault; the Use methods
 * let a command through only while CanWork holds, and FixedUpdate reads the flags they leave.
 * OnEnable hooks the craft to the body's sleep event and the hull's death event, and OnDisable
 * unhooks both. Death leads through the explosion and the wreck to the Death event.
 */
#include "game/lander/lander.h"

#include <iterator>
#include <nlohmann/json.hpp>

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

// The keys are the names used in content, not always the member names: "LanderParameters" fills
// Parameters. kRequired must spell the same keys, or CheckTemplate would report a field that
// content cannot set.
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

namespace {
// What the craft cannot fly without.
const char* const kRequired[] = {"LanderParameters", "_rigidbody", "_rigidbodyExtension", "Health", "LeftThruster",
                                 "RightThruster", "Engine", "BodyCenter", "Body", "BrokenBody", "ExplosionPreset",
                                 "Speedometer"};

// Recurses through the children, so a lander nested at any depth is checked. An object without a
// lander passes.
bool CheckObject(const Json& j, FieldContext& c) {
    bool ok = true;
    if (j.contains("components") && j["components"].is_array()) {
        auto comps = c.Member("components");
        for (size_t i = 0; i < j["components"].size(); ++i) {
            const Json& comp = j["components"][i];
            // The is_object test has to come first, because value() throws on anything else. A
            // component with no type reads as "" and is skipped.
            if (!comp.is_object() || comp.value("type", "") != "Lander") continue;
            auto at = c.Index(i);
            for (const char* field : kRequired) {
                // A key that is present but null counts as missing, just like an absent one.
                if (comp.contains(field) && !comp[field].is_null()) continue;
                auto f = c.Member(field);
                c.Error("required by the lander, but not set");
                ok = false;
            }
        }
    }
    if (j.contains("children") && j["children"].is_array()) {
        auto children = c.Member("children");
        for (size_t i = 0; i < j["children"].size(); ++i) {
            auto at = c.Index(i);
            // The &= still evaluates the call when ok is already false, so faults in later
            // children are reported too; a short-circuiting && would stop at the first faulty
            // child.
            ok &= CheckObject(j["children"][i], c);
        }
    }
    return ok;
}
}  // namespace

bool Lander::CheckTemplate(const Template& t, std::vector<LoadError>* errors) {
    FieldContext c(t.path(), errors);
    return CheckObject(t.root(), c);
}

std::vector<std::string> Lander::MissingReferences() const {
    std::vector<std::string> out;
    // Paired with kRequired by index: entry 3 is Health in both. A new required reference goes
    // into both arrays at the same place, otherwise the wrong name is reported or the loop reads
    // past the end.
    const bool present[] = {Parameters != nullptr, static_cast<bool>(_rigidbody), static_cast<bool>(_rigidbodyExtension),
                            static_cast<bool>(Health),  static_cast<bool>(LeftThruster), static_cast<bool>(RightThruster),
                            static_cast<bool>(Engine),  static_cast<bool>(BodyCenter),   static_cast<bool>(Body),
                            BrokenBody != nullptr,      ExplosionPreset != nullptr,      static_cast<bool>(Speedometer)};
    for (size_t i = 0; i < std::size(kRequired); ++i)
        if (!present[i]) out.push_back(kRequired[i]);
    return out;
}

void Lander::Awake() {
    _transform = transform();
    // Inventory is not among the required references, so a craft without one still flies.
    if (Inventory) Inventory->Reset();
    // A craft built from faulty content stays grounded and says why, instead of failing in flight.
    if (auto missing = MissingReferences(); !missing.empty()) {
        std::string list;
        for (auto& m : missing) list += (list.empty() ? "" : ", ") + m;
        Log::Error("Lander \"" + gameObject()->name() + "\": missing " + list);
        // Nothing clears this flag, so the craft stays grounded even if the reference is set
        // later.
        _faulty = true;
    }
}

namespace {
// Built on the first call, so the list exists however early a craft asks for it.
std::vector<Lander*>& Landers() {
    static std::vector<Lander*> all;
    return all;
}
}  // namespace

// This is the live list, not a copy: enabling or disabling a craft while iterating over it
// invalidates the iterators.
const std::vector<Lander*>& Lander::All() { return Landers(); }

void Lander::OnEnable() {
    Landers().push_back(this);
    if (_rigidbodyExtension) _rigidbodyExtension->Asleep.Add(this, &Lander::RigidbodyAsleepHandle);
    if (Health) Health->Died.Add(this, &Lander::OnDeath);
}

void Lander::OnDisable() {
    std::erase(Landers(), this);
    if (_rigidbodyExtension) _rigidbodyExtension->Asleep.Remove(this, &Lander::RigidbodyAsleepHandle);
    if (Health) Health->Died.Remove(this, &Lander::OnDeath);
}

bool Lander::CanWork() const { return !_faulty && Health && Health->IsAlive(); }

// Switching off goes through even on a dead or faulty craft; switching on is dropped unless
// CanWork. The flag is what FixedUpdate reads, and the thruster component is told the same value.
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

// Does nothing while no command is held. Without a speedometer, velocity and spin count as zero
// and the forces still apply.
void Lander::FixedUpdate() {
    if (_faulty || !Parameters || !(_engine || _leftThruster || _rightThruster)) return;
    Rigidbody2D* rb = _rigidbody.Get();
    if (!rb) return;
    const tf::Speedometer* meter = Speedometer.Get();
    const Vec2 velocity = meter ? meter->Velocity : Vec2(0, 0);
    const float spin = meter ? meter->RotationSpeed : 0.0f;
    // Forces are continuous and, as the tuning was made that way, also scaled by the fixed step.
    // Every push is along the craft's own up axis, so one relative force carries their sum.
    const float dt = Time::FixedDeltaTime();
    // With an EngineForce of 500, a boost of 1.2 and a step of 0.02, the engine adds 500 × 1.2 ×
    // 0.02 = 12 to the push. Side thrusters add to the same sum and also bring torque, which
    // depends on the current spin.
    float push = 0, torque = 0;
    if (_engine) {
        const Vec3 up = _transform->up();
        push += Parameters->EngineForce() * LanderFlight::EngineBoost(*Parameters, velocity, Vec2(up.x, up.y)) * dt;
    }
    if (_leftThruster) {
        torque += dt * LanderFlight::ThrusterTorque(*Parameters, true, spin);
        push += Parameters->ThrusterForce() * dt;
    }
    if (_rightThruster) {
        torque += dt * LanderFlight::ThrusterTorque(*Parameters, false, spin);
        push += Parameters->ThrusterForce() * dt;
    }
    if (torque != 0) rb->AddTorque(torque, ForceMode2D::Force);
    // The force is given in the body's own frame, so a push on Y follows the craft's tilt.
    rb->AddRelativeForce(Vec2(0, push), ForceMode2D::Force);
}

// Same formula as in FixedUpdate, for callers that want the figure alone. Parameters must be set
// and Awake must have run, since neither pointer is tested here.
float Lander::EngineBoost() const {
    const Vec3 up = _transform->up();
    const Vec2 v = Speedometer ? Speedometer->Velocity : Vec2(0, 0);
    return LanderFlight::EngineBoost(*Parameters, v, Vec2(up.x, up.y));
}

float Lander::ThrusterBoost() const {
    return LanderFlight::ThrusterBoost(*Parameters, Speedometer ? Speedometer->RotationSpeed : 0.0f);
}

void Lander::RigidbodyAsleepHandle(bool asleep) {
    if (LandedEvent.Empty()) return;
    LandedEvent.Raise(LandedArgs{this, asleep});
}

// The order matters: modules go off first, the explosion reads BodyCenter before the body is
// replaced, and Death is raised last, so its listeners find the wreck in Body and all three flags
// off.
void Lander::OnDeath(Damageable*) {
    for (auto& controller : ModuleControllers)
        if (controller) controller->OffModule();
    if (ExplosionPreset && BodyCenter)
        ExplosionPreset->Execute(BodyCenter.Get(), BodyCenter->position(), Vec3(0, 1, 0));
    if (Body && BrokenBody) {
        Transform* old = Body.Get();
        // The wreck takes its pose and parent from the old body, so it has to be created before
        // that body is destroyed.
        GameObject* wreck = Instantiate(BrokenBody, old->position(), old->rotation(), old->parent());
        Destroy(old->gameObject());
        // Body follows the wreck from here on, or becomes null if none could be made.
        Body = wreck ? wreck->transform() : nullptr;
    }
    // Whatever was held goes off now, not on the next command.
    UseEngine(false);
    UseLeftThruster(false);
    UseRightThruster(false);
    Death.Raise();
}

// Clears both lists first, so a repeated call does not add duplicates.
void Lander::FindModules() {
    ModuleControllers.clear();
    Modules.clear();
    for (auto* c : gameObject()->GetComponentsInChildren<BaseModuleController>(true)) ModuleControllers.push_back(c);
    for (auto* m : gameObject()->GetComponentsInChildren<BaseModule>(true)) Modules.push_back(m);
}

TF_REGISTER_COMPONENT(Lander);

}  // namespace tf
