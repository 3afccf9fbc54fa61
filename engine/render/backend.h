#pragma once
// One small interface over where pictures go: a real window, an offscreen surface (screenshots and
// tests; the same SDL renderer code as the window) or nowhere at all (headless runs).
#include <memory>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/render_types.h"

namespace tf {

enum class BackendKind { Window, Offscreen, Null };

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual BackendKind Kind() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Textures take a copy of an RGBA32 surface. Ids stay valid until destroyed or the back-end goes.
    virtual TextureId CreateTexture(const SDL_Surface& rgba) = 0;
    virtual void UpdateTexture(TextureId id, const SDL_Surface& rgba) = 0;
    // Replaces the pixels of `area` (inside the texture) with `rgba`, an RGBA32 surface of its size.
    virtual void UpdateTextureArea(TextureId id, const SDL_Surface& rgba, const SDL_Rect& area) = 0;
    virtual void DestroyTexture(TextureId id) = 0;
    // Size of a texture in pixels (0, 0 for an unknown id).
    virtual void TextureSize(TextureId id, int& width, int& height) const = 0;

    virtual void BeginFrame(const Color& background) = 0;
    virtual void Submit(const DrawList& list) = 0;
    // The picture drawn since BeginFrame, as RGBA32; call before EndFrame. Null when nothing is drawn.
    virtual SurfacePtr ReadFrame() = 0;
    // Shows the frame (window) or does nothing.
    virtual void EndFrame() = 0;

    // The window's SDL events go to DispatchSdlEvent; others have none. Returns false once the
    // window was asked to close.
    virtual bool PumpEvents() { return true; }
    // The picture size changed (window resized, or a new offscreen size).
    virtual bool Resize(int width, int height) = 0;

    // Writes the current frame as PNG; logs and returns false on failure.
    bool SaveFrame(const std::string& path);
};

struct WindowOptions {
    std::string title = "Thrustfall";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
};

// Null when no window can be opened (the reason is logged).
std::unique_ptr<RenderBackend> CreateWindowBackend(const WindowOptions& options);
// Null when SDL cannot make the surface (logged).
std::unique_ptr<RenderBackend> CreateOffscreenBackend(int width, int height);
std::unique_ptr<RenderBackend> CreateNullBackend(int width, int height);

}  // namespace tf
