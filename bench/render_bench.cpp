// An offscreen 1280x720 frame with 5,000 particles and 500 sprites, built and submitted the way the
// game does it, against submitting the very same triangles as one prepared geometry batch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/image.h"
#include "engine/render/painter.h"

namespace tf {
namespace {

// Compares building and submitting a full frame with submitting its finished triangles, and
// separately times the particle simulation. Scene prepares the particles and sprites once, and
// OurFrame redraws that unchanged content through the painter. The frame benchmark draws one frame
// first, copies its triangles into a prepared list, then alternates the two ways on the same
// backend. The simulation benchmark uses a particle system of its own and draws nothing.
struct Scene {
    std::unique_ptr<RenderBackend> backend = CreateOffscreenBackend(1280, 720);
    std::unique_ptr<Painter> painter = std::make_unique<Painter>(*backend);
    ParticleSimulation particles{11};
    std::vector<SpriteDraw> sprites;
    CameraView view;
    TextureId texture;

    Scene() {
        CameraParams cam;
        cam.fieldOfView = 60;
        cam.position = {0, 0, -10};
        view = CameraView(cam, 1280, 720);
        // Particles and sprites share one texture so both ways can be a single batch.
        texture = painter->SoftDot();
        particles.main.maxParticles = 5000;
        particles.main.startLifetime = 1000.0f;
        particles.main.startSpeed = 0.0f;
        particles.main.startSize = MinMaxCurve::Between(0.1f, 0.25f);
        particles.main.startColor = MinMaxGradient(Color{1, 0.6f, 0.2f, 1}, Color{1, 0.9f, 0.5f, 0.6f});
        particles.main.simulationSpace = SimulationSpace::World;
        particles.shape.shapeType = ParticleSimulation::ShapeType::Circle;
        particles.shape.radius = 5.5f;
        particles.emission.rateOverTime = 0.0f;
        // With the steady rate at zero, this burst supplies the particles, matching the
        // maxParticles limit of 5000. Their lifetime of 1000 s keeps them from running out.
        particles.emission.bursts = {{0, 5000.0f, 1, 0.1f, 1}};
        particles.renderer.texture = texture;
        particles.renderer.blend = BlendMode::Alpha;
        particles.Play();
        // One short step lets the burst come out before the first frame. Nothing simulates this
        // system afterwards, so each frame draws the same particles.
        particles.Simulate(0.02f);
        // The fixed seed gives the same sprite positions and angles on every run.
        ParticleRandom rng(5);
        for (int i = 0; i < 500; ++i) {
            SpriteDraw s;
            s.texture = texture;
            s.size = {0.8f, 0.8f};
            s.model = glm::rotate(glm::translate(Mat4(1.0f), Vec3(rng.Range(-10, 10), rng.Range(-5.5f, 5.5f), 0)),
                                  rng.Range(0, 6.28f), Vec3(0, 0, 1));
            s.color = Color{0.4f, 0.8f, 1.0f, 1};
            sprites.push_back(s);
        }
    }

    void OurFrame() {
        painter->Begin(view, Color{0.02f, 0.03f, 0.08f, 1});
        painter->DrawParticles(particles);
        for (const auto& s : sprites) painter->DrawSprite(s);
        painter->End();
        backend->EndFrame();
    }
};

void BM_RenderParticlesAndSprites(benchmark::State& state) {
    Scene scene;
    // The painter's list has to be filled before it can be read below.
    scene.OurFrame();
    // The reference: the frame's triangles, prepared once, submitted as one batch.
    DrawList prepared;
    const DrawList& ours = scene.painter->List();
    prepared.Add(scene.texture, BlendMode::Alpha, ours.Vertices(), ours.Indices());
    // More than one batch would add state changes to one side, and the ratio would no longer show
    // the cost of building the frame alone.
    if (ours.Batches().size() != 1 || prepared.Batches().size() != 1) {
        state.SkipWithError("the frame should be one batch");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double oursNs = 0, refNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        scene.OurFrame();
        // The middle reading ends our frame and starts the reference, so the two spans meet
        // without a gap.
        auto t1 = Clock::now();
        scene.backend->BeginFrame(Color{0.02f, 0.03f, 0.08f, 1});
        scene.backend->Submit(prepared);
        scene.backend->EndFrame();
        auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        refNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    // Nanoseconds summed over n frames, divided by n and by 1e6, give milliseconds per frame.
    state.counters["ours_ms"] = oursNs / n / 1e6;
    state.counters["reference_ms"] = refNs / n / 1e6;
    state.counters["ratio"] = refNs > 0 ? oursNs / refNs : 0;
    state.counters["triangles"] = static_cast<double>(ours.TriangleCount());
}
// Without manual time, the library's own figure covers both halves of each iteration; the counters
// hold the separate times.
BENCHMARK(BM_RenderParticlesAndSprites)->Name("Render/Frame5000Particles500Sprites")->Unit(benchmark::kMillisecond);

void BM_ParticleSimulate(benchmark::State& state) {
    ParticleSimulation ps(3);
    ps.main.maxParticles = 5000;
    ps.main.startLifetime = 1000.0f;
    ps.velocityOverLifetime.enabled = true;
    ps.velocityOverLifetime.y = 1.0f;
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.color = MinMaxGradient(TwoColorGradient(Color{1, 1, 1, 1}, Color{1, 0, 0, 0}));
    ps.emission.bursts = {{0, 5000.0f, 1, 0.1f, 1}};
    ps.Play();
    // Brings the burst out before timing starts. At 1/60 s a step, a lifetime of 1000 s lasts
    // about 60,000 iterations.
    ps.Simulate(0.02f);
    for (auto _ : state) {
        ps.Simulate(1.0f / 60);
        // Makes the particle data count as used, so the compiler cannot drop the work behind it.
        benchmark::DoNotOptimize(ps.Particles().data());
    }
}
BENCHMARK(BM_ParticleSimulate)->Name("Render/ParticleSimulate5000")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tf
