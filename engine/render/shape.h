#pragma once
// Vector art described in content (JSON): filled polygons, outlines with a width, circles, rounded
// rectangles and soft glow, tessellated once into meshes in the shape's own units.
//
//   { "parts": [ { "polygon": [[0, 1], [-0.5, -0.5], [0.5, -0.5]], "fill": "#203040",
//                  "outline": [0.4, 0.9, 1.0], "outlineWidth": 0.05, "glow": { "color": "#66ccff80", "width": 0.3 } },
//                { "circle": { "center": [0, 0], "radius": 0.2 }, "fill": [1, 0.8, 0.2, 1] },
//                { "roundedRect": { "center": [0, 0], "size": [2, 1], "radius": 0.2 }, "outline": "#ffffff" },
//                { "polyline": [[0, 0], [1, 0]], "closed": false, "outline": "#ffffff", "outlineWidth": 0.1 } ] }
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/render/tessellate.h"

namespace tf {

class FieldContext;

struct VectorShape {
    std::vector<ColorMesh> layers;  // in draw order; glow layers are additive
    Vec2 boundsMin{0}, boundsMax{0};
    bool placeholder = false;
    size_t TriangleCount() const;
};

// Parses a shape; every problem is reported through `c` (the shape file, the field under it) and
// the shape is refused (false) when there is any.
bool ParseVectorShape(const nlohmann::json& doc, FieldContext& c, VectorShape& out);
// Reads and parses a file; problems are logged and answered with the placeholder.
VectorShape LoadVectorShape(const std::string& path);
// A magenta square with a cross: stands where art failed to load.
VectorShape MakePlaceholderShape();

// Colour from [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa"; false when it is neither.
bool ParseColor(const nlohmann::json& v, Color& out);

}  // namespace tf
