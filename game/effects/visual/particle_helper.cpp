#include "game/effects/visual/particle_helper.h"

#include <algorithm>

#include "engine/render/components.h"

namespace tf {
namespace {
// The larger of the two constants, whatever mode the value is in.
float ConstantBound(const MinMaxCurve& c) { return std::max(c.constantMin, c.constantMax); }
}  // namespace

float ParticleHelper::ParticlesMaxDelay(const std::vector<ParticleSystem*>& ps) {
    float m = 0;
    for (ParticleSystem* p : ps)
        if (p) m = std::max(m, ConstantBound(p->main.startDelay));
    return m;
}

float ParticleHelper::ParticlesMaxDuration(const std::vector<ParticleSystem*>& ps) {
    float m = 0;
    for (ParticleSystem* p : ps)
        if (p) m = std::max(m, p->main.duration);
    return m;
}

float ParticleHelper::ParticlesMaxLifetime(const std::vector<ParticleSystem*>& ps) {
    float m = 0;
    for (ParticleSystem* p : ps)
        if (p) m = std::max(m, ConstantBound(p->main.startLifetime) * p->main.startLifetimeMultiplier);
    return m;
}

float ParticleHelper::ParticleMaxTime(const std::vector<ParticleSystem*>& particleSystems, bool delay, bool duration,
                                      bool lifetime) {
    float t = 0;
    if (delay) t += ParticlesMaxDelay(particleSystems);
    if (duration) t += ParticlesMaxDuration(particleSystems);
    if (lifetime) t += ParticlesMaxLifetime(particleSystems);
    return t;
}

}  // namespace tf
