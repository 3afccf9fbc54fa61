/*
 * Turns world-space art into pixel vertices on the CPU and gathers them, with art already in
 * pixels, in one list. Begin empties the list and sets the camera, the draw calls fill it, and End
 * submits it. Projection happens as each item is added, so a SetView between two draws affects
 * just the later ones. Textures and shapes found by path stay cached until the painter is
 * destroyed.
 */
#include "engine/render/painter.h"

#include <cmath>

#include "engine/render/image.h"

namespace tf {
namespace {
Vertex V(float x, float y, SDL_Color c, float u = 0, float v = 0) { return Vertex{{x, y}, c, {u, v}}; }

// Tests the square of half-side r around the point, so something just past a corner may still be
// kept. At width 800, x = 810 with r = 5 is culled, while r = 10 just touches the edge and stays.
bool OffScreen(const CameraView& view, float x, float y, float r) {
    return x + r < 0 || y + r < 0 || x - r > static_cast<float>(view.Width()) || y - r > static_cast<float>(view.Height());
}
}  // namespace

Painter::Painter(RenderBackend& backend) : _backend(backend), _text(std::make_unique<TextRenderer>(backend)) {
    if (SurfacePtr dot = MakeSoftDotImage()) _softDot = _backend.CreateTexture(*dot);
    if (SurfacePtr ph = MakePlaceholderImage()) _placeholder = _backend.CreateTexture(*ph);
    _view = CameraView(CameraParams{}, backend.Width(), backend.Height());
}

Painter::~Painter() {
    _text.reset();
    // Many paths can share the placeholder id, so the loop skips it and it is destroyed once
    // below.
    for (auto& [path, id] : _textures)
        if (id && id != _placeholder) _backend.DestroyTexture(id);
    if (_softDot) _backend.DestroyTexture(_softDot);
    if (_placeholder) _backend.DestroyTexture(_placeholder);
}

TextureId Painter::Texture(const std::string& path) {
    auto it = _textures.find(path);
    if (it != _textures.end()) return it->second;
    LoadedImage img = LoadImageFile(path);
    // Failures are cached too: the path maps to the shared placeholder, so later calls neither
    // read the file again nor create another texture.
    TextureId id = img.placeholder || !img.surface ? _placeholder : _backend.CreateTexture(*img.surface);
    _textures.emplace(path, id);
    return id;
}

// Map nodes do not move on insertion, so a returned reference stays valid while other shapes are
// loaded.
const VectorShape& Painter::Shape(const std::string& path) {
    auto it = _shapes.find(path);
    if (it == _shapes.end()) it = _shapes.emplace(path, LoadVectorShape(path)).first;
    return it->second;
}

void Painter::Begin(const CameraView& view, const Color& background) {
    _view = view;
    _list.Clear();
    _backend.BeginFrame(background);
}

void Painter::End() {
    // Must precede Submit, so that glyphs first used this frame are in place when the list that
    // refers to them is drawn.
    _text->Upload();
    _backend.Submit(_list);
}

void Painter::DrawMesh(const ColorMesh& mesh, const Mat4& model, const Color& tint) {
    if (mesh.indices.empty()) return;
    const size_t n = mesh.positions.size();
    _scratch.resize(n);
    std::vector<bool> ok(n);
    for (size_t i = 0; i < n; ++i) {
        Vec4 w = model * Vec4(mesh.positions[i], 0, 1);
        ok[i] = _view.WorldToScreen(Vec3(w), _scratch[i]);
    }
    int base = _list.Begin(TextureId{}, mesh.blend, n, mesh.indices.size());
    // Vertices that failed to project are pushed as well, which keeps mesh index i at base + i.
    // The triangle loop makes sure no index refers to them.
    for (size_t i = 0; i < n; ++i) _list.PushVertex(_scratch[i].x, _scratch[i].y, ToSdlColor(mesh.colors[i] * tint));
    // Writing the test as t + 2 avoids unsigned wrap-around and ignores an incomplete last
    // triangle: 7 indices give two triangles.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        int a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        // Triangles crossing the near plane are dropped rather than drawn inside out.
        if (!ok[static_cast<size_t>(a)] || !ok[static_cast<size_t>(b)] || !ok[static_cast<size_t>(c)]) continue;
        _list.PushIndex(base + a);
        _list.PushIndex(base + b);
        _list.PushIndex(base + c);
    }
    _list.End();
}

void Painter::DrawShape(const VectorShape& shape, const Mat4& model, const Color& tint) {
    for (const auto& layer : shape.layers) DrawMesh(layer, model, tint);
}

void Painter::DrawSprite(const SpriteDraw& s) {
    // Puts the pivot at the local origin, so the model matrix rotates and scales about it. Size 2
    // x 1 with pivot (0.5, 0) spans x from -1 to 1 and y from 0 to 1.
    float x0 = -s.pivot.x * s.size.x, y0 = -s.pivot.y * s.size.y;
    float x1 = x0 + s.size.x, y1 = y0 + s.size.y;
    const Vec2 local[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};  // top-left first, clockwise on screen
    // Flipping swaps texture coordinates and leaves the corners alone, so the pivot and the
    // winding do not change.
    float u0 = s.flipX ? 1.0f : 0.0f, u1 = 1.0f - u0, v0 = s.flipY ? 1.0f : 0.0f, v1 = 1.0f - v0;
    const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    SDL_Color c = ToSdlColor(s.color);
    Vertex q[4];
    for (int i = 0; i < 4; ++i) {
        Vec4 w = s.model * Vec4(local[i], 0, 1);
        Vec3 p;
        // One corner that cannot be projected drops the whole sprite.
        if (!_view.WorldToScreen(Vec3(w), p)) return;
        q[i] = V(p.x, p.y, c, uv[i].x, uv[i].y);
    }
    _list.AddQuad(s.texture, s.blend, q);
}

void Painter::DrawParticles(const ParticleSimulation& ps, const Color& tint) {
    const auto& parts = ps.Particles();
    if (parts.empty()) return;
    const auto& r = ps.renderer;
    TextureId tex = r.texture ? r.texture : _softDot;
    int base = _list.Begin(tex, r.blend, parts.size() * 4, parts.size() * 6);
    // Advances by 4 per particle drawn, not per particle visited. Skipped particles push no
    // vertices, so an index based on the loop position would point at the wrong quad.
    int v = base;
    const bool stretch = r.renderMode == ParticleSimulation::RenderMode::Stretch;
    for (const Particle& p : parts) {
        Vec3 world = ps.WorldPosition(p);
        Vec3 s;
        if (!_view.WorldToScreen(world, s)) continue;
        float ppu = _view.PixelsPerUnit(s.z);
        float half = 0.5f * p.size * ppu;
        // Skips quads under a tenth of a pixel across; the negated test also catches a NaN size.
        if (!(half > 0.05f)) continue;
        SDL_Color c = ToSdlColor(p.color * tint);
        if (stretch) {
            Vec3 vel = ps.WorldVelocity(p);
            float speed = glm::length(vel);
            Vec3 ahead;
            // Projects a point 0.1 units ahead to find the heading on screen, whatever the speed:
            // at speed 5 the factor is 0.02. The floor avoids dividing by zero for a particle at
            // rest, which then falls back to pointing up the screen.
            _view.WorldToScreen(world + vel * (0.1f / std::max(speed, 1e-4f)), ahead);
            Vec2 dir = Vec2(ahead) - Vec2(s);
            float dl = glm::length(dir);
            dir = dl > 1e-5f ? dir / dl : Vec2(0, -1);
            // With size 0.2, lengthScale 2, speed 5, velocityScale 0.1 and 100 pixels per unit,
            // the streak is (0.4 + 0.5) * 100 = 90 pixels long.
            float length = (p.size * r.lengthScale + speed * r.velocityScale) * ppu;
            // The quad reaches back by length and sideways by half, so their sum bounds it in
            // every direction.
            if (OffScreen(_view, s.x, s.y, length + half)) continue;
            Vec2 side(-dir.y * half, dir.x * half);
            Vec2 head(s.x, s.y), tail = head - dir * length;
            _list.PushVertex(tail.x + side.x, tail.y + side.y, c, 0, 0);
            _list.PushVertex(head.x + side.x, head.y + side.y, c, 1, 0);
            _list.PushVertex(head.x - side.x, head.y - side.y, c, 1, 1);
            _list.PushVertex(tail.x - side.x, tail.y - side.y, c, 0, 1);
        } else {
            if (OffScreen(_view, s.x, s.y, half)) continue;
            _list.PushVertex(s.x - half, s.y - half, c, 0, 0);
            _list.PushVertex(s.x + half, s.y - half, c, 1, 0);
            _list.PushVertex(s.x + half, s.y + half, c, 1, 1);
            _list.PushVertex(s.x - half, s.y + half, c, 0, 1);
        }
        for (int k : {0, 1, 2, 0, 2, 3}) _list.PushIndex(v + k);
        v += 4;
    }
    _list.End();
}

void Painter::DrawTrail(const TrailSimulation& trail, const Color& tint) {
    const auto& pts = trail.Points();
    // Newest first: the live head, then points by increasing age.
    struct Node {
        Vec3 screen;
        float age;
    };
    std::vector<Node> nodes;
    nodes.reserve(pts.size() + 1);
    // Leaves out points less than half a pixel from the last one kept, since so short a segment
    // has no dependable direction. Points that fail to project are left out too, and the ribbon
    // joins their neighbours.
    auto add = [&](const Vec3& world, float age) {
        Vec3 s;
        if (_view.WorldToScreen(world, s)) {
            if (!nodes.empty() && glm::distance(Vec2(nodes.back().screen), Vec2(s)) < 0.5f) return;
            nodes.push_back({s, age});
        }
    };
    if (trail.HasHead()) add(trail.Head(), 0);
    for (auto it = pts.rbegin(); it != pts.rend(); ++it) add(it->position, it->age);
    if (nodes.size() < 2) return;
    int base = _list.Begin(TextureId{}, BlendMode::Alpha, nodes.size() * 2, (nodes.size() - 1) * 6);
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The direction at a node runs from its previous to its next neighbour, which smooths the
        // bends; the two end nodes use themselves for the missing side.
        Vec2 a = Vec2(nodes[i > 0 ? i - 1 : 0].screen), b = Vec2(nodes[i + 1 < nodes.size() ? i + 1 : i].screen);
        Vec2 d = b - a;
        float l = glm::length(d);
        Vec2 n = l > 1e-5f ? Vec2(-d.y, d.x) / l : Vec2(0, 1);
        float half = 0.5f * trail.WidthAt(nodes[i].age) * _view.PixelsPerUnit(nodes[i].screen.z);
        SDL_Color c = ToSdlColor(trail.ColorAt(nodes[i].age) * tint);
        Vec2 p(nodes[i].screen);
        _list.PushVertex(p.x + n.x * half, p.y + n.y * half, c);
        _list.PushVertex(p.x - n.x * half, p.y - n.y * half, c);
    }
    for (int i = 0; i + 1 < static_cast<int>(nodes.size()); ++i) {
        // Node i owns vertices 2i and 2i + 1, one on each side. Each pair of neighbouring nodes
        // forms two triangles, so 3 nodes give 6 vertices and 12 indices.
        int a = base + 2 * i;
        for (int k : {0, 1, 3, 0, 3, 2}) _list.PushIndex(a + k);
    }
    _list.End();
}

void Painter::DrawLight(const Vec3& position, const Light2DParams& light) {
    if (!(light.intensity > 0) || !(light.range > 0)) return;
    Vec3 s;
    if (!_view.WorldToScreen(position, s)) return;
    float radius = light.range * _view.PixelsPerUnit(s.z);
    if (OffScreen(_view, s.x, s.y, radius)) return;
    ColorMesh mesh;
    mesh.blend = BlendMode::Additive;
    // Intensity scales the colour channels and leaves alpha as it was.
    Color c{light.color.r * light.intensity, light.color.g * light.intensity, light.color.b * light.intensity,
            light.color.a};
    RadialGlow(Vec2(s), radius, c, mesh);
    // The glow was built in pixels around the projected centre, so it needs no offset.
    DrawScreenMesh(mesh, Vec2(0));
}

void Painter::DrawWorldLine(const Vec3& a, const Vec3& b, float pixelWidth, const Color& color) {
    Vec3 sa, sb;
    if (!_view.WorldToScreen(a, sa) || !_view.WorldToScreen(b, sb)) return;
    ColorMesh mesh;
    const Vec2 pts[2] = {Vec2(sa), Vec2(sb)};
    StrokePolyline(pts, false, pixelWidth, color, mesh);
    DrawScreenMesh(mesh, Vec2(0));
}

void Painter::DrawWorldCircle(const Vec3& centre, float radius, float pixelWidth, const Color& color) {
    Vec3 s;
    if (!_view.WorldToScreen(centre, s)) return;
    ColorMesh mesh;
    // The circle is built on screen from the projected centre and the scale at its depth, so it
    // stays round however the camera is turned.
    auto pts = CirclePoints(Vec2(s), radius * _view.PixelsPerUnit(s.z), 32);
    StrokePolyline(pts, true, pixelWidth, color, mesh);
    DrawScreenMesh(mesh, Vec2(0));
}

void Painter::DrawRect(Vec2 min, Vec2 max, const Color& color) {
    SDL_Color c = ToSdlColor(color);
    Vertex q[4] = {V(min.x, min.y, c), V(max.x, min.y, c), V(max.x, max.y, c), V(min.x, max.y, c)};
    _list.AddQuad(TextureId{}, BlendMode::Alpha, q);
}

void Painter::DrawScreenMesh(const ColorMesh& mesh, Vec2 offset, float scale, const Color& tint) {
    if (mesh.indices.empty()) return;
    int base = _list.Begin(TextureId{}, mesh.blend, mesh.positions.size(), mesh.indices.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        // Scales about the mesh's own origin before moving it: a point at 10 with scale 2 and
        // offset 100 lands on 120.
        Vec2 p = offset + mesh.positions[i] * scale;
        _list.PushVertex(p.x, p.y, ToSdlColor(mesh.colors[i] * tint));
    }
    for (int i : mesh.indices) _list.PushIndex(base + i);
    _list.End();
}

void Painter::DrawText(std::string_view utf8, Vec2 pos, int pixelSize, const Color& color, TextAlign align,
                       const std::string& font) {
    _text->Font(pixelSize, font).Draw(_list, utf8, pos, color, align);
}

}  // namespace tf
