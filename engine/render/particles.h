#pragma once
// CPU particle simulation, usable on its own (no scene needed) and deterministic for a given seed.
// The emitter's pose is handed in each step; particles live in its local space or in the world.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/curves.h"
#include "engine/render/render_types.h"

namespace tf {

// Small, fast and reproducible: the same seed gives the same particles everywhere.
class ParticleRandom {
public:
    explicit ParticleRandom(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t Next();
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float Range(float a, float b) { return a + (b - a) * Value(); }

private:
    uint64_t _state = 0, _inc = 1;
};

enum class SimulationSpace { Local, World };

struct EmitterPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
};

struct Particle {
    Vec3 position{0};  // in the simulation space
    Vec3 velocity{0};  // start velocity, in the simulation space
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    Color startColor;
    float random[4] = {0, 0, 0, 0};  // per-particle factors for two-value modes
    // Written by each step for drawing: the colour, size and velocity it shows now.
    Color color;
    float size = 1;
    Vec3 currentVelocity{0};
};

struct ParticleBurst {
    float time = 0;
    MinMaxCurve count = 30.0f;
    int cycleCount = 1;  // 0 repeats for as long as the system emits
    float repeatInterval = 0.01f;
    float probability = 1;
};

class ParticleSimulation {
public:
    struct MainModule {
        float duration = 5;
        bool loop = true;
        MinMaxCurve startDelay = 0.0f;
        MinMaxCurve startLifetime = 5.0f;
        MinMaxCurve startSpeed = 5.0f;
        MinMaxCurve startSize = 1.0f;
        MinMaxGradient startColor;
        float startLifetimeMultiplier = 1;
        float startSpeedMultiplier = 1;
        float startSizeMultiplier = 1;
        float gravityModifier = 0;  // times (0, -9.81, 0)
        SimulationSpace simulationSpace = SimulationSpace::Local;
        int maxParticles = 1000;
        bool playOnAwake = true;
    } main;

    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime = 10.0f;  // per second, evaluated over the system's duration
        float rateOverTimeMultiplier = 1;
        std::vector<ParticleBurst> bursts;
    } emission;

    enum class ShapeType { Cone, Circle, Edge };
    struct ShapeModule {
        bool enabled = true;
        ShapeType shapeType = ShapeType::Cone;
        float angle = 25;  // cone: half the spread in degrees around local +Y
        float radius = 1;  // cone base half-width, circle radius, edge half-length
        float radiusThickness = 1;  // 0 emits from the rim only, 1 from the whole area
        float arc = 360;  // circle, degrees counter-clockwise from +X
        Vec3 position{0};
        float rotation = 0;  // degrees about the depth axis
    } shape;

    struct VelocityOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve x = 0.0f, y = 0.0f, z = 0.0f;  // over the particle's normalised age
        float xMultiplier = 1, yMultiplier = 1, zMultiplier = 1;
        SimulationSpace space = SimulationSpace::Local;
        MinMaxCurve speedModifier = 1.0f;  // scales the particle's whole velocity
        float speedModifierMultiplier = 1;
    } velocityOverLifetime;

    struct ColorOverLifetimeModule {
        bool enabled = false;
        MinMaxGradient color;  // gradient or two gradients, times the start colour
    } colorOverLifetime;

    struct SizeOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve size = MinMaxCurve::FromCurve(AnimationCurve::Linear(0, 1, 1, 1));
        float sizeMultiplier = 1;
    } sizeOverLifetime;

    enum class RenderMode { Billboard, Stretch };
    struct RendererModule {
        RenderMode renderMode = RenderMode::Billboard;
        float lengthScale = 2;  // stretched: length = size × lengthScale + speed × velocityScale
        float velocityScale = 0;
        BlendMode blend = BlendMode::Additive;
        TextureId texture;  // none: the soft dot
    } renderer;

    explicit ParticleSimulation(uint32_t seed = 1) : _seed(seed), _random(seed) {}

    void SetSeed(uint32_t seed) {
        _seed = seed;
        _random.Seed(seed);
    }
    uint32_t Seed() const { return _seed; }

    // Starts (or resumes) emission; a stopped system starts over from its delay.
    void Play();
    // Stops emitting; live particles play out their lifetime (or vanish with clear = true).
    void Stop(bool clear = false);
    void Clear() { _particles.clear(); }
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const;
    // Playing or with live particles.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    // Time within the current cycle, after the start delay.
    float Time() const { return _time; }

    // Advances by dt seconds with the emitter at `pose`.
    void Simulate(float dt, const EmitterPose& pose = {});
    // Emits `count` particles now (outside the rate and the bursts).
    void Emit(int count, const EmitterPose& pose = {});

    const std::vector<Particle>& Particles() const { return _particles; }
    // Where a particle is drawn, in world space, for the pose of the last step.
    Vec3 WorldPosition(const Particle& p) const;
    Vec3 WorldVelocity(const Particle& p) const;
    const EmitterPose& LastPose() const { return _pose; }

private:
    void EmitOne(const EmitterPose& pose, float normalizedTime, float preAge);
    void StepParticle(Particle& p, float dt) const;
    void StepLive(float dt);
    void Finish();

    uint32_t _seed;
    ParticleRandom _random;
    std::vector<Particle> _particles;
    EmitterPose _pose;
    bool _playing = false;
    bool _stopped = true;  // Play starts over rather than resumes
    bool _emitting = false;
    float _delayLeft = 0;
    float _time = 0;
    float _rateCarry = 0;
    struct BurstState {
        int fired = 0;
        float next = 0;
    };
    std::vector<BurstState> _burstState;
};

}  // namespace tf
