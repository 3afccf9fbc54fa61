#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/platform/display.h"
#include "engine/platform/sdl_events.h"
#include "engine/render/backend.h"

namespace tf {

SurfacePtr MakeRgbaSurface(int width, int height) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                     SDL_PIXELFORMAT_RGBA32));
}

Color ReadPixel(const SDL_Surface& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.w || y >= s.h || s.format->format != SDL_PIXELFORMAT_RGBA32) return Color::Clear();
    const auto* row = static_cast<const Uint8*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
    const Uint8* p = row + static_cast<ptrdiff_t>(x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool RenderBackend::SaveFrame(const std::string& path) {
    SurfacePtr frame = ReadFrame();
    if (!frame) {
        Log::Error(path + ": no picture to save");
        return false;
    }
    if (IMG_SavePNG(frame.get(), path.c_str()) != 0) {
        Log::Error(path + ": cannot write screenshot (" + IMG_GetError() + ")");
        return false;
    }
    return true;
}

namespace {

SDL_BlendMode ToSdl(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// Window and offscreen share all drawing: both are an SDL_Renderer, only the target differs.
class SdlBackend final : public RenderBackend {
public:
    // windowedW/H: the window's size out of fullscreen, for a window opened fullscreen.
    SdlBackend(BackendKind kind, SDL_Window* window, SDL_Renderer* renderer, SDL_Surface* target, int windowedW = 0,
               int windowedH = 0)
        : _kind(kind), _window(window), _renderer(renderer), _target(target), _windowedW(windowedW),
          _windowedH(windowedH) {
        UpdateSize();
        if (_window) {
            const bool fullscreen = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
            if (!fullscreen) KeepWindowedPlace();
            Display::Attach([this](bool on) { return SetFullscreen(on); }, fullscreen);
        }
    }
    ~SdlBackend() override {
        if (_window) Display::Detach();
        for (SDL_Texture* t : _textures)
            if (t) SDL_DestroyTexture(t);
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_target) SDL_FreeSurface(_target);
        if (_window) {
            SDL_DestroyWindow(_window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            // The window brought up SDL's system services (D-Bus among them); only SDL_Quit frees them.
            if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        }
    }
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    BackendKind Kind() const override { return _kind; }
    int Width() const override { return _width; }
    int Height() const override { return _height; }

    TextureId CreateTexture(const SDL_Surface& rgba) override {
        SDL_Texture* t = MakeTexture(rgba);
        if (!t) {
            Log::Error(std::string("cannot create texture: ") + SDL_GetError());
            return {};
        }
        size_t slot = 0;
        while (slot < _textures.size() && _textures[slot]) ++slot;
        if (slot == _textures.size()) {
            _textures.push_back(nullptr);
            _sources.emplace_back();
        }
        _textures[slot] = t;
        if (_kind == BackendKind::Offscreen) _sources[slot] = Copy(rgba);
        return TextureId{static_cast<uint32_t>(slot + 1)};
    }
    void UpdateTexture(TextureId id, const SDL_Surface& rgba) override {
        SDL_Texture* t = Get(id);
        if (!t) return;
        SDL_UpdateTexture(t, nullptr, rgba.pixels, rgba.pitch);
        if (_kind == BackendKind::Offscreen) _sources[id.value - 1] = Copy(rgba);
    }
    void UpdateTextureArea(TextureId id, const SDL_Surface& rgba, const SDL_Rect& area) override {
        SDL_Texture* t = Get(id);
        if (!t) return;
        SDL_UpdateTexture(t, &area, rgba.pixels, rgba.pitch);
        if (_kind == BackendKind::Offscreen && _sources[id.value - 1]) {
            auto* src = const_cast<SDL_Surface*>(&rgba);
            SDL_BlendMode mode = SDL_BLENDMODE_NONE;
            SDL_GetSurfaceBlendMode(src, &mode);
            SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
            SDL_Rect dst = area;
            SDL_BlitSurface(src, nullptr, _sources[id.value - 1].get(), &dst);
            SDL_SetSurfaceBlendMode(src, mode);
        }
    }
    void DestroyTexture(TextureId id) override {
        if (SDL_Texture* t = Get(id)) {
            SDL_DestroyTexture(t);
            _textures[id.value - 1] = nullptr;
            _sources[id.value - 1].reset();
        }
    }
    void TextureSize(TextureId id, int& w, int& h) const override {
        w = h = 0;
        if (SDL_Texture* t = Get(id)) SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    }

    void BeginFrame(const Color& bg) override {
        SDL_Color c = ToSdlColor(bg);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, 255);
        SDL_RenderClear(_renderer);
    }

    void Submit(const DrawList& list) override {
        const Vertex* verts = list.Vertices().data();
        const int* idx = list.Indices().data();
        for (const DrawBatch& b : list.Batches()) {
            if (b.indexCount == 0) continue;
            SDL_Texture* t = Get(b.texture);
            if (t) {
                SDL_SetTextureBlendMode(t, ToSdl(b.blend));
            } else {
                SDL_SetRenderDrawBlendMode(_renderer, ToSdl(b.blend));
            }
            SDL_RenderGeometry(_renderer, t, verts + b.firstVertex, static_cast<int>(b.vertexCount),
                               idx + b.firstIndex, static_cast<int>(b.indexCount));
        }
    }

    SurfacePtr ReadFrame() override {
        SurfacePtr out = MakeRgbaSurface(_width, _height);
        if (!out) return nullptr;
        if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) != 0) {
            Log::Error(std::string("cannot read the picture: ") + SDL_GetError());
            return nullptr;
        }
        // The frame is opaque even where the target's alpha was never written.
        auto* px = static_cast<Uint8*>(out->pixels);
        for (int y = 0; y < out->h; ++y)
            for (int x = 0; x < out->w; ++x) px[static_cast<ptrdiff_t>(y) * out->pitch + x * 4 + 3] = 255;
        return out;
    }

    void EndFrame() override {
        if (_window) SDL_RenderPresent(_renderer);
    }

    bool PumpEvents() override {
        if (!_window) return true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) _quit = true;
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
                UpdateSize();
            }
            DispatchSdlEvent(e);
        }
        // Without a window manager a mode switch may resize the window with no event: the
        // picture follows the real size every frame.
        UpdateSize();
        return !_quit;
    }

    // Without a window manager nobody answers SDL's fullscreen request: the X window keeps its
    // size while SDL takes the screen's, so the picture is cropped, and leaving keeps the screen's
    // size in a small window. The window is therefore sized by hand on both ways (a window manager
    // then just confirms it), and the picture follows SDL's size read back afterwards.
    bool SetFullscreen(bool on) {
        const bool wasFullscreen = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (on && !wasFullscreen) {
            KeepWindowedPlace();
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(_window), &bounds) == 0 && bounds.w > 0 &&
                bounds.h > 0) {
                SDL_SetWindowPosition(_window, bounds.x, bounds.y);
                SDL_SetWindowSize(_window, bounds.w, bounds.h);
            }
        }
        if (SDL_SetWindowFullscreen(_window, on ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u) != 0) {
            Log::Warning(std::string("window mode: ") + SDL_GetError());
            if (on && !wasFullscreen) RestoreWindowedPlace();
            UpdateSize();
            return false;
        }
        if (!on && wasFullscreen) RestoreWindowedPlace();
        UpdateSize();
        return true;
    }

    bool Resize(int width, int height) override {
        if (width <= 0 || height <= 0) return false;
        if (_window) {
            SDL_SetWindowSize(_window, width, height);
            UpdateSize();
            return true;
        }
        // Offscreen: textures belong to the renderer, so a new target means a new renderer and the
        // textures are made again from the copies kept for this case.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface) return false;
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) {
            SDL_FreeSurface(surface);
            return false;
        }
        for (SDL_Texture* t : _textures)
            if (t) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(_renderer);
        SDL_FreeSurface(_target);
        _renderer = renderer;
        _target = surface;
        for (size_t i = 0; i < _textures.size(); ++i) {
            _textures[i] = _sources[i] ? MakeTexture(*_sources[i]) : nullptr;
        }
        UpdateSize();
        return true;
    }

private:
    SDL_Texture* MakeTexture(const SDL_Surface& rgba) {
        SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, rgba.w, rgba.h);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, rgba.pixels, rgba.pitch);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }
    static SurfacePtr Copy(const SDL_Surface& s) {
        return SurfacePtr(SDL_DuplicateSurface(const_cast<SDL_Surface*>(&s)));
    }
    SDL_Texture* Get(TextureId id) const {
        if (id.value == 0 || id.value > _textures.size()) return nullptr;
        return _textures[id.value - 1];
    }
    void KeepWindowedPlace() {
        SDL_GetWindowSize(_window, &_windowedW, &_windowedH);
        SDL_GetWindowPosition(_window, &_windowedX, &_windowedY);
        _windowedPlaceKnown = true;
    }
    void RestoreWindowedPlace() {
        if (_windowedW <= 0 || _windowedH <= 0) return;
        SDL_SetWindowSize(_window, _windowedW, _windowedH);
        // A window opened fullscreen never had a place of its own: it goes to the middle.
        if (_windowedPlaceKnown)
            SDL_SetWindowPosition(_window, _windowedX, _windowedY);
        else
            SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    void UpdateSize() {
        int w = 0, h = 0;
        if (_target) {
            w = _target->w;
            h = _target->h;
        } else {
            SDL_GetRendererOutputSize(_renderer, &w, &h);
        }
        if (w > 0 && h > 0 && (w != _width || h != _height)) {
            _width = w;
            _height = h;
            Screen::SetSize(w, h);
        }
    }
    BackendKind _kind;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _target = nullptr;
    std::vector<SDL_Texture*> _textures;
    std::vector<SurfacePtr> _sources;  // offscreen only: texture pixels, to rebuild after a resize
    int _width = 0, _height = 0;
    // The window's size and place out of fullscreen, to go back to.
    int _windowedW = 0, _windowedH = 0;
    int _windowedX = 0, _windowedY = 0;
    bool _windowedPlaceKnown = false;
    bool _quit = false;
};

class NullBackend final : public RenderBackend {
public:
    NullBackend(int w, int h) { Resize(w, h); }
    BackendKind Kind() const override { return BackendKind::Null; }
    int Width() const override { return _width; }
    int Height() const override { return _height; }
    TextureId CreateTexture(const SDL_Surface& rgba) override {
        _sizes.emplace_back(rgba.w, rgba.h);
        return TextureId{static_cast<uint32_t>(_sizes.size())};
    }
    void UpdateTexture(TextureId, const SDL_Surface&) override {}
    void UpdateTextureArea(TextureId, const SDL_Surface&, const SDL_Rect&) override {}
    void DestroyTexture(TextureId id) override {
        if (id.value > 0 && id.value <= _sizes.size()) _sizes[id.value - 1] = {0, 0};
    }
    void TextureSize(TextureId id, int& w, int& h) const override {
        w = h = 0;
        if (id.value > 0 && id.value <= _sizes.size()) std::tie(w, h) = _sizes[id.value - 1];
    }
    void BeginFrame(const Color&) override {}
    void Submit(const DrawList&) override {}
    SurfacePtr ReadFrame() override { return nullptr; }
    void EndFrame() override {}
    bool Resize(int w, int h) override {
        if (w <= 0 || h <= 0) return false;
        _width = w;
        _height = h;
        Screen::SetSize(w, h);
        return true;
    }

private:
    int _width = 1, _height = 1;
    std::vector<std::pair<int, int>> _sizes;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateWindowBackend(const WindowOptions& o) {
#if defined(__GLIBC__)
    // The GL driver allocates its frame buffers (megabytes each) anew at every resize. glibc
    // raises its mapping threshold to the size of each such block freed, so later ones come from
    // the heap and stay resident after they are freed; with a fixed threshold, blocks of 1 MiB
    // and more are mapped and go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("cannot start video: ") + SDL_GetError());
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    // A window opened fullscreen is made at the screen's place and size: without a window manager
    // nobody would resize it, and SDL would draw the screen's size into a window of the size asked.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = o.width, height = o.height;
    SDL_Rect bounds{};
    if (o.fullscreen && SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        x = bounds.x;
        y = bounds.y;
        width = bounds.w;
        height = bounds.h;
    }
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), x, y, width, height, flags);
    if (!w) {
        Log::Error(std::string("cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (o.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, rflags);
    if (!r) {
        Log::Warning(std::string("no accelerated renderer, drawing in software: ") + SDL_GetError());
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        Log::Error(std::string("cannot create a renderer: ") + SDL_GetError());
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlBackend>(BackendKind::Window, w, r, nullptr, o.width, o.height);
}

std::unique_ptr<RenderBackend> CreateOffscreenBackend(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                    SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error(std::string("cannot create the offscreen picture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        Log::Error(std::string("cannot create the offscreen renderer: ") + SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::make_unique<SdlBackend>(BackendKind::Offscreen, nullptr, r, s);
}

std::unique_ptr<RenderBackend> CreateNullBackend(int width, int height) {
    return std::make_unique<NullBackend>(width, height);
}

}  // namespace tf
