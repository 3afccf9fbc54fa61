#include "engine/render/render_service.h"

#include "engine/core/project.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/app/app.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/platform/display.h"
#include "engine/platform/sdl_events.h"
#include "engine/platform/stop_signal.h"
#include "engine/render/components.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// Hands a file of the page's file system to the player as a download.
EM_JS(void, DownloadFile, (const char* file), {
    var path = UTF8ToString(file);
    var url = URL.createObjectURL(new Blob([FS.readFile(path)], {type : 'image/png'}));
    var a = document.createElement('a');
    a.href = url;
    a.download = path.split('/').pop();
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 1000);
});
#endif

namespace tf {

std::string ContentFile(const std::string& path) {
    if (!content::IsSafeRelativePath(path)) {
        Log::Error(path + ": content paths stay inside the content folder");
        return "<refused>/" + std::filesystem::path(path).filename().string();
    }
    return content::Dir() + "/" + path;
}

namespace {
std::map<int, std::function<void(DebugDraw&)>>& Hooks() {
    static std::map<int, std::function<void(DebugDraw&)>> h;
    return h;
}
int g_nextHook = 1;
std::map<int, std::function<void(Painter&)>>& ScreenHooks() {
    static std::map<int, std::function<void(Painter&)>> h;
    return h;
}
}  // namespace

int AddScreenDrawHook(std::function<void(Painter&)> hook) {
    ScreenHooks()[g_nextHook] = std::move(hook);
    return g_nextHook++;
}
void RemoveScreenDrawHook(int id) { ScreenHooks().erase(id); }

int AddDebugDrawHook(std::function<void(DebugDraw&)> hook) {
    Hooks()[g_nextHook] = std::move(hook);
    return g_nextHook++;
}
void RemoveDebugDrawHook(int id) { Hooks().erase(id); }

RenderService::RenderService(std::unique_ptr<RenderBackend> backend)
    : _backend(std::move(backend)), _painter(std::make_unique<Painter>(*_backend)) {
    Screen::SetSize(_backend->Width(), _backend->Height());
    _listener = AddSdlEventListener([this](const SDL_Event& e) { OnSdlEvent(e); });
}

RenderService::~RenderService() {
    RemoveSdlEventListener(_listener);
    _painter.reset();
}

void RenderService::OnSdlEvent(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return;
    if (e.key.keysym.sym == SDLK_F3) _overlay = !_overlay;
    if (e.key.keysym.sym == SDLK_F12) {
        std::string dir = Application::PersistentDataPath();
        if (dir.empty()) dir = ".";
        char name[64];
        std::snprintf(name, sizeof name, "/screenshot-%03d.png", ++_shotCount);
        RequestScreenshot(dir + name);
    }
}

std::vector<Renderer*> RenderService::DrawOrder() {
    std::vector<Renderer*> list;
    for (Scene* s : Scene::Loaded())
        for (GameObject* go : s->AllObjects()) {
            if (go->IsDestroying() || !go->activeInHierarchy()) continue;
            for (Renderer* r : go->GetComponents<Renderer>())
                if (r->Enabled()) list.push_back(r);
        }
    struct Key {
        int layer, order;
        float depth;
    };
    std::vector<std::pair<Key, Renderer*>> keyed;
    keyed.reserve(list.size());
    for (Renderer* r : list) keyed.push_back({{SortingLayerValue(r->sortingLayerName), r->sortingOrder, r->SortDepth()}, r});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.layer != b.first.layer) return a.first.layer < b.first.layer;
        if (a.first.order != b.first.order) return a.first.order < b.first.order;
        return a.first.depth > b.first.depth;  // the camera looks along +z: larger z is farther
    });
    std::vector<Renderer*> out;
    out.reserve(keyed.size());
    for (auto& [k, r] : keyed) out.push_back(r);
    return out;
}

void RenderService::RenderScene() {
    Camera* cam = Camera::main();
    CameraView view = cam ? cam->View(_backend->Width(), _backend->Height())
                          : CameraView(CameraParams{}, _backend->Width(), _backend->Height());
    Color bg = cam ? cam->backgroundColor : Color{0.02f, 0.03f, 0.07f, 1};
    _painter->Begin(view, bg);
    for (Renderer* r : DrawOrder()) r->Draw(*_painter);
    for (auto& [id, hook] : ScreenHooks()) hook(*_painter);
    if (_overlay) {
        DebugDraw dd;
        for (auto& [id, hook] : Hooks()) hook(dd);
        for (const auto& l : dd.lines) _painter->DrawWorldLine(l.a, l.b, 2, l.color);
        for (const auto& c : dd.circles) _painter->DrawWorldCircle(c.centre, c.radius, 2, c.color);
        char buf[64];
        std::snprintf(buf, sizeof buf, "frame %.1f ms", static_cast<double>(Time::UnscaledDeltaTime()) * 1000.0);
        float y = 8;
        _painter->DrawRect({4, 4}, {260, 30 + 22.0f * static_cast<float>(dd.texts.size())}, Color{0, 0, 0, 0.6f});
        _painter->DrawText(buf, {10, y}, 16, Color{0.6f, 1, 0.6f, 1});
        for (const auto& t : dd.texts) _painter->DrawText(t, {10, y += 22}, 16, Color::White());
    }
    _painter->End();
}

void RenderService::EndFrame() {
    if (!_drawing) return;
    RenderScene();
    if (!_pendingShot.empty()) {
        if (_backend->SaveFrame(_pendingShot)) {
            Log::Info("Screenshot saved to " + _pendingShot);
#if defined(__EMSCRIPTEN__)
            // The page's files are out of the player's reach: the picture downloads instead.
            DownloadFile(_pendingShot.c_str());
#endif
        }
        _pendingShot.clear();
    }
    _backend->EndFrame();
}

int RunScreenshot(const AppOptions& options, Runtime& rt) {
    auto backend = CreateOffscreenBackend(options.width, options.height);
    if (!backend) return kExitBadInput;
    RenderService* service = rt.AddService(std::make_unique<RenderService>(std::move(backend)));
    // Only the last frame is drawn; game time runs at the fixed frame time as in headless runs.
    service->SetDrawing(false);
    const float dt = static_cast<float>(options.frameTime);
    const auto frames = static_cast<uint64_t>(std::max<long long>(0, std::llround(options.after / options.frameTime)));
    for (uint64_t i = 0; i + 1 < frames && !rt.QuitRequested(); ++i) rt.Frame(dt);
    service->SetDrawing(true);
    service->RequestScreenshot(options.screenshot);
    rt.Frame(frames > 0 ? dt : 0.0f);
    std::error_code ec;
    if (!std::filesystem::exists(options.screenshot, ec)) {
        std::fprintf(stderr, "thrustfall: cannot write %s\n", options.screenshot.c_str());
        return kExitBadInput;
    }
    return kExitOk;
}

int RunWindow(const AppOptions& options, Runtime& rt) {
    WindowOptions w;
    w.width = options.sizeGiven ? options.width : 1280;
    w.height = options.sizeGiven ? options.height : 720;
    // The command line's --fullscreen holds for this run; otherwise the player's setting.
    w.fullscreen = options.fullscreen || Display::Wanted();
    auto backend = CreateWindowBackend(w);
    if (!backend) {
        std::fprintf(stderr, "thrustfall: no window could be opened (try --headless)\n");
        return kExitBadInput;
    }
    RenderBackend* window = backend.get();
    [[maybe_unused]] RenderService* service = rt.AddService(std::make_unique<RenderService>(std::move(backend)));
    // The window's focus and the system's background/foreground switches become application notices.
    const int notices = AddSdlEventListener([&rt](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) rt.NotifyFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) rt.NotifyFocus(false);
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) rt.NotifyPause(true);
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) rt.NotifyPause(false);
        }
        if (e.type == SDL_APP_WILLENTERBACKGROUND) rt.NotifyPause(true);
        if (e.type == SDL_APP_DIDENTERFOREGROUND) rt.NotifyPause(false);
    });
#if defined(__EMSCRIPTEN__)
    // The page owns the loop: each animation frame runs one turn of the desktop loop below, and this
    // returns at once with the runtime still alive. Quitting ends the run and hands back to the page.
    // A turn runs as many game frames of the headless frame time as the real time since the last turn
    // covers (only the last one drawn), so what the game decides per frame, the autopilot's flight
    // among it, is the same at any browser frame rate. The page's `?step=frame` runs exactly one game
    // frame per turn instead, whatever the time: a flight that a busy machine cannot alter.
    struct BrowserLoop {
        Runtime* rt;
        RenderService* service;
        RenderBackend* window;
        int notices;
        double frameSeconds;
        bool framePerTurn;
        double last;
        double owed;  // real seconds not yet run as game frames
    };
    auto step = [](void* arg) {
        // Past this the game slows down instead of freezing the page to catch up.
        constexpr int kMaxFramesPerTurn = 8;
        auto* loop = static_cast<BrowserLoop*>(arg);
        if (!loop->rt->QuitRequested() && !loop->window->PumpEvents()) loop->rt->RequestQuit();
        if (loop->rt->QuitRequested()) {
            emscripten_cancel_main_loop();
            RemoveSdlEventListener(loop->notices);
            delete loop;
            EndBrowserRun();
            return;
        }
        const double now = emscripten_get_now();
        loop->owed += (now - loop->last) / 1000.0;
        loop->last = now;
        int frames = 1;
        if (!loop->framePerTurn) {
            frames = static_cast<int>(loop->owed / loop->frameSeconds + 1e-6);
            if (frames > kMaxFramesPerTurn) {
                frames = kMaxFramesPerTurn;
                loop->owed = frames * loop->frameSeconds;
            }
        }
        loop->owed = std::max(0.0, loop->owed - frames * loop->frameSeconds);
        const auto dt = static_cast<float>(loop->frameSeconds);
        for (int i = 0; i < frames && !loop->rt->QuitRequested(); ++i) {
            loop->service->SetDrawing(i + 1 == frames);
            loop->rt->Frame(dt);
        }
    };
    auto* loop = new BrowserLoop{&rt,     service, window, notices, options.frameTime,
                                 EM_ASM_INT({ return Module.tfFramePerTurn ? 1 : 0; }) != 0,
                                 emscripten_get_now(), options.frameTime};  // the first turn draws
    emscripten_set_main_loop_arg(step, loop, 0, 0);
    return kExitOk;
#else
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!rt.QuitRequested()) {
        if (!window->PumpEvents() || StopSignal::Received()) {
            rt.RequestQuit();
            break;
        }
        auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        rt.Frame(dt);
    }
    RemoveSdlEventListener(notices);
    return kExitOk;
#endif
}

bool SetUpRenderForRun(const AppOptions& o, Runtime& rt, std::string*) {
    // Headless runs keep the drawing API but draw nothing: the picture would be thrown away,
    // and drawing it costs more than the simulation.
    if (o.headless && !rt.GetService<RenderService>()) {
        auto* service = rt.AddService(std::make_unique<RenderService>(CreateNullBackend(o.width, o.height)));
        service->SetDrawing(false);
    }
    return true;
}

}  // namespace tf
