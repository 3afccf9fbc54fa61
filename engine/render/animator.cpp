/*
 * Plays state machines loaded from content and writes the current state's tracks onto a game
 * object. Each update, Animator::Advance steps the AnimatorMachine, which moves its clock, takes
 * transitions and reports exits and entries through two callbacks. Animator passes these to the
 * behaviours of that state and then to its events, and Apply samples the tracks at the time
 * reached. Awake has to set the callbacks and the controller before the first Reset, or the
 * default state would be entered without notice or not at all.
 */
#include "engine/render/animator.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace tf {

void AnimatorTrack::Fields(FieldList<AnimatorTrack>& f) {
    f.Add("property", &AnimatorTrack::property);
    f.Add("curve", &AnimatorTrack::curve);
    f.Add("x", &AnimatorTrack::x);
    f.Add("y", &AnimatorTrack::y);
    f.Add("gradient", &AnimatorTrack::gradient);
    f.Add("component", &AnimatorTrack::component);
    f.Add("field", &AnimatorTrack::field);
}
void AnimatorStateDef::Fields(FieldList<AnimatorStateDef>& f) {
    f.Add("name", &AnimatorStateDef::name);
    f.Add("length", &AnimatorStateDef::length);
    f.Add("loop", &AnimatorStateDef::loop);
    f.Add("speed", &AnimatorStateDef::speed);
    f.Add("tracks", &AnimatorStateDef::tracks);
    f.Add("behaviours", &AnimatorStateDef::behaviours);
}
void AnimatorTransitionDef::Fields(FieldList<AnimatorTransitionDef>& f) {
    f.Add("from", &AnimatorTransitionDef::from);
    f.Add("to", &AnimatorTransitionDef::to);
    f.Add("trigger", &AnimatorTransitionDef::trigger);
}
void AnimatorController::Fields(FieldList<AnimatorController>& f) {
    f.Add("defaultState", &AnimatorController::defaultState);
    f.Add("states", &AnimatorController::states);
    f.Add("transitions", &AnimatorController::transitions);
}
TF_REGISTER_ASSET(AnimatorController);

// With duplicate names the first state wins; -1 means there is none.
int AnimatorController::FindState(const std::string& n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Dropping unknown names at load lets TryTransition pass the result of FindState(t.to) to Enter
// without checking for -1.
void AnimatorController::OnLoaded() {
    const std::string where = path().empty() ? name() : path();
    if (!defaultState.empty() && FindState(defaultState) < 0) {
        Log::Error(where + ": defaultState: no state named \"" + defaultState + "\"");
        // With the name cleared, Reset starts in state 0.
        defaultState.clear();
    }
    std::vector<AnimatorTransitionDef> kept;
    for (size_t i = 0; i < transitions.size(); ++i) {
        const auto& t = transitions[i];
        bool ok = (t.from == "Any" || FindState(t.from) >= 0) && FindState(t.to) >= 0;
        if (!ok) {
            Log::Error(where + ": transitions[" + std::to_string(i) + "]: unknown state \"" +
                       (FindState(t.to) < 0 ? t.to : t.from) + "\"");
            continue;
        }
        kept.push_back(t);
    }
    transitions = std::move(kept);
}

bool AnimatorStateInfo::IsName(const std::string& n) const { return n == name; }

int Animator::StringToHash(const std::string& s) {
    // FNV-1a: stable across runs and platforms.
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

namespace {
std::unordered_map<std::string, BehaviourFactory>& Behaviours() {
    // Built on the first call, so registrations made during static initialisation find the map
    // ready whatever the order of the source files.
    static std::unordered_map<std::string, BehaviourFactory> m;
    return m;
}
}  // namespace

void RegisterStateMachineBehaviour(const std::string& name, BehaviourFactory factory) {
    // A second registration under the same name replaces the first. Names are looked up in Awake,
    // so animators already awake keep the instances they have.
    Behaviours()[name] = std::move(factory);
}

// ---- machine ----

void AnimatorMachine::SetController(const AnimatorController* c) {
    _controller = c;
    // No exit notice is raised here, and Advance does nothing until Reset enters a state.
    _state = -1;
    _time = 0;
}

const AnimatorStateDef* AnimatorMachine::CurrentState() const {
    if (!_controller || _state < 0 || _state >= static_cast<int>(_controller->states.size())) return nullptr;
    return &_controller->states[static_cast<size_t>(_state)];
}

AnimatorStateInfo AnimatorMachine::CurrentInfo() const {
    AnimatorStateInfo info;
    if (const AnimatorStateDef* s = CurrentState()) {
        info.name = s->name;
        info.shortNameHash = Animator::StringToHash(s->name);
        info.length = s->length;
        // Advance wraps the time of a looping state, so this does not count loops. At 0.5 s in a 2
        // s state it is 0.25; a zero-length state reports 1.
        info.normalizedTime = s->length > 0 ? _time / s->length : 1.0f;
    }
    return info;
}

void AnimatorMachine::Reset() {
    _triggers.clear();
    // Set to -1 before Enter, so that the state being abandoned gets no exit notice.
    _state = -1;
    if (!_controller || _controller->states.empty()) return;
    int start = _controller->defaultState.empty() ? 0 : _controller->FindState(_controller->defaultState);
    Enter(start < 0 ? 0 : start);
}

void AnimatorMachine::Enter(int state) {
    // The exit notice runs before the state and clock change, so CurrentInfo still describes the
    // state being left and the time it reached. Entering the current state again restarts it and
    // raises both notices.
    if (_state >= 0 && onExit) onExit(CurrentInfo(), _state);
    _state = state;
    _time = 0;
    if (onEnter) onEnter(CurrentInfo(), _state);
}

bool AnimatorMachine::TryTransition() {
    const AnimatorStateDef* cur = CurrentState();
    if (!cur) return false;
    const bool ended = !cur->loop && _time >= cur->length;
    // Triggered transitions win over the end of a state; the first matching one is taken.
    for (const auto& t : _controller->transitions) {
        if (t.trigger.empty() || (t.from != "Any" && t.from != cur->name)) continue;
        auto it = _triggers.find(t.trigger);
        if (it == _triggers.end()) continue;
        // Erased before Enter, so a callback that sets the same trigger again is not undone. Other
        // triggers stay set and may fire on a later hop or step.
        _triggers.erase(it);
        Enter(_controller->FindState(t.to));
        return true;
    }
    if (!ended) return false;
    for (const auto& t : _controller->transitions) {
        if (!t.trigger.empty() || t.from != cur->name) continue;
        // Time past the end carries over: at 0.6 s in a 0.5 s state, the next one starts at 0.1 s.
        // It is read before Enter, which zeroes the clock.
        float over = _time - cur->length;
        Enter(_controller->FindState(t.to));
        _time = over;
        return true;
    }
    return false;
}

void AnimatorMachine::Advance(float dt) {
    const AnimatorStateDef* cur = CurrentState();
    if (!cur) return;
    // Negative dt counts as zero, so an Animator speed below zero holds the clock instead of
    // running it backwards.
    _time += std::max(0.0f, dt) * cur->speed;
    // fmod copes with steps longer than the loop: 4.5 s in a 2 s loop becomes 0.5 s.
    if (cur->loop && cur->length > 0 && _time >= cur->length) _time = std::fmod(_time, cur->length);
    // A few hops per step let zero-length states pass straight through.
    for (int hop = 0; hop < 8 && TryTransition(); ++hop) {
    }
    // The hops may have changed the state, so it is looked up again. A finished state with no way
    // out rests at its length, where its tracks hold their end values.
    cur = CurrentState();
    if (cur && !cur->loop) _time = std::min(_time, std::max(cur->length, 0.0f));
}

// ---- component ----

void Animator::Fields(FieldList<Animator>& f) {
    f.Add("Controller", &Animator::Controller);
    f.Add("speed", &Animator::speed);
}
TF_REGISTER_COMPONENT(Animator);

void Animator::Awake() {
    _machine.onEnter = [this](const AnimatorStateInfo& info, int state) {
        auto it = _behaviours.find(state);
        if (it != _behaviours.end())
            for (auto& b : it->second) b->OnStateEnter(*this, info, 0);
        StateEntered.Raise(*this, info, 0);
    };
    _machine.onExit = [this](const AnimatorStateInfo& info, int state) {
        auto it = _behaviours.find(state);
        if (it != _behaviours.end())
            for (auto& b : it->second) b->OnStateExit(*this, info, 0);
        StateExited.Raise(*this, info, 0);
    };
    // This raises no notice; the default state is entered in OnEnable, or in Advance if that is
    // called first.
    _machine.SetController(Controller);
    if (Controller) {
        for (size_t i = 0; i < Controller->states.size(); ++i)
            for (const auto& name : Controller->states[i].behaviours) {
                auto f = Behaviours().find(name);
                if (f == Behaviours().end()) {
                    Log::Error(Controller->path() + ": states[" + std::to_string(i) + "].behaviours: unknown \"" +
                               name + "\"");
                    continue;
                }
                _behaviours[static_cast<int>(i)].push_back(f->second());
            }
    }
}

void Animator::OnEnable() {
    // Only the first enable starts the machine; disabling and enabling again keeps the state and
    // its time.
    if (_ready) return;
    _ready = true;
    _machine.Reset();
    // Shows the start of the default state at once, without waiting for the first Update.
    Apply();
}

void Animator::Update() { Advance(Time::DeltaTime()); }

void Animator::Advance(float dt) {
    if (!_ready) {
        _ready = true;
        _machine.Reset();
    }
    _machine.Advance(dt * speed);
    Apply();
}

// Writes to the first live component whose type name matches. If there is no such component or
// field, nothing happens, and decoding errors go into a local list that is discarded.
void Animator::ApplyField(const AnimatorTrack& track, float value) {
    for (auto& c : gameObject()->components()) {
        const TypeInfo* type = c->Type();
        if (c->IsDestroying() || !type || type->name != track.component) continue;
        const FieldInfo* f = type->FindField(track.field);
        if (!f) return;
        // Through the field's own decoder, so the value lands exactly as content would write it.
        std::vector<LoadError> errors;
        FieldContext ctx({}, &errors);
        f->decode(static_cast<Object*>(c.get()), Json(value), ctx);
        return;
    }
}

// The layer argument is ignored, as there is a single machine.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const { return _machine.CurrentInfo(); }

// Values are computed from the state's time, not accumulated. A property without a track in the
// new state keeps what the last state wrote, and a state passed through within one step never
// writes its tracks.
void Animator::Apply() {
    const AnimatorStateDef* s = _machine.CurrentState();
    if (!s || !gameObject()) return;
    float t = _machine.StateTime();
    Transform* tr = transform();
    for (const auto& track : s->tracks) {
        switch (track.property) {
            case AnimatedProperty::Alpha: {
                const float a = track.curve.Evaluate(t);
                for (auto& c : gameObject()->components()) {
                    if (c->IsDestroying()) continue;
                    if (auto* r = dynamic_cast<Renderer*>(c.get())) r->tint.a = a;
                }
                // UI: the group fades the whole branch; without one, each graphic on the object.
                if (auto* group = gameObject()->GetComponent<CanvasGroup>()) {
                    group->alpha = a;
                } else {
                    for (auto& c : gameObject()->components())
                        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !c->IsDestroying()) g->color.a = a;
                }
                break;
            }
            case AnimatedProperty::Field: ApplyField(track, track.curve.Evaluate(t)); break;
            case AnimatedProperty::Color:
                // This replaces tint.a too, so when a state has both Alpha and Color tracks, the
                // later one in the list decides a renderer's alpha.
                for (Renderer* r : gameObject()->GetComponents<Renderer>()) r->tint = track.gradient.Evaluate(t);
                break;
            case AnimatedProperty::Scale:
                // Per-axis curves keep the local z scale, while the uniform curve sets z as well.
                if (track.x.length() || track.y.length()) {
                    tr->SetLocalScale({track.x.Evaluate(t), track.y.Evaluate(t), tr->localScale().z});
                } else {
                    float k = track.curve.Evaluate(t);
                    tr->SetLocalScale({k, k, k});
                }
                break;
            case AnimatedProperty::Position:
                tr->SetLocalPosition({track.x.Evaluate(t), track.y.Evaluate(t), tr->localPosition().z});
                break;
            case AnimatedProperty::Rotation: tr->SetLocalEulerAngles({0, 0, track.curve.Evaluate(t)}); break;
        }
    }
}

}  // namespace tf
