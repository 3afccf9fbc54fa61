#include "game/effects/visual/particle_helper.h"

#include <algorithm>

#include "engine/render/components.h"

namespace tf {
namespace {
// The largest value the setting can produce in whatever mode it is in: in the curve modes the
// constants mean nothing, and reading them would cut particles that still live.
float Bound(const MinMaxCurve& c) { return std::max(0.0f, c.MaxValue()); }
}  // namespace

float ParticleHelper::ParticlesMaxDelay(const std::vector<ParticleSystem*>& ps) {
    float m = 0;
    for (ParticleSystem* p : ps)
        if (p) m = std::max(m, Bound(p->main.startDelay));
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
        if (p) m = std::max(m, Bound(p->main.startLifetime) * std::max(0.0f, p->main.startLifetimeMultiplier));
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
