// The world of a level drawn through its own camera, backdrop included: the draw lists of every
// renderer of one Moon1 frame at 2340 x 1080 (rasterising excluded), and how many triangles they
// hold.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/render/components.h"
#include "engine/render/painter.h"
#include "engine/render/render_service.h"

namespace tf {
namespace {

constexpr int kWidth = 2340, kHeight = 1080;

void BM_LevelWorldDraw(benchmark::State& state) {
    RuntimeConfig config;
    config.contentDir = TF_BENCH_CONTENT_DIR;
    Runtime rt(config);
    rt.Init();
    Screen::SetSize(kWidth, kHeight);
    std::unique_ptr<RenderBackend> backend = CreateOffscreenBackend(kWidth, kHeight);
    Painter painter(*backend);
    if (!rt.LoadSceneNow("Moon1")) {
        state.SkipWithError("Moon1 does not load");
        return;
    }
    for (int i = 0; i < 10; ++i) rt.Frame(1.0f / 60);
    Camera* cam = Camera::main();
    if (!cam) {
        state.SkipWithError("no camera");
        return;
    }
    const CameraView view = cam->View(kWidth, kHeight);
    size_t triangles = 0;
    for (auto _ : state) {
        // Only the renderers are timed: clearing the picture and rasterising are not theirs.
        painter.Begin(view, cam->backgroundColor);
        const auto t0 = std::chrono::steady_clock::now();
        for (Renderer* r : RenderService::DrawOrder()) r->Draw(painter);
        const auto t1 = std::chrono::steady_clock::now();
        triangles = painter.List().TriangleCount();
        benchmark::DoNotOptimize(triangles);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_LevelWorldDraw)->Name("Render/Moon1WorldDraw")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tf
