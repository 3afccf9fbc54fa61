// One frame of a level with its screens up: the in-game layers (hull gauge, targets, pause
// button) and the result screen animating its stars, over the lander test range. The UI's layout
// and draw lists are timed next to the world's renderers of the same frame; the frame's update
// (every hook and routine, the screens' included) is reported as well.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/render/components.h"
#include "engine/render/painter.h"
#include "engine/render/render_service.h"
#include "engine/ui/canvas.h"
#include "game/data/game_data.h"
#include "game/ui/layers_manager.h"
#include "game/ui/localization_manager.h"
#include "game/ui/result_menu_layer.h"

namespace tf {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void BM_ScreensOverLevel(benchmark::State& state) {
    RuntimeConfig config;
    config.contentDir = TF_BENCH_CONTENT_DIR;
    Runtime rt(config);
    rt.Init();
    Screen::SetSize(kWidth, kHeight);
    std::unique_ptr<RenderBackend> backend = CreateOffscreenBackend(kWidth, kHeight);
    Painter painter(*backend);
    std::vector<LoadError> errors;
    if (!rt.LoadSceneFile("scenes/TestRange.json", "TestRange", -1, &errors)) {
        state.SkipWithError("the test range does not load");
        return;
    }
    LocalizationManager::LoadTables({"localization/texts.csv"});
    GameObject* ui = Instantiate(AssetDatabase::LoadTemplate("templates/ui/IngameUI"));
    auto* game = AssetDatabase::Load<GameData>("data/GameData");
    if (!ui || !game) {
        state.SkipWithError("the in-level UI does not load");
        return;
    }
    LevelResult result;
    result.LandingStar = result.HealthStar = true;
    result.HealthValue = {81, 100};
    game->SetResult(result);
    rt.Frame(1.0f / 60);
    auto* layers = ui->GetComponent<LayersManager>();
    layers->Show<ResultMenuLayer>();
    auto* resultLayer = layers->GetLayer<ResultMenuLayer>();

    CameraParams cam;
    cam.orthographic = true;
    cam.orthographicSize = 8;
    const CameraView view(cam, kWidth, kHeight);
    const Color bg{0.012f, 0.02f, 0.055f, 1};
    using Clock = std::chrono::steady_clock;
    using Ns = std::chrono::duration<double, std::nano>;
    double updateNs = 0, uiNs = 0, worldNs = 0;
    size_t uiTriangles = 0, worldTriangles = 0;
    auto frame = [&](bool timed) {
        // Keep the stars popping: once the screen is up, start it again.
        if (resultLayer->State() == ShowHideState::Shown) {
            resultLayer->SetHidden();
            layers->Show<ResultMenuLayer>();
        }
        auto u0 = Clock::now();
        rt.Frame(1.0f / 60);
        auto u1 = Clock::now();
        painter.Begin(view, bg);
        auto w0 = Clock::now();
        for (Renderer* r : RenderService::DrawOrder()) r->Draw(painter);
        auto w1 = Clock::now();
        worldTriangles = painter.List().TriangleCount();
        Canvas::LayoutAll();
        Canvas::DrawAll(painter);
        auto c1 = Clock::now();
        uiTriangles = painter.List().TriangleCount() - worldTriangles;
        painter.End();
        backend->EndFrame();
        if (!timed) return;
        updateNs += Ns(u1 - u0).count();
        worldNs += Ns(w1 - w0).count();
        uiNs += Ns(c1 - w1).count();
    };
    // Fonts, pictures and shapes are made on first use; a running level has them already.
    for (int i = 0; i < 60; ++i) frame(false);
    for (auto _ : state) frame(true);
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_update_us"] = updateNs / n / 1000.0;
    state.counters["ui_draw_us"] = uiNs / n / 1000.0;
    state.counters["world_draw_us"] = worldNs / n / 1000.0;
    state.counters["ratio"] = worldNs > 0 ? uiNs / worldNs : 0;
    state.counters["ui_triangles"] = static_cast<double>(uiTriangles);
    state.counters["world_triangles"] = static_cast<double>(worldTriangles);
}
BENCHMARK(BM_ScreensOverLevel)->Name("UI/ScreensOverLevelFrame")->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
