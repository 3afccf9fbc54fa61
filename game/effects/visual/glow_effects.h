/*
 * Declares three components whose settings are listed in Fields, while the state they build at run
 * time stays out of those lists. The power controller stores a power and applies it from OnEnable
 * and FixedUpdate. The two effects start with Play and own a progress object made on demand; until
 * it exists, Level and Shown report 0.
 */
#pragma once
// Power controllers and self-contained visual effects: a body whose size and mass follow a power,
// a glow that flashes the emission of meshes, and a scanning line that sweeps across a UI element.
#include <memory>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "game/camera/effect_power_controller.h"
#include "game/core/callback.h"
#include "game/core/coroutine_manager.h"
#include "game/core/min_max_progress.h"

namespace tf {

class Rigidbody2D;
class MeshRenderer;
class RectTransform;
class AlphaModifier;
class BaseShowHide;

// Scale and mass each have their own curve and limits, both read at the same _power.
class PhysicBodyPowerController : public EffectPowerController {
public:
    // Awake overwrites this with the object's own scale, so a value set earlier is lost.
    Vec3 _scaleVector{1, 1, 1};
    float _power = 0;
    AnimationCurve _scaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // With these defaults a power of 0 shrinks the object to nothing, while the mass stays 1 at
    // any power because both of its limits are 1.
    float _minScale = 0, _maxScale = 1;
    AnimationCurve _massCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float _minMass = 1, _maxMass = 1;

    static void Fields(FieldList<PhysicBodyPowerController>& f) {
        f.Add("_power", &PhysicBodyPowerController::_power);
        f.Add("_scaleCurve", &PhysicBodyPowerController::_scaleCurve);
        f.Add("_minScale", &PhysicBodyPowerController::_minScale);
        f.Add("_maxScale", &PhysicBodyPowerController::_maxScale);
        f.Add("_massCurve", &PhysicBodyPowerController::_massCurve);
        f.Add("_minMass", &PhysicBodyPowerController::_minMass);
        f.Add("_maxMass", &PhysicBodyPowerController::_maxMass);
    }
    void Awake() override;
    // Applies the stored power at once, so the object doesn't show an old size until the next
    // physics step.
    void OnEnable() override { Refresh(); }
    void FixedUpdate() override { Refresh(); }

    float Power() const override { return _power; }
    // Stored only: the body follows at the next physics step.
    void SetPower(float power) override { _power = power; }

private:
    void Refresh();
    Ref<Rigidbody2D> _rigidbody;
};

// The set of renderers is fixed when the effect is first built; meshes added below the object
// later don't glow.
class MeshGlowEffect : public Component {
public:
    Color GlowColor = Color::White();
    // Given for the rise and again for the fall, so a pulse from rest takes twice this time.
    float GlowDuration = 0;

    static void Fields(FieldList<MeshGlowEffect>& f) {
        f.Add("GlowColor", &MeshGlowEffect::GlowColor);
        f.Add("GlowDuration", &MeshGlowEffect::GlowDuration);
    }
    MeshGlowEffect();
    ~MeshGlowEffect() override;
    void Awake() override;

    // Glows up, fades back, then calls completed. A play during a glow rises again from where it is.
    void Play(Callback completed = {});
    float Level() const { return _glowRoutine ? _glowRoutine->Value() : 0.0f; }
    // Counts the renderers accepted when the effect was built, and doesn't drop when one is
    // destroyed.
    int MeshCount() const { return _meshCount; }

private:
    void Create();
    void Progress(float p);

    int _meshCount = 0;
    // Parallel to _emissionColors: entry i of one belongs to entry i of the other, so both must
    // grow together.
    std::vector<Ref<MeshRenderer>> _meshRenderers;
    std::vector<Color> _emissionColors;
    std::unique_ptr<MinMaxProgress> _glowRoutine;
};

// Two motions run side by side: a fade held by _showHideProgress and a sweep held by _scaningLink.
// Stop only starts the fade-out, and its completion ends the sweep.
class ScanningEffect : public Component {
public:
    Vec2 StartPosition{0, 0};
    Vec2 EndPosition{0, 0};
    AnimationCurve ScaningPositionCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // Read along each sweep, whereas ShowAlphaCurve is read along the fade in and out.
    AnimationCurve ScaningAlphaCurve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve ShowAlphaCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // Length of one pass; at 0 or below, the curves are read at 1 and the line stays there.
    float ScaningDuration = 0;
    float ShowDuration = 1;
    Ref<RectTransform> ScaningLine;
    Ref<AlphaModifier> ScaningLineAlpha;
    Ref<BaseShowHide> Sound;

    static void Fields(FieldList<ScanningEffect>& f) {
        f.Add("StartPosition", &ScanningEffect::StartPosition);
        f.Add("EndPosition", &ScanningEffect::EndPosition);
        f.Add("ScaningPositionCurve", &ScanningEffect::ScaningPositionCurve);
        f.Add("ScaningAlphaCurve", &ScanningEffect::ScaningAlphaCurve);
        f.Add("ShowAlphaCurve", &ScanningEffect::ShowAlphaCurve);
        f.Add("ScaningDuration", &ScanningEffect::ScaningDuration);
        f.Add("ShowDuration", &ScanningEffect::ShowDuration);
        f.Add("ScaningLine", &ScanningEffect::ScaningLine);
        f.Add("ScaningLineAlpha", &ScanningEffect::ScaningLineAlpha);
        f.Add("Sound", &ScanningEffect::Sound);
    }
    ScanningEffect();
    ~ScanningEffect() override;
    void Awake() override;
    void Start() override;
    // Ends the sweep at once, without waiting for a fade, and empties the link so that a later
    // Play can start a new one.
    void OnDisable() override { StopSweep(); }
    void OnDestroy() override { StopSweep(); }

    void Play();
    void Stop();
    // Still true during the fade-out after Stop.
    bool Sweeping() const { return _scaningLink.IsRunning(); }
    // The raw progress, before ShowAlphaCurve turns it into an alpha.
    float Shown() const { return _showHideProgress ? _showHideProgress->Value() : 0.0f; }

private:
    // Builds the progress when needed, so callers get a reference and need no null check.
    MinMaxProgress& Progress();
    Routine Sweep();
    void StopSweep();

    RoutineHandle _scaningLink;
    std::unique_ptr<MinMaxProgress> _showHideProgress;
};

}  // namespace tf
