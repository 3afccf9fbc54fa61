#pragma once
// Animation state machines described in content: states with tracks over time (alpha, scale,
// position, rotation, colour, or a number field of a component), transitions on named triggers or at a state's end, and notices when
// a state is entered or left, carrying the state's short name.
//
//   { "type": "AnimatorController", "defaultState": "Hidden",
//     "states": [ { "name": "Hidden", "length": 0 },
//                 { "name": "Show", "length": 0.5, "behaviours": ["StateChangeBehaviour"],
//                   "tracks": [ { "property": "Alpha", "curve": [[0, 0], [0.5, 1]] } ] },
//                 { "name": "Shown", "loop": true } ],
//     "transitions": [ { "from": "Hidden", "to": "Show", "trigger": "show" },
//                      { "from": "Show", "to": "Shown" },
//                      { "from": "Any", "to": "Hidden", "trigger": "set_hidden" } ] }
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"

namespace tf {

// Alpha fades the object's renderers and, on UI, its canvas group (else its graphics). Field writes
// `curve` into the number field `field` of the object's component of type `component`:
//   { "property": "Field", "component": "AlphaProperty", "field": "Alpha", "curve": [[0, 0], [1, 1]] }
enum class AnimatedProperty { Alpha, Scale, Position, Rotation, Color, Field };
TF_ENUM_NAMES(AnimatedProperty, {"Alpha", AnimatedProperty::Alpha}, {"Scale", AnimatedProperty::Scale},
              {"Position", AnimatedProperty::Position}, {"Rotation", AnimatedProperty::Rotation},
              {"Color", AnimatedProperty::Color}, {"Field", AnimatedProperty::Field})

struct AnimatorTrack {
    AnimatedProperty property = AnimatedProperty::Alpha;
    AnimationCurve curve;  // alpha, rotation (degrees about z), uniform scale, a field's value
    std::string component;  // Field: the component type on the animator's object
    std::string field;      // Field: its designer field
    AnimationCurve x, y;   // position, or per-axis scale when given
    Gradient gradient;     // colour
    static void Fields(FieldList<AnimatorTrack>& f);
};

struct AnimatorStateDef {
    std::string name;
    float length = 1;  // seconds; a state that does not loop ends after it
    bool loop = false;
    float speed = 1;
    std::vector<AnimatorTrack> tracks;
    std::vector<std::string> behaviours;  // state machine behaviour types attached to the state
    static void Fields(FieldList<AnimatorStateDef>& f);
};

struct AnimatorTransitionDef {
    std::string from;  // a state name, or "Any"
    std::string to;
    std::string trigger;  // empty: taken when `from` ends
    static void Fields(FieldList<AnimatorTransitionDef>& f);
};

class AnimatorController : public DataAsset {
public:
    std::string defaultState;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;
    static void Fields(FieldList<AnimatorController>& f);
    // Checks names; problems are logged with the asset's path and the bad parts dropped.
    void OnLoaded() override;
    int FindState(const std::string& name) const;
};

struct AnimatorStateInfo {
    std::string name;
    int shortNameHash = 0;
    float length = 0;
    float normalizedTime = 0;
    bool IsName(const std::string& n) const;
};

class Animator;

// Code attached to states by name in content; each animator gets its own instances.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
};
using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
void RegisterStateMachineBehaviour(const std::string& name, BehaviourFactory factory);

// The state machine itself, without a scene: time, triggers and transitions.
class AnimatorMachine {
public:
    void SetController(const AnimatorController* controller);
    const AnimatorController* Controller() const { return _controller; }
    // Enters the default state (raising its enter notice).
    void Reset();
    void Advance(float dt);
    void SetTrigger(const std::string& name) { _triggers[name] = true; }
    void ResetTrigger(const std::string& name) { _triggers.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return _triggers.count(name) != 0; }
    int CurrentStateIndex() const { return _state; }
    const AnimatorStateDef* CurrentState() const;
    AnimatorStateInfo CurrentInfo() const;
    float StateTime() const { return _time; }

    std::function<void(const AnimatorStateInfo&, int stateIndex)> onEnter, onExit;

private:
    bool TryTransition();
    void Enter(int state);
    const AnimatorController* _controller = nullptr;
    int _state = -1;
    float _time = 0;
    std::map<std::string, bool> _triggers;
};

class Renderer;

class Animator : public Component {
public:
    AnimatorController* Controller = nullptr;
    float speed = 1;

    static void Fields(FieldList<Animator>& f);
    static int StringToHash(const std::string& name);

    void SetTrigger(const std::string& name) { _machine.SetTrigger(name); }
    void ResetTrigger(const std::string& name) { _machine.ResetTrigger(name); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    // Steps the machine by dt now (the component does this every frame).
    void Advance(float dt);

    template <class T>
    T* GetBehaviour() const {
        for (auto& [state, list] : _behaviours)
            for (auto& b : list)
                if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    // Every state gets its own instance: listeners that must hear all states take them all.
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        for (auto& [state, list] : _behaviours)
            for (auto& b : list)
                if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }

    Event<Animator, Animator&, const AnimatorStateInfo&, int> StateEntered;
    Event<Animator, Animator&, const AnimatorStateInfo&, int> StateExited;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Apply();
    void ApplyField(const AnimatorTrack& track, float value);
    AnimatorMachine _machine;
    std::map<int, std::vector<std::unique_ptr<StateMachineBehaviour>>> _behaviours;
    bool _ready = false;
};

}  // namespace tf
