/*
 * Steps particles and emits new ones by splitting each time step at the start delay and the ends
 * of cycles. Simulate ages the live particles first, then works out when in the step each new one
 * was born and has EmitOne advance it by the time left. Random draws come from one seeded stream,
 * so their order and number decide the result: adding, removing or moving a draw changes what a
 * seed produces.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

namespace tf {

void ParticleRandom::Seed(uint64_t seed) {
    // PCG32: tiny state, good spread, identical on every platform.
    _state = 0;
    // The increment has to be odd for the generator to run through its full period; seed 1 gives
    // 3.
    _inc = (seed << 1u) | 1u;
    Next();
    _state += 0x853c49e6748fea9bULL ^ seed;
    Next();
}

uint32_t ParticleRandom::Next() {
    uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // Rotates right by the top five bits of the old state. The mask keeps the left shift below 32
    // when rot is 0, where shifting by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

namespace {
constexpr float kMinDuration = 1e-3f;
const Vec3 kGravity{0, -9.81f, 0};

Vec2 Rotate(Vec2 v, float degrees) {
    float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Lets callers draw a random number just for curves that blend two values, so constant rates and
// counts leave the stream untouched.
bool UsesRandom(const MinMaxCurve& c) {
    return c.mode == MinMaxCurve::Mode::TwoConstants || c.mode == MinMaxCurve::Mode::TwoCurves;
}
}  // namespace

bool ParticleSimulation::IsEmitting() const { return _playing && _emitting; }

void ParticleSimulation::Play() {
    // Reseeding makes every fresh start replay the same sequence. Particles still alive from an
    // earlier run are kept.
    if (_stopped) {
        _random.Seed(_seed);
        _time = 0;
        _rateCarry = 0;
        _burstState.assign(emission.bursts.size(), {});
        for (size_t i = 0; i < emission.bursts.size(); ++i) _burstState[i].next = emission.bursts[i].time;
        _delayLeft = std::max(0.0f, main.startDelay.Evaluate(0, _random.Value()));
        _stopped = false;
    }
    _playing = true;
    _emitting = true;
}

// Playing ends at once here, even with particles left; Simulate goes on ageing them because it
// steps live particles whatever the flags say.
void ParticleSimulation::Stop(bool clear) {
    _playing = false;
    _emitting = false;
    _stopped = true;
    if (clear) _particles.clear();
}

void ParticleSimulation::Finish() {
    // A one-shot system stops emitting at the end of its duration and stops playing once empty.
    _emitting = false;
    // Makes the next Play start over, while _playing stays set until Simulate finds no particles
    // left.
    _stopped = true;
}

void ParticleSimulation::Emit(int count, const EmitterPose& pose) {
    _pose = pose;
    float nt = Clamp01(_time / std::max(main.duration, kMinDuration));
    for (int i = 0; i < count; ++i) EmitOne(pose, nt, 0);
}

void ParticleSimulation::Simulate(float dt, const EmitterPose& pose) {
    _pose = pose;
    // The pose is stored before this return, so local-space particles follow the emitter even in a
    // step of no length.
    if (!(dt > 0)) return;
    // Live particles first; the new ones below are aged by the part of dt after their birth.
    StepLive(dt);

    if (_playing && _emitting) {
        float consumed = 0;
        // The delay uses up part of the step and the rest still emits: with dt 0.1 and 0.03 of
        // delay left, 0.07 remains.
        if (_delayLeft > 0) {
            float use = std::min(dt, _delayLeft);
            _delayLeft -= use;
            consumed += use;
        }
        const float duration = std::max(main.duration, kMinDuration);
        if (_burstState.size() != emission.bursts.size()) {
            // Bursts edited while playing: new ones start from their time.
            size_t old = _burstState.size();
            _burstState.resize(emission.bursts.size());
            for (size_t i = old; i < _burstState.size(); ++i) _burstState[i].next = emission.bursts[i].time;
        }
        // Each pass runs to the end of the step or of the cycle, whichever is first. With duration
        // 1, time 0.95 and dt 0.1, a looping system runs 0.05, wraps, then runs another 0.05.
        while (_emitting && dt - consumed > 1e-7f) {
            float step = std::min(dt - consumed, duration - _time);
            float t0 = _time, t1 = _time + step;
            float nt = t0 / duration;
            if (emission.enabled) {
                float lerp = UsesRandom(emission.rateOverTime) ? _random.Value() : 1.0f;
                float rate = std::max(0.0f, emission.rateOverTime.Evaluate(nt, lerp) * emission.rateOverTimeMultiplier);
                // Carries the unfinished fraction of a particle between steps. At rate 10 and step
                // 0.25 the sum is 2.5, so 2 are emitted and 0.5 is kept; the next step reaches 3.0
                // and emits 3.
                float a0 = _rateCarry, a1 = a0 + rate * step;
                // A hair of slack so rate × time lands on whole counts despite float steps.
                int n = static_cast<int>(std::floor(a1 + 1e-4f));
                for (int k = 1; k <= n; ++k) {
                    // Finds when the running count reached k: with a carry of 0.5 at rate 10, the
                    // first particle is born 0.05 seconds in. Spacing births this way avoids
                    // clumps at step boundaries.
                    float s = (static_cast<float>(k) - a0) / rate;  // seconds into this step
                    EmitOne(pose, nt, dt - (consumed + s));
                }
                _rateCarry = a1 - static_cast<float>(n);
                for (size_t i = 0; i < emission.bursts.size(); ++i) {
                    const ParticleBurst& b = emission.bursts[i];
                    BurstState& st = _burstState[i];
                    // A loop, as a short interval can fire several times within one step. A
                    // cycleCount of zero or less sets no limit.
                    while ((b.cycleCount <= 0 || st.fired < b.cycleCount) && st.next >= t0 && st.next < t1 + 1e-7f &&
                           st.next <= duration) {
                        bool fire = b.probability >= 1 || _random.Value() < b.probability;
                        if (fire) {
                            float countLerp = UsesRandom(b.count) ? _random.Value() : 1.0f;
                            int count = static_cast<int>(std::lround(std::max(0.0f, b.count.Evaluate(nt, countLerp))));
                            for (int k = 0; k < count; ++k) EmitOne(pose, nt, dt - (consumed + (st.next - t0)));
                        }
                        // A cycle counts as used even when the probability roll fails.
                        ++st.fired;
                        // The floor moves the burst on even when the interval is zero, which would
                        // otherwise repeat it at the same moment.
                        st.next += std::max(b.repeatInterval, 1e-3f);
                    }
                }
            }
            consumed += step;
            _time = t1;
            if (_time >= duration - 1e-6f) {
                if (main.loop) {
                    _time = 0;
                    // Rearms the bursts for the new cycle. _rateCarry is left alone, so the
                    // fraction owed carries over the wrap.
                    for (size_t i = 0; i < emission.bursts.size(); ++i) _burstState[i] = {0, emission.bursts[i].time};
                } else {
                    _time = duration;
                    Finish();
                }
            }
        }
    }
    if (_playing && !_emitting && _particles.empty()) _playing = false;
}

void ParticleSimulation::EmitOne(const EmitterPose& pose, float nt, float preAge) {
    // At the cap the particle is dropped before any random draw, so the stream does not advance
    // for it.
    if (static_cast<int>(_particles.size()) >= main.maxParticles) return;
    Particle p;
    for (float& r : p.random) r = _random.Value();
    float lifeLerp = _random.Value(), speedLerp = _random.Value(), sizeLerp = _random.Value(), colorLerp = _random.Value();
    p.lifetime = main.startLifetime.Evaluate(nt, lifeLerp) * main.startLifetimeMultiplier;
    float speed = main.startSpeed.Evaluate(nt, speedLerp) * main.startSpeedMultiplier;
    p.startSize = main.startSize.Evaluate(nt, sizeLerp) * main.startSizeMultiplier;
    p.startColor = main.startColor.Evaluate(nt, colorLerp);

    Vec2 pos{0}, dir{0, 1};
    if (shape.enabled) {
        float u = _random.Range(-1, 1);
        switch (shape.shapeType) {
            case ShapeType::Cone:
                pos = {u * shape.radius, 0};
                // At u = 1 and angle 25 the direction is about (0.42, 0.91): the right edge of the
                // base leans right.
                dir = Rotate({0, 1}, -u * shape.angle);  // tilted outwards with the base position
                break;
            case ShapeType::Circle: {
                float a = _random.Value() * shape.arc;
                dir = Rotate({1, 0}, a);
                float t = Clamp01(shape.radiusThickness);
                // The square root spreads particles evenly by area: a draw of 0.25 gives half the
                // radius, which encloses a quarter of the disc. With t = 0 the factor is 1, the
                // rim.
                pos = dir * (shape.radius * (1.0f - t + t * std::sqrt(_random.Value())));
                break;
            }
            case ShapeType::Edge:
                pos = {u * shape.radius, 0};
                break;
        }
        // The offset is added after the turn, so the shape's rotation does not swing its position.
        pos = Rotate(pos, shape.rotation) + Vec2(shape.position);
        dir = Rotate(dir, shape.rotation);
    }
    // StepParticle divides by the lifetime, so zero, negative and NaN values must stop here.
    if (!(p.lifetime > 0)) return;
    Vec3 localPos{pos, shape.enabled ? shape.position.z : 0.0f};
    Vec3 vel{dir * speed, 0};
    if (main.simulationSpace == SimulationSpace::World) {
        // World-space particles take the pose once, at birth, and no longer follow the emitter.
        // Scale applies to the position and not to the velocity.
        p.position = pose.position + pose.rotation * (pose.scale * localPos);
        p.velocity = pose.rotation * vel;
    } else {
        p.position = localPos;
        p.velocity = vel;
    }
    p.color = p.startColor;
    p.size = p.startSize;
    p.currentVelocity = p.velocity;
    if (preAge > 0) StepParticle(p, preAge);
    // Drops a particle whose whole life fits in the rest of the step, such as a lifetime of 0.1
    // with 0.2 left.
    if (p.age >= p.lifetime) return;
    _particles.push_back(p);
}

void ParticleSimulation::StepLive(float dt) {
    // Steps every live particle and drops those that reached their lifetime, keeping the order.
    if (velocityOverLifetime.enabled || colorOverLifetime.enabled || sizeOverLifetime.enabled) {
        for (auto& p : _particles) StepParticle(p, dt);
        std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
        return;
    }
    // Nothing follows the age but the place (a spray, foam): the same sums as StepParticle's,
    // without its per-particle look at every module.
    const bool gravity = main.gravityModifier != 0;
    Vec3 g{0};
    if (gravity) {
        g = kGravity * main.gravityModifier;
        // Turns gravity into the emitter's frame, so particles still fall down the world when a
        // rotated emitter draws them through its pose.
        if (main.simulationSpace == SimulationSpace::Local) g = glm::inverse(_pose.rotation) * g;
    }
    for (auto& p : _particles) {
        // Velocity changes before position, as in StepParticle; the two must agree or switching on
        // a module would alter the paths. From rest with dt 0.1, gravity gives -0.981 and a move
        // of -0.0981.
        if (gravity) p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.age += dt;
        p.currentVelocity = p.velocity;
        p.color = p.startColor;
        p.size = p.startSize;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSimulation::StepParticle(Particle& p, float dt) const {
    float t = Clamp01(p.age / p.lifetime);
    if (main.gravityModifier != 0) {
        Vec3 g = kGravity * main.gravityModifier;
        if (main.simulationSpace == SimulationSpace::Local) g = glm::inverse(_pose.rotation) * g;
        p.velocity += g * dt;
    }
    // Works on a copy, so the module's extra velocity and speed factor apply to this step and do
    // not pile up in p.velocity.
    Vec3 v = p.velocity;
    const auto& vol = velocityOverLifetime;
    if (vol.enabled) {
        // All three axes share one random factor, so a particle sits at the same place between the
        // two curves on each.
        Vec3 extra{vol.x.Evaluate(t, p.random[0]) * vol.xMultiplier, vol.y.Evaluate(t, p.random[0]) * vol.yMultiplier,
                   vol.z.Evaluate(t, p.random[0]) * vol.zMultiplier};
        if (vol.space != main.simulationSpace) {
            extra = vol.space == SimulationSpace::Local ? _pose.rotation * extra : glm::inverse(_pose.rotation) * extra;
        }
        v += extra;
        v *= vol.speedModifier.Evaluate(t, p.random[1]) * vol.speedModifierMultiplier;
    }
    p.position += v * dt;
    p.age += dt;
    p.currentVelocity = v;
    // Colour and size use the age after the step, while the velocity curves above used the age
    // before it.
    float tn = Clamp01(p.age / p.lifetime);
    p.color = colorOverLifetime.enabled ? p.startColor * colorOverLifetime.color.Evaluate(tn, p.random[2]) : p.startColor;
    p.size = sizeOverLifetime.enabled
                 ? p.startSize * sizeOverLifetime.size.Evaluate(tn, p.random[3]) * sizeOverLifetime.sizeMultiplier
                 : p.startSize;
}

Vec3 ParticleSimulation::WorldPosition(const Particle& p) const {
    if (main.simulationSpace == SimulationSpace::World) return p.position;
    // Uses the pose from the last Simulate or Emit, so local particles move with the emitter.
    return _pose.position + _pose.rotation * (_pose.scale * p.position);
}

Vec3 ParticleSimulation::WorldVelocity(const Particle& p) const {
    if (main.simulationSpace == SimulationSpace::World) return p.currentVelocity;
    return _pose.rotation * p.currentVelocity;
}

}  // namespace tf
