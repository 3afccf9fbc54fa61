#pragma once
// The craft's one-shot sounds: a thud when it comes to rest, impacts by how hard it hits, and a
// warning when the hull drops low.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace tf {

class Damageable;
class Lander;
struct LandedArgs;

class LanderSounds : public Component {
public:
    ClipPtr Landing;
    ClipPtr LightHit, Hit, HeavyHit;
    ClipPtr Warning;
    // Impact speeds (units/s) from which a hit sounds, and sounds heavier.
    float HitSpeed = 1.5f;
    float MediumSpeed = 4.0f;
    float HeavySpeed = 8.0f;
    // The hull share below which the warning sounds (once per fall below it).
    float WarningHealth = 0.3f;

    static void Fields(FieldList<LanderSounds>& f);

    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

    // Which clip a hit at this speed plays; null for a touch too light to hear.
    const ClipPtr* ClipForImpact(float speed) const;

private:
    void OnLanded(const LandedArgs& args);
    void OnHealthChanged(Damageable* hull);
    Ref<Lander> _lander;
    bool _warned = false;
};

}  // namespace tf
