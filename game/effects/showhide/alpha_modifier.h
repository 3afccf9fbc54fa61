#pragma once
// Alpha modifiers: one opacity factor that fades whatever visible thing shares the object (particle
// system, sprite, trail, canvas group or UI graphics, a renderer's material colour) and is passed
// down to the modifiers of the child objects, so a mixed hierarchy fades with one number. Two
// factors multiply: effects usually drive Alpha, designers or other components AlphaMaster.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/core/callback.h"

namespace tf {

class Renderer;
class ParticleSystem;
class SpriteRenderer;
class TrailRenderer;
class CanvasGroup;
class Graphic;
class Image;
class RendererColorModifier;

class IAlphaModifier {
public:
    virtual ~IAlphaModifier() = default;
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float value) = 0;
    virtual float AlphaMaster() const = 0;
    virtual void SetAlphaMaster(float value) = 0;
};

class IAlphaModifierStrategy {
public:
    virtual ~IAlphaModifierStrategy() = default;
    virtual void SetAlphaTo(float value) = 0;
};

// ---- strategies: each remembers its target's opacity when made, the 100 % point ----

class EmptyAlphaModifierStrategy : public IAlphaModifierStrategy {
public:
    void SetAlphaTo(float) override {}
};

class SpriteAlphaModifierStrategy : public IAlphaModifierStrategy {
public:
    explicit SpriteAlphaModifierStrategy(SpriteRenderer* target);
    void SetAlphaTo(float value) override;

private:
    Ref<SpriteRenderer> _target;
    float _start = 1;
};

class CanvasGroupAlphaModifierStrategy : public IAlphaModifierStrategy {
public:
    explicit CanvasGroupAlphaModifierStrategy(CanvasGroup* target);
    void SetAlphaTo(float value) override;

private:
    Ref<CanvasGroup> _target;
    float _start = 1;
};

class GraphicAlphaModifierStrategy : public IAlphaModifierStrategy {
public:
    explicit GraphicAlphaModifierStrategy(Graphic* target);
    void SetAlphaTo(float value) override;

private:
    Ref<Graphic> _target;
    float _start = 1;
};

class MaterialColorAlphaModifierStrategy : public IAlphaModifierStrategy {
public:
    explicit MaterialColorAlphaModifierStrategy(RendererColorModifier* target);
    void SetAlphaTo(float value) override;

private:
    Ref<RendererColorModifier> _target;
    float _start = 1;
};

// Gradient strategies scale the alpha keys remembered at creation, never the current ones: writes
// do not compound, and a write of 0 can be undone. The scaled keys are built in storage kept for
// it and copied into the gradient's own, so a running fade allocates nothing.
class TrailAlphaModifierStrategy : public IAlphaModifierStrategy {
public:
    explicit TrailAlphaModifierStrategy(TrailRenderer* target);
    void SetAlphaTo(float value) override;

private:
    Ref<TrailRenderer> _target;
    std::vector<GradientColorKey> _colors;
    std::vector<GradientAlphaKey> _alphas;
    std::vector<GradientAlphaKey> _scaled;
};

class ParticleAlphaModifierStrategy : public IAlphaModifierStrategy {
public:
    explicit ParticleAlphaModifierStrategy(ParticleSystem* target);
    void SetAlphaTo(float value) override;

private:
    struct Keys {
        std::vector<GradientColorKey> colors;
        std::vector<GradientAlphaKey> alphas;
        std::vector<GradientAlphaKey> scaled;
    };
    Ref<ParticleSystem> _target;
    Keys _max, _min;
    bool _two = false;
};

// ---- the modifier ----

class AlphaModifier : public Component, public IAlphaModifier {
public:
    static void Fields(FieldList<AlphaModifier>& f) {
        f.Add("_alpha", &AlphaModifier::_alpha);
        f.Add("_alphaMaster", &AlphaModifier::_alphaMaster);
    }
    AlphaModifier();
    ~AlphaModifier() override;

    void Awake() override { Ensure(); }

    float Alpha() const override { return _alpha; }
    void SetAlpha(float value) override;
    float AlphaMaster() const override { return _alphaMaster; }
    void SetAlphaMaster(float value) override;

    // What is faded on this object, and the children's modifiers written after it.
    size_t StrategyCount() const { return _alphaModifiedStrategy.size(); }
    const IAlphaModifierStrategy* Strategy(size_t i) const { return _alphaModifiedStrategy[i].get(); }
    size_t ChildCount();

protected:
    // Builds the strategies and applies the stored factors once, so content meant to start hidden
    // (written by a parent before this object woke) never shows at full opacity. Runs on first
    // use when the modifier is driven before it wakes.
    virtual void Create();
    void Apply();
    void RelayAlpha(float value);
    void RelayAlphaMaster(float value);
    void Ensure() {
        if (!_created) Create();
    }

    float _alpha = 1;
    float _alphaMaster = 1;
    bool _created = false;

private:
    void CollectChildren();

    std::vector<std::unique_ptr<IAlphaModifierStrategy>> _alphaModifiedStrategy;
    std::vector<Ref<AlphaModifier>> _alphaModifieds;
    uint64_t _childrenSeen = ~uint64_t{0};
};

// Reads 1 − stored; a write of a stores (and passes down) 1 − a.
class AlphaInverse : public AlphaModifier {
public:
    static void Fields(FieldList<AlphaInverse>& f) { f.Inherit<AlphaModifier>(); }
    float Alpha() const override { return 1 - _alpha; }
    void SetAlpha(float value) override;
};

enum class CopyMode : int32_t { Min = 0, Max = 1, Average = 2 };
TF_ENUM_NAMES(CopyMode, {"Min", CopyMode::Min}, {"Max", CopyMode::Max}, {"Average", CopyMode::Average})

// Every frame: the smallest, largest or mean Alpha of the present sources; with none present the
// own Alpha stays as it is.
class AlphaCopier : public AlphaModifier {
public:
    CopyMode Mode = CopyMode::Min;
    std::vector<Ref<AlphaModifier>> Source;

    static void Fields(FieldList<AlphaCopier>& f) {
        f.Inherit<AlphaModifier>();
        f.Add("Mode", &AlphaCopier::Mode);
        f.Add("Source", &AlphaCopier::Source);
    }
    void Awake() override;
    void Update() override;
    // One copy now (what every frame does).
    void Copy();
};

// Blinks along a curve after random pauses.
class CurveAlphaBlinker : public AlphaModifier {
public:
    float StartDelay = 0;
    float MinDelay = 1, MaxDelay = 1;
    float MinDuration = 1, MaxDuration = 1;
    AnimationCurve AlphaCurve{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}};

    static void Fields(FieldList<CurveAlphaBlinker>& f) {
        f.Inherit<AlphaModifier>();
        f.Add("StartDelay", &CurveAlphaBlinker::StartDelay);
        f.Add("MinDelay", &CurveAlphaBlinker::MinDelay);
        f.Add("MaxDelay", &CurveAlphaBlinker::MaxDelay);
        f.Add("MinDuration", &CurveAlphaBlinker::MinDuration);
        f.Add("MaxDuration", &CurveAlphaBlinker::MaxDuration);
        f.Add("AlphaCurve", &CurveAlphaBlinker::AlphaCurve);
    }
    void Start() override;
    void Update() override;
    bool Waiting() const { return _waiting; }

private:
    bool _waiting = true;
    float _elapsed = 0;
    float _delay = 0;
    float _duration = 0;
};

enum class WaveStartMode : int32_t { Default = 0, FromMin = 1, FromMax = 2 };
TF_ENUM_NAMES(WaveStartMode, {"Default", WaveStartMode::Default}, {"FromMin", WaveStartMode::FromMin},
              {"FromMax", WaveStartMode::FromMax})

// A value wandering between random turning points, alternately up and down, each segment at least
// MinValueDifference away from the last turning point when the range allows.
struct RandomWave {
    WaveStartMode StartMode = WaveStartMode::Default;
    float MinValue = 0;
    float MaxValue = 1;
    float MinValueDifference = 0;
    float MinDuration = 1, MaxDuration = 1;

    static void Fields(FieldList<RandomWave>& f) {
        f.Add("StartMode", &RandomWave::StartMode);
        f.Add("MinValue", &RandomWave::MinValue);
        f.Add("MaxValue", &RandomWave::MaxValue);
        f.Add("MinValueDifference", &RandomWave::MinValueDifference);
        f.Add("MinDuration", &RandomWave::MinDuration);
        f.Add("MaxDuration", &RandomWave::MaxDuration);
    }

    void Prepare(float value);
    // One step with the scaled frame time.
    void Update();
    void Update(float dt);
    float Value() const { return _value; }
    float Next() const { return _next; }
    float Last() const { return _last; }
    bool GoingUp() const { return _up; }

private:
    float _elapsed = 0;
    float _duration = -1;
    float _value = 0;
    float _last = 0, _next = 0;
    bool _up = false;
};

class RandomAlphaBlinker : public AlphaModifier {
public:
    RandomWave MainWaveSettings;
    RandomWave DistortionWaveSettings;
    bool Distortion = false;

    static void Fields(FieldList<RandomAlphaBlinker>& f) {
        f.Inherit<AlphaModifier>();
        f.Add("MainWaveSettings", &RandomAlphaBlinker::MainWaveSettings);
        f.Add("DistortionWaveSettings", &RandomAlphaBlinker::DistortionWaveSettings);
        f.Add("Distortion", &RandomAlphaBlinker::Distortion);
    }
    void OnEnable() override;
    void Update() override;
};

// Plain fields for an animator to drive; written to the modifier on the same object every frame.
class AlphaProperty : public Component {
public:
    float Alpha = 1;
    float AlphaMaster = 1;

    static void Fields(FieldList<AlphaProperty>& f) {
        f.Add("Alpha", &AlphaProperty::Alpha);
        f.Add("AlphaMaster", &AlphaProperty::AlphaMaster);
    }
    void Update() override;
};

struct ChangeSettings {
    float Delay = 0;
    float Duration = 1;
    AnimationCurve ProgressCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float TargetAlpha = 0;

    static void Fields(FieldList<ChangeSettings>& f) {
        f.Add("Delay", &ChangeSettings::Delay);
        f.Add("Duration", &ChangeSettings::Duration);
        f.Add("ProgressCurve", &ChangeSettings::ProgressCurve);
        f.Add("TargetAlpha", &ChangeSettings::TargetAlpha);
    }
};

// Ramps the AlphaMaster of the modifier on its own object on request. The completion runs once,
// when the master reaches the target; a newer change drops the older one's completion.
class AlphaModifierShowHideController : public Component {
public:
    ChangeSettings ShowSettings;
    ChangeSettings HideSettings;

    static void Fields(FieldList<AlphaModifierShowHideController>& f) {
        f.Add("ShowSettings", &AlphaModifierShowHideController::ShowSettings);
        f.Add("HideSettings", &AlphaModifierShowHideController::HideSettings);
    }
    void Awake() override;
    void OnDisable() override;

    void Show(Callback onCompleted = {});
    void Hide(Callback onCompleted = {});
    bool IsRunning() const;

private:
    void StartChange(const ChangeSettings& settings, Callback onCompleted);
    Routine Change(ChangeSettings settings, Callback onCompleted);

    Ref<AlphaModifier> _modifier;
    RoutineHandle _change;
};

// ---- renderer colour access ----

class IRendererColorModifierStrategy {
public:
    virtual ~IRendererColorModifierStrategy() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(const Color& color) = 0;
};

class RendererColorModifierStrategy : public IRendererColorModifierStrategy {
public:
    RendererColorModifierStrategy(tf::Renderer* renderer, std::string propertyName);
    Ref<tf::Renderer> Renderer;
    std::string PropertyName;
};

// The colour as drawn (the block's value, else the material's), written into the block only.
class PropertyBlockColorModifierStrategy : public RendererColorModifierStrategy {
public:
    using RendererColorModifierStrategy::RendererColorModifierStrategy;
    Color GetColor() const override;
    void SetColor(const Color& color) override;
};

// The renderer's own material copy; the materials other renderers were given stay as they are.
class MaterialColorModifierStrategy : public RendererColorModifierStrategy {
public:
    using RendererColorModifierStrategy::RendererColorModifierStrategy;
    Color GetColor() const override;
    void SetColor(const Color& color) override;
};

class EmptyColorModifierStrategy : public IRendererColorModifierStrategy {
public:
    Color GetColor() const override { return Color::White(); }
    void SetColor(const Color&) override {}
};

class RendererColorModifier : public Component {
public:
    std::string ColorPropertyName = "_Color";
    bool UsePropertyBlock = true;

    static void Fields(FieldList<RendererColorModifier>& f) {
        f.Add("ColorPropertyName", &RendererColorModifier::ColorPropertyName);
        f.Add("UsePropertyBlock", &RendererColorModifier::UsePropertyBlock);
    }
    RendererColorModifier();
    ~RendererColorModifier() override;

    Color GetColor();
    void SetColor(const Color& color);

private:
    IRendererColorModifierStrategy& Strategy();
    std::unique_ptr<IRendererColorModifierStrategy> _strategy;
};

// A looping scale-and-opacity pulse of a UI image; it holds for one frame at each wrap.
class Wave : public Component {
public:
    AnimationCurve ScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
    Vec3 MinScale{0, 0, 0};
    Vec3 MaxScale{1, 1, 1};
    AnimationCurve AlphaCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float MinAlpha = 0;
    float MaxAlpha = 1;
    float Duration = 0;  // 0 or less: the pulse never runs

    static void Fields(FieldList<Wave>& f) {
        f.Add("ScaleCurve", &Wave::ScaleCurve);
        f.Add("MinScale", &Wave::MinScale);
        f.Add("MaxScale", &Wave::MaxScale);
        f.Add("AlphaCurve", &Wave::AlphaCurve);
        f.Add("MinAlpha", &Wave::MinAlpha);
        f.Add("MaxAlpha", &Wave::MaxAlpha);
        f.Add("Duration", &Wave::Duration);
    }
    void Awake() override;
    void Update() override;

private:
    Ref<Graphic> _image;
    float _elapsed = 0;
};

}  // namespace tf
