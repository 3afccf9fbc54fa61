#pragma once
// How long sets of particle systems run: start delay, duration and particle lifetime.
#include <vector>

namespace tf {

class ParticleSystem;

class ParticleHelper {
public:
    struct ParticleTimeSettings {
        bool Delay = false;
        bool Duration = false;
        bool Lifetime = false;
        static ParticleTimeSettings All() { return {true, true, true}; }
    };

    // Missing systems are skipped; an empty set gives 0.
    static float ParticlesMaxDelay(const std::vector<ParticleSystem*>& ps);
    static float ParticlesMaxDuration(const std::vector<ParticleSystem*>& ps);
    static float ParticlesMaxLifetime(const std::vector<ParticleSystem*>& ps);
    static float ParticleMaxTime(const std::vector<ParticleSystem*>& particleSystems, bool delay, bool duration,
                                 bool lifetime);
    static float ParticleMaxTime(const std::vector<ParticleSystem*>& particleSystems, ParticleTimeSettings s) {
        return ParticleMaxTime(particleSystems, s.Delay, s.Duration, s.Lifetime);
    }
};

}  // namespace tf
