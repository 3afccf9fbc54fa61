#include "game/hazards/exclamation.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"

namespace tf {

TF_REGISTER_COMPONENT(Exclamation);

void Exclamation::Awake() {
    _image = GetComponent<Graphic>();
    if (!_image) _sprite = GetComponent<SpriteRenderer>();
    if (!_image && !_sprite) Log::Warning("Exclamation " + name() + ": _image is missing; it blinks nothing");
    if (!(Duration > 0)) {
        // Without a cycle length the mark would never leave its first step: it holds its first colour.
        Log::Warning("Exclamation " + name() + ": Duration is not above 0; the mark holds its first colour");
        Paint(0);
    }
}

void Exclamation::Update() {
    if (!(Duration > 0)) return;
    if (_elapsedTime < Duration) {
        _elapsedTime += Time::DeltaTime();
        Paint(_elapsedTime / Duration);
    } else {
        // The cycle wraps on a frame of its own, which keeps the colour it had.
        _elapsedTime -= Duration;
    }
}

void Exclamation::Paint(float t) {
    const Color c = ColorGradient.Evaluate(t);
    if (Graphic* g = _image.Get()) g->color = c;
    if (SpriteRenderer* s = _sprite.Get()) s->color = c;
}

}  // namespace tf
