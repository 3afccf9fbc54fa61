#include "game/level/level_bounds.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/registry.h"
#include "engine/render/painter.h"
#include "engine/core/transform.h"
#include "game/lander/lander.h"
#include "game/lander/lander_health.h"
#include "game/level/terrain.h"

namespace tf {

void LevelBounds::Fields(FieldList<LevelBounds>& f) {
    f.Inherit<Renderer>();
    // One field for both corners, so a swapped or empty area is refused with the file.
    f.AddCustom("Area", [](LevelBounds& b, const Json& v, FieldContext& c) {
        std::vector<Vec2> corners;
        if (!FieldCodec<std::vector<Vec2>>::Decode(corners, v, c)) return false;
        if (corners.size() != 2 || !(corners[0].x < corners[1].x) || !(corners[0].y < corners[1].y)) {
            c.Error("expected [[left, bottom], [right, top]] with left < right and bottom < top");
            return false;
        }
        b.Min = corners[0];
        b.Max = corners[1];
        return true;
    });
    f.AddCustom("LostMargin", [](LevelBounds& b, const Json& v, FieldContext& c) {
        if (!v.is_number() || !(v.get<double>() >= 0) || !std::isfinite(v.get<double>())) {
            c.Error("expected a distance of 0 or more");
            return false;
        }
        b.LostMargin = v.get<float>();
        return true;
    });
    f.Add("Palette", &LevelBounds::Palette);
    f.Add("Reach", &LevelBounds::Reach);
}

bool LevelBounds::IsLost(Vec2 p) const {
    return p.x < Min.x - LostMargin || p.x > Max.x + LostMargin || p.y < Min.y - LostMargin ||
           p.y > Max.y + LostMargin;
}

void LevelBounds::FixedUpdate() {
    // By index: a craft killed here may leave the list (the next one is then looked at next step).
    const std::vector<Lander*>& landers = Lander::All();
    for (size_t i = 0; i < landers.size(); ++i) {
        Lander* lander = landers[i];
        LanderHealth* health = lander->Health.Get();
        if (!health || !health->IsAlive()) continue;
        const Vec3 p = lander->BodyCenter ? lander->BodyCenter->position() : lander->transform()->position();
        if (!IsLost(Vec2(p))) continue;
        _lostOutOfRange = true;
        health->Kill();
    }
}

const ColorMesh& LevelBounds::Mesh() {
    if (!_built) {
        _mesh.Clear();
        if (Palette && Reach > 0) {
            const Color fill = Palette->Fill;
            const float l = Min.x - Reach, r = Max.x + Reach, b = Min.y - Reach;
            auto quad = [&](float x0, float y0, float x1, float y1) {
                const Vec2 corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                FillPolygon(corners, fill, _mesh);
            };
            quad(l, b, Min.x, Max.y);      // beyond the left wall, up to the walls' top
            quad(Max.x, b, r, Max.y);      // beyond the right wall
            quad(Min.x, b, Max.x, Min.y);  // under the floor
            // The walls' tops carry the terrain's lit edge on out.
            for (const auto& top : {std::vector<Vec2>{{l, Max.y}, {Min.x, Max.y}},
                                    std::vector<Vec2>{{Max.x, Max.y}, {r, Max.y}}}) {
                GlowPolyline(top, false, 0.5f, Palette->Glow, _mesh);
                StrokePolyline(top, false, 0.08f, Palette->Edge, _mesh);
            }
        }
        _built = true;
    }
    return _mesh;
}

void LevelBounds::Draw(Painter& painter) {
    // World coordinates whatever object carries the bounds.
    painter.DrawMesh(Mesh(), Mat4(1.0f), tint);
}

TF_REGISTER_COMPONENT(LevelBounds);

}  // namespace tf
