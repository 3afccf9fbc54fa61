// FlightAids/LevelFrame/{0,1}: one frame of Umbra4 (its vortex makes the field overlay draw),
// update and draw, with the flight aids off (0) and on (1): the ghost of a kept flight, the pad
// arrow, the readout and the field overlay. The aids may cost at most a tenth of the frame.
// FlightAids/GhostRecording: heap allocations per recorded physics step after the first second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench/alloc_count.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/platform/data_folder.h"
#include "engine/render/components.h"
#include "engine/render/painter.h"
#include "engine/render/render_service.h"
#include "engine/ui/canvas.h"
#include "game/data/game_settings.h"
#include "game/data/ghost_store.h"
#include "game/ghost/ghost.h"
#include "game/ui/field_overlay.h"
#include "game/ui/flight_readout.h"
#include "game/ui/pad_pointer.h"

namespace tf {
namespace {

// Times complete level frames with the flight aids on or off, and counts the heap allocations of
// the ghost recorder. Both benchmarks start a headless runtime on a scratch data folder, load a
// level and let it run before they measure. In the frame benchmark the argument picks the case,
// and order matters: the ghost is saved before the scene loads, while the aids' objects can be
// switched off only once the scene exists.
constexpr int kWidth = 1920, kHeight = 1080;

std::filesystem::path ScratchDir(const char* name) {
    // Emptied before use, so settings or ghosts left by an earlier run can't leak into this one.
    // The caller removes the folder when it is done.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_FlightAidsFrame(benchmark::State& state) {
    const bool aids = state.range(0) != 0;
    Log::SetEchoToStderr(false);
    // Each case has its own folder, so the ghost saved for the run with aids is not there for the
    // run without.
    const std::filesystem::path dir = ScratchDir(aids ? "tf-bench-aids-on" : "tf-bench-aids-off");
    RuntimeConfig config;
    config.contentDir = TF_BENCH_CONTENT_DIR;
    config.dataDir = dir.string();
    config.headless = true;
    config.seed = 1;
    Runtime rt(config);
    rt.Init();
    Screen::SetSize(kWidth, kHeight);
    GameSettings::SetGhost(aids);
    GameSettings::SetFieldOverlay(aids);
    if (aids) {
        // A kept flight hanging beside the start, flames on: drawn every frame.
        GhostFlight ghost;
        ghost.scene = "Umbra4";
        ghost.stars = 3;
        ghost.time = 60;
        // The second value climbs from 1 to just under 4. The run lasts 1 + 60 + 600 frames at
        // 1/60 s, about 11 s, so a flight of 60 s does not run out during it.
        for (int i = 0; i < 3000; ++i) ghost.frames.push_back({-1.5f, 1.0f + 0.001f * static_cast<float>(i), 5, 7});
        GhostStore::Save(ghost);
    }
    if (!rt.LoadSceneNow("Umbra4")) {
        state.SkipWithError("Umbra4 does not load");
        return;
    }
    // Run before the lookups below, so objects that appear during the first frame are found too.
    rt.Frame(1.0f / 60);
    if (!aids) {
        // Disabling the readout component does not hide its plate and labels, which are separate
        // objects, so they are switched off by name below. A name that isn't found is skipped.
        for (auto* c : FindObjectsOfType<FlightReadout>()) c->SetEnabled(false);
        for (auto* c : FindObjectsOfType<PadPointer>()) c->gameObject()->SetActive(false);
        for (const char* name : {"ReadoutPlate", "SpeedLabel", "SpeedValue", "VerticalLabel", "VerticalValue",
                                 "TiltLabel", "TiltValue", "TimeLabel", "TimeValue"})
            if (GameObject* go = GameObject::Find(name)) go->SetActive(false);
    }
    // Frames are drawn offscreen, as the runtime is headless. The painter refers to the backend,
    // which is declared first and so outlives it.
    std::unique_ptr<RenderBackend> backend = CreateOffscreenBackend(kWidth, kHeight);
    Painter painter(*backend);
    using Clock = std::chrono::steady_clock;
    double ns = 0;
    auto frame = [&](bool timed) {
        const auto t0 = Clock::now();
        rt.Frame(1.0f / 60);
        Camera* camera = Camera::main();
        // Without a main camera a default view is used, so the frame is still drawn.
        painter.Begin(camera ? camera->View(kWidth, kHeight) : CameraView(CameraParams{}, kWidth, kHeight),
                      Color(0.01f, 0.02f, 0.05f, 1));
        // The world is drawn first and the canvases after it, so the interface lies on top. Layout
        // has to precede the canvas drawing, which uses the positions it sets.
        for (Renderer* r : RenderService::DrawOrder()) r->Draw(painter);
        Canvas::LayoutAll();
        Canvas::DrawAll(painter);
        painter.End();
        backend->EndFrame();
        if (timed) ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    };
    // One second of untimed frames, so first-use costs stay out of the sum.
    for (int i = 0; i < 60; ++i) frame(false);
    for (auto _ : state) frame(true);
    // Looked up after the timed loop: the streak and ghost counters show whether the aids were
    // really at work at the end of the run.
    const auto* overlay = FindObjectOfType<FieldOverlay>();
    const auto* view = FindObjectOfType<GhostView>();
    state.SetLabel(aids ? "aids on" : "aids off");
    state.counters["frame_us"] = ns / static_cast<double>(state.iterations()) / 1000.0;
    state.counters["streaks"] = overlay ? static_cast<double>(overlay->StreakCount()) : 0;
    state.counters["ghost"] = view && view->Flying() ? 1 : 0;
    Log::SetEchoToStderr(true);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FlightAidsFrame)->Name("FlightAids/LevelFrame")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

// Calls the recorder's FixedUpdate directly instead of running whole frames, so the allocations
// counted are its own and not those of the rest of the level.
void BM_GhostRecording(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const std::filesystem::path dir = ScratchDir("tf-bench-ghost-rec");
    RuntimeConfig config;
    config.contentDir = TF_BENCH_CONTENT_DIR;
    config.dataDir = dir.string();
    config.headless = true;
    Runtime rt(config);
    rt.Init();
    if (!rt.LoadSceneNow("Moon1")) {
        state.SkipWithError("Moon1 does not load");
        return;
    }
    // The first second: the craft is spawned and the recorder has started.
    for (int i = 0; i < 50; ++i) rt.Frame(0.02f);
    auto* recorder = FindObjectOfType<GhostRecorder>();
    // Without a recorder that has already stored frames the count would say nothing, so the
    // benchmark reports an error instead.
    if (!recorder || recorder->Frames().empty()) {
        state.SkipWithError("no recording");
        return;
    }
    long allocations = 0, steps = 0;
    for (auto _ : state) {
        bench::ResetAllocations();
        bench::CountAllocations(true);
        for (int i = 0; i < 100; ++i) recorder->FixedUpdate();
        bench::CountAllocations(false);
        allocations += bench::Allocations();
        steps += 100;
    }
    // Growth of the recording's storage shows up as a small fraction: one allocation over 100
    // iterations of 100 steps gives 0.0001.
    state.counters["allocations_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["recorded_steps"] = static_cast<double>(recorder->Frames().size());
    Log::SetEchoToStderr(true);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GhostRecording)->Name("FlightAids/GhostRecording")->Iterations(100);

}  // namespace
}  // namespace tf
