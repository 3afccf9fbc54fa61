// One frame of the main menu ("MainScene" on its main menu, 1920 x 1080): input sampling, the
// frame's update, layout and draw lists (the time reported; the back-end's rasterising of the
// picture, the same for all, is left out). Idle; with the mouse moving over the buttons every
// frame (hover); and, where the UI has keyboard focus, with the focus ring up and an arrow key
// pressed every frame (the focus moves up and down the buttons).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"
#include "engine/render/painter.h"
#include "engine/ui/canvas.h"
#include "game/data/game_data.h"
#include "game/data/game_settings.h"
#include "game/data/storage.h"
#include "game/level/main_menu_starter.h"
#if __has_include("engine/ui/focus.h")
#include "engine/ui/focus.h"
#define TF_BENCH_FOCUS 1
#endif

namespace tf {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

enum class MenuInput { Idle, Hover, Keys };

void BM_MainMenuFrame(benchmark::State& state, MenuInput input) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "tf-bench-menu-frame";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    DataFolder::SetPath(data);
    Preferences::Open(data / Preferences::FileName);
    GameSettings::SetLanguage(GameLanguage::English);
    {
        PlayerPrefsStorage prefs;
        prefs.SetBool(MainMenuStarter::LanguageInitedKey, true);
        prefs.Save();
    }
    RuntimeConfig config;
    config.contentDir = TF_BENCH_CONTENT_DIR;
    Runtime rt(config);
    rt.Init();
    Screen::SetSize(kWidth, kHeight);
    std::unique_ptr<RenderBackend> backend = CreateOffscreenBackend(kWidth, kHeight);
    Painter painter(*backend);
    InputSession::Reset();
    if (!rt.LoadSceneNow("MainScene")) {
        state.SkipWithError("the menu scene does not load");
        return;
    }
    const CameraView view(CameraParams{}, kWidth, kHeight);
    const Color bg{0, 0, 0, 1};
    InputState& in = Input::State();
    int n = 0;
    using Clock = std::chrono::steady_clock;
    double updateNs = 0, uiNs = 0;
    auto frame = [&](benchmark::State* timed) {
        ++n;
        if (input == MenuInput::Hover) {
            // Across the column of buttons and back.
            const float y = 500.0f + static_cast<float>((n * 7) % 500);
            in.PointerMove(kMousePointerId, {960.0f, y});
        }
#ifdef TF_BENCH_FOCUS
        if (input == MenuInput::Keys) {
            const InputKey k = (n / 4) % 2 ? InputKey::Up : InputKey::Down;
            in.KeyDown(k);
            in.KeyUp(k);
        }
#endif
        const auto t0 = Clock::now();
        InputSession::BeginFrame(1.0 / 60);
        rt.Frame(1.0f / 60);
        const auto t1 = Clock::now();
        painter.Begin(view, bg);
        Canvas::LayoutAll();
        Canvas::DrawAll(painter);
#ifdef TF_BENCH_FOCUS
        UiFocus::DrawRing(painter);
#endif
        const auto t2 = Clock::now();
        painter.End();
        backend->EndFrame();
        if (!timed) return;
        const std::chrono::duration<double> spent = t2 - t0;
        timed->SetIterationTime(spent.count());
        updateNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        uiNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    };
    // The menu's opening transition and first-use fonts and shapes out of the way.
    for (int i = 0; i < 120; ++i) frame(nullptr);
    for (auto _ : state) frame(&state);
    const double iters = static_cast<double>(state.iterations());
    state.counters["update_us"] = updateNs / iters / 1000.0;
    state.counters["ui_draw_us"] = uiNs / iters / 1000.0;
    InputSession::Reset();
    DataFolder::ResetPath();
    Preferences::Reset();
    std::filesystem::remove_all(data);
}

BENCHMARK_CAPTURE(BM_MainMenuFrame, Idle, MenuInput::Idle)->Name("Menus/MainMenuFrame/Idle")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MainMenuFrame, Hover, MenuInput::Hover)->Name("Menus/MainMenuFrame/MouseHover")->UseManualTime()->Unit(benchmark::kMicrosecond);
#ifdef TF_BENCH_FOCUS
BENCHMARK_CAPTURE(BM_MainMenuFrame, Keys, MenuInput::Keys)->Name("Menus/MainMenuFrame/KeyFocus")->UseManualTime()->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace tf
