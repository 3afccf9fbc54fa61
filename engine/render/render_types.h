#pragma once
// Small shared types of the rendering layer: blend modes, texture handles, the vertex format.
#include <SDL2/SDL_render.h>

#include <cstdint>
#include <memory>

#include "engine/core/math.h"

namespace tf {

enum class BlendMode : uint8_t { Alpha, Additive };

// A texture owned by a render back-end; 0 means "no texture" (flat colour).
struct TextureId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(TextureId, TextureId) = default;
};

// The draw list stores SDL's own vertex layout so a batch goes to SDL_RenderGeometry without a copy.
using Vertex = SDL_Vertex;

inline SDL_Color ToSdlColor(const Color& c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
    return SDL_Color{b(c.r), b(c.g), b(c.b), b(c.a)};
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A new RGBA32 surface (bytes R, G, B, A in memory order), or null when SDL is out of memory.
SurfacePtr MakeRgbaSurface(int width, int height);
// Reads one pixel of an RGBA32 surface; out of range reads transparent black.
Color ReadPixel(const SDL_Surface& surface, int x, int y);

}  // namespace tf
