// Laying out and drawing 500 UI elements (50 panels under canvas groups, 9 images each) against
// drawing 500 world sprites of the same picture and on-screen size, in one run. The world sprites
// are drawn the way every frame draws them (sprite renderers found and sorted by the render
// service); a second figure compares with bare quads handed to the painter. The draw lists are
// timed apart from the back-end's clearing and rasterising, which cost the same for all three.
#include <benchmark/benchmark.h>

#include <chrono>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/render/components.h"
#include "engine/render/painter.h"
#include "engine/render/render_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace tf {
namespace {

// Builds one set of canvas images, one of world sprites and one of prepared quads, then draws the
// three in turn in each iteration. UiScene does the building in its constructor, outside the
// timing loop. The canvas and the world are switched off in turn with SetActive, so that neither
// adds to the other's pass. Narrow clock spans around the draw calls give the per-element figures,
// and wider ones around the whole painter frame give frame_ratio.
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kPanels = 50, kPerPanel = 9;
// 50 * (9 + 1) = 500. The world sprites and quads are made in the same number, so one divisor
// serves all three figures.
constexpr int kElements = kPanels * (kPerPanel + 1);  // the panels' own images count too

// Members are initialised in the order they are declared, and that order matters: the painter is
// built on the back-end, so it must come after it, and it is destroyed before it. The canvas and
// world pointers refer to objects made through GameObject::Create and are not deleted here.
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
    GameObject* canvas = nullptr;
    GameObject* world = nullptr;
    static constexpr const char* kPicture = "ui/sprites/Glow.png";

    UiScene() {
        rt.Init();
        Screen::SetSize(kWidth, kHeight);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        // 1280x720 is two thirds of the reference: 60 canvas units are 40 pixels.
        for (int p = 0; p < kPanels; ++p) {
            GameObject* panel = GameObject::Create("Panel", canvas->transform());
            panel->AddComponent<CanvasGroup>()->alpha = 0.9f;
            Image* back = panel->AddComponent<Image>();
            back->color = Color{0.1f, 0.2f, 0.3f, 1};
            back->sprite = kPicture;
            RectTransform* prt = RectTransform::Of(panel->transform());
            prt->SetAnchors({0, 0}, {0, 0});
            prt->SetPivot({0, 0});
            prt->SetSizeDelta({60, 60});
            // Ten panels to a row: p = 23 lands at 595, 440, and the last one, p = 49, at 1705,
            // 840, within the 1920 by 1080 reference.
            prt->SetAnchoredPosition({40.0f + static_cast<float>(p % 10) * 185.0f, 40.0f + static_cast<float>(p / 10) * 200.0f});
            for (int i = 0; i < kPerPanel; ++i) {
                GameObject* item = GameObject::Create("Item", panel->transform());
                Image* img = item->AddComponent<Image>();
                img->color = Color{0.4f, 0.8f, 1.0f, 1};
                img->sprite = kPicture;
                RectTransform* rt2 = RectTransform::Of(item->transform());
                rt2->SetAnchors({0, 0}, {0, 0});
                rt2->SetSizeDelta({60, 60});
                // A grid of three by three with a step of 50 for images 60 wide, so neighbours
                // overlap by 10 units. Item 5 sits at 100, 50.
                rt2->SetAnchoredPosition({static_cast<float>(i % 3) * 50.0f, static_cast<float>(i / 3) * 50.0f});
            }
        }
        CameraParams cam;
        cam.fieldOfView = 60;
        cam.position = {0, 0, -10};
        view = CameraView(cam, kWidth, kHeight);
        // The 10 is the distance from the camera at z = -10 to the sprites at z = 0, so moving
        // either means changing it too. At 80 pixels per unit, for instance, unit would be 0.5.
        const float unit = 40.0f / view.PixelsPerUnit(10.0f);  // world units for 40 pixels
        // Resolved once here, so the loop over bare quads pays for no texture lookup.
        const TextureId texture = painter->Texture(ContentFile(kPicture));
        world = GameObject::Create("World");
        for (int i = 0; i < kElements; ++i) {
            // Rows of 25 sprites, 20 rows in all: i = 499 lands at x = 9, y = 4.5.
            const Vec3 at(-9.0f + static_cast<float>(i % 25) * 0.75f, -5.0f + static_cast<float>(i / 25) * 0.5f, 0);
            GameObject* go = GameObject::Create("Sprite", world->transform());
            go->transform()->SetLocalPosition(at);
            auto* r = go->AddComponent<SpriteRenderer>();
            r->sprite = kPicture;
            r->size = {unit, unit};
            r->color = Color{0.4f, 0.8f, 1.0f, 1};
            // The bare twin of the renderer above, with the same picture, size, place and colour,
            // so the two passes differ only in how the quad reaches the painter.
            SpriteDraw s;
            s.texture = texture;
            s.size = {unit, unit};
            s.model = glm::translate(Mat4(1.0f), at);
            s.color = Color{0.4f, 0.8f, 1.0f, 1};
            sprites.push_back(s);
        }
    }
};

void BM_UiElementsAgainstSprites(benchmark::State& state) {
    UiScene scene;
    using Clock = std::chrono::steady_clock;
    using Ns = std::chrono::duration<double, std::nano>;
    double uiNs = 0, worldNs = 0, quadNs = 0, uiFrameNs = 0, worldFrameNs = 0;
    size_t uiTriangles = 0, worldTriangles = 0;
    const Color bg{0.02f, 0.03f, 0.08f, 1};
    Painter& painter = *scene.painter;
    for (auto _ : state) {
        // The canvas.
        scene.world->SetActive(false);
        // Taken after the switch-off, so the cost of SetActive stays out of the frame span.
        auto f0 = Clock::now();
        painter.Begin(scene.view, bg);
        auto t0 = Clock::now();
        Canvas::DrawAll(painter);
        auto t1 = Clock::now();
        // Counted after t1, so it stays out of the narrow span. Each iteration overwrites it, and
        // the counter shows the last one.
        uiTriangles = painter.List().TriangleCount();
        painter.End();
        scene.backend->EndFrame();
        auto f1 = Clock::now();
        scene.world->SetActive(true);
        // The world's sprite renderers.
        scene.canvas->SetActive(false);
        auto f2 = Clock::now();
        painter.Begin(scene.view, bg);
        auto t2 = Clock::now();
        // DrawOrder is called inside the span, so gathering the renderers is charged to the
        // sprites.
        for (Renderer* r : RenderService::DrawOrder()) r->Draw(painter);
        auto t3 = Clock::now();
        worldTriangles = painter.List().TriangleCount();
        painter.End();
        scene.backend->EndFrame();
        auto f3 = Clock::now();
        // Both sets are active during the quad pass, but neither is drawn, as only DrawSprite is
        // called there.
        scene.canvas->SetActive(true);
        // Bare quads, prepared once.
        painter.Begin(scene.view, bg);
        auto t4 = Clock::now();
        for (const SpriteDraw& s : scene.sprites) painter.DrawSprite(s);
        auto t5 = Clock::now();
        painter.End();
        scene.backend->EndFrame();
        uiNs += Ns(t1 - t0).count();
        worldNs += Ns(t3 - t2).count();
        quadNs += Ns(t5 - t4).count();
        uiFrameNs += Ns(f1 - f0).count();
        worldFrameNs += Ns(f3 - f2).count();
    }
    // Elements drawn over the whole run: 100 iterations make 50,000, so 5,000,000 ns in total is
    // 100 ns each.
    const double n = static_cast<double>(state.iterations()) * kElements;
    state.counters["ui_ns_per_element"] = uiNs / n;
    state.counters["sprite_ns_per_sprite"] = worldNs / n;
    state.counters["ratio"] = worldNs > 0 ? uiNs / worldNs : 0;
    state.counters["quad_ns_per_sprite"] = quadNs / n;
    state.counters["quad_ratio"] = quadNs > 0 ? uiNs / quadNs : 0;
    // With the back-end's clearing and rasterising included.
    state.counters["frame_ratio"] = worldFrameNs > 0 ? uiFrameNs / worldFrameNs : 0;
    state.counters["ui_triangles"] = static_cast<double>(uiTriangles);
    state.counters["sprite_triangles"] = static_cast<double>(worldTriangles);
}
// The time the library prints covers all three passes and the switching between them; the
// comparison is in the counters.
BENCHMARK(BM_UiElementsAgainstSprites)->Name("UI/LayoutAndDraw500ElementsVsSprites")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf
