#pragma once
// The craft: turns the three thruster commands into forces every physics step, reports when its
// body falls asleep, and breaks apart and explodes when its hull dies.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"

namespace tf {

class Rigidbody2D;
class RigidbodyExtension2D;
class InventoryData;
class LanderHealth;
class LanderThruster;
class LanderParameters;
class BaseModuleController;
class BaseModule;
class BaseShow;
class Explosion;
class Speedometer;
class Damageable;
class Lander;

struct LandedArgs {
    Lander* lander = nullptr;
    bool Landed = false;  // true: fell asleep; false: woke up
};

class Lander : public Component {
public:
    static void Fields(FieldList<Lander>& f);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    void UseLeftThruster(bool value);
    void UseRightThruster(bool value);
    void UseEngine(bool value);
    bool CanWork() const;

    // The enabled crafts of the running scenes, in the order they were enabled: for whatever
    // watches every craft each step, which would otherwise walk every object to find them.
    static const std::vector<Lander*>& All();

    // Content check of a lander template: every reference the craft cannot fly without must be
    // set. Each fault names the template and the field; false when there is any.
    static bool CheckTemplate(const Template& t, std::vector<LoadError>* errors);
    // The same for a built craft: the names of the required references that are missing.
    std::vector<std::string> MissingReferences() const;

    // Every module controller and module on the craft, in hierarchy order.
    void FindModules();

    // The boost the engine gets from the current velocity.
    float EngineBoost() const;
    float ThrusterBoost() const;

    LanderParameters* Parameters = nullptr;
    Ref<Rigidbody2D> _rigidbody;
    Ref<RigidbodyExtension2D> _rigidbodyExtension;
    InventoryData* Inventory = nullptr;
    Ref<LanderHealth> Health;
    Ref<LanderThruster> LeftThruster, RightThruster, Engine;
    Ref<Transform> BodyCenter;
    Ref<Transform> Body;
    std::vector<Ref<BaseModuleController>> ModuleControllers;
    std::vector<Ref<BaseModule>> Modules;
    Explosion* ExplosionPreset = nullptr;
    Ref<BaseShow> ExplosionEffect;
    Ref<Transform> FullBody;
    const Template* BrokenBody = nullptr;
    Ref<tf::Speedometer> Speedometer;

    Event<Lander, const LandedArgs&> LandedEvent;
    Event<Lander> Death;

    bool EngineOn() const { return _engine; }
    bool LeftThrusterOn() const { return _leftThruster; }
    bool RightThrusterOn() const { return _rightThruster; }

private:
    void RigidbodyAsleepHandle(bool asleep);
    void OnDeath(Damageable* damageable);

    Transform* _transform = nullptr;
    bool _leftThruster = false, _rightThruster = false, _engine = false;
    bool _faulty = false;
};

}  // namespace tf
