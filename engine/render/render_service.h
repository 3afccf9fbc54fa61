#pragma once
// Draws the active scene after every frame: renderers sorted by sorting layer, order, then depth
// (farther first), seen through the main camera; a debug overlay on F3; F12 saves a screenshot to
// the data folder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/render/backend.h"
#include "engine/render/painter.h"

namespace tf {

class Renderer;
struct AppOptions;

// A content path ("render/shapes/Pad.json") as a file; absolute paths and ".." are refused (logged)
// and give a path that does not exist, so the placeholder shows.
std::string ContentFile(const std::string& path);

// What other systems (physics) draw in the debug overlay, in world units.
class DebugDraw {
public:
    void Line(const Vec3& a, const Vec3& b, const Color& color) { lines.push_back({a, b, color}); }
    void Circle(const Vec3& centre, float radius, const Color& color) { circles.push_back({centre, radius, color}); }
    void Text(const std::string& text) { texts.push_back(text); }
    struct LineItem {
        Vec3 a, b;
        Color color;
    };
    struct CircleItem {
        Vec3 centre;
        float radius;
        Color color;
    };
    std::vector<LineItem> lines;
    std::vector<CircleItem> circles;
    std::vector<std::string> texts;
};
// Called every frame while the overlay is on; returns an id for RemoveDebugDrawHook.
int AddDebugDrawHook(std::function<void(DebugDraw&)> hook);
void RemoveDebugDrawHook(int id);

// Screen-space layers drawn over the world every frame, before the debug overlay (the UI's
// canvases); returns an id for RemoveScreenDrawHook.
int AddScreenDrawHook(std::function<void(Painter&)> hook);
void RemoveScreenDrawHook(int id);

class RenderService : public RuntimeService {
public:
    explicit RenderService(std::unique_ptr<RenderBackend> backend);
    ~RenderService() override;

    void EndFrame() override;
    // Draws the active scene now (EndFrame does this when drawing is on).
    void RenderScene();
    void SetDrawing(bool on) { _drawing = on; }
    void SetOverlay(bool on) { _overlay = on; }
    bool Overlay() const { return _overlay; }
    // Saved (before the frame is shown) at the end of the next drawn frame.
    void RequestScreenshot(std::string path) { _pendingShot = std::move(path); }

    RenderBackend& Backend() { return *_backend; }
    Painter& GetPainter() { return *_painter; }
    // The renderers of the loaded scenes in draw order.
    static std::vector<Renderer*> DrawOrder();

private:
    void OnSdlEvent(const SDL_Event& e);
    std::unique_ptr<RenderBackend> _backend;
    std::unique_ptr<Painter> _painter;
    bool _drawing = true;
    bool _overlay = false;
    std::string _pendingShot;
    int _listener = 0;
    int _shotCount = 0;
};

// The two ways of running that need pictures; registered with the app at start-up.
// Headless runs: the null back-end, so the drawing API is there but nothing is drawn.
bool SetUpRenderForRun(const AppOptions& options, Runtime& rt, std::string* error);
int RunWindow(const AppOptions& options, Runtime& rt);
int RunScreenshot(const AppOptions& options, Runtime& rt);

}  // namespace tf
