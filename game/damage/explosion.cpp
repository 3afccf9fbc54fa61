/*
 * Carries out an explosion described by an asset. Execute shakes the camera, starts the pooled
 * effect if there is one, then hands the blast to BlastRules with the force and damage falloffs as
 * functions of distance. The blast first gathers the bodies in reach, then pushes and damages them
 * one at a time.
 */
#include "game/damage/explosion.h"

#include <cmath>
#include <unordered_set>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/camera/camera_shake.h"
#include "game/core/prefab_pool.h"
#include "game/damage/damageable.h"
#include "game/effects/showhide/base_show_hide.h"

namespace tf {

float ExplosionParameters::ExplosionForce(float distance) const {
    // With the default curve, radius 4, distance 1 and multiplier 100, the curve is read at 0.25
    // and gives 0.75, so the force is 75.
    return Radius > 0 ? ForceMultiplier * ForceCurve.Evaluate(distance / Radius) : 0.0f;
}

float ExplosionParameters::ExplosionPower(float distance) const {
    return Radius > 0 ? PowerMultiplier * PowerCurve.Evaluate(distance / Radius) : 0.0f;
}

Vec2 BlastRules::Impulse(Vec3 centre, Vec3 position, float force) {
    const Vec3 offset = position - centre;
    const float d = glm::length(offset);
    // No direction exists here, and dividing by a zero length would give NaN.
    if (d <= 1e-6f) return Vec2(0, 0);
    const Vec3 dir = offset / d;
    // Depth counts in the length but is dropped from the push: an offset of (3, 0, 4) keeps 0.6 of
    // the force.
    return Vec2(dir.x, dir.y) * force;
}

void BlastRules::Blast(Vec2 centre, float radius, LayerMask mask, const ForceByDistance& force,
                       const ForceByDistance& damage, DamageCommand command) {
    // Written as a negation so that a NaN radius is turned away too.
    if (!(radius > 0)) return;  // a blast without a size reaches nothing
    std::vector<Rigidbody2D*> bodies;
    std::unordered_set<const Rigidbody2D*> seen;
    for (Collider2D* c : Physics2D::OverlapCircleAll(centre, radius, mask)) {
        Rigidbody2D* rb = c ? c->attachedRigidbody() : nullptr;
        // A body with several colliders in the circle would otherwise be pushed and damaged once
        // per collider.
        if (rb && seen.insert(rb).second) bodies.push_back(rb);
    }
    const Vec3 c3(centre, 0);
    for (Rigidbody2D* rb : bodies) {
        Ref<Rigidbody2D> body = rb;  // a damage handler may destroy what it hits
        const Vec3 pos = rb->transform()->position();
        // Measured to the object's position, not its collider's edge, so a large body can overlap
        // the circle and still be farther than the radius.
        const float d = glm::length(pos - c3);
        rb->AddForce(Impulse(c3, pos, force(d)), ForceMode2D::Impulse);
        if (!body) continue;
        if (Damageable* dmg = rb->gameObject()->GetComponent<Damageable>()) command(dmg, damage(d));
    }
}

void Explosion::Execute(Transform* parent, Vec3 position, Vec3 up) const {
    CameraEffectManager::Shake(ShakeParams);
    if (ExplosionEffect) {
        // Up (0, 1) gives 0 degrees, and up (1, 0) gives -90, a clockwise quarter turn.
        const float degrees = glm::degrees(std::atan2(-up.x, up.y));
        if (BaseShow* effect = PrefabPoolManager::GetObject<BaseShow>(
                ExplosionEffect, parent, position, Transform::EulerToQuat(Vec3(0, 0, degrees)), Vec3(1, 1, 1))) {
            // The callback may run after the effect is destroyed, so it holds a Ref and checks it.
            Ref<BaseShow> ref = effect;
            effect->ShowHide([ref] {
                if (ref) PrefabPoolManager::RemoveObject(ref.Get());
            });
        }
    }
    const ExplosionParameters& p = ExplosionParams;
    BlastRules::Blast(
        Vec2(position.x, position.y), p.Radius, Mask, [&p](float d) { return p.ExplosionForce(d); },
        [&p](float d) { return p.ExplosionPower(d); }, DamageCommands::DefaultDamage);
}

std::vector<const Template*> Explosion::PooledTemplates() const {
    if (!ExplosionEffect) return {};
    return {ExplosionEffect};
}

TF_REGISTER_ASSET(Explosion);

}  // namespace tf
