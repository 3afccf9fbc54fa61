#pragma once
// Level terrain drawn and collided from one outline: a filled, glowing polygon in the planet's
// palette, with a chain collider along the same points.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/fields.h"
#include "engine/render/components.h"
#include "engine/render/tessellate.h"

namespace tf {

// The colours of one planet's world: sky, rock fill, edge line and its glow.
class PlanetPalette : public DataAsset {
public:
    Color Sky{0.02f, 0.03f, 0.07f, 1};
    Color Fill{0.10f, 0.13f, 0.20f, 1};
    Color Edge{0.37f, 0.82f, 1.0f, 1};
    Color Glow{0.37f, 0.82f, 1.0f, 0.3f};
    Color Accent{1.0f, 0.8f, 0.2f, 1};
    static void Fields(FieldList<PlanetPalette>& f) {
        f.Add("Sky", &PlanetPalette::Sky);
        f.Add("Fill", &PlanetPalette::Fill);
        f.Add("Edge", &PlanetPalette::Edge);
        f.Add("Glow", &PlanetPalette::Glow);
        f.Add("Accent", &PlanetPalette::Accent);
    }
};

class Terrain : public Renderer {
public:
    // A simple closed outline in the object's own units, counter-clockwise or clockwise.
    std::vector<Vec2> Points;
    PlanetPalette* Palette = nullptr;
    float EdgeWidth = 0.08f;
    float GlowWidth = 0.5f;
    // Colliding terrain gets a chain collider; background rock does not.
    bool Solid = true;

    static void Fields(FieldList<Terrain>& f);

    void Awake() override;
    void Draw(Painter& painter) override;
    const ColorMesh& Mesh();

private:
    ColorMesh _mesh;
    bool _built = false;
};

}  // namespace tf
