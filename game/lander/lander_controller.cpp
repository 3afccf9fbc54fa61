/*
 * Turns the two held inputs into engine and thruster commands each frame, and separately animates
 * a display model. The controller calls its mapping through a member pointer, chosen in Awake and
 * again when the inverse-control setting changes. The display model runs two endless routines, one
 * for its flames and one for its hover, and stops both when disabled.
 */
#include "game/lander/lander_controller.h"

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "game/data/game_settings.h"
#include "game/effects/showhide/base_show_hide.h"
#include "game/lander/lander.h"

namespace tf {

void LanderController::Awake() {
    _lander = GetComponent<Lander>();
    GameSettings::InverseControlChanged.Add(this, &LanderController::InverseControlHandler);
    _inverseControl = GameSettings::InverseControl();
    SetControlStrategy();
}

void LanderController::OnDestroy() {
    // The event is static and outlives this component, so a handler left behind would be called on
    // a destroyed object.
    GameSettings::InverseControlChanged.Remove(this, &LanderController::InverseControlHandler);
}

void LanderController::SetControlStrategy() {
    _controlStrategy =
        _inverseControl ? &LanderController::InverseControlStrategy : &LanderController::ControlStrategy;
}

void LanderController::InverseControlHandler(bool value) {
    _inverseControl = value;
    SetControlStrategy();
}

void LanderController::Update() {
    _left = Input::GetButton("Left");
    _right = Input::GetButton("Right");
    (this->*_controlStrategy)();
}

// Sends all three commands on every update, so releasing a button shuts its thruster off without
// extra code. Left alone fires the left thruster; adding Right gives engine on and both sides off.
void LanderController::ControlStrategy() {
    if (!_lander) return;
    const bool both = _left && _right;
    _lander->UseEngine(both);
    _lander->UseLeftThruster(_left && !both);
    _lander->UseRightThruster(_right && !both);
}

void LanderController::InverseControlStrategy() {
    if (!_lander) return;
    const bool both = _left && _right;
    _lander->UseEngine(both);
    // Only the sides are swapped; holding both still means the engine.
    _lander->UseLeftThruster(_right && !both);
    _lander->UseRightThruster(_left && !both);
}

void LanderFakeController::Fields(FieldList<LanderFakeController>& f) {
    f.Add("Engine", &LanderFakeController::Engine);
    f.Add("Thrusters", &LanderFakeController::Thrusters);
    f.Add("EngineDuration", &LanderFakeController::EngineDuration);
    f.Add("EngineDurationNoise", &LanderFakeController::EngineDurationNoise);
    f.Add("ThrusterDuration", &LanderFakeController::ThrusterDuration);
    f.Add("ThrusterDurationNoise", &LanderFakeController::ThrusterDurationNoise);
    f.Add("HeightCurve", &LanderFakeController::HeightCurve);
    f.Add("HeightDistance", &LanderFakeController::HeightDistance);
    f.Add("MoveDuration", &LanderFakeController::MoveDuration);
    f.Add("MoveDurationNoise", &LanderFakeController::MoveDurationNoise);
}

// A base of 5 with noise 0.1 gives 4.5 to 5.5. Noise above 1 could make the result negative.
float LanderFakeController::NoisyDuration(float base, float noise) {
    return base * (1 + Random::Range(-noise, noise));
}

void LanderFakeController::Awake() { _transform = transform(); }

void LanderFakeController::Start() {
    _showRoutine = StartRoutine(ShowLoop());
    _moveRoutine = StartRoutine(MoveLoop());
}

void LanderFakeController::OnDisable() {
    StopRoutine(_showRoutine);
    StopRoutine(_moveRoutine);
}

Routine LanderFakeController::ShowLoop() {
    for (;;) {
        if (Engine) Engine->Show();
        co_await WaitSeconds{NoisyDuration(EngineDuration, EngineDurationNoise)};
        if (Engine) Engine->Hide();
        for (auto& t : Thrusters)
            if (t) t->Show();
        co_await WaitSeconds{NoisyDuration(ThrusterDuration, ThrusterDurationNoise)};
        for (auto& t : Thrusters)
            if (t) t->Hide();
    }
}

Routine LanderFakeController::MoveLoop() {
    // Taken once; each position is computed from it, so the hover does not drift over many cycles.
    const Vec3 start = _transform->position();
    const Vec3 dir(0, 1, 0);
    float d = NoisyDuration(MoveDuration, MoveDurationNoise);
    float e = 0;
    for (;;) {
        if (e >= d) {
            d = NoisyDuration(MoveDuration, MoveDurationNoise);
            e = 0;
        }
        // With the default curve and distance, e = 1.5 of d = 3 gives 0.5 × 0.5 = 0.25 above the
        // start. A duration of zero or less uses the curve's value at 1 and avoids the division.
        _transform->SetPosition(start + dir * HeightDistance * HeightCurve.Evaluate(d > 0 ? e / d : 1.0f));
        e += Time::DeltaTime();
        // Hands control back until the next frame; without it this loop would never return.
        co_await NextFrame{};
    }
}

TF_REGISTER_COMPONENT(LanderController);
TF_REGISTER_COMPONENT(LanderInputLayer);
TF_REGISTER_COMPONENT(LanderFakeController);

}  // namespace tf
