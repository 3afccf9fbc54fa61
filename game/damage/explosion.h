#pragma once
// Explosions: a camera shake, a pooled effect and a blast that pushes and damages the bodies
// around its centre.
#include <functional>

#include "engine/core/asset.h"
#include "engine/core/curve.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "game/camera/shake_parameters.h"
#include "game/core/pool_prepare.h"

namespace tf {

class Damageable;
class Transform;

struct ExplosionParameters {
    float Radius = 0;
    AnimationCurve ForceCurve = AnimationCurve::Linear(0, 1, 1, 0);
    float ForceMultiplier = 100;
    AnimationCurve PowerCurve = AnimationCurve::Linear(0, 1, 1, 0);
    float PowerMultiplier = 0;

    static void Fields(FieldList<ExplosionParameters>& f) {
        f.Add("Radius", &ExplosionParameters::Radius);
        f.Add("ForceCurve", &ExplosionParameters::ForceCurve);
        f.Add("ForceMultiplier", &ExplosionParameters::ForceMultiplier);
        f.Add("PowerCurve", &ExplosionParameters::PowerCurve);
        f.Add("PowerMultiplier", &ExplosionParameters::PowerMultiplier);
    }
    // By distance from the centre; beyond the radius the curves are read past 1. A radius of 0
    // or less is no blast: nothing.
    float ExplosionForce(float distance) const;
    float ExplosionPower(float distance) const;
};

// The blast of one explosion on the bodies it finds: an impulse away from the centre and damage.
struct BlastRules {
    using ForceByDistance = std::function<float(float)>;
    using DamageCommand = void (*)(Damageable*, float);
    // Colliders overlapping the circle on the mask, their bodies each once (bodies only).
    static void Blast(Vec2 centre, float radius, LayerMask mask, const ForceByDistance& force,
                      const ForceByDistance& damage, DamageCommand command);
    // The push on one body whose object sits at `position`: none at the centre itself.
    static Vec2 Impulse(Vec3 centre, Vec3 position, float force);
};

class Explosion : public DataAsset, public IPooledEffectSource {
public:
    static void Fields(FieldList<Explosion>& f) {
        f.Add("ShakeParams", &Explosion::ShakeParams);
        f.Add("Mask", &Explosion::Mask);
        f.Add("ExplosionParams", &Explosion::ExplosionParams);
        f.Add("ExplosionEffect", &Explosion::ExplosionEffect);
    }

    // Shake, the effect under `parent` facing `up`, and the blast; damage always counts defence.
    void Execute(Transform* parent, Vec3 position, Vec3 up) const;
    std::vector<const Template*> PooledTemplates() const override;

    ShakeParameters ShakeParams;
    LayerMask Mask;
    ExplosionParameters ExplosionParams;
    const Template* ExplosionEffect = nullptr;
};

}  // namespace tf
