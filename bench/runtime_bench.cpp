// Runtime costs: the frame loop against a plain virtual loop, routine resumes, scene loading.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace tf {
namespace {

// Measures three engine costs: a frame that updates 10,000 components, the resuming of coroutine
// routines, and the loading of a large scene. Each benchmark builds its own Runtime, fills or
// configures it before the state loop, and runs only the work of interest inside. The frame and
// routine benchmarks read the clock themselves and publish counters, while the scene loads use the
// library's own timing. Both load benchmarks take their content from MakeLoadContent, whose scene
// names the registered LoadA and LoadB components by type.
class Ticker : public Component {
public:
    // ClobberMemory makes the compiler assume memory has changed, so the otherwise empty call
    // cannot be dropped. Plain::Tick has the same body, which leaves the way the calls are reached
    // as the difference being timed.
    [[gnu::noinline]] void Update() override { benchmark::ClobberMemory(); }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Tick() = 0;
};
struct Plain : PlainBase {
    // Kept out of line so the reference loop makes real calls, as the frame loop must.
    [[gnu::noinline]] void Tick() override { benchmark::ClobberMemory(); }
};

using Clock = std::chrono::steady_clock;

// The frame of 10,000 components with an empty Update, timed next to 10,000 plain virtual calls.
void BM_FrameLoop10kComponents(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Runtime rt;
    rt.Init();
    for (int i = 0; i < 10000; ++i) GameObject::Create("t")->AddComponent<Ticker>();
    rt.Frame(0);  // starts
    std::vector<std::unique_ptr<PlainBase>> plain;
    for (int i = 0; i < 10000; ++i) plain.push_back(std::make_unique<Plain>());
    double ours = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rt.Frame(0);
        // One reading both ends the frame's span and starts the reference loop's, so the two spans
        // meet without a gap.
        auto t1 = Clock::now();
        for (auto& p : plain) p->Tick();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
    // Seconds summed over the run become mean microseconds per frame: 0.05 s over 100 iterations
    // gives 500.
    state.counters["frame_us"] = benchmark::Counter(ours * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameLoop10kComponents)->Name("Runtime/FrameLoop10kComponents");

// Never finishes, so routines started once before the timing loop are still there to be resumed in
// every frame.
Routine EveryFrame() {
    for (;;) co_await NextFrame{};
}

void BM_RoutineResume(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Runtime rt;
    rt.Init();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) rt.Routines().Start(EveryFrame());
    double total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rt.Frame(0);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    // The whole frame is divided by the routines in it, so the frame's fixed cost is spread over
    // them. With n = 10000, 100 iterations and 0.02 s in total, the result is 20 ns.
    state.counters["ns_per_resume"] = total * 1e9 / (static_cast<double>(n) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RoutineResume)->Name("Scheduler/RoutineResume")->Arg(10000);

class LoadA : public Component {
public:
    float Speed = 1;
    int Count = 0;
    // These names are the keys MakeLoadContent writes into the scene, so a rename has to be made
    // in both places.
    static void Fields(FieldList<LoadA>& f) {
        f.Add("Speed", &LoadA::Speed);
        f.Add("Count", &LoadA::Count);
    }
};
class LoadB : public Component {
public:
    Ref<Transform> Target;
    Vec3 Offset{0};
    static void Fields(FieldList<LoadB>& f) {
        f.Add("Target", &LoadB::Target);
        f.Add("Offset", &LoadB::Offset);
    }
};
TF_REGISTER_COMPONENT(LoadA);
TF_REGISTER_COMPONENT(LoadB);

// Writes a small project and its scene under the temp directory, replacing files of an earlier
// run, and returns the folder for contentDir. The streams close as they leave scope, so the files
// are complete before the caller starts a Runtime.
std::string MakeLoadContent() {
    const std::string dir = (std::filesystem::temp_directory_path() / "thrustfall_bench_content").string();
    std::filesystem::create_directories(dir + "/scenes");
    {
        std::ofstream p(dir + "/project.json");
        p << R"({"scenes":[{"name":"Big","file":"scenes/Big.json"}]})";
    }
    Json objects = Json::array();
    for (int i = 0; i < 2000; ++i) {
        Json o;
        o["id"] = "o" + std::to_string(i);
        // Integer division lays the objects out in rows of 50: i = 123 stands at x 23, y 2.
        o["transform"] = {{"position", {i % 50, i / 50, 0}}};
        // Targets form a ring in which object 1999 wraps to #o0, and the others point at an object
        // later in the array. The last two entries leave fields out.
        o["components"] = Json::array({
            {{"type", "LoadA"}, {"Speed", i * 0.5}, {"Count", i}},
            {{"type", "LoadB"}, {"Target", "#o" + std::to_string((i + 1) % 2000)}, {"Offset", {1, 2, 3}}},
            {{"type", "LoadA"}, {"Count", 3}},
            {{"type", "LoadB"}, {"Offset", {0, 1}}},
        });
        objects.push_back(o);
    }
    std::ofstream s(dir + "/scenes/Big.json");
    s << Json{{"objects", objects}}.dump();
    return dir;
}

// Reading, building and bringing to life a scene of 2,000 objects with 4 components each.
void BM_LoadScene2000x4(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    RuntimeConfig c;
    c.contentDir = MakeLoadContent();
    Runtime rt(c);
    rt.Init();
    for (auto _ : state) {
        if (!rt.LoadSceneNow("Big")) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadScene2000x4)->Name("Runtime/LoadScene2000x4")->Unit(benchmark::kMillisecond);

// The same with the file read and parsed every time (the first load of a scene in a run).
void BM_ParseAndLoadScene2000x4(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    RuntimeConfig c;
    c.contentDir = MakeLoadContent();
    Runtime rt(c);
    rt.Init();
    for (auto _ : state) {
        // Inside the timed loop, so the cost of clearing is part of the figure.
        AssetDatabase::Clear();
        if (!rt.LoadSceneNow("Big")) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_ParseAndLoadScene2000x4)->Name("Runtime/ParseAndLoadScene2000x4")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
