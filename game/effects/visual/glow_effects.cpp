/*
 * Drives a body's scale and mass from a power, flashes the emission colour of meshes, and sweeps a
 * line between two positions. The body is recomputed from its starting scale on each refresh. The
 * other two effects build a MinMaxProgress on first need, whose callback writes colours or the
 * master alpha. The scanning line adds an endless coroutine for position and alpha, which is
 * stopped when the fade-out completes or the component goes.
 */
#include "game/effects/visual/glow_effects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/components.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/showhide/alpha_modifier.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {
// ---- PhysicBodyPowerController ----

void PhysicBodyPowerController::Awake() {
    // Kept as the base for Refresh; multiplying the current scale instead would compound from step
    // to step.
    _scaleVector = transform()->localScale();
    _rigidbody = GetComponent<Rigidbody2D>();
}

void PhysicBodyPowerController::Refresh() {
    // With limits 0.5 and 2, a curve value of 0.5 gives a factor of 1.25. The clamp holds the
    // factor within the limits when the curve overshoots.
    const float k = Lerp(_minScale, _maxScale, Clamp01(_scaleCurve.Evaluate(_power)));
    transform()->SetLocalScale(_scaleVector * k);
    if (Rigidbody2D* rb = _rigidbody.Get()) rb->SetMass(Lerp(_minMass, _maxMass, Clamp01(_massCurve.Evaluate(_power))));
}

// ---- MeshGlowEffect ----

MeshGlowEffect::MeshGlowEffect() = default;
MeshGlowEffect::~MeshGlowEffect() = default;

void MeshGlowEffect::Awake() { Create(); }

void MeshGlowEffect::Create() {
    // The progress doubles as the mark that the lists are filled. Awake and Play both come here,
    // and a second pass would add every renderer again.
    if (_glowRoutine) return;
    _glowRoutine = std::make_unique<MinMaxProgress>(0.0f, 1.0f, GlowDuration, GlowDuration,
                                                    [this](float p) { Progress(p); });
    for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
        // A renderer without a material has no emission to glow.
        if (!r->material()) {
            Log::Warning(r->name() + ": MeshGlowEffect skips a MeshRenderer without a material");
            continue;
        }
        _meshRenderers.emplace_back(r);
        // Read before the first glow, since this is the colour Progress returns to at 0.
        _emissionColors.push_back(r->material()->GetColor("_EmissionColor"));
    }
    _meshCount = static_cast<int>(_meshRenderers.size());
}

void MeshGlowEffect::Progress(float p) {
    for (size_t i = 0; i < _meshRenderers.size(); ++i) {
        // A renderer that is gone is skipped but keeps its slot, so the colours still match by
        // index.
        MeshRenderer* r = _meshRenderers[i].Get();
        Material* m = r ? r->material() : nullptr;
        if (m) m->SetColor("_EmissionColor", Lerp(_emissionColors[i], GlowColor, p));
    }
}

void MeshGlowEffect::Play(Callback completed) {
    Create();
    // The fall starts from the completion of the rise, so the caller's callback is handed on to
    // Back and waits for the whole pulse.
    _glowRoutine->Front([this, cb = std::move(completed)]() mutable { _glowRoutine->Back(std::move(cb)); });
}

// ---- ScanningEffect ----

ScanningEffect::ScanningEffect() = default;
ScanningEffect::~ScanningEffect() = default;

MinMaxProgress& ScanningEffect::Progress() {
    if (!_showHideProgress)
        _showHideProgress = std::make_unique<MinMaxProgress>(0.0f, 1.0f, ShowDuration, ShowDuration, [this](float t) {
            if (AlphaModifier* a = ScaningLineAlpha.Get()) a->SetAlphaMaster(ShowAlphaCurve.Evaluate(t));
        });
    return *_showHideProgress;
}

void ScanningEffect::Awake() {
    if (!ScaningLine) Log::Warning(name() + ": ScanningEffect.ScaningLine is missing");
    if (!ScaningLineAlpha) Log::Warning(name() + ": ScanningEffect.ScaningLineAlpha is missing");
    if (ScaningDuration <= 0)
        Log::Warning(name() + ": ScanningEffect.ScaningDuration is " + std::to_string(ScaningDuration) +
                     "; the line stands at its end");
    Progress();
}

void ScanningEffect::Start() { Progress().SetValue(0); }

void ScanningEffect::Play() {
    Progress().Front();
    if (BaseShowHide* s = Sound.Get()) s->Show();
    // A play during a sweep renews the fade and the sound but lets the line carry on from where it
    // is.
    if (!Sweeping() && IsActiveAndEnabled()) _scaningLink = StartRoutine(Sweep());
}

void ScanningEffect::Stop() {
    // The line keeps sweeping while it fades; stopping it here at once would freeze it in view.
    Progress().Back([this] { StopSweep(); });
    if (BaseShowHide* s = Sound.Get()) s->Hide();
}

void ScanningEffect::StopSweep() {
    StopRoutine(_scaningLink);
    _scaningLink = {};
}

Routine ScanningEffect::Sweep() {
    float elapsed = 0;
    while (true) {
        float u = 1;
        // Without a sweep length the line stands at the end; wrapping would never finish.
        if (ScaningDuration > 0) {
            // With a duration of 2, an elapsed time of 2.5 becomes 0.5 and u is 0.25.
            elapsed = std::fmod(elapsed, ScaningDuration);
            // fmod keeps the sign of its first argument, so a negative time would otherwise give a
            // negative fraction.
            if (elapsed < 0) elapsed = 0;
            u = elapsed / ScaningDuration;
        }
        if (RectTransform* line = ScaningLine.Get())
            line->SetAnchoredPosition(StartPosition + (EndPosition - StartPosition) * ScaningPositionCurve.Evaluate(u));
        if (AlphaModifier* a = ScaningLineAlpha.Get()) a->SetAlpha(ScaningAlphaCurve.Evaluate(u));
        elapsed += Time::DeltaTime();
        co_await NextFrame{};
    }
}

TF_REGISTER_COMPONENT(PhysicBodyPowerController);
TF_REGISTER_COMPONENT(MeshGlowEffect);
TF_REGISTER_COMPONENT(ScanningEffect);

}  // namespace tf
