/*
 * Declares components that keep their settings in public members and list them by name in a static
 * Fields function. Each works from engine callbacks: most override Update, ScaleFixedTimeCurve
 * overrides FixedUpdate, and LocalMoveEffect answers the show and hide calls of BaseShowHide.
 * Running state, such as elapsed times and start values, sits in private members that Fields
 * leaves out; _local and _power are private too, yet listed. No state is shared between
 * components, so each runs on its own clock.
 */
#pragma once
// Small components that animate an object's position, rotation, scale or a material value along
// designer curves, most of them in an endless cycle: a cycle length Duration, an elapsed time that
// wraps around it and a curve read at the relative time. A Duration of 0 or less means "at the
// end": no wrap loop, no division by zero.
#include <memory>
#include <string>

#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "game/core/min_max_progress.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

// A declaration is enough, since this header only stores a Ref to the type.
class Renderer;

// Both ends are plain vectors, so unlike MoverFixedTimeCurve this component depends on no other
// object.
class LocalMover : public Component {
public:
    Vec3 StartPosition{0, 0, 0};
    Vec3 EndPosition{0, 0, 0};
    // With Duration 2, an elapsed time of 2.5 wraps to 0.5, which is relative time 0.25; the
    // default line in MoveCurve gives 0.25 there.
    float Duration = 0;
    AnimationCurve MoveCurve = AnimationCurve::Linear(0, 0, 1, 1);

    static void Fields(FieldList<LocalMover>& f) {
        f.Add("StartPosition", &LocalMover::StartPosition);
        f.Add("EndPosition", &LocalMover::EndPosition);
        f.Add("Duration", &LocalMover::Duration);
        f.Add("MoveCurve", &LocalMover::MoveCurve);
    }
    // Switching the component off and on starts a new cycle instead of resuming the old one.
    void OnEnable() override { _elapsedTime = 0; }
    void Update() override;

private:
    float _elapsedTime = 0;
};

// Slides its object between two local positions when shown and hidden.
class LocalMoveEffect : public BaseShowHide {
public:
    Vec3 StartPosition{0, 0, 0};
    Vec3 EndPosition{0, 0, 0};
    float Duration = 0;
    AnimationCurve MoveCurve = AnimationCurve::Linear(0, 0, 1, 1);

    static void Fields(FieldList<LocalMoveEffect>& f) {
        // Brings in the base class's fields; the entries below cover only the members declared
        // here.
        f.Inherit<BaseShowHide>();
        f.Add("StartPosition", &LocalMoveEffect::StartPosition);
        f.Add("EndPosition", &LocalMoveEffect::EndPosition);
        f.Add("Duration", &LocalMoveEffect::Duration);
        f.Add("MoveCurve", &LocalMoveEffect::MoveCurve);
    }
    LocalMoveEffect();
    ~LocalMoveEffect() override;
    // Called for its side effect: Progress() has to have a MinMaxProgress before it can return a
    // reference to it, so the ramp is in place from Awake on.
    void Awake() override { Progress(); }
    // Reads 0 while there is no ramp; being const, it cannot call Progress() to make one.
    float Value() const { return _progress ? _progress->Value() : 0.0f; }

protected:
    void OnShow(Callback onCompleted) override;
    void OnHide(Callback onCompleted) override;
    void OnSetShown() override;
    void OnSetHidden() override;
    // Halts the ramp: a stopped transition never completes.
    void OnStop() override;

private:
    MinMaxProgress& Progress();
    std::unique_ptr<MinMaxProgress> _progress;
};

// Moves Target between two objects' current positions, one physics step of the cycle per rendered
// frame (and none on frames where scaled time stands still).
class MoverFixedTimeCurve : public Component {
public:
    AnimationCurve MoveCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // The ends are references to objects, not coordinates as in LocalMover, so an end that moves
    // shifts the path in mid-cycle.
    Ref<Transform> StartPosition;
    Ref<Transform> EndPosition;
    Ref<Transform> Target;
    float Duration = 0;

    static void Fields(FieldList<MoverFixedTimeCurve>& f) {
        f.Add("MoveCurve", &MoverFixedTimeCurve::MoveCurve);
        f.Add("StartPosition", &MoverFixedTimeCurve::StartPosition);
        f.Add("EndPosition", &MoverFixedTimeCurve::EndPosition);
        f.Add("Target", &MoverFixedTimeCurve::Target);
        f.Add("Duration", &MoverFixedTimeCurve::Duration);
    }
    void Awake() override;
    // Stepped from Update despite the class name, whereas ScaleFixedTimeCurve is stepped from
    // FixedUpdate.
    void Update() override;
    float Elapsed() const { return _elapsedTime; }

private:
    float _elapsedTime = 0;
};

// Offers no curve as a setting, unlike most of its neighbours: data can set only the two angles,
// the cycle length and _local.
class RotationTimeCurve : public Component {
public:
    Vec3 MinEuler{0, 0, 0};
    Vec3 MaxEuler{0, 0, 0};
    float Duration = 0;

    static void Fields(FieldList<RotationTimeCurve>& f) {
        // Bound straight to the private member, so a value arriving through the field list does
        // not pass through SetLocal.
        f.Add("_local", &RotationTimeCurve::_local);
        f.Add("MinEuler", &RotationTimeCurve::MinEuler);
        f.Add("MaxEuler", &RotationTimeCurve::MaxEuler);
        f.Add("Duration", &RotationTimeCurve::Duration);
    }
    void Awake() override;
    void Update() override;

    bool Local() const { return _local; }
    void SetLocal(bool value);

private:
    using Strategy = void (*)(Transform*, const Vec3&);
    void ChooseStrategy();

    float _elapsedTime = 0;
    Vec3 _startEuler{0, 0, 0};
    // A plain function pointer captures nothing, so the transform and the angles are passed in on
    // each call. It is null until a strategy has been chosen and must not be called before that.
    Strategy _rotationStrategy = nullptr;
    bool _local = true;
};

// Keeps neither an elapsed time nor a start rotation, so there is no cycle to wrap. The default
// speed is zero on each axis.
class Rotator : public Component {
public:
    Vec3 EulerSpeed{0, 0, 0};

    static void Fields(FieldList<Rotator>& f) { f.Add("EulerSpeed", &Rotator::EulerSpeed); }
    void Update() override;
};

class ScaleFixedTimeCurve : public Component {
public:
    AnimationCurve ScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
    Vec3 MinScale{1, 1, 1};
    Vec3 MaxScale{1, 1, 1};
    float Duration = 0;

    static void Fields(FieldList<ScaleFixedTimeCurve>& f) {
        f.Add("ScaleCurve", &ScaleFixedTimeCurve::ScaleCurve);
        f.Add("MinScale", &ScaleFixedTimeCurve::MinScale);
        f.Add("MaxScale", &ScaleFixedTimeCurve::MaxScale);
        f.Add("Duration", &ScaleFixedTimeCurve::Duration);
    }
    void Awake() override;
    void FixedUpdate() override;

private:
    float _elapsedTime = 0;
    // Not listed in Fields, so it is run-time state and not a setting; it holds 1 on each axis
    // until it is assigned.
    Vec3 _startScale{1, 1, 1};
};

// Each axis has its own curve, but all three share one _elapsedTime and one Duration. X can grow
// while Y shrinks, and both still start their next cycle at the same moment.
class AccurateScaleEffect : public Component {
public:
    AnimationCurve XScaleProgressCurve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve YScaleProgressCurve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve ZScaleProgressCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float Duration = 0;
    Vec3 MinScale{1, 1, 1};
    Vec3 MaxScale{1, 1, 1};

    static void Fields(FieldList<AccurateScaleEffect>& f) {
        f.Add("XScaleProgressCurve", &AccurateScaleEffect::XScaleProgressCurve);
        f.Add("YScaleProgressCurve", &AccurateScaleEffect::YScaleProgressCurve);
        f.Add("ZScaleProgressCurve", &AccurateScaleEffect::ZScaleProgressCurve);
        f.Add("Duration", &AccurateScaleEffect::Duration);
        f.Add("MinScale", &AccurateScaleEffect::MinScale);
        f.Add("MaxScale", &AccurateScaleEffect::MaxScale);
    }
    void Update() override;

private:
    float _elapsedTime = 0;
};

// Writes a float of the renderer's property block along a curve, scaled by a power.
class MaterialPropertyTimeCurve : public Component {
public:
    std::string PropertyName;
    // Gets no default line, unlike the other curves here, so its shape has to come from the field
    // data.
    AnimationCurve ValueCurve;
    float ValueMultiplier = 1;
    float Duration = 0;

    static void Fields(FieldList<MaterialPropertyTimeCurve>& f) {
        f.Add("PropertyName", &MaterialPropertyTimeCurve::PropertyName);
        f.Add("ValueCurve", &MaterialPropertyTimeCurve::ValueCurve);
        f.Add("ValueMultiplier", &MaterialPropertyTimeCurve::ValueMultiplier);
        f.Add("Duration", &MaterialPropertyTimeCurve::Duration);
        f.Add("_power", &MaterialPropertyTimeCurve::_power);
    }
    void Awake() override;
    void Update() override;

    float Power() const { return _power; }
    void SetPower(float power);

private:
    float _elapsedTime = 0;
    Ref<tf::Renderer> _renderer;
    // Distinct from the public ValueMultiplier, which is the setting: this one is not listed in
    // Fields and stays 0 until code assigns it.
    float _valueMultiplier = 0;
    float _power = 0;
};

// Holds nothing but the reference, so no progress is carried from one frame to the next.
class PositionCopier : public Component {
public:
    Ref<Transform> Target;

    static void Fields(FieldList<PositionCopier>& f) { f.Add("Target", &PositionCopier::Target); }
    void Start() override;
    void Update() override;
};

}  // namespace tf
