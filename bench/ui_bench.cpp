// Laying out and drawing 500 UI elements (50 panels under canvas groups, 9 images each) against
// drawing 500 world sprites of the same on-screen size, in one run. The draw lists are built and
// timed apart from the back-end's rasterising, which costs the same for both.
#include <benchmark/benchmark.h>

#include <chrono>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/render/painter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace tf {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kPanels = 50, kPerPanel = 9;
constexpr int kElements = kPanels * (kPerPanel + 1);  // the panels' own images count too

struct UiScene {
    Runtime rt{[] {
        RuntimeConfig c;
        c.contentDir = TF_BENCH_CONTENT_DIR;
        return c;
    }()};
    std::unique_ptr<RenderBackend> backend = CreateOffscreenBackend(kWidth, kHeight);
    std::unique_ptr<Painter> painter = std::make_unique<Painter>(*backend);
    std::vector<SpriteDraw> sprites;
    CameraView view;

    UiScene() {
        rt.Init();
        Screen::SetSize(kWidth, kHeight);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        // 1280x720 is two thirds of the reference: 60 canvas units are 40 pixels.
        for (int p = 0; p < kPanels; ++p) {
            GameObject* panel = GameObject::Create("Panel", canvas->transform());
            panel->AddComponent<CanvasGroup>()->alpha = 0.9f;
            panel->AddComponent<Image>()->color = Color{0.1f, 0.2f, 0.3f, 1};
            RectTransform* prt = RectTransform::Of(panel->transform());
            prt->SetAnchors({0, 0}, {0, 0});
            prt->SetPivot({0, 0});
            prt->SetSizeDelta({60, 60});
            prt->SetAnchoredPosition({40.0f + static_cast<float>(p % 10) * 185.0f, 40.0f + static_cast<float>(p / 10) * 200.0f});
            for (int i = 0; i < kPerPanel; ++i) {
                GameObject* item = GameObject::Create("Item", panel->transform());
                Image* img = item->AddComponent<Image>();
                img->color = Color{0.4f, 0.8f, 1.0f, 1};
                RectTransform* rt2 = RectTransform::Of(item->transform());
                rt2->SetAnchors({0, 0}, {0, 0});
                rt2->SetSizeDelta({60, 60});
                rt2->SetAnchoredPosition({static_cast<float>(i % 3) * 50.0f, static_cast<float>(i / 3) * 50.0f});
            }
        }
        CameraParams cam;
        cam.fieldOfView = 60;
        cam.position = {0, 0, -10};
        view = CameraView(cam, kWidth, kHeight);
        const float unit = 40.0f / view.PixelsPerUnit(10.0f);  // world units for 40 pixels
        for (int i = 0; i < kElements; ++i) {
            SpriteDraw s;
            s.size = {unit, unit};
            s.model = glm::translate(Mat4(1.0f), Vec3(-9.0f + static_cast<float>(i % 25) * 0.75f,
                                                      -5.0f + static_cast<float>(i / 25) * 0.5f, 0));
            s.color = Color{0.4f, 0.8f, 1.0f, 1};
            sprites.push_back(s);
        }
    }
};

void BM_UiElementsAgainstSprites(benchmark::State& state) {
    UiScene scene;
    using Clock = std::chrono::steady_clock;
    double uiNs = 0, spriteNs = 0, uiFrameNs = 0, spriteFrameNs = 0;
    size_t uiTriangles = 0, spriteTriangles = 0;
    const Color bg{0.02f, 0.03f, 0.08f, 1};
    for (auto _ : state) {
        auto f0 = Clock::now();
        scene.painter->Begin(scene.view, bg);
        auto t0 = Clock::now();
        Canvas::DrawAll(*scene.painter);
        auto t1 = Clock::now();
        uiTriangles = scene.painter->List().TriangleCount();
        scene.painter->End();
        scene.backend->EndFrame();
        auto f1 = Clock::now();
        scene.painter->Begin(scene.view, bg);
        auto t2 = Clock::now();
        for (const SpriteDraw& s : scene.sprites) scene.painter->DrawSprite(s);
        auto t3 = Clock::now();
        spriteTriangles = scene.painter->List().TriangleCount();
        scene.painter->End();
        scene.backend->EndFrame();
        auto f2 = Clock::now();
        uiNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        spriteNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        uiFrameNs += std::chrono::duration<double, std::nano>(f1 - f0).count();
        spriteFrameNs += std::chrono::duration<double, std::nano>(f2 - f1).count();
    }
    const double n = static_cast<double>(state.iterations()) * kElements;
    state.counters["ui_ns_per_element"] = uiNs / n;
    state.counters["sprite_ns_per_sprite"] = spriteNs / n;
    state.counters["ratio"] = spriteNs > 0 ? uiNs / spriteNs : 0;
    // With the back-end's clearing and rasterising included.
    state.counters["ui_frame_ns_per_element"] = uiFrameNs / n;
    state.counters["sprite_frame_ns_per_sprite"] = spriteFrameNs / n;
    state.counters["frame_ratio"] = spriteFrameNs > 0 ? uiFrameNs / spriteFrameNs : 0;
    state.counters["ui_triangles"] = static_cast<double>(uiTriangles);
    state.counters["sprite_triangles"] = static_cast<double>(spriteTriangles);
}
BENCHMARK(BM_UiElementsAgainstSprites)->Name("UI/LayoutAndDraw500ElementsVsSprites")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
