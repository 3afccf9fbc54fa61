// Text/GlyphPagesEveryScreen: the glyph pages (and the bytes of their textures) the text of
// the game holds after each screen has been drawn at 1920×1080 offscreen: the menus' layers, then a
// level's in-game layers. The counters give the pages after each screen and the most held.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"
#include "engine/render/painter.h"
#include "engine/render/text.h"
#include "engine/ui/canvas.h"
#include "game/data/player_data.h"
#include "game/ui/layers_manager.h"

namespace tf {
namespace {

// Walks through the screens of two scenes on an offscreen back-end and publishes page counts as
// counters; the elapsed time is incidental. Within an iteration, screens loads a scene and shows
// its layers by name, calling draw to run frames before it notes each count. One painter serves
// both scenes, so a later count can include pages that earlier screens left behind. The notes
// gathered in after become counters once the loop has ended.
constexpr int kWidth = 1920, kHeight = 1080;

void BM_GlyphPagesEveryScreen(benchmark::State& state) {
    // The echo setting is shared by the whole process, so it is kept here and put back after the
    // loop.
    const bool echo = Log::EchoToStderr();
    Log::SetEchoToStderr(false);
    Screen::SetSize(kWidth, kHeight);
    size_t most = 0, mostBytes = 0, evictions = 0, fonts = 0;
    std::vector<std::pair<std::string, size_t>> after;
    for (auto _ : state) {
        after.clear();
        most = mostBytes = 0;
        RuntimeConfig config;
        config.contentDir = TF_BENCH_CONTENT_DIR;
        config.headless = true;
        Runtime rt(config);
        std::string error;
        if (!rt.Init(&error)) {
            state.SkipWithError(("cannot start: " + error).c_str());
            // Leaves only the loop, so the echo setting is still restored and the player data
            // cleared below.
            break;
        }
        PlayerData::Clear();
        std::unique_ptr<RenderBackend> backend = CreateOffscreenBackend(kWidth, kHeight);
        Painter painter(*backend);
        const CameraView view(CameraParams{}, kWidth, kHeight);
        // Steps the game by 0.02 s a frame, so 30 frames cover 0.6 s. The peaks are updated in
        // every frame and can catch a high point in mid-transition that the settled counts in
        // after miss.
        auto draw = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                rt.Frame(0.02f);
                painter.Begin(view, Color{0, 0, 0, 1});
                Canvas::LayoutAll();
                Canvas::DrawAll(painter);
                painter.End();
                backend->EndFrame();
                most = std::max(most, painter.Text().Pages().PageCount());
                mostBytes = std::max(mostBytes, painter.Text().Pages().Bytes());
            }
        };
        std::string failed;
        auto screens = [&](const std::string& scene, const std::vector<const char*>& layers) {
            // Set before anything can fail, so each false return leaves the scene's name for the
            // error text.
            failed = scene;
            if (!rt.LoadSceneNow(scene)) return false;
            draw(10);
            after.push_back({scene, painter.Text().Pages().PageCount()});
            // Looked up anew for each scene, after its load, since the manager must belong to the
            // scene now running.
            auto* manager = FindObjectOfType<LayersManager>();
            if (!manager) {
                failed += ": no layers";
                return false;
            }
            for (const char* layer : layers) {
                manager->ShowByName(layer);
                draw(30);  // the layer's transition and its texts settle
                after.push_back({layer, painter.Text().Pages().PageCount()});
            }
            return true;
        };
        // The && stops at the first failure, so Moon1 is not loaded over it and failed keeps the
        // right name.
        const bool ok = screens("MainScene", {"PlanetsMenuLayer", "LevelsMenuLayer", "MessageLayer", "MainMenuLayer"}) &&
                        screens("Moon1", {"IngameMenuLayer", "ResultMenuLayer", "FailMenuLayer"});
        if (!ok) {
            state.SkipWithError(("a screen did not open: " + failed).c_str());
            break;
        }
        // Read here because the painter is destroyed at the end of the iteration's body.
        evictions = painter.Text().Pages().Evictions();
        fonts = painter.Text().FontCount();
    }
    Log::SetEchoToStderr(echo);
    PlayerData::Clear();
    // The name is the counter's key, giving pages_MainScene and so on. A name listed twice would
    // keep only its last count.
    for (const auto& [name, pages] : after) state.counters["pages_" + name] = static_cast<double>(pages);
    state.counters["pages_most"] = static_cast<double>(most);
    state.counters["MiB_most"] = static_cast<double>(mostBytes) / (1024.0 * 1024.0);
    state.counters["evictions"] = static_cast<double>(evictions);
    state.counters["font_sizes"] = static_cast<double>(fonts);
}
// A single pass is enough, since the results are counts and not averaged times.
BENCHMARK(BM_GlyphPagesEveryScreen)->Name("Text/GlyphPagesEveryScreen")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
