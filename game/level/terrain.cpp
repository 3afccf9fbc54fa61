/*
 * Turns one outline into both the collider and the picture of a piece of terrain. Loading checks
 * the outline, Awake lays a closed chain collider along it, and the first draw tessellates it into
 * _mesh. Once _built is set that mesh is returned unchanged, so outline, palette and widths must
 * be in place before the first draw.
 */
#include "game/level/terrain.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/render/painter.h"

namespace tf {

void Terrain::Fields(FieldList<Terrain>& f) {
    f.Inherit<Renderer>();
    f.AddCustom("Points", [](Terrain& t, const Json& v, FieldContext& c) {
        std::vector<Vec2> points;
        if (!FieldCodec<std::vector<Vec2>>::Decode(points, v, c)) return false;
        if (points.size() < 3 || !IsSimplePolygon(points)) {
            c.Error("expected a simple outline of at least three points");
            return false;
        }
        t.Points = std::move(points);
        return true;
    });
    f.Add("Palette", &Terrain::Palette);
    f.Add("EdgeWidth", &Terrain::EdgeWidth);
    f.Add("GlowWidth", &Terrain::GlowWidth);
    f.Add("Solid", &Terrain::Solid);
}

void Terrain::Awake() {
    // An edge collider already on the object is kept, and no second one is added beside it.
    if (!Solid || Points.size() < 3 || GetComponent<EdgeCollider2D>()) return;
    auto* edge = gameObject()->AddComponent<EdgeCollider2D>();
    edge->SetPoints(Points, true);
}

const ColorMesh& Terrain::Mesh() {
    if (!_built) {
        static const PlanetPalette fallback;
        const PlanetPalette& p = Palette ? *Palette : fallback;
        _mesh.Clear();
        if (Points.size() >= 3) {
            // Glow goes in first and the edge last, so the fill covers the glow's inner side and
            // the line stays on top.
            if (GlowWidth > 0) GlowPolyline(Points, true, GlowWidth, p.Glow, _mesh);
            FillPolygon(Points, p.Fill, _mesh);
            if (EdgeWidth > 0) StrokePolyline(Points, true, EdgeWidth, p.Edge, _mesh);
        }
        _built = true;
    }
    return _mesh;
}

void Terrain::Draw(Painter& painter) { painter.DrawMesh(Mesh(), transform()->localToWorldMatrix(), tint); }

TF_REGISTER_ASSET(PlanetPalette);
TF_REGISTER_COMPONENT(Terrain);

}  // namespace tf
