// 500 sprites under one alpha modifier hierarchy (a root, 10 groups, 50 leaves each) faded every
// frame, against the very same objects' plain draw. The counter `ratio` is (fade + draw) over the
// draw alone, the draw being the draw list and its offscreen rasterizing; `ratio_vs_submit` takes the
// draw list alone, the stricter measure. `allocs_per_frame` counts heap allocations made by the
// fades once they run.
//
// Effects/GradientFade: trails and particle systems (one and two gradients) under one modifier,
// whose fades rewrite gradient keys on every write; `allocs_per_frame` once the fade runs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/alloc_count.h"
#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/render/components.h"
#include "engine/render/painter.h"
#include "engine/render/render_service.h"
#include "game/effects/showhide/alpha_modifier.h"


namespace tf {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
// 10 groups of 50 leaves make the 500 sprites; with the root and the groups, 511 objects carry a
// modifier.
constexpr int kGroups = 10, kLeaves = 50;

// Builds the hierarchy once, then in each iteration writes new alphas to the root's modifier and
// draws the result. Fade and draw are timed apart, so their cost can be compared within the same
// frames.
void BM_AlphaHierarchyFade(benchmark::State& state) {
    RuntimeConfig config;
    config.contentDir = TF_BENCH_CONTENT_DIR;
    Runtime rt(config);
    rt.Init();
    Screen::SetSize(kWidth, kHeight);
    std::unique_ptr<RenderBackend> backend = CreateOffscreenBackend(kWidth, kHeight);
    Painter painter(*backend);

    GameObject* root = GameObject::Create("Faded");
    auto* top = root->AddComponent<AlphaModifier>();
    for (int g = 0; g < kGroups; ++g) {
        GameObject* group = GameObject::Create("Group", root->transform());
        group->AddComponent<AlphaModifier>();
        for (int i = 0; i < kLeaves; ++i) {
            GameObject* leaf = GameObject::Create("Leaf", group->transform());
            // Leaves stand in a grid: a row per group from y -4.5 to 4.5, and x from -9 to 10.6 in
            // steps of 0.4.
            leaf->transform()->SetPosition({-9.0f + 0.4f * static_cast<float>(i), -4.5f + static_cast<float>(g), 0});
            auto* s = leaf->AddComponent<SpriteRenderer>();
            s->sprite = "render/shapes/Beacon.json";
            // The sprites start partly transparent, so the fade works from a base alpha other than
            // 1.
            s->color.a = 0.8f;
            leaf->AddComponent<AlphaModifier>();
        }
    }
    rt.Frame(1.0f / 60);

    CameraParams cam;
    cam.orthographic = true;
    cam.orthographicSize = 6;
    const CameraView view(cam, kWidth, kHeight);
    // Taken once and reused for every frame. This holds because the loop neither adds nor removes
    // renderers; the raw pointers would go stale if it did.
    const std::vector<Renderer*> order = RenderService::DrawOrder();
    using Clock = std::chrono::steady_clock;
    using Ns = std::chrono::duration<double, std::nano>;
    double fadeNs = 0, drawNs = 0, submitNs = 0;
    long allocations = 0;
    int64_t frames = 0;
    float t = 0;
    // Adds to submitNs the time up to the finished draw list. The rasterizing in EndFrame comes
    // after that reading, so it shows up only in drawNs, which the loop measures around the whole
    // call.
    auto draw = [&] {
        auto d0 = Clock::now();
        painter.Begin(view, Color{0.02f, 0.03f, 0.08f, 1});
        for (Renderer* r : order) r->Draw(painter);
        painter.End();
        submitNs += Ns(Clock::now() - d0).count();
        backend->EndFrame();
    };
    // Warm: the first writes build nothing new, but the painter's caches fill.
    top->SetAlpha(0.5f);
    draw();
    // The warm-up draw has already added its time through the lambda, so it is dropped here to
    // keep the sum to the measured frames.
    submitNs = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        // Alpha moves between 0 and 1 and the master between 1 and 0.75, so both writes carry
        // changing values. The first frame has t = 1/60, which gives an alpha of about 0.508 and a
        // master of about 0.873.
        const float a = 0.5f + 0.5f * std::sin(t);
        auto f0 = Clock::now();
        bench::CountAllocations(true);
        // The total is never reset here, so the fade's share is the difference between two
        // readings.
        const long before = bench::Allocations();
        top->SetAlpha(a);
        top->SetAlphaMaster(1 - 0.25f * a);
        allocations += bench::Allocations() - before;
        // Counting stops before the draw, which keeps the painter's and the backend's allocations
        // out of the figure.
        bench::CountAllocations(false);
        auto f1 = Clock::now();
        draw();
        auto f2 = Clock::now();
        fadeNs += Ns(f1 - f0).count();
        drawNs += Ns(f2 - f1).count();
        ++frames;
    }
    state.counters["fade_us"] = fadeNs / 1000.0 / static_cast<double>(frames);
    state.counters["draw_us"] = drawNs / 1000.0 / static_cast<double>(frames);
    state.counters["submit_us"] = submitNs / 1000.0 / static_cast<double>(frames);
    // With a fade of 100 us and a draw of 2000 us this is 1.05. If 500 us of that draw were the
    // draw list, the stricter ratio below would be 1.2.
    state.counters["ratio"] = drawNs > 0 ? (fadeNs + drawNs) / drawNs : 0.0;
    state.counters["ratio_vs_submit"] = submitNs > 0 ? (fadeNs + submitNs) / submitNs : 0.0;
    // An average, so a rare allocation shows as a fraction: 5 over 1000 frames give 0.005.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_AlphaHierarchyFade)->Name("Effects/AlphaHierarchyFade500")->Unit(benchmark::kMicrosecond);

// Counts pairs: each step adds one trail and one particle system, 200 faded objects in all.
constexpr int kGradientObjects = 100;

// Measures the alpha writes alone: there is no painter or backend, and nothing is drawn between
// fades.
void BM_GradientFade(benchmark::State& state) {
    RuntimeConfig config;
    config.contentDir = TF_BENCH_CONTENT_DIR;
    Runtime rt(config);
    rt.Init();

    GameObject* root = GameObject::Create("Faded");
    auto* top = root->AddComponent<AlphaModifier>();
    // Two colour keys and three alpha keys, the alpha falling from 1 through 0.6 at the midpoint
    // to 0, so a fade has several differing keys to scale.
    const Gradient fading({{Color{1, 0.6f, 0.2f, 1}, 0}, {Color{1, 0.2f, 0, 1}, 1}}, {{1, 0}, {0.6f, 0.5f}, {0, 1}});
    for (int i = 0; i < kGradientObjects; ++i) {
        GameObject* trail = GameObject::Create("Trail", root->transform());
        trail->AddComponent<TrailRenderer>()->colorGradient = fading;
        trail->AddComponent<AlphaModifier>();
        GameObject* sparks = GameObject::Create("Sparks", root->transform());
        auto* ps = sparks->AddComponent<ParticleSystem>();
        ps->colorOverLifetime.enabled = true;
        // Odd steps get a pair of gradients and even steps a single one, 50 particle systems of
        // each kind.
        const bool two = i % 2 == 1;
        ps->colorOverLifetime.color =
            two ? MinMaxGradient(fading, Gradient::Solid(Color::White())) : MinMaxGradient(fading);
        sparks->AddComponent<AlphaModifier>();
    }
    rt.Frame(1.0f / 60);
    // Done before counting starts, so what the first write sets up is not reported as a cost of
    // every frame.
    top->SetAlpha(0.5f);  // every strategy built

    using Clock = std::chrono::steady_clock;
    using Ns = std::chrono::duration<double, std::nano>;
    double fadeNs = 0;
    long allocations = 0;
    int64_t frames = 0;
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        const float a = 0.5f + 0.5f * std::sin(t);
        auto f0 = Clock::now();
        bench::CountAllocations(true);
        const long before = bench::Allocations();
        top->SetAlpha(a);
        top->SetAlphaMaster(1 - 0.25f * a);
        allocations += bench::Allocations() - before;
        bench::CountAllocations(false);
        // Unlike the sprite benchmark, the clock is read after counting is switched off, so both
        // flag writes fall inside the timed span here as well as the two fades.
        fadeNs += Ns(Clock::now() - f0).count();
        ++frames;
    }
    state.counters["fade_us"] = fadeNs / 1000.0 / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_GradientFade)->Name("Effects/GradientFade")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tf
