/*
 * Builds RGBA surfaces in memory or from a file. A file that cannot be loaded or converted is
 * logged and replaced by the checkerboard, with the result's flag set to true.
 */
#include "engine/render/image.h"

#include <SDL2/SDL_image.h>

#include <cmath>

#include "engine/core/log.h"

namespace tf {
namespace {
void Put(SDL_Surface& s, int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    // Rows are stepped by pitch, since SDL may pad them beyond 4 bytes per pixel.
    Uint8* p = static_cast<Uint8*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch + x * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}
}  // namespace

SurfacePtr MakePlaceholderImage(int size) {
    SurfacePtr s = MakeRgbaSurface(size, size);
    if (!s) return s;
    // At least 1, so sizes below 4 do not divide by zero.
    int cell = std::max(size / 4, 1);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            bool magenta = ((x / cell) + (y / cell)) % 2 == 0;
            Put(*s, x, y, magenta ? 255 : 0, 0, magenta ? 255 : 0, 255);
        }
    return s;
}

SurfacePtr MakeSoftDotImage(int size) {
    SurfacePtr s = MakeRgbaSurface(size, size);
    if (!s) return s;
    float c = (static_cast<float>(size) - 1.0f) * 0.5f;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // For size 8, c is 3.5 and the divisor 4, so corner pixels lie beyond 1 and clamp to
            // transparent. The added 0.5 also keeps size 1 from dividing by zero.
            float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / (c + 0.5f);
            float a = Clamp01(1.0f - d);
            Put(*s, x, y, 255, 255, 255, static_cast<Uint8>(std::lround(a * a * (3 - 2 * a) * 255.0f)));
        }
    return s;
}

LoadedImage LoadImageFile(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (rgba) return {SurfacePtr(rgba), false};
        Log::Error(path + ": cannot convert image (" + SDL_GetError() + ")");
    } else {
        Log::Error(path + ": cannot load image (" + IMG_GetError() + ")");
    }
    return {MakePlaceholderImage(), true};
}

}  // namespace tf
