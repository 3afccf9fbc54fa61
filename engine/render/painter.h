#pragma once
// Builds one frame's draw list from world-space art (projected by the frame's camera) and
// screen-space art (pixels), then hands it to the back-end. Also owns the per-back-end caches:
// textures by file, vector shapes by file, fonts.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/backend.h"
#include "engine/render/particles.h"
#include "engine/render/shape.h"
#include "engine/render/text.h"
#include "engine/render/trail.h"
#include "engine/render/view.h"

namespace tf {

struct SpriteDraw {
    TextureId texture;  // none: a flat quad in `color`
    Vec2 size{1, 1};  // world units
    Vec2 pivot{0.5f, 0.5f};  // 0..1 from the bottom-left
    Mat4 model{1.0f};
    Color color = Color::White();
    bool flipX = false, flipY = false;
    BlendMode blend = BlendMode::Alpha;
};

class Painter {
public:
    explicit Painter(RenderBackend& backend);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    RenderBackend& Backend() { return _backend; }
    // Different for every painter made in the run, so callers can tell whether texture ids they
    // kept came from this one.
    uint64_t Serial() const { return _serial; }
    TextRenderer& Text() { return *_text; }
    // Loaded once per path; a file that cannot be read logs once and gives the placeholder.
    TextureId Texture(const std::string& path);
    const VectorShape& Shape(const std::string& path);
    TextureId SoftDot() const { return _softDot; }
    TextureId Placeholder() const { return _placeholder; }

    void Begin(const CameraView& view, const Color& background);
    void SetView(const CameraView& view) { _view = view; }
    const CameraView& View() const { return _view; }

    // World space.
    void DrawMesh(const ColorMesh& mesh, const Mat4& model, const Color& tint = Color::White());
    void DrawShape(const VectorShape& shape, const Mat4& model, const Color& tint = Color::White());
    void DrawSprite(const SpriteDraw& sprite);
    void DrawParticles(const ParticleSimulation& system, const Color& tint = Color::White());
    void DrawTrail(const TrailSimulation& trail, const Color& tint = Color::White());
    void DrawLight(const Vec3& position, const Light2DParams& light);
    // Debug lines keep a constant width in pixels.
    void DrawWorldLine(const Vec3& a, const Vec3& b, float pixelWidth, const Color& color);
    void DrawWorldCircle(const Vec3& centre, float radius, float pixelWidth, const Color& color);

    // Screen space, in pixels with y down.
    void DrawRect(Vec2 min, Vec2 max, const Color& color);
    void DrawScreenMesh(const ColorMesh& mesh, Vec2 offset, float scale = 1.0f, const Color& tint = Color::White());
    void DrawText(std::string_view utf8, Vec2 pos, int pixelSize, const Color& color, TextAlign align = TextAlign::Left,
                  const std::string& font = DefaultFontPath());

    DrawList& List() { return _list; }
    // Uploads new glyphs and submits the list. The back-end's frame stays open for ReadFrame/EndFrame.
    void End();

private:
    RenderBackend& _backend;
    uint64_t _serial = ++s_painters;
    static inline uint64_t s_painters = 0;
    std::unique_ptr<TextRenderer> _text;
    CameraView _view;
    DrawList _list;
    TextureId _softDot, _placeholder;
    std::map<std::string, TextureId> _textures;
    std::map<std::string, VectorShape> _shapes;
    std::vector<Vec3> _scratch;
};

}  // namespace tf
