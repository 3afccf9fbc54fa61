/*
 * Animates transforms and a material property, mostly in endless cycles of length Duration. The
 * cyclic components wrap _elapsedTime by subtracting Duration, which carries the overshoot into
 * the next cycle, and turn it into a relative time for a curve or a direct blend. They differ in
 * their clock, frame or fixed, and in whether time advances before or after the value is written.
 * LocalMoveEffect instead runs forth and back on a progress object, while Rotator and
 * PositionCopier keep no time at all.
 */
#include "game/effects/visual/movers.h"

#include <string>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"

namespace tf {
namespace {
// The clamp stops a curve that overshoots 0 to 1 from carrying the result beyond a or b.
Vec3 LerpClamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

// The relative time of a cycle; a cycle without length stands at its end.
float Relative(float elapsed, float duration) { return duration > 0 ? elapsed / duration : 1.0f; }

// Only warns. The components that call it leave their time alone at such a duration, and Relative
// then gives 1.
void WarnDuration(const Component* c, const char* kind, float duration) {
    if (duration <= 0)
        Log::Warning(c->name() + ": " + kind + ".Duration is " + std::to_string(duration) + "; it stands at its end");
}
}  // namespace

// ---- LocalMover ----

void LocalMover::Update() {
    if (_elapsedTime >= Duration) {
        // The wrap costs one frame (kept as designed: the pulse restarts on the next one).
        _elapsedTime -= Duration;
        return;
    }
    // Time advances before the write, so the last step of a cycle can pass the end: with a
    // Duration of 1, an elapsed 1.02 is given to the curve as 1.02.
    _elapsedTime += Time::DeltaTime();
    transform()->SetLocalPosition(
        LerpClamped(StartPosition, EndPosition, MoveCurve.Evaluate(Relative(_elapsedTime, Duration))));
}

// ---- LocalMoveEffect ----

LocalMoveEffect::LocalMoveEffect() = default;
LocalMoveEffect::~LocalMoveEffect() = default;

MinMaxProgress& LocalMoveEffect::Progress() {
    // Built on first use, so that a Duration set after construction still counts.
    if (!_progress)
        _progress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, Duration, Duration, [this](float p) {
            transform()->SetLocalPosition(LerpClamped(StartPosition, EndPosition, MoveCurve.Evaluate(p)));
        });
    return *_progress;
}

// Show and hide share one progress and one curve, so a hide retraces the path of the show.
void LocalMoveEffect::OnShow(Callback onCompleted) { Progress().Front(std::move(onCompleted)); }
void LocalMoveEffect::OnHide(Callback onCompleted) { Progress().Back(std::move(onCompleted)); }
void LocalMoveEffect::OnSetShown() { Progress().SetValue(1); }
void LocalMoveEffect::OnSetHidden() { Progress().SetValue(0); }
void LocalMoveEffect::OnStop() {
    // Doesn't go through Progress(), which would build an object just to stop it.
    if (_progress) _progress->Stop();
}

// ---- MoverFixedTimeCurve ----

void MoverFixedTimeCurve::Awake() {
    _elapsedTime = 0;
    if (!StartPosition) Log::Warning(name() + ": MoverFixedTimeCurve.StartPosition is missing");
    if (!EndPosition) Log::Warning(name() + ": MoverFixedTimeCurve.EndPosition is missing");
    if (!Target) Log::Warning(name() + ": MoverFixedTimeCurve.Target is missing");
    WarnDuration(this, "MoverFixedTimeCurve", Duration);
}

void MoverFixedTimeCurve::Update() {
    // Paused (scaled time standing still): the cycle and whatever rides on the target stand too.
    if (Time::DeltaTime() <= 0) return;
    if (Duration > 0) {
        // The step is the fixed one although this runs per frame, so the pace follows the number
        // of frames: with a step of 0.02 and a Duration of 1, a cycle takes about 50 frames.
        _elapsedTime += Time::FixedDeltaTime();
        if (_elapsedTime > Duration) _elapsedTime -= Duration;
    }
    Transform* target = Target.Get();
    Transform* a = StartPosition.Get();
    Transform* b = EndPosition.Get();
    // Checked after the time has advanced, so the cycle keeps its pace while a reference is
    // missing.
    if (!target || !a || !b) return;
    target->SetPosition(LerpClamped(a->position(), b->position(), MoveCurve.Evaluate(Relative(_elapsedTime, Duration))));
}

// ---- RotationTimeCurve ----

void RotationTimeCurve::Awake() {
    // MinEuler and MaxEuler are offsets from these angles, not absolute angles.
    _startEuler = transform()->localEulerAngles();
    _elapsedTime = 0;
    WarnDuration(this, "RotationTimeCurve", Duration);
    ChooseStrategy();
}

void RotationTimeCurve::SetLocal(bool value) {
    _local = value;
    ChooseStrategy();
}

void RotationTimeCurve::ChooseStrategy() {
    // Without a parent local and world are the same; the world strategy serves both.
    if (!transform()->parent()) _local = false;
    // The unary plus turns each lambda into a plain function pointer; without it the two branches
    // have unrelated types.
    _rotationStrategy = _local ? +[](Transform* t, const Vec3& e) { t->SetLocalEulerAngles(e); }
                               : +[](Transform* t, const Vec3& e) { t->SetEulerAngles(e); };
}

void RotationTimeCurve::Update() {
    if (Duration > 0) {
        if (_elapsedTime < Duration) {
            _elapsedTime += Time::DeltaTime();
        } else {
            // The wrapping frame adds no time but still writes the angles, using what is left
            // over: 2.01 with a Duration of 2 becomes 0.01.
            _elapsedTime -= Duration;
        }
    }
    if (!_rotationStrategy) ChooseStrategy();
    // With offsets from 0 to 90 degrees, a Duration of 2 and an elapsed 0.5, 22.5 degrees are
    // added to the start.
    _rotationStrategy(transform(), _startEuler + LerpClamped(MinEuler, MaxEuler, Relative(_elapsedTime, Duration)));
}

// ---- Rotator ----

void Rotator::Update() { transform()->Rotate(EulerSpeed * Time::DeltaTime()); }

// ---- ScaleFixedTimeCurve ----

void ScaleFixedTimeCurve::Awake() {
    _startScale = transform()->localScale();
    WarnDuration(this, "ScaleFixedTimeCurve", Duration);
}

void ScaleFixedTimeCurve::FixedUpdate() {
    if (Duration > 0) {
        // The wrap waits for the next step, so the end scale gets shown. With a Duration of 1 and
        // steps of 0.4, the times are 0.4, 0.8, 1.2 and then 0.6.
        if (_elapsedTime > Duration) _elapsedTime -= Duration;
        _elapsedTime += Time::FixedDeltaTime();
    }
    transform()->SetLocalScale(LerpClamped(MinScale, MaxScale, ScaleCurve.Evaluate(Relative(_elapsedTime, Duration))));
}

// ---- AccurateScaleEffect ----

void AccurateScaleEffect::Update() {
    if (_elapsedTime >= Duration) {
        _elapsedTime -= Duration;
        // The scale of the previous frame stays for this one.
        return;
    }
    const float t = Relative(_elapsedTime, Duration);
    // One curve per axis lets the object stretch along one while it shrinks along another.
    transform()->SetLocalScale({Lerp(MinScale.x, MaxScale.x, Clamp01(XScaleProgressCurve.Evaluate(t))),
                                Lerp(MinScale.y, MaxScale.y, Clamp01(YScaleProgressCurve.Evaluate(t))),
                                Lerp(MinScale.z, MaxScale.z, Clamp01(ZScaleProgressCurve.Evaluate(t)))});
    // Added after the write, so the first frame shows the curves at exactly 0.
    _elapsedTime += Time::DeltaTime();
}

// ---- MaterialPropertyTimeCurve ----

void MaterialPropertyTimeCurve::Awake() {
    _renderer = GetComponent<tf::Renderer>();
    if (!_renderer) Log::Warning(name() + ": MaterialPropertyTimeCurve has no renderer on its object");
    if (PropertyName.empty()) Log::Warning(name() + ": MaterialPropertyTimeCurve.PropertyName is empty");
    WarnDuration(this, "MaterialPropertyTimeCurve", Duration);
    _valueMultiplier = _power * ValueMultiplier;
}

void MaterialPropertyTimeCurve::SetPower(float power) {
    _power = power;
    // The product is cached, so a ValueMultiplier changed at run time takes effect at the next
    // SetPower.
    _valueMultiplier = _power * ValueMultiplier;
}

void MaterialPropertyTimeCurve::Update() {
    if (Duration > 0) {
        if (_elapsedTime < Duration) {
            _elapsedTime += Time::DeltaTime();
        } else {
            _elapsedTime -= Duration;
        }
    }
    tf::Renderer* r = _renderer.Get();
    // Time has already moved on above, so the cycle keeps running while there is nothing to write
    // to.
    if (!r || PropertyName.empty()) return;
    // In place: the other values of the block stay as they are.
    r->propertyBlock().SetFloat(PropertyName, _valueMultiplier * ValueCurve.Evaluate(Relative(_elapsedTime, Duration)));
}

// ---- PositionCopier ----

void PositionCopier::Start() {
    if (!Target) Log::Warning(name() + ": PositionCopier.Target is missing");
}

void PositionCopier::Update() {
    // Copies the world position and leaves rotation and scale alone. A target that moves later in
    // the same frame is followed one frame behind.
    if (Transform* t = Target.Get()) transform()->SetPosition(t->position());
}

TF_REGISTER_COMPONENT(LocalMover);
TF_REGISTER_COMPONENT(LocalMoveEffect);
TF_REGISTER_COMPONENT(MoverFixedTimeCurve);
TF_REGISTER_COMPONENT(RotationTimeCurve);
TF_REGISTER_COMPONENT(Rotator);
TF_REGISTER_COMPONENT(ScaleFixedTimeCurve);
TF_REGISTER_COMPONENT(AccurateScaleEffect);
TF_REGISTER_COMPONENT(MaterialPropertyTimeCurve);
TF_REGISTER_COMPONENT(PositionCopier);

}  // namespace tf
