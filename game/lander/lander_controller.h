#pragma once
// The two controls: holding one fires one side thruster, holding both fires the main engine.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace tf {

class Lander;
class BaseShowHide;

class LanderController : public Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    bool InverseControl() const { return _inverseControl; }

private:
    void SetControlStrategy();
    void InverseControlHandler(bool value);
    void ControlStrategy();
    void InverseControlStrategy();

    Lander* _lander = nullptr;
    bool _inverseControl = false;
    void (LanderController::*_controlStrategy)() = &LanderController::ControlStrategy;
    bool _left = false;
    bool _right = false;
};

// The layer that carries the two touch zones. The zones themselves are the screen halves the
// input state reads as "Left" and "Right"; the layer stays visible above every other layer.
class LanderInputLayer : public Component {
public:
    enum class LayerVisibility { NeverHiding };
    LayerVisibility Visibility() const { return LayerVisibility::NeverHiding; }
};

// A display model of the craft: hovers and cycles its flames, with no physics and no input.
class LanderFakeController : public Component {
public:
    static void Fields(FieldList<LanderFakeController>& f);

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    Ref<BaseShowHide> Engine;
    std::vector<Ref<BaseShowHide>> Thrusters;
    float EngineDuration = 5;
    float EngineDurationNoise = 0.1f;
    float ThrusterDuration = 1;
    float ThrusterDurationNoise = 0.5f;
    AnimationCurve HeightCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float HeightDistance = 0.5f;
    float MoveDuration = 3;
    float MoveDurationNoise = 0.25f;

    // base × (1 + r), r uniform in [-noise, noise].
    static float NoisyDuration(float base, float noise);

private:
    Routine ShowLoop();
    Routine MoveLoop();

    Transform* _transform = nullptr;
    RoutineHandle _showRoutine, _moveRoutine;
};

}  // namespace tf
