#pragma once
// The level's flying area, as its file gives it. A craft that strays further than LostMargin
// beyond it is lost the way a wreck is: its hull is killed, so the level's own fail path follows.
// The rock beyond the side walls and under the floor is drawn out to Reach, so a camera that
// zooms out never shows where the terrain's outline ends.
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/math.h"
#include "engine/render/components.h"
#include "engine/render/tessellate.h"
#include "game/lander/lander.h"

namespace tf {

class PlanetPalette;
class Lander;

class LevelBounds : public Renderer {
public:
    // The area's lower left and upper right corners in world units.
    Vec2 Min{-50, -50};
    Vec2 Max{50, 50};
    float LostMargin = 20;
    // The rock beyond the bounds in the palette's fill; no palette draws nothing.
    PlanetPalette* Palette = nullptr;
    float Reach = 400;

    static void Fields(FieldList<LevelBounds>& f);

    bool Contains(Vec2 p) const { return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y; }
    // Far enough outside to count the craft as lost.
    bool IsLost(Vec2 p) const;
    // True once a craft of this level was lost out of range.
    bool LostOutOfRange() const { return _lostOutOfRange; }

    void FixedUpdate() override;
    void Draw(Painter& painter) override;
    const ColorMesh& Mesh();

private:
    bool _lostOutOfRange = false;
    ColorMesh _mesh;
    bool _built = false;
};

}  // namespace tf
