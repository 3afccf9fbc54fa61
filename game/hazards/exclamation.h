#pragma once
// The blinking mark of a warning sign: runs its image through a colour gradient once per Duration.
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace tf {

class Graphic;
class SpriteRenderer;

class Exclamation : public Component {
public:
    static void Fields(FieldList<Exclamation>& f) {
        f.Add("ColorGradient", &Exclamation::ColorGradient);
        f.Add("Duration", &Exclamation::Duration);
    }

    Gradient ColorGradient;
    float Duration = 1;  // seconds of one colour cycle

    void Awake() override;
    void Update() override;
    float ElapsedTime() const { return _elapsedTime; }

private:
    void Paint(float t);

    float _elapsedTime = 0;
    // The image on the same object: a canvas image or, on a sign in the world, its sprite.
    Ref<Graphic> _image;
    Ref<SpriteRenderer> _sprite;
};

}  // namespace tf
