/*
 * Fades the things drawn by an object by scaling the alpha each had at the start, and passes the
 * value on to child objects. AlphaModifier keeps two factors, alpha and master alpha, applies
 * their product through one strategy per target, then relays the factor just set to its direct
 * children. The blinkers, the copier and the property component drive the first factor; the
 * show/hide controller drives only the master, so a fade and a blink can run together.
 * RendererColorModifier supplies the colour of renderers that keep it in a named property, and
 * Wave animates its own object independently.
 */
#include "game/effects/showhide/alpha_modifier.h"

#include <algorithm>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace tf {
namespace {

// Scales from the recorded keys, not from the last result, so repeated calls do not compound: a
// key of 0.8 at v 0.5 gives 0.4 however often it is applied. Key times stay as they are.
void ScaleKeys(const std::vector<GradientAlphaKey>& from, float v, std::vector<GradientAlphaKey>& out) {
    out.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) out[i] = {Clamp01(from[i].alpha * v), from[i].time};
}
}  // namespace

// ---- strategies ----

SpriteAlphaModifierStrategy::SpriteAlphaModifierStrategy(SpriteRenderer* target)
    : _target(target), _start(target->color.a) {}
// The value multiplies the starting alpha: a sprite that began at 0.5 gets 0.25 for 0.5 and
// returns to 0.5 for 1. A target that began at 0 stays invisible. A target that is gone is
// skipped, as in the other strategies.
void SpriteAlphaModifierStrategy::SetAlphaTo(float value) {
    if (SpriteRenderer* s = _target.Get()) s->color.a = Clamp01(_start * value);
}

CanvasGroupAlphaModifierStrategy::CanvasGroupAlphaModifierStrategy(CanvasGroup* target)
    : _target(target), _start(target->alpha) {}
void CanvasGroupAlphaModifierStrategy::SetAlphaTo(float value) {
    if (CanvasGroup* g = _target.Get()) g->alpha = Clamp01(_start * value);
}

GraphicAlphaModifierStrategy::GraphicAlphaModifierStrategy(Graphic* target) : _target(target), _start(target->color.a) {}
void GraphicAlphaModifierStrategy::SetAlphaTo(float value) {
    if (Graphic* g = _target.Get()) g->color.a = Clamp01(_start * value);
}

MaterialColorAlphaModifierStrategy::MaterialColorAlphaModifierStrategy(RendererColorModifier* target)
    : _target(target), _start(target->GetColor().a) {}
void MaterialColorAlphaModifierStrategy::SetAlphaTo(float value) {
    RendererColorModifier* m = _target.Get();
    if (!m) return;
    // The current colour is read anew so that changes made elsewhere to red, green and blue
    // survive; only alpha comes from the recorded start.
    Color c = m->GetColor();
    c.a = Clamp01(_start * value);
    m->SetColor(c);
}

TrailAlphaModifierStrategy::TrailAlphaModifierStrategy(TrailRenderer* target)
    : _target(target), _colors(target->colorGradient.colorKeys()), _alphas(target->colorGradient.alphaKeys()),
      _scaled(_alphas) {}
void TrailAlphaModifierStrategy::SetAlphaTo(float value) {
    TrailRenderer* t = _target.Get();
    if (!t) return;
    ScaleKeys(_alphas, value, _scaled);
    // The colour keys recorded at construction are written back along with the scaled alphas, so
    // later changes to the trail's gradient are lost at the next call.
    t->colorGradient.CopyKeys(_colors, _scaled);
}

ParticleAlphaModifierStrategy::ParticleAlphaModifierStrategy(ParticleSystem* target) : _target(target) {
    auto& col = target->colorOverLifetime;
    // A disabled module is switched on with solid white, a neutral tint, so that there is an alpha
    // to scale. This changes the particle system itself and is not undone here.
    if (!col.enabled) {
        col.enabled = true;
        col.color = MinMaxGradient(Gradient::Solid(Color::White()));
    }
    // Colours become gradients of themselves, so there are keys to scale.
    using M = MinMaxGradient::Mode;
    if (col.color.mode == M::Color) col.color = MinMaxGradient(Gradient::Solid(col.color.colorMax));
    if (col.color.mode == M::TwoColors)
        col.color = MinMaxGradient(Gradient::Solid(col.color.colorMin), Gradient::Solid(col.color.colorMax));
    // Has to follow the conversions above, which can turn two colours into two gradients. It
    // decides whether SetAlphaTo also writes the minimum gradient.
    _two = col.color.mode == M::TwoGradients;
    const Gradient& max = col.color.gradientMax;
    const Gradient& min = col.color.gradientMin;
    _max = {max.colorKeys(), max.alphaKeys(), max.alphaKeys()};
    _min = {min.colorKeys(), min.alphaKeys(), min.alphaKeys()};
}
void ParticleAlphaModifierStrategy::SetAlphaTo(float value) {
    ParticleSystem* p = _target.Get();
    if (!p) return;
    ScaleKeys(_max.alphas, value, _max.scaled);
    p->colorOverLifetime.color.gradientMax.CopyKeys(_max.colors, _max.scaled);
    if (_two) {
        ScaleKeys(_min.alphas, value, _min.scaled);
        p->colorOverLifetime.color.gradientMin.CopyKeys(_min.colors, _min.scaled);
    }
}

// ---- AlphaModifier ----

AlphaModifier::AlphaModifier() = default;
AlphaModifier::~AlphaModifier() = default;

// Records the present alphas as the full level, then applies the current factors. It should run
// once per set of targets: after a fade from 0.8 to 0.4, a second run would take 0.4 as the full
// level. The setters therefore test _created first.
void AlphaModifier::Create() {
    _created = true;
    _alphaModifiedStrategy.clear();
    GameObject* go = gameObject();
    if (go) {
        if (auto* p = go->GetComponent<ParticleSystem>())
            _alphaModifiedStrategy.push_back(std::make_unique<ParticleAlphaModifierStrategy>(p));
        if (auto* s = go->GetComponent<SpriteRenderer>())
            _alphaModifiedStrategy.push_back(std::make_unique<SpriteAlphaModifierStrategy>(s));
        if (auto* t = go->GetComponent<TrailRenderer>())
            _alphaModifiedStrategy.push_back(std::make_unique<TrailAlphaModifierStrategy>(t));
        // Graphics are scaled one by one only if the object has no canvas group; with one, the
        // value would otherwise be applied to both the group and the graphics.
        if (auto* g = go->GetComponent<CanvasGroup>()) {
            _alphaModifiedStrategy.push_back(std::make_unique<CanvasGroupAlphaModifierStrategy>(g));
        } else {
            for (auto& c : go->components())
                if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && !c->IsDestroying())
                    _alphaModifiedStrategy.push_back(std::make_unique<GraphicAlphaModifierStrategy>(gr));
        }
        if (auto* m = go->GetComponent<RendererColorModifier>())
            _alphaModifiedStrategy.push_back(std::make_unique<MaterialColorAlphaModifierStrategy>(m));
    }
    if (_alphaModifiedStrategy.empty()) _alphaModifiedStrategy.push_back(std::make_unique<EmptyAlphaModifierStrategy>());
    CollectChildren();
    Apply();
}

// Collects only direct children that have an AlphaModifier. A child without one ends the relay for
// everything below it. The version is stored so that later calls can tell when the list is out of
// date.
void AlphaModifier::CollectChildren() {
    _alphaModifieds.clear();
    Transform* t = transform();
    if (!t) return;
    _childrenSeen = t->childrenVersion();
    for (Transform* c : t->children())
        if (auto* m = c->gameObject()->GetComponent<AlphaModifier>()) _alphaModifieds.emplace_back(m);
}

size_t AlphaModifier::ChildCount() {
    Ensure();
    if (transform() && transform()->childrenVersion() != _childrenSeen) CollectChildren();
    size_t n = 0;
    for (auto& m : _alphaModifieds) n += m ? 1 : 0;
    return n;
}

// The factors multiply: master 0.5 and alpha 0.5 leave a quarter of the starting alpha.
void AlphaModifier::Apply() {
    const float v = _alphaMaster * _alpha;
    for (auto& s : _alphaModifiedStrategy) s->SetAlphaTo(v);
}

// Refreshes the child list if it changed, then overwrites each child's own alpha, which relays
// further down in turn. A child added later gets the value at the next relay, not on being added.
void AlphaModifier::RelayAlpha(float value) {
    if (transform() && transform()->childrenVersion() != _childrenSeen) CollectChildren();
    for (auto& m : _alphaModifieds)
        if (AlphaModifier* c = m.Get()) c->SetAlpha(value);
}

void AlphaModifier::RelayAlphaMaster(float value) {
    if (transform() && transform()->childrenVersion() != _childrenSeen) CollectChildren();
    for (auto& m : _alphaModifieds)
        if (AlphaModifier* c = m.Get()) c->SetAlphaMaster(value);
}

void AlphaModifier::SetAlpha(float value) {
    _alpha = value;
    // A setter may be the first call this object receives. Create already ends with Apply, so only
    // the other branch calls it.
    if (!_created) {
        Create();
    } else {
        Apply();
    }
    RelayAlpha(value);
}

void AlphaModifier::SetAlphaMaster(float value) {
    _alphaMaster = value;
    if (!_created) {
        Create();
    } else {
        Apply();
    }
    RelayAlphaMaster(value);
}

void AlphaInverse::SetAlpha(float value) {
    _alpha = 1 - value;
    if (!_created) {
        Create();
    } else {
        Apply();
    }
    RelayAlpha(1 - value);
}

// ---- AlphaCopier ----

void AlphaCopier::Awake() {
    AlphaModifier::Awake();
    for (size_t i = 0; i < Source.size(); ++i)
        if (!Source[i]) Log::Warning(name() + ": AlphaCopier.Source[" + std::to_string(i) + "] is missing");
}

void AlphaCopier::Update() { Copy(); }

// Missing sources are left out of the result and of the divisor: 0.2, 0.6 and a missing one
// average to 0.4. If all are missing, the alpha stays as it was. The starting values keep Min at
// or below 1 and Max at or above 0.
void AlphaCopier::Copy() {
    int present = 0;
    float result = Mode == CopyMode::Min ? 1.0f : 0.0f;
    for (auto& s : Source) {
        AlphaModifier* m = s.Get();
        if (!m) continue;
        ++present;
        const float a = m->Alpha();
        switch (Mode) {
            case CopyMode::Min: result = std::min(result, a); break;
            case CopyMode::Max: result = std::max(result, a); break;
            case CopyMode::Average: result += a; break;
        }
    }
    if (present == 0) return;
    if (Mode == CopyMode::Average) result /= static_cast<float>(present);
    SetAlpha(result);
}

// ---- CurveAlphaBlinker ----

void CurveAlphaBlinker::Start() {
    SetAlpha(AlphaCurve.Evaluate(0));
    // StartDelay counts only for the first wait; later delays are drawn in Update without it.
    _delay = Random::Range(MinDelay, MaxDelay) + StartDelay;
    _duration = Random::Range(MinDuration, MaxDuration);
    _waiting = true;
    _elapsed = 0;
}

void CurveAlphaBlinker::Update() {
    const float dt = Time::DeltaTime();
    if (_waiting) {
        if (_elapsed < _delay) {
            _elapsed += dt;
        } else {
            // This frame only ends the wait; the curve is first sampled in the next one, at 0.
            _waiting = false;
            _elapsed = 0;
        }
        return;
    }
    if (_elapsed < _duration) {
        // _elapsed starts at 0, so getting here means _duration is above zero and the division is
        // valid. A zero duration goes straight to the end value.
        SetAlpha(AlphaCurve.Evaluate(_elapsed / _duration));
        _elapsed += dt;
    } else {
        SetAlpha(AlphaCurve.Evaluate(1));
        _elapsed = 0;
        _delay = Random::Range(MinDelay, MaxDelay);
        _duration = Random::Range(MinDuration, MaxDuration);
        _waiting = true;
    }
}

// ---- RandomWave ----

void RandomWave::Prepare(float value) {
    _elapsed = 0;
    // A negative duration makes the first Update start a segment at once, since 0 > -1.
    _duration = -1;
    switch (StartMode) {
        case WaveStartMode::FromMax:
            // The flag records that the wave is at a high point, so the next segment goes down;
            // false means it goes up next.
            _up = true;
            _last = _next = MaxValue;
            break;
        case WaveStartMode::FromMin:
            _up = false;
            _last = _next = MinValue;
            break;
        case WaveStartMode::Default:
            _up = false;
            _last = _next = value;
            break;
    }
    _value = _last;
}

void RandomWave::Update() { Update(Time::DeltaTime()); }

// Moves in straight lines between random levels, alternately lower and higher. The value is taken
// before the time is advanced, so a segment starts exactly at _last, and the test for a new one
// keeps the fraction at or below 1.
void RandomWave::Update(float dt) {
    if (_elapsed > _duration) {
        const float old = _next;
        _last = old;
        if (_up) {
            // The next level lies at least MinValueDifference away where the range allows. With
            // limits 0 and 1 and a difference of 0.3, going down from 1 picks from 0 to 0.7; from
            // 0.2 the bound is held at 0, so it picks 0.
            const float b = std::max(old - MinValueDifference, MinValue);
            _next = Random::Range(MinValue, b);
        } else {
            const float b = std::min(old + MinValueDifference, MaxValue);
            _next = Random::Range(b, MaxValue);
        }
        _up = !_up;
        _duration = Random::Range(MinDuration, MaxDuration);
        _elapsed = 0;
    }
    // A segment without length is at its end at once (no division by zero).
    _value = _duration > 0 ? _last + (_next - _last) * (_elapsed / _duration) : _next;
    _elapsed += dt;
}

// ---- RandomAlphaBlinker ----

void RandomAlphaBlinker::OnEnable() {
    MainWaveSettings.Prepare(Alpha());
    DistortionWaveSettings.Prepare(Alpha());
}

void RandomAlphaBlinker::Update() {
    MainWaveSettings.Update();
    float v = MainWaveSettings.Value();
    if (Distortion) {
        DistortionWaveSettings.Update();
        // The distortion is a relative offset: a main value of 0.5 with a distortion of -0.2 gives
        // 0.4.
        v *= DistortionWaveSettings.Value() + 1;
    }
    SetAlpha(v);
}

// ---- AlphaProperty ----

void AlphaProperty::Update() {
    if (auto* m = GetComponent<AlphaModifier>()) {
        // Both factors are pushed every frame, so values set on this modifier by others last only
        // until the next update.
        m->SetAlpha(Alpha);
        m->SetAlphaMaster(AlphaMaster);
    }
}

// ---- AlphaModifierShowHideController ----

void AlphaModifierShowHideController::Awake() {
    _modifier = GetComponent<AlphaModifier>();
    if (!_modifier) Log::Warning(name() + ": AlphaModifierShowHideController needs an AlphaModifier on its object");
}

void AlphaModifierShowHideController::OnDisable() {
    // Stopping the routine drops its callback as well, so a change cut off by disabling never
    // reports completion.
    StopRoutine(_change);
    _change = {};
}

bool AlphaModifierShowHideController::IsRunning() const { return _change.IsRunning(); }

void AlphaModifierShowHideController::Show(Callback onCompleted) { StartChange(ShowSettings, std::move(onCompleted)); }
void AlphaModifierShowHideController::Hide(Callback onCompleted) { StartChange(HideSettings, std::move(onCompleted)); }

void AlphaModifierShowHideController::StartChange(const ChangeSettings& settings, Callback onCompleted) {
    // The running change is dropped with its completion.
    StopRoutine(_change);
    _change = {};
    if (!_modifier) _modifier = GetComponent<AlphaModifier>();
    _change = StartRoutine(Change(settings, std::move(onCompleted)));
}

// The settings are taken by value because the routine goes on after StartChange returns, when a
// reference might no longer be valid. The starting alpha is read after the delay, so the fade
// begins from whatever is shown then. Without a modifier the time still passes and the callback
// still runs.
Routine AlphaModifierShowHideController::Change(ChangeSettings settings, Callback onCompleted) {
    if (settings.Delay > 0) co_await WaitSeconds{settings.Delay};
    AlphaModifier* m = _modifier.Get();
    const float start = m ? m->AlphaMaster() : 0.0f;
    float elapsed = 0;
    while (elapsed < settings.Duration) {
        // Fetched again on each pass, as the modifier may be destroyed while the routine is
        // suspended. From 1 to 0, a curve value of 0.25 gives 0.75.
        if ((m = _modifier.Get()))
            m->SetAlphaMaster(start + (settings.TargetAlpha - start) *
                                          settings.ProgressCurve.Evaluate(elapsed / settings.Duration));
        co_await NextFrame{};
        elapsed += Time::DeltaTime();
    }
    // Sets the exact target whatever the curve gives at its end. With a duration of zero this is
    // the only step.
    if ((m = _modifier.Get())) m->SetAlphaMaster(settings.TargetAlpha);
    // Cleared before the callback, so that IsRunning is already false inside it and a Show or Hide
    // started there is not wiped out afterwards.
    _change = {};
    if (onCompleted) onCompleted();
}

// ---- RendererColorModifier ----

RendererColorModifierStrategy::RendererColorModifierStrategy(tf::Renderer* renderer, std::string propertyName)
    : Renderer(renderer), PropertyName(std::move(propertyName)) {}

Color PropertyBlockColorModifierStrategy::GetColor() const {
    // As drawn: a block that lacks the colour falls back to the material, never to transparent.
    const tf::Renderer* r = Renderer.Get();
    return r ? r->EffectiveColor(PropertyName) : Color::White();
}
void PropertyBlockColorModifierStrategy::SetColor(const Color& color) {
    if (tf::Renderer* r = Renderer.Get()) r->propertyBlock().SetColor(PropertyName, color);
}

Color MaterialColorModifierStrategy::GetColor() const {
    tf::Renderer* r = Renderer.Get();
    Material* m = r ? r->material() : nullptr;
    return m ? m->GetColor(PropertyName) : Color::White();
}
void MaterialColorModifierStrategy::SetColor(const Color& color) {
    tf::Renderer* r = Renderer.Get();
    if (Material* m = r ? r->material() : nullptr) m->SetColor(PropertyName, color);
}

RendererColorModifier::RendererColorModifier() = default;
RendererColorModifier::~RendererColorModifier() = default;

// Picks the strategy at first use and keeps it. Later changes to UsePropertyBlock or
// ColorPropertyName, or a renderer added afterwards, have no effect, and the warnings are logged
// only once.
IRendererColorModifierStrategy& RendererColorModifier::Strategy() {
    if (!_strategy) {
        Renderer* r = GetComponent<Renderer>();
        if (!r) {
            Log::Warning(name() + ": RendererColorModifier has no renderer; it reads white and writes nothing");
            _strategy = std::make_unique<EmptyColorModifierStrategy>();
        } else if (UsePropertyBlock) {
            _strategy = std::make_unique<PropertyBlockColorModifierStrategy>(r, ColorPropertyName);
        } else {
            if (!r->material())
                Log::Warning(name() + ": RendererColorModifier.UsePropertyBlock is off but the renderer has no "
                                      "material; it reads white and writes nothing");
            _strategy = std::make_unique<MaterialColorModifierStrategy>(r, ColorPropertyName);
        }
    }
    return *_strategy;
}

Color RendererColorModifier::GetColor() { return Strategy().GetColor(); }
void RendererColorModifier::SetColor(const Color& color) { Strategy().SetColor(color); }

// ---- Wave ----

void Wave::Awake() {
    _image = GetComponent<Graphic>();
    if (Duration <= 0) Log::Warning(name() + ": Wave.Duration is " + std::to_string(Duration) + "; the pulse stays still");
}

void Wave::Update() {
    if (_elapsed < Duration) {
        _elapsed += Time::DeltaTime();
        // The last step can pass the end: with a duration of 1, an elapsed 0.95 plus a frame of
        // 0.1 gives 1.05. The next frame only subtracts the duration, so the pulse resumes from
        // 0.05 without losing time.
        const float t = _elapsed / Duration;
        transform()->SetLocalScale(MinScale + (MaxScale - MinScale) * ScaleCurve.Evaluate(t));
        // Writes the alpha directly, so an AlphaModifier fading the same graphic would compete for
        // this field, and the later write wins.
        if (Graphic* g = _image.Get()) g->color.a = MinAlpha + (MaxAlpha - MinAlpha) * AlphaCurve.Evaluate(t);
    } else {
        _elapsed -= Duration;
    }
}

TF_REGISTER_COMPONENT(AlphaModifier);
TF_REGISTER_COMPONENT(AlphaInverse);
TF_REGISTER_COMPONENT(AlphaCopier);
TF_REGISTER_COMPONENT(CurveAlphaBlinker);
TF_REGISTER_COMPONENT(RandomAlphaBlinker);
TF_REGISTER_COMPONENT(AlphaProperty);
TF_REGISTER_COMPONENT(AlphaModifierShowHideController);
TF_REGISTER_COMPONENT(RendererColorModifier);
TF_REGISTER_COMPONENT(Wave);

}  // namespace tf
