#pragma once
// PNG pictures for sprites. A picture that cannot be read is reported with its file name and
// replaced by a visible placeholder (a magenta and black check) so the game keeps running.
#include <string>

#include "engine/render/render_types.h"

namespace tf {

struct LoadedImage {
    SurfacePtr surface;  // RGBA32, never null
    bool placeholder = false;
};

LoadedImage LoadImageFile(const std::string& path);
SurfacePtr MakePlaceholderImage(int size = 16);
// A white disc fading to transparent at its rim; the default particle look.
SurfacePtr MakeSoftDotImage(int size = 32);

}  // namespace tf
